/*
 * Runs the watch of one shop on a background job and turns platform answers into list rows. Start
 * checks the interval and the shop id, stores shop and sink under the mutex and launches a cycle.
 * Tick launches the next cycle only while watching and while no cycle runs; a rejected listing
 * ends watching. A cycle lists the goods and pages through each goods item's group orders,
 * skipping ids already seen. For each new group order it asks the merchant backend for the buyer's
 * order before handing the row to the sink.
 */
#include "monitor/GroupOrderWatcher.h"

#include "jobs/Delay.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace shangque {

namespace {

// 8 MiB, the body limit of the picture request.
constexpr std::size_t kMaxPictureBytes = 8u << 20;

bool IsHttpUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

bool IsDigits(const std::string& text)
{
    // Empty text is not digits; ids checked here go into request paths.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The leading number of a text as the interval box reads it ("5", "3.5", " 4分钟" → 4, "abc" → 0).
double LeadingDecimal(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading blanks and reads the longest number prefix, so "3.5" gives 3.5 and "
    // 4分钟" gives 4; with no prefix end stays at begin and the result is 0.
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return std::isinf(value) ? value : 0.0;
    return value;
}

std::string FailureText(const HttpRequest& request)
{
    // A transport error wins over the status; otherwise the text is like "HTTP 503".
    if (request.error.failed())
        return request.error.message;
    return "HTTP " + std::to_string(request.status);
}

} // namespace

std::vector<std::string> GroupOrderRow::Cells() const
{
    // Same order as Captions; star, uid and join_link are not cells.
    return { std::to_string(ordinal), goods_id, nickname, spec, order_sn, hours_left, group_order_id };
}

const std::vector<std::string>& GroupOrderWatcher::Captions()
{
    static const std::vector<std::string> captions
        = { "人数", "宝贝id", "用户昵称", "sku", "订单号", "剩余时间(小时)", "开团单号" };
    return captions;
}

GroupOrderWatcher::GroupOrderWatcher(std::shared_ptr<PlatformSession> session)
    : m_session(std::move(session))
{
}

GroupOrderWatcher::~GroupOrderWatcher()
{
    // The worker lambda captures this, so it is stopped and joined before the members go away.
    m_job.Stop();
    m_job.Join();
}

void GroupOrderWatcher::SetClock(std::function<long long()> now)
{
    m_now = std::move(now);
}

long long GroupOrderWatcher::Now() const
{
    if (m_now)
        return m_now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

GroupOrderStart GroupOrderWatcher::CheckInterval(const std::string& text)
{
    GroupOrderStart start;
    const double minutes = LeadingDecimal(text);
    // The 1e-7 slack lets "3" and values a hair under 3 pass; anything lower gets
    // kIntervalMessage.
    if (std::isnan(minutes) || minutes < kMinimumMinutes - 1e-7) {
        start.message = kIntervalMessage;
        return start;
    }
    // a QTimer period is an int of milliseconds: a longer interval waits the longest period there is
    const double period = minutes * 60000.0;
    const double longest = static_cast<double>(std::numeric_limits<int>::max());
    start.period_ms = period >= longest ? std::numeric_limits<int>::max() : static_cast<int>(std::llround(period));
    start.ok = true;
    return start;
}

GroupOrderStart GroupOrderWatcher::CheckShopId(const std::string& text)
{
    GroupOrderStart start;
    // The empty check comes first, so blank input gets kMissingShopMessage rather than
    // kRejectedMessage.
    start.shop_id = TrimShopId(RemoveBlankLines(text));
    if (start.shop_id.empty()) {
        start.message = kMissingShopMessage;
        return start;
    }
    if (!IsShopId(start.shop_id)) {
        start.message = kRejectedMessage;
        return start;
    }
    start.ok = true;
    return start;
}

GroupOrderStart GroupOrderWatcher::Start(const GroupOrderWatchInput& input, std::shared_ptr<GroupOrderSink> sink)
{
    // The interval is checked first, so with both inputs bad its message wins; on either failure
    // nothing is stored and no cycle starts.
    GroupOrderStart interval = CheckInterval(input.interval);
    if (!interval.ok)
        return interval;
    GroupOrderStart start = CheckShopId(input.shop_id);
    if (!start.ok)
        return start;
    start.period_ms = interval.period_ms;
    {
        // Set before StartCycle, which reads shop and sink from here.
        std::lock_guard lock(m_mutex);
        m_watching = true;
        m_shopId = start.shop_id;
        m_sink = std::move(sink);
    }
    StartCycle();
    return start;
}

void GroupOrderWatcher::StartCycle()
{
    std::string shop;
    std::shared_ptr<GroupOrderSink> sink;
    {
        // The cycle works on copies taken under the lock: Stop may clear m_shopId mid-cycle, and
        // the copied pointer keeps the sink alive until the cycle ends.
        std::lock_guard lock(m_mutex);
        shop = m_shopId;
        sink = m_sink;
    }
    m_job.Start([this, shop, sink](std::stop_token stop, std::uint64_t) {
        const GroupOrderCycleSummary summary = RunCycle(shop, *sink, stop);
        // A rejected shop id ends watching, so later Ticks return false until Start runs again.
        if (summary.rejected) {
            std::lock_guard lock(m_mutex);
            m_watching = false;
        }
    });
}

bool GroupOrderWatcher::Tick()
{
    // A tick that finds a cycle still running is dropped, not queued.
    if (!Watching() || m_job.Running())
        return false;
    StartCycle();
    return true;
}

void GroupOrderWatcher::Stop()
{
    // Join is not called here; Wait and the destructor join.
    m_job.Stop();
    std::lock_guard lock(m_mutex);
    m_watching = false;
    m_shopId.clear();
}

bool GroupOrderWatcher::Watching() const
{
    std::lock_guard lock(m_mutex);
    return m_watching;
}

bool GroupOrderWatcher::CycleRunning() const
{
    return m_job.Running();
}

std::string GroupOrderWatcher::WatchedShop() const
{
    std::lock_guard lock(m_mutex);
    return m_shopId;
}

void GroupOrderWatcher::Wait()
{
    m_job.Join();
}

GroupOrderCycleSummary GroupOrderWatcher::RunCycle(
    const std::string& shop_id, GroupOrderSink& sink, std::stop_token stop)
{
    GroupOrderCycleSummary summary;
    sink.CycleStarted(shop_id);
    const ShopGoodsListing listing = ListShopGoods(shop_id, stop);
    // A stop during the listing returns without CycleFinished, as the sink contract says.
    if (stop.stop_requested())
        return summary;
    if (!listing.ok) {
        summary.rejected = listing.rejected;
        summary.refused = listing.refused;
        summary.error = listing.error;
        sink.CycleFinished(summary);
        return summary;
    }
    summary.listed = true;
    summary.more_goods = listing.Truncated();
    summary.goods = static_cast<int>(listing.goods_ids.size());
    // One set for all goods of this cycle: a group order already reported under one goods item is
    // skipped under another; a new set each cycle reports open group orders again.
    std::unordered_set<std::string> seen; // group orders listed in this cycle
    for (const std::string& goods_id : listing.goods_ids) {
        // WatchGoods also returns true after a goods item failed, so failed goods do not end the
        // cycle.
        if (WatchGoods(shop_id, goods_id, sink, stop, seen, summary))
            continue;
        // A false return without refused is a stop from outside and gets no CycleFinished;
        // completed stays false either way.
        if (summary.refused) // the platform wants fewer requests: the rest waits for the next cycle
            sink.CycleFinished(summary);
        return summary;
    }
    summary.completed = true;
    sink.CycleFinished(summary);
    return summary;
}

bool GroupOrderWatcher::WatchGoods(const std::string& shop_id, const std::string& goods_id, GroupOrderSink& sink,
    std::stop_token stop, std::unordered_set<std::string>& seen, GroupOrderCycleSummary& summary)
{
    const std::string host = Hosts::Get("old_public_api");
    int newInGoods = 0;
    for (int asked = 0; asked < kMaxRequestsPerGoods; ++asked) {
        HttpRequest request;
        // With no host the URL stays empty, no request is sent and the goods item fails with
        // "未设置平台地址".
        request.url = host.empty() ? std::string() : host + "/v2/goods/" + goods_id + "/local_group";
        request.headers = kAcceptLine;
        request.stop = stop;
        const std::string body = request.url.empty() ? std::string() : HttpClient::FetchEx(request);
        if (stop.stop_requested())
            return false;
        ++summary.requests;
        if (request.url.empty() || request.error.failed()) {
            summary.failed_goods.push_back(goods_id);
            sink.GoodsFailed(goods_id, request.url.empty() ? "未设置平台地址" : FailureText(request));
            // A failed goods item still waits the pause, and Delay's result decides whether the
            // cycle goes on.
            return Delay(m_pause, stop);
        }
        const std::string text = Utf8BytesToText(body);
        const GroupOrderAnswer answer
            = request.status >= 400 ? GroupOrderAnswer {} : ReadGroupOrderAnswer(text);
        if (!answer.understood) {
            const auto refusal = ReadPlatformRefusal(text);
            // Verification ends the whole cycle with summary.refused and no GoodsFailed; any other
            // unreadable answer fails only this goods item.
            if (refusal && refusal->verification) {
                summary.refused = true;
                summary.error = UnreadableAnswerMessage(request.status, text);
                return false;
            }
            summary.failed_goods.push_back(goods_id);
            sink.GoodsFailed(goods_id, UnreadableAnswerMessage(request.status, text));
            return Delay(m_pause, stop);
        }
        int newHere = 0;
        for (const GroupOrderRecord& record : answer.records) {
            // newInGoods counts new ids across all pages of this goods item, so ordinals continue
            // between pages and only the first row gets the star.
            if (!seen.insert(record.group_order_id).second)
                continue;
            ++newHere;
            GroupOrderRow row;
            row.ordinal = ++newInGoods;
            row.star = row.ordinal == 1;
            row.goods_id = record.goods_id;
            row.nickname = record.nickname;
            row.group_order_id = record.group_order_id;
            row.uid = record.uid;
            row.join_link = JoinGroupUrl(record.group_order_id, shop_id);
            // One buyer-order request per new row, made in turn on this thread; a stop during it
            // drops the row.
            const BuyerOrder order = FetchBuyerOrder(record.uid, stop);
            if (stop.stop_requested())
                return false;
            switch (order.status) {
            case BuyerOrder::Status::Found:
                row.spec = order.spec;
                row.order_sn = order.order_sn;
                break;
            case BuyerOrder::Status::NotLoggedIn:
                row.spec = row.order_sn = kBuyerNotLoggedInText;
                break;
            case BuyerOrder::Status::Failed:
                row.spec = row.order_sn = kBuyerFailedText;
                break;
            }
            // Now() is read per row, so each row's hours reflect when it was built.
            row.hours_left = HoursLeftText(record.expire_time, Now());
            ++summary.rows;
            sink.RowAdded(row);
        }
        if (!Delay(m_pause, stop))
            return false;
        // the answer shows some of the open group orders at a time: ask again while asking still brings new ones
        if (newInGoods >= answer.total || newHere == 0)
            break;
    }
    return true;
}

BuyerOrder GroupOrderWatcher::FetchBuyerOrder(const std::string& uid, std::stop_token stop)
{
    BuyerOrder order;
    const std::string host = Hosts::Get("merchant");
    // Without a merchant host, or for a uid that is not all digits, no request is made and the
    // status stays Failed.
    if (host.empty() || !IsDigits(uid))
        return order;
    HttpRequest request;
    request.url = host + "/chats/unfinishedOrders/" + uid + "?pageNo=1&pageSize=20";
    request.headers = kAcceptLine;
    request.stop = stop;
    // With a session the request goes out with its cookies; without one it is sent without them.
    const std::string body
        = m_session ? m_session->FetchWithCookies(request, &HttpClient::FetchEx) : HttpClient::FetchEx(request);
    // Transport errors and statuses of 400 or more give Failed, not NotLoggedIn.
    if (request.error.failed() || request.status >= 400)
        return order;
    return ReadBuyerOrder(Utf8BytesToText(body));
}

ShopGoodsListing GroupOrderWatcher::ListShopGoods(const std::string& shop_id, std::stop_token stop)
{
    // Qualified so the call reaches the namespace function, not this static member again.
    return shangque::ListShopGoods(shop_id, stop);
}

ShopName GroupOrderWatcher::FetchShopName(const std::string& shop_id, std::stop_token stop)
{
    ShopName name;
    const std::string host = Hosts::Get("public_api");
    // A missing host and a rejected id give different errors; neither sends a request.
    if (host.empty() || !IsShopId(shop_id)) {
        name.error = host.empty() ? "未设置平台地址" : kRejectedMessage;
        return name;
    }
    HttpRequest request;
    request.url = host + "/mall/" + TrimShopId(shop_id) + "/info?pdduid=0";
    request.stop = stop;
    const std::string body = HttpClient::FetchEx(request);
    if (request.error.failed() || request.status >= 400) {
        name.error = FailureText(request);
        return name;
    }
    const std::string text = Utf8BytesToText(body);
    // Only the key's presence is checked, so an answer whose name is empty still counts as ok.
    if (text.find(R"(mall_name":")") == std::string::npos) {
        name.error = "店铺信息无法读取";
        return name;
    }
    name.name = ReadShopName(text);
    name.ok = true;
    return name;
}

MainPicture GroupOrderWatcher::FetchMainPicture(const std::string& goods_id, std::stop_token stop)
{
    MainPicture picture;
    const std::string host = Hosts::Get("mobile_web");
    // A missing host and a non-digit goods id give the same error.
    if (host.empty() || !IsDigits(goods_id)) {
        picture.error = "宝贝id不对";
        return picture;
    }
    HttpRequest page;
    page.url = GoodsPageUrl(goods_id);
    page.stop = stop;
    const std::string text = HttpClient::FetchText(page);
    if (page.error.failed() || page.status >= 400) {
        picture.error = FailureText(page);
        return picture;
    }
    HttpRequest image;
    image.url = ReadMainPictureUrl(text);
    // Only http and https addresses are fetched; ReadMainPictureUrl has already turned "//"
    // addresses into https ones.
    if (!IsHttpUrl(image.url)) {
        picture.error = "没有找到主图";
        return picture;
    }
    image.stop = stop;
    image.max_body_bytes = kMaxPictureBytes;
    image.timeout_seconds = 20;
    picture.bytes = HttpClient::FetchEx(image);
    // An empty body fails too; the bytes are cleared so a failed result carries none.
    if (image.error.failed() || image.status >= 400 || picture.bytes.empty()) {
        picture.bytes.clear();
        picture.error = FailureText(image);
        return picture;
    }
    picture.ok = true;
    return picture;
}

std::string GroupOrderWatcher::GoodsPageUrl(const std::string& goods_id)
{
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

std::string GroupOrderWatcher::JoinGroupUrl(const std::string& group_order_id, const std::string& shop_id)
{
    // The cid value ends with the shop id, which RunCycle passes as the watched shop.
    return Hosts::Get("mobile_web") + "/group500.html?group_order_id=" + group_order_id + "&cid=nogroup_expire_mms_"
        + shop_id;
}

} // namespace shangque
