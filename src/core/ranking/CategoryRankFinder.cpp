/*
 * Finds where goods items stand in category listings at up to three levels, and stores each
 * checked result in the category history. RunCategoryLookup drives it: for each goods id, or once
 * when listing all, it calls ScanCategoryLevel per level. That function fetches listing pages with
 * a pause between them and passes each page to MatchCategoryItems. MatchCategoryItems counts
 * positions and paid items, writes rows through the sink and records the level's result. A shared
 * Run holds the per-level counters and the row key. Stop clears every level's running flag and
 * then stops the job.
 */
#include "ranking/CategoryRankFinder.h"

#include "extract/RegexMatcher.h"
#include "jobs/Delay.h"
#include "ranking/GoodsSummary.h"
#include "ranking/MobileClientHeader.h"
#include "ranking/RankChange.h"
#include "store/CategoryHistory.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>

namespace shangque {

namespace {

// Group 1 is the category id and group 2 its name.
constexpr const char* kTopPattern = R"re("opt_id":(\d+),"opt_name":"(.{1,20})","opt_desc":".{0,10}一级")re";
constexpr const char* kSubPattern = R"re("id":(\d+),"priority":\d+,"opt_name":"(.*?)")re";

// The whole text must be digits that fit in a long long, otherwise the result is false.
bool ToId(std::string_view digits, long long& id)
{
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return error == std::errc() && end == digits.data() + digits.size();
}

// Group `group` of every match, in order; with skipRepeats a match equal to the one before it is skipped.
std::vector<std::string> Groups(
    RegexMatcher& matcher, const char* pattern, const PageText& text, int group, bool skipRepeats = false)
{
    std::vector<std::string> out;
    matcher.Execute(pattern, text, false, false, true);
    const int count = matcher.MatchCount();
    out.reserve(static_cast<std::size_t>(count));
    std::string_view previous;
    for (int i = 1; i <= count; ++i) {
        const std::string_view value = matcher.SubMatchView(i, group);
        // Only neighbours are compared: ids 5, 5, 7 give 5, 7, while 5, 7, 5 keeps all three.
        if (skipRepeats && i > 1 && value == previous)
            continue;
        previous = value;
        out.emplace_back(value);
    }
    return out;
}

// The answer's text, checked once (empty on a failure, which `ok`, when given, tells from an empty answer).
PageText Get(const std::string& url, const std::string& headers, std::stop_token stop, bool* ok = nullptr)
{
    // ok is cleared first, so every early return below reports a failure.
    if (ok)
        *ok = false;
    // An empty address, as PublicApi gives when no host is set, counts as a failure.
    if (url.empty())
        return {};
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    request.stop = stop;
    std::string body = HttpClient::FetchEx(request);
    if (request.error.failed() || request.status >= 400)
        return {};
    if (ok)
        *ok = true;
    return PageText::FromBody(std::move(body));
}

std::string PublicApi(const std::string& pathAndQuery)
{
    const std::string host = Hosts::Get("public_api");
    return host.empty() ? std::string() : host + pathAndQuery;
}

} // namespace

// The state of one lookup: per level the counters and the running flag, each level guarded by its own lock;
// per goods id the row flag and the key of the row last written.
struct CategoryRankFinder::Run {
    // Fields reset by ScanCategoryLevel at the start of each level scan: position counts every
    // item seen, paid counts the paid ones, and result is the last hit's position as text.
    struct Level {
        std::mutex lock;
        bool running = false;
        int position = 0;
        int paid = 0;
        std::string result;
        bool resultPaid = false; // the hit that gave `result` was a paid one
    };

    explicit Run(CategoryLookupInput in)
        : input(std::move(in))
    {
        if (input.paid_only)
            input.list_all = true; // the boxes are coupled: paid only lists all
    }

    void ClearRunning()
    {
        for (Level& level : levels) {
            std::lock_guard guard(level.lock);
            level.running = false;
        }
    }

