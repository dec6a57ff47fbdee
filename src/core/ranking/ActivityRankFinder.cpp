/*
 * Looks up goods items in the platform's activity channels, page by page. FetchPage builds the
 * address with PageUrl, requests it and accepts only JSON. ParseActivityPage turns the page into
 * items, either through JSON fields (the penny channel) or through one of two regex patterns.
 * RunActivityLookup counts positions across pages, reports hits and rows to the sink, and ends
 * with a closing message. Start and Stop run that lookup on m_job, and a new Start stops the run
 * before it.
 */
#include "ranking/ActivityRankFinder.h"

#include "extract/JsonDoc.h"
#include "extract/RegexMatcher.h"
#include "ranking/GoodsSummary.h"
#include "ranking/MobileClientHeader.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace shangque {

namespace {

// The reaches after the title are lazy: on short items a greedy one runs on into the next item and takes its
// goods id. The title itself is cut at its closing quote afterwards.
constexpr const char* kNewArrivalsPattern
    = R"re(cnt":(\d+),"thumb_url":"(.{1,200}?)","event_type".{1,30}?"short_name":"(.{1,130}).{1,30}?"price":(\d+)\},.{1,150}?"time":(\d+)..{1,550}?"goods_id":(\d+))re";
// Its groups: 1 sales count, 2 picture, 3 name, 4 goods id, 5 price, 6 goods_sn. ParseActivityPage
// reads them in that mapping.
constexpr const char* kSubjectPattern
    = R"re("cnt":(\d+),"thumb_url":"(.*?)".*?"goods_name":"(.*?)","goods_id":(\d+).*?"price":(\d+)\},.*?"goods_sn":"(\d+))re";

// No configured host gives an empty address, which every caller treats as a failure.
std::string PublicApi(const std::string& pathAndQuery)
{
    const std::string host = Hosts::Get("public_api");
    return host.empty() ? std::string() : host + pathAndQuery;
}

// The value of a JSON string whose text starts at the beginning of `text`: up to the first double quote
// that no backslash escapes. The new-arrivals pattern lets the title run on past its closing quote.
std::string StringValueAtStart(const std::string& text)
{
    // A backslash skips the character after it. For the text a\"b"c the result is a\"b.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return text.substr(0, i);
    }
    // Text with no unescaped quote is returned whole.
    return text;
}

} // namespace

// The job's lambda captures this, so the run is stopped and joined before the members go away.
ActivityRankFinder::~ActivityRankFinder()
{
    m_job.Stop();
    m_job.Join();
}

// ---- the channel boxes -----------------------------------------------------------------------------

const std::vector<CategoryItem>& ActivityRankFinder::LoadActivityChannels()
{
    // Built once, on the first call. The ids are the channel constants, and the order is the box
    // order.
    static const std::vector<CategoryItem> channels
        = { { "名品折扣", kFamousBrand }, { "新品", kNewArrivals }, { "爱逛街", kShopping }, { "9块9特卖", kPenny } };
    return channels;
}

std::string ActivityRankFinder::ChannelName(int channel)
{
    // A linear search over the four channels.
    for (const CategoryItem& item : LoadActivityChannels())
        if (item.id == channel)
            return item.name;
    return {};
}

int ActivityRankFinder::ChannelNumber(const std::string& name)
{
    for (const CategoryItem& item : LoadActivityChannels())
        if (item.name == name)
            return static_cast<int>(item.id);
    return -1;
}

SubChannelList ActivityRankFinder::LoadActivitySubChannels(int channel, std::stop_token stop)
{
    SubChannelList list;
    std::string path;
    switch (channel) {
    case kNewArrivals:
        // New arrivals have no sub-channels, so the list has no items and only the message is set.
        list.message = kNoSubChannelsMessage;
        return list;
    case kFamousBrand:
        path = "/famous_brand?pdduid=0";
        break;
    case kPenny:
        path = "/penny/tablist?pdduid=0";
        break;
    case kShopping:
        path = "/ishopping/tablist?pdduid=0";
        break;
    default:
        // An unknown channel, including -1, gives an empty list with no message.
        return list; // no channel chosen: nothing to load
    }
    const std::string url = PublicApi(path);
    // With no public API host there is nothing to ask, and the list stays empty.
    if (url.empty())
        return list;
    HttpRequest request;
    request.url = url;
    request.stop = stop;
    const std::string body = HttpClient::FetchEx(request);
    // Network errors and error statuses give an empty list with no message.
    if (request.error.failed() || request.status >= 400)
        return list;
    // The body is decoded from UTF-8 bytes before the patterns are run on it.
    list.items = ParseSubChannels(channel, Utf8BytesToText(body));
    return list;
}

std::vector<CategoryItem> ActivityRankFinder::ParseSubChannels(int channel, std::string_view text)
{
    const char* pattern = nullptr;
    // Most patterns have the name in group 1 and the id in group 2. The penny tab list has them
    // the other way round.
    int nameGroup = 1;
    int idGroup = 2;
    if (channel == kFamousBrand) {
        pattern = R"re(subject":"(.{1,10})",.*?\],"subject_id":(\d+))re";
    } else if (channel == kPenny) {
        pattern = R"re(tab_id":(\d+),.*?"tab":"(.*?)")re";
        nameGroup = 2;
        idGroup = 1;
    } else if (channel == kShopping) {
        pattern = R"re("subject":"(.{1,10})","column_num.*?],"subject_id":(\d+)\})re";
    } else {
        return {};
    }
    std::vector<CategoryItem> items;
    RegexMatcher matcher;
    matcher.Execute(pattern, text, false, false, true);
    // Matches are numbered from 1.
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        const std::string_view digits = matcher.SubMatchView(i, idGroup);
        CategoryItem item { UnescapeUnicode(matcher.SubMatchView(i, nameGroup)), -1 };
        // The id must use up every digit of the group. A name with a bad or overflowing id is
        // dropped.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), item.id);
        if (error == std::errc() && end == digits.data() + digits.size())
            items.push_back(std::move(item));
    }
    return items;
}

// ---- one page ---------------------------------------------------------------------------------------

std::string ActivityRankFinder::PageUrl(int channel, long long subChannel, int page)
{
    const std::string p = std::to_string(page);
    const std::string s = std::to_string(subChannel);
    // The new-arrivals list takes no sub-channel, so its address is built before the sub-channel
    // check.
    if (channel == kNewArrivals)
        return PublicApi("/v5/newlist?page=" + p + "&size=200&pdduid=0");
    // A negative sub-channel means none was chosen, so there is no address.
    if (subChannel < 0)
        return {};
    switch (channel) {
    case kFamousBrand:
        return PublicApi("/v2/subject/" + s + "/goods?page=" + p + "&size=200&pdduid=0");
    case kShopping:
        return PublicApi("/subject/" + s + "/sorted_goods?sort_type=PRIORITY&page=" + p + "&size=200&pdduid=0");
    case kPenny:
        // Every channel asks for 200 items per page, matching kPageSize.
        return PublicApi("/penny/goods?tab_id=" + s + "&page=" + p + "&size=200&pdduid=0");
    default:
        return {};
    }
}

std::string ActivityRankFinder::ReadPage(int channel, long long subChannel, int page, std::stop_token stop)
{
    // Any failure becomes "", so a caller cannot tell it from an empty page. FetchPage keeps that
    // difference.
    return FetchPage(channel, subChannel, page, stop).value_or(std::string());
}

std::optional<std::string> ActivityRankFinder::FetchPage(
    int channel, long long subChannel, int page, std::stop_token stop)
{
    HttpRequest request;
    request.url = PageUrl(channel, subChannel, page);
    // An unknown channel or a missing sub-channel ends here without a request.
    if (request.url.empty())
        return std::nullopt;
    request.headers = MobileClientHeader::Text();
    request.stop = stop;
    // the new-arrivals list goes with the app's header lines alone; the others get the defaults they lack
    const std::string body = channel == kNewArrivals ? HttpClient::FetchText(request) : HttpClient::FetchEx(request);
    if (request.error.failed() || request.status >= 400)
        return std::nullopt;
    // Only the FetchEx body is decoded from UTF-8 bytes. The new-arrivals text is used as
    // FetchText returns it.
    std::string text = channel == kNewArrivals ? body : Utf8BytesToText(body);
    if (!nlohmann::json::accept(text))
        return std::nullopt; // an error page, a cut-off answer or bytes that are no channel page
    return text;
}