    CategoryLookupInput input;
    std::array<Level, 3> levels;
    // rowFlag tells whether the current goods id already has a row, and rowKey is that row's key.
    // keys counts all rows added and becomes summary.rows.
    bool rowFlag = false;
    int rowKey = 0;
    int keys = 0;
};

CategoryRankFinder::CategoryRankFinder(CategoryHistory& history)
    : m_history(history)
{
}

CategoryRankFinder::~CategoryRankFinder()
{
    // Stopping first lets a running scan end after its page, so the join does not wait for all its
    // pages.
    Stop();
    m_job.Join();
}

// ---- the category boxes ------------------------------------------------------------------------------

std::vector<CategoryItem> CategoryRankFinder::LoadTopCategories(std::stop_token stop)
{
    return ParseTopCategories(Get(PublicApi("/operations?pdduid=0"), {}, stop).View());
}

std::vector<CategoryItem> CategoryRankFinder::LoadSubCategories(int level, long long parentId, std::stop_token stop)
{
    // Only levels 2 and 3 have a parent. For a level-3 list the address asks for opt_type=2.
    if ((level != 2 && level != 3) || parentId < 0)
        return {};
    const std::string url = PublicApi("/operation/" + std::to_string(parentId)
        + "/groups?opt_type=" + std::to_string(level - 1) + "&size=1&offset=0&pdduid=0");
    return ParseSubCategories(Get(url, {}, stop).View());
}

std::vector<CategoryItem> CategoryRankFinder::ParseTopCategories(std::string_view text)
{
    std::vector<CategoryItem> items;
    RegexMatcher matcher;
    // The text is unescaped before matching, because the pattern looks for the literal text of the
    // description.
    matcher.Execute(kTopPattern, UnescapeUnicode(text), false, false, true);
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        CategoryItem item { matcher.SubMatch(i, 2), -1 };
        if (ToId(matcher.SubMatchView(i, 1), item.id))
            items.push_back(std::move(item));
    }
    return items;
}

std::vector<CategoryItem> CategoryRankFinder::ParseSubCategories(std::string_view text)
{
    std::vector<CategoryItem> items;
    RegexMatcher matcher;
    matcher.Execute(kSubPattern, text, false, false, true);
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        // names may come with \u escapes, as the level-1 list does
        CategoryItem item { UnescapeUnicode(matcher.SubMatchView(i, 2)), -1 };
        if (ToId(matcher.SubMatchView(i, 1), item.id))
            items.push_back(std::move(item));
    }
    return items;
}

// ---- one listing page ------------------------------------------------------------------------------

std::string CategoryRankFinder::ListingUrl(int level, long long categoryId, int page)
{
    // offset = kPageSize * (page - 1), so page 1 starts at offset 0 and each later page starts one
    // page further on.
    return PublicApi("/operation/" + std::to_string(categoryId) + "/groups?opt_type=" + std::to_string(level)
        + "&size=" + std::to_string(kPageSize) + "&offset=" + std::to_string(kPageSize * (page - 1)) + "&pdduid=0");
}

CategoryListing CategoryRankFinder::ReadListingPage(int level, long long categoryId, int page, std::stop_token stop)
{
    // A failed page turns into an empty listing.
    return FetchListingPage(level, categoryId, page, stop).value_or(CategoryListing {});
}

std::optional<CategoryListing> CategoryRankFinder::FetchListingPage(
    int level, long long categoryId, int page, std::stop_token stop)
{
    // Only level-1 listings are sent with the mobile client header.
    const std::string headers = level == 1 ? MobileClientHeader::Text() : std::string();
    bool ok = false;
    const PageText text = Get(ListingUrl(level, categoryId, page), headers, stop, &ok);
    // an error page, a cut-off answer or bytes that are no listing are a failure, not an empty page
    if (!ok || !nlohmann::json::accept(text.View()))
        return std::nullopt;
    return ParseListingPage(text);
}

CategoryListing CategoryRankFinder::ParseListingPage(std::string_view text)
{
    return ParseListingPage(PageText::FromText(std::string(text)));
}