std::vector<ActivityItem> ActivityRankFinder::ParseActivityPage(int channel, std::string_view text)
{
    std::vector<ActivityItem> items;
    // An empty text gives no items.
    if (text.empty())
        return items;
    // Penny pages are read as JSON fields, so their items have no goods_sn.
    if (channel == kPenny) {
        JsonDoc doc;
        if (!doc.Parse(text))
            return items;
        // Each item is read through a path such as goods_list[0].group.price.
        const int count = doc.GetCount("goods_list");
        for (int k = 0; k < count; ++k) {
            const std::string base = "goods_list[" + std::to_string(k) + "]";
            ActivityItem item;
            item.goods_id = doc.GetText(base + ".goods_id");
            item.picture_url = doc.GetText(base + ".thumb_url");
            item.title = doc.GetText(base + ".goods_name");
            item.price = doc.GetText(base + ".group.price");
            item.sales = doc.GetText(base + ".cnt");
            items.push_back(std::move(item));
        }
        return items;
    }
    RegexMatcher matcher;
    if (channel == kNewArrivals) {
        matcher.Execute(kNewArrivalsPattern, text, false, false, true);
        // Fields in struct order: goods id (6), picture (2), title (3, cut at its quote), price
        // (4), sales (1), and an empty goods_sn.
        for (int i = 1; i <= matcher.MatchCount(); ++i)
            items.push_back({ matcher.SubMatch(i, 6), matcher.SubMatch(i, 2),
                StringValueAtStart(matcher.SubMatch(i, 3)), matcher.SubMatch(i, 4), matcher.SubMatch(i, 1), {} });
    } else if (channel == kFamousBrand || channel == kShopping) {
        // Famous-brand and shopping pages share one pattern and are the only ones that carry
        // goods_sn.
        matcher.Execute(kSubjectPattern, text, false, false, true);
        for (int i = 1; i <= matcher.MatchCount(); ++i)
            items.push_back({ matcher.SubMatch(i, 4), matcher.SubMatch(i, 2), matcher.SubMatch(i, 3),
                matcher.SubMatch(i, 5), matcher.SubMatch(i, 1), matcher.SubMatch(i, 6) });
    }
    return items;
}

std::string ActivityRankFinder::PublishDate(int channel, const std::string& goods_sn)
{
    // For a goods_sn starting with 170925, the date is 2017-09-25.
    if ((channel != kFamousBrand && channel != kShopping) || goods_sn.size() < 6)
        return kNoDate;
    return "20" + goods_sn.substr(0, 2) + "-" + goods_sn.substr(2, 2) + "-" + goods_sn.substr(4, 2);
}

// ---- lookups ---------------------------------------------------------------------------------------

void ActivityRankFinder::Start(ActivityLookupInput input, std::shared_ptr<ActivityRankSink> sink)
{
    m_job.Stop(); // the stopped run winds down on its own thread; the new one starts once it has ended
    // The sink is held by shared_ptr inside the lambda, so it lives as long as the run.
    m_job.Start([this, input = std::move(input), sink = std::move(sink)](
                    std::stop_token stop, std::uint64_t) { RunActivityLookup(input, *sink, stop); });
}

void ActivityRankFinder::Stop()
{
    // The run's stop token is signalled, and the lookup returns without a Finished event.
    m_job.Stop();
}

bool ActivityRankFinder::IsRunning() const
{
    return m_job.Running();
}

void ActivityRankFinder::Wait()
{
    m_job.Join();
}