CategoryListing CategoryRankFinder::ParseListingPage(const PageText& text)
{
    CategoryListing page;
    // An empty text gives an empty listing.
    if (text.empty())
        return page;
    RegexMatcher matcher;
    // Each field is collected as its own list, and a page's item i is read at index i of each
    // list.
    page.goods_ids = Groups(matcher, R"("goods_id":(\d+))", text, 1, true);
    page.names = Groups(matcher, R"re("goods_name":"(.*?)")re", text, 1);
    page.sales = Groups(matcher, R"("cnt":(\d+))", text, 1);
    page.pictures = Groups(matcher, R"re("thumb_url":"(.*?)")re", text, 1);
    page.prices = Groups(matcher, R"("price":(\d+))", text, 1);
    // Group 0 keeps each whole item block, from goods_id to url.
    page.blocks = Groups(matcher, R"re(("goods_id".*?"url"))re", text, 0);
    return page;
}

std::string CategoryRankFinder::ChangeText(
    const std::array<long long, 3>& categoryIds, const CategoryGoodsResult& result)
{
    static const char* const kLevelNames[3] = { "一级", "二级", "三级" };
    // Counts the chosen levels, which decides whether each part gets a level prefix.
    int chosen = 0;
    for (long long id : categoryIds)
        chosen += id != -1 ? 1 : 0;
    std::string text;
    for (int level = 0; level < 3; ++level) {
        if (categoryIds[level] == -1)
            continue;
        const std::string change = RankChangeText(
            { result.has_previous, result.previous[level] }, RankPlace(result.ranks[level]), result.unread[level]);
        if (!text.empty())
            text += ' ';
        // With levels one and three chosen, the text reads with a prefix: the 一级 part, a space,
        // then the 三级 part. With one level chosen there is no prefix.
        text += (chosen > 1 ? kLevelNames[level] : "") + change;
    }
    return text;
}

std::vector<std::string> CategoryRankFinder::SplitGoodsIds(std::string_view text)
{
    // Splitting on \n and then dropping a trailing \r handles both LF and CRLF lines.
    std::vector<std::string> lines = SplitText(text, "\n");
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

// ---- lookups ---------------------------------------------------------------------------------------

void CategoryRankFinder::Start(CategoryLookupInput input, std::shared_ptr<CategoryRankSink> sink)
{
    Stop(); // the stopped run winds down on its own thread; the new one starts once it has ended
    m_job.Start([this, input = std::move(input), sink = std::move(sink)](
                    std::stop_token stop, std::uint64_t) { RunCategoryLookup(input, *sink, stop); });
}

void CategoryRankFinder::Stop()
{
    {
        // Stop may come from another thread while a run sets m_run, so both sides take m_runMutex.
        std::lock_guard guard(m_runMutex);
        if (m_run)
            m_run->ClearRunning();
    }
    m_job.Stop();
}

bool CategoryRankFinder::IsRunning() const
{
    return m_job.Running();
}

void CategoryRankFinder::Wait()
{
    m_job.Join();
}

CategoryLookupSummary CategoryRankFinder::RunCategoryLookup(
    const CategoryLookupInput& input, CategoryRankSink& sink, std::stop_token stop)
{
    // Held by shared_ptr so Stop can reach the run through m_run from another thread.
    auto run = std::make_shared<Run>(input);
    {
        std::lock_guard guard(m_runMutex);
        m_run = run;
    }
    CategoryLookupSummary summary;
    if (!run->input.list_all) {
        // ids go into the history's table names and the goods summary's address: digits only
        if (!CleanGoodsIdLines(run->input.goods_ids)) {
            sink.Message(kBadGoodsIdMessage, {});
            sink.Finished(summary);
            return summary;
        }
        if (run->input.goods_ids.empty()) {
            sink.Message(kMissingGoodsMessage, {});
            sink.Finished(summary);
            return summary;
        }
    }
    // Listing all scans each level with an empty goods id, and ScanCategoryLevel reads pages only
    // for the deepest chosen level.
    if (run->input.list_all) {
        for (int level = 1; level <= 3; ++level) {
            bool failed = false;
            ScanCategoryLevel(*run, {}, level, sink, stop, failed);
            summary.listing_failed = summary.listing_failed || failed;
        }
        if (stop.stop_requested())
            return summary;
    } else {
        for (const std::string& goodsId : run->input.goods_ids) {
            CategoryGoodsResult result;
            result.goods_id = goodsId;
            // Reset for each goods id, so its first hit or failure opens a new row.
            run->rowFlag = false;
            for (int level = 1; level <= 3; ++level) {
                bool failed = false;
                result.ranks[level - 1] = ScanCategoryLevel(*run, goodsId, level, sink, stop, failed);
                {
                    std::lock_guard guard(run->levels[level - 1].lock);
                    // resultPaid is read under the level's lock, the same lock MatchCategoryItems
                    // writes it under.
                    result.paid[level - 1] = run->levels[level - 1].resultPaid;
                }
                result.failed = result.failed || failed;
                // A level marked unread makes ChangeText report it as unread rather than compare
                // it.
                result.unread[level - 1] = failed;
            }
            if (stop.stop_requested())
                return summary;
            if (!run->rowFlag && !result.failed) {
                // Not on the pages of any chosen level: a row of its own says so, rather than nothing.
                CategoryRankRow row;
                row.goods_id = goodsId;
                for (int level = 0; level < 3; ++level)
                    if (run->input.category_ids[level] != -1)
                        row.ranks[level] = kNotFoundText;
                // A key from the same counter as every other row, so the count in summary.rows
                // includes it.
                run->rowKey = ++run->keys;
                sink.RowAdded(run->rowKey, row);
                run->rowFlag = true;
            }
            if (result.failed) { // a check that read nothing is no rank: nothing is stored
                summary.failed_goods.push_back(goodsId);
                sink.GoodsDone(result);
                summary.goods.push_back(std::move(result));
                continue;
            }
            // Sales and price come from the goods summary, read only for goods ids that were fully
            // checked.
            const GoodsSummary goods = GoodsSummary::Read(goodsId, stop);
            if (stop.stop_requested())
                return summary; // nothing is stored for the goods id in progress
            result.sales = goods.sales;
            result.price = goods.PriceYuan();
            result.time = FormatDateTime(LocalNow());
            if (const auto last = m_history.LastRecord(goodsId)) {
                result.has_previous = true;
                result.previous = { RankPlace(last->rank1), RankPlace(last->rank2), RankPlace(last->rank3) };
                // like with like: a paid place is compared only with a paid one, a natural with a natural
                const std::array<bool, 3> lastPaid = m_history.LastPaidLevels(goodsId);
                for (int level = 0; level < 3; ++level)
                    if (RankPlace(result.ranks[level]) > 0 && result.paid[level] != lastPaid[level])
                        result.previous[level] = 0;
            }
            result.change = ChangeText(run->input.category_ids, result);
            // The paid flags are stored with the ranks, so the next run can compare like with
            // like.
            const HistoryResult stored = m_history.StoreCategoryRank(goodsId, result.ranks[0], result.ranks[1],
                result.ranks[2], result.time, result.sales, result.price, &result.paid);
            result.stored = stored.ok;
            for (const std::string& message : stored.messages)
                sink.Message(message, {});
            sink.GoodsDone(result);
            summary.goods.push_back(std::move(result));
        }
    }
    // The row count is the number of row keys handed out.
    summary.rows = run->keys;
    summary.completed = true;
    if (summary.listing_failed) {
        sink.Message(kListingFailedMessage, {});
    } else if (!summary.failed_goods.empty()) {
        sink.Message(kFailedGoodsMessage + JoinText(summary.failed_goods, "\r\n"), {}); // also on a timed cycle
    } else if (!run->input.silent) {
        sink.Message(kDoneMessage, kDoneCaption);
    }
    sink.Finished(summary);
    return summary;
}

std::string CategoryRankFinder::ScanCategoryLevel(Run& run, const std::string& goodsId, int level,
    CategoryRankSink& sink, std::stop_token stop, bool& failed)
{
    Run::Level& state = run.levels[level - 1];
    {
        std::lock_guard guard(state.lock);
        // Every counter starts again for each level and each goods id.
        state.position = 0;
        state.paid = 0;
        state.running = true;
        state.result.clear();
        state.resultPaid = false;
    }
    const CategoryLookupInput& input = run.input;
    const long long categoryId = input.category_ids[level - 1];
    // Listing all reads kListAllPages pages; a goods-id lookup reads kPages.
    const int pages = input.list_all ? kListAllPages : kPages;
    for (int page = 1; page <= pages; ++page) {
        if (input.list_all && level < 3 && input.category_ids[level] != -1)
            break; // only the deepest chosen level is listed
        // An unchosen level, or a stop, reads nothing and leaves the result empty.
        if (categoryId == -1 || stop.stop_requested())
            break;
        std::optional<CategoryListing> listing = FetchListingPage(level, categoryId, page, stop);
        // The retry comes after the page pause, and only when Delay returns true.
        if (!listing && Delay(m_pagePause, stop))
            listing = FetchListingPage(level, categoryId, page, stop); // once more
        if (stop.stop_requested())
            break;
        // Taken before matching, so the pause counts from the answer.
        const auto answered = std::chrono::steady_clock::now();
        if (!listing) {
            // the positions after this page are unknown: a hit before it stands, none is no rank
            failed = true;
            // Listing all has no goods row to mark, so the caller only sees `failed`.
            if (!input.list_all) {
                if (!run.rowFlag) {
                    CategoryRankRow row;
                    row.goods_id = goodsId;
                    run.rowKey = ++run.keys;
                    sink.RowAdded(run.rowKey, row);
                    run.rowFlag = true;
                }
                // The failure is marked on the goods id's row, which was opened first if it had
                // none.
                sink.RankFailed(run.rowKey, level);
            }
            break;
        }
        MatchCategoryItems(run, *listing, goodsId, level, sink, stop);
        // Cleared by a hit in a goods-id lookup, or by Stop.
        bool running = false;
        {
            std::lock_guard guard(state.lock);
            running = state.running;
        }
        // the pause after a page runs from its answer: matching the page takes part of it
        if (!running || !DelayUntil(answered + m_pagePause, stop))
            break;
    }
    std::lock_guard guard(state.lock);
    // Cleared under the lock so Stop and readers see the level as ended.
    state.running = false;
    // An empty string means no hit on the pages read.
    return state.result;
}

void CategoryRankFinder::MatchCategoryItems(Run& run, const CategoryListing& page, const std::string& goodsId,
    int level, CategoryRankSink& sink, std::stop_token stop)
{
    Run::Level& state = run.levels[level - 1];
    const bool listAll = run.input.list_all;
    for (std::size_t i = 0; i < page.Count(); ++i) {
        // Position and paid count every item on the page, hit or not.
        ++state.position;
        const bool paid = page.Paid(i);
        if (paid)
            ++state.paid;
        // When looking up one id, other items only move the counters forward.
        if (!listAll && page.goods_ids[i] != goodsId)
            continue;
        if (stop.stop_requested())
            return;
        if (listAll)
            run.rowFlag = false; // every listed item gets its own row
        if (!run.rowFlag) {
            // With paid_only, unpaid items get no row, but their positions still count.
            if (run.input.paid_only && !paid)
                continue;
            CategoryRankRow row;
            row.picture_url = WithoutBackslashes(page.Picture(i));
            row.goods_id = page.goods_ids[i];
            row.title = WithoutBackslashes(page.Name(i));
            row.price = CentsToYuanText(page.Price(i));
            row.sales = page.Sales(i);
            run.rowKey = ++run.keys;
            sink.RowAdded(run.rowKey, row);
        }
        {
            std::lock_guard guard(state.lock);
            // For a paid hit that is the 3rd item with one paid item before it, RankSet gets
            // position 3 and paid place 2. An unpaid hit gets a paid place of 0.
            sink.RankSet(run.rowKey, level, state.position, paid ? state.paid : 0);
            state.result = std::to_string(state.position);
            state.resultPaid = paid;
            if (!listAll)
                state.running = false; // the level is done after this page
        }
        // Later levels of the same goods id add their rank to this row instead of opening a new
        // one.
        run.rowFlag = true;
        if (!listAll)
            return;
    }
}

} // namespace shangque