ActivityLookupSummary ActivityRankFinder::RunActivityLookup(
    const ActivityLookupInput& input, ActivityRankSink& sink, std::stop_token stop)
{
    ActivityLookupSummary summary;
    // A copy, so the cleaning does not change the caller's input.
    std::vector<std::string> goodsIds = input.goods_ids;
    // Id checks apply only when looking up ids. Listing all ignores the box.
    if (!input.list_all && !CleanGoodsIdLines(goodsIds)) {
        sink.Message(kBadGoodsIdMessage);
        sink.Finished(summary);
        return summary;
    }
    if (!input.list_all && goodsIds.empty()) {
        sink.Message(kMissingGoodsMessage);
        sink.Finished(summary);
        return summary;
    }
    sink.LookupStarted();
    // The extra "0" lets the page loop run even when the goods-id box is empty.
    if (input.list_all)
        goodsIds.push_back("0");
    // Computed once. An unknown channel still stops the run with the sub-channel message on its
    // first page.
    const bool channelKnown = !ChannelName(input.channel).empty();
    for (const std::string& goodsId : goodsIds) {
        int position = 0;
        bool found = false;
        bool unread = false;
        // Five pages of 200 items each, so a rank reaches at most place 1000.
        for (int page = 1; page <= kPages; ++page) {
            // Checked before the first fetch, so a missing sub-channel ends the lookup before any
            // request, with Finished.
            if (!channelKnown || (input.channel != kNewArrivals && input.sub_channel == -1)) {
                sink.Message(kChooseSubChannelMessage);
                sink.Finished(summary);
                return summary;
            }
            std::optional<std::string> text = FetchPage(input.channel, input.sub_channel, page, stop);
            // One retry, skipped once a stop was asked for.
            if (!text && !stop.stop_requested())
                text = FetchPage(input.channel, input.sub_channel, page, stop); // once more
            // A stopped run returns without a message or Finished, as the sink's contract says.
            if (stop.stop_requested())
                return summary;
            if (!text) {
                // the positions after this page are unknown: a hit before it stands, none is no rank
                unread = true;
                if (input.list_all) {
                    // Listing all has no single goods id to mark, so the whole listing is flagged
                    // instead.
                    summary.listing_failed = true;
                } else if (!found) {
                    summary.failed_goods.push_back(goodsId);
                    ActivityRankRow row;
                    row.goods_id = goodsId;
                    row.rank = kFailedText;
                    ++summary.rows;
                    sink.RowsAdded({ row });
                }
                break;
            }
            std::vector<ActivityRankRow> rows;
            for (const ActivityItem& item : ParseActivityPage(input.channel, *text)) {
                // The position counts every item, not only hits. The 3rd item of page 2 is place
                // 203.
                ++position;
                if (!input.list_all && item.goods_id != goodsId)
                    continue;
                if (!input.list_all) {
                    found = true;
                    ++summary.hits;
                    sink.Hit(goodsId);
                }
                ActivityRankRow row;
                // Backslashes are removed for display, for example those left by JSON-escaped
                // slashes in addresses.
                row.picture_url = WithoutBackslashes(item.picture_url);
                row.goods_id = item.goods_id;
                row.title = WithoutBackslashes(item.title);
                // The price is given in hundredths of a yuan, so 990 becomes a yuan text.
                row.price = CentsToYuanText(item.price);
                row.sales = item.sales;
                row.publish_date = PublishDate(input.channel, item.goods_sn);
                row.rank = std::to_string(position);
                rows.push_back(std::move(row));
                if (!input.list_all)
                    break; // the next page is still read and counted
            }
            // Rows are sent one page at a time, and only when the page gave any.
            summary.rows += static_cast<int>(rows.size());
            if (!rows.empty())
                sink.RowsAdded(std::move(rows));
        }
        if (!input.list_all && !found && !unread) {
            // read to the end without a hit: a row of its own says so, rather than nothing
            ActivityRankRow row;
            row.goods_id = goodsId;
            row.rank = kNotFoundText;
            ++summary.rows;
            sink.RowsAdded({ row });
        }
    }
    // Set only here. Each early return above leaves completed false.
    summary.completed = true;
    if (summary.listing_failed)
        sink.Message(kListingFailedMessage); // also on a timed run: a failure is never silent
    else if (!summary.failed_goods.empty())
        sink.Message(kFailedGoodsMessage + JoinText(summary.failed_goods, "\r\n"));
    else if (!input.timed)
        sink.Message(kDoneMessage);
    sink.Finished(summary);
    return summary;
}

} // namespace shangque
