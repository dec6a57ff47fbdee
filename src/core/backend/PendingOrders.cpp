/*
 * Runs the pending-shipment fetch in two phases: FetchPendingOrders pages through the order list
 * with FetchListPage, keeping order numbers in first-seen order, then asks for each number's
 * detail through FetchDetail, one at a time or in batches of parallel tasks. Both fetches go
 * through PostJson, which posts with the session's cookies and hands back the answer text and HTTP
 * status. The static Parse functions turn that text into OrderListPage and OrderDetailRead and
 * need no session. Every outcome reaches the caller through the sink, and rows are numbered in the
 * order they are sent.
 */
#include "backend/PendingOrders.h"

#include "extract/RegexMatcher.h"
#include "jobs/Delay.h"
#include "util/Encoding.h"
#include "util/Money.h"
#include "util/Text.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <unordered_set>

namespace shangque {

namespace {

// The two header lines differ only in the space after the colon. PostJson compares a request's
// header with kDetailHeader to choose the fetch and the decoding, so making the two equal would
// send list pages down the detail path.
constexpr const char* kListHeader = "Content-Type:application/json; charset=UTF-8";
constexpr const char* kDetailHeader = "Content-Type: application/json; charset=UTF-8";

using Json = nlohmann::ordered_json;
// Groups in order: 1 order_sn, 2 pay_status, 3 goods_id, 4 spec, 5 goods_number, 6 order_amount, 7
// discount_amount, 8 pay_time, 9 success_time, 10 receive_name, 11 receive_mobile, 12 province, 13
// city, 14 district, 15 shipping_address, 16 buyer_mobile. The members must appear in this order,
// and the lazy gaps let others sit between them. ParseOrderDetail reads groups by number, so
// adding a group shifts them all.
constexpr const char* kDetailPattern
    = R"re("order_sn":"(\d+-\d+)",.*?"pay_status":(\d+),"goods_id":(\d+),.*?"spec":"(.*?)","goods_number":(\d+),.*?)re"
      R"re("order_amount":(\d+),"discount_amount":(\d+),.*?"pay_time":(\d+),"success_time":(\d+),.*?)re"
      R"re("receive_name":"(.*?)","receive_mobile":"(.*?)","province_id":\d+,"province_name":"(.*?)","city_id":\d+,)re"
      R"re("city_name":"(.*?)","district_id":\d+,"district_name":"(.*?)","shipping_address":"(.*?)",.*?)re"
      R"re("buyer_mobile":"(\d+)".*?)re";

// Unix seconds from the system clock; used as the end of the 30-day window when the input gives
// none.
std::int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Digits only, and few enough to be a number.
bool SmallDigits(std::string_view text)
{
    // Eighteen digits stay below the int64 maximum, so std::stoll in PlatformTimeText cannot
    // overflow. For example, "12345" passes, while "", "-5" and any 19-digit text fail.
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string WithoutSeparators(const std::string& text)
{
    // Drops ASCII commas, full-width commas and spaces, so a name or address cannot add separators
    // to the comma-joined receiver line.
    return ReplaceMany(text, { { ",", "" }, { "，", "" }, { " ", "" } });
}

// An order number as the list and the detail carry it: two digit groups joined by "-".
bool IsOrderSn(const std::string& text)
{
    const auto dash = text.find('-');
    // For example, "123-456" passes, while "-12", "12-" and "1a-2" fail. "1-2-3" also fails,
    // because the search after the first dash stops at the second one.
    return dash != std::string::npos && dash > 0 && dash + 1 < text.size()
        && text.find_first_not_of("0123456789", 0) == dash
        && text.find_first_not_of("0123456789", dash + 1) == std::string::npos;
}

// The object that holds the list's count: "result" when it has one, else the answer itself.
const Json* ListHolder(const Json& answer)
{
    // "result" is preferred only when it is an object carrying the count; otherwise the top level
    // must carry it, or there is no holder.
    const auto result = answer.find("result");
    if (result != answer.end() && result->is_object() && result->contains("totalItemNum"))
        return &*result;
    return answer.contains("totalItemNum") ? &answer : nullptr;
}

} // namespace

PendingOrders::PendingOrders(PlatformSession& session)
    : m_session(session)
{
}

std::string PendingOrders::DoneMessage(int rows) { return "完成，共 " + std::to_string(rows) + " 单"; }

std::string PendingOrders::DoneMessage(const PendingOrdersSummary& summary)
{
    std::vector<std::string> notes;
    // Example: total 3, orders 2, unreadable 1, rows 2 gives "完成，共 2 单（平台显示 3 单，读到 2 单；1
    // 单详情查询失败）". More orders than the count adds no note.
    if (summary.orders < summary.total)
        notes.push_back("平台显示 " + std::to_string(summary.total) + " 单，读到 " + std::to_string(summary.orders) + " 单");
    if (summary.unreadable > 0)
        notes.push_back(std::to_string(summary.unreadable) + " 单详情" + kUnreadableCell);
    std::string message = DoneMessage(summary.rows);
    if (!notes.empty())
        message += "（" + JoinText(notes, "；") + "）";
    return message;
}

std::string PendingOrders::FailedMessage(const std::string& reason) { return kFailedMessage + reason; }

std::string PendingOrders::OrderListBody(std::int64_t start, std::int64_t end, int page)
{
    // The page size written here must stay equal to kPageSize, because PageCountFor and the
    // empty-page check assume 50 per page.
    return R"({"confirmStartTime":)" + std::to_string(start) + R"(,"confirmEndTime":)" + std::to_string(end)
        + R"(,"isLucky":"0","orderType":"1","afterSaleType":"1","pageNumber":)" + std::to_string(page)
        + R"(,"pageSize":50})";
}

std::string PendingOrders::OrderDetailBody(const std::string& order_sn)
{
    // The order number goes in without escaping. Numbers taken from the list passed IsOrderSn, so
    // they hold only digits and one dash.
    return R"({"orderSn":")" + order_sn + R"("})";
}

OrderListPage PendingOrders::ParseOrderListPage(std::string_view text, int httpStatus)
{
    OrderListPage page;
    const Json answer = Json::parse(text, nullptr, false);
    // A status of 400 or more fails the page even when its body reads. Parsing runs without
    // exceptions, so invalid JSON gives a discarded value that is not an object.
    const Json* holder = httpStatus < 400 && answer.is_object() ? ListHolder(answer) : nullptr;
    const Json* total = holder ? &(*holder)["totalItemNum"] : nullptr;
    // A missing, non-integer or negative count fails the page, and the message is built from the
    // status and body.
    if (!total || !total->is_number_integer() || total->get<long long>() < 0) {
        page.failure = UnreadableAnswerMessage(httpStatus, text);
        return page;
    }
    page.ok = true;
    page.total = total->get<long long>();
    // The orders are the elements of the holder's lists; each names its order number in "order_sn".
    for (const auto& member : holder->items()) {
        if (!member.value().is_array())
            continue;
        for (const Json& element : member.value()) {
            if (!element.is_object())
                continue;
            ++page.elements;
            const auto sn = element.find("order_sn");
            if (sn != element.end() && sn->is_string() && IsOrderSn(sn->get<std::string>()))
                page.order_sns.push_back(sn->get<std::string>());
        }
    }
    return page;
}

int PendingOrders::PageCountFor(long long total)
{
    if (total < 0)
        return 1;
    // Example: 120 orders give 120 / 50 = 2, plus one, so 3 pages. 100 orders also give 3, and the
    // third page then comes back empty and ends the paging. The cap keeps the int cast in range.
    return static_cast<int>(std::min<long long>(total / kPageSize, 1000000)) + 1;
}

std::vector<std::string> PendingOrders::DistinctOrderNumbers(const std::vector<std::string>& order_sns)
{
    std::vector<std::string> distinct;
    // The set's insert fails on a repeat, so only the first occurrence is kept, in input order.
    std::unordered_set<std::string> seen;
    for (const std::string& sn : order_sns)
        if (seen.insert(sn).second)
            distinct.push_back(sn);
    return distinct;
}

std::string PendingOrders::ProvinceText(const std::string& province_name)
{
    // "省" is appended first and then compared: "北京" becomes "北京省", matches, and is returned as
    // "北京市"; "浙江" stays "浙江省".
    const std::string province = province_name + "省";
    if (province == "北京省" || province == "重庆省" || province == "上海省" || province == "天津省")
        return province_name + "市";
    return province;
}

std::string PendingOrders::ReceiverLine(const std::string& name, const std::string& mobile, const std::string& province,
                                        const std::string& city, const std::string& district,
                                        const std::string& address, const std::string& order_sn)
{
    // "市" is always appended to the city, and nothing to the district. Only name and address lose
    // separators; the mobile and order number go in as given.
    return WithoutSeparators(name) + "," + mobile + "," + ProvinceText(province) + " " + city + "市 " + district + " "
        + WithoutSeparators(address) + "," + order_sn;
}

std::string PendingOrders::PlatformTimeText(std::string_view digits)
{
    // Text that fails SmallDigits gives an empty cell, so std::stoll never sees it.
    if (!SmallDigits(digits))
        return {};
    return FormatDateTime(UnixToTime(std::stoll(std::string(digits))));
}

std::string PendingOrders::YuanText(std::string_view cents)
{
    const auto units = ParseWholeUnits(cents);
    return units ? FormatDecimalUnits(*units, kHundredths) : std::string();
}

std::string PendingOrders::GoodsPageUrl(const std::string& goods_id)
{
    // The goods id is appended as given, with no escaping.
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

OrderDetailRead PendingOrders::ParseOrderDetail(std::string_view text, const std::string& order_sn, int httpStatus)
{
    OrderDetailRead read;
    // The code is the raw text between "errorCode": and the next comma, so it must equal
    // kSuccessCode exactly. A quoted, spaced or missing code (empty text) fails.
    read.error_code = TextBetween(text, R"("errorCode":)", ",");
    read.ok = httpStatus < 400 && read.error_code == kSuccessCode;
    if (!read.ok) {
        read.failure = "订单 " + order_sn + "：" + UnreadableAnswerMessage(httpStatus, text);
        return read;
    }
    RegexMatcher matcher;
    matcher.Execute(kDetailPattern, text, false, false);
    // One answer can match more than once, and each match becomes its own row.
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        auto group = [&](int n) { return UnescapeUnicode(matcher.SubMatch(i, n)); };
        PendingOrderRow row;
        row.order_sn = group(1);
        row.goods_id = group(3);
        row.sku = group(4);
        row.quantity = group(5);
        row.amount = YuanText(group(6));
        row.discount = YuanText(group(7));
        row.pay_time = PlatformTimeText(group(8));
        row.success_time = PlatformTimeText(group(9));
        // Arguments in order: name (10), mobile from buyer_mobile (16), province (12), city (13),
        // district (14), address (15), order number (1).
        row.receiver = ReceiverLine(group(10), group(16), group(12), group(13), group(14), group(15), group(1));
        read.rows.push_back(std::move(row));
    }
    if (read.rows.empty()) {
        // The detail arrived but not in the expected shape (an empty buyer mobile, say): the order still
        // gets its row, so that the merchant sees it and can look it up, and every cell it could not fill
        // says so rather than looking like an order without a receiver.
        read.readable = false;
        PendingOrderRow row;
        row.order_sn = order_sn;
        // Every cell except number and order_sn is marked; the run fills in the number later.
        for (std::string* cell : { &row.pay_time, &row.goods_id, &row.quantity, &row.amount, &row.sku, &row.receiver,
                 &row.success_time, &row.discount })
            *cell = kUnreadableCell;
        read.rows.push_back(std::move(row));
    }
    return read;
}

bool PendingOrders::PostJson(const std::string& url, const std::string& headerLine, const std::string& body,
                             std::string& text, int& status, std::stop_token stop)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.method_code = 1;
    request.headers = headerLine;
    request.body_text = body;
    request.stop = stop;
    const bool detail = headerLine == kDetailHeader;
    // Detail answers go through FetchEx and are converted from UTF-8 bytes; list answers are used
    // as they arrive.
    std::string answer = detail ? m_session.FetchWithCookies(request, &HttpClient::FetchEx)
                                : m_session.FetchWithCookies(request);
    // The status is copied before the error check, so an answer with an error status still returns
    // true, and the parse functions judge it.
    status = request.status;
    if (request.error.failed()) {
        text = "没有收到平台的回答（" + request.error.message + "）";
        return false;
    }
    text = detail ? Utf8BytesToText(answer) : std::move(answer);
    return true;
}

OrderListPage PendingOrders::FetchListPage(std::int64_t start, std::int64_t end, int page, std::stop_token stop)
{
    std::string text;
    int status = 0;
    // When nothing arrives, only failure is set and ok stays false.
    if (!PostJson(Hosts::Get("order_list") + "/mars/shop/orderList", kListHeader, OrderListBody(start, end, page), text,
                  status, stop)) {
        OrderListPage failed;
        failed.failure = text;
        return failed;
    }
    return ParseOrderListPage(text, status);
}

PendingOrders::DetailFetch PendingOrders::FetchDetail(const std::string& order_sn, std::stop_token stop)
{
    DetailFetch fetch;
    std::string text;
    int status = 0;
    if (!PostJson(Hosts::Get("merchant") + "/mars/shop/orderDetail", kDetailHeader, OrderDetailBody(order_sn), text,
                  status, stop)) {
        // The failure names the order and arrived stays false, so the run ends on it.
        fetch.read.failure = "订单 " + order_sn + "：" + text;
        return fetch;
    }
    fetch.arrived = true;
    fetch.read = ParseOrderDetail(text, order_sn, status);
    return fetch;
}

PendingOrdersSummary PendingOrders::FetchPendingOrders(const PendingOrdersInput& input, PendingOrdersSink& sink,
                                                       std::stop_token stop)
{
    PendingOrdersSummary summary;
    // A caller's logged_in replaces the session check; either is tested before each list page.
    auto loggedIn = [&] { return input.logged_in ? input.logged_in() : m_session.LoggedIn(); };
    // The list is cleared before anything else, even for a run that then fails on login.
    sink.ListCleared();
    const std::int64_t end = input.now_unix > 0 ? input.now_unix : UnixNow();
    const std::int64_t start = end - kWindowSeconds;

    // Sends the message, then Finished with the summary as it stands (completed still false), and
    // returns that summary.
    auto fail = [&](const std::string& message) {
        sink.Message(message);
        sink.Finished(summary);
        return summary;
    };

    std::vector<std::string> orders;
    std::unordered_set<std::string> seen;
    for (int page = 1;; ++page) {
        if (!loggedIn()) {
            summary.not_logged_in = true;
            return fail(kNotLoggedInMessage);
        }
        const OrderListPage read = FetchListPage(start, end, page, stop);
        // Stop is checked after each request. A stopped run returns without Message or Finished,
        // as the sink promises.
        if (stop.stop_requested())
            return summary;
        if (!read.ok)
            return fail(FailedMessage(read.failure));
        // Only page 1's count goes into the summary, but every page's own count drives the
        // empty-page check and PageCountFor.
        if (page == 1)
            summary.total = read.total;
        int fresh = 0;
        for (const std::string& sn : read.order_sns)
            if (seen.insert(sn).second) {
                orders.push_back(sn);
                ++fresh;
            }
        if (read.order_sns.empty()) {
            // A page that should hold orders and lists some, none of them readable, or a first page without
            // any although the platform counts orders: never an empty shop.
            const bool expected = read.total > static_cast<long long>(page - 1) * kPageSize;
            if (expected && (read.elements > 0 || page == 1)) {
                const std::string where = "第" + std::to_string(page) + "页";
                return fail(FailedMessage("平台显示 " + std::to_string(read.total) + " 单，" + where
                    + (read.elements > 0 ? "的 " + std::to_string(read.elements) + " 个订单读不到订单号"
                                         : "没有订单")));
            }
            break; // past the last order: paging ends here whatever the count says
        }
        if (fresh == 0)
            break; // the page repeats orders already read: the platform is not paging any more
        // Delay returns false when stopped, which ends the run silently.
        if (!Delay(std::chrono::milliseconds(10), stop))
            return summary;
        if (page >= PageCountFor(read.total))
            break;
    }

    summary.orders = static_cast<int>(orders.size());
    // A parallelism of 0 or less is treated as 1.
    const std::size_t batch = static_cast<std::size_t>(std::max(1, input.detail_parallelism));
    for (std::size_t first = 0; first < orders.size(); first += batch) {
        const std::size_t last = std::min(orders.size(), first + batch);
        std::vector<DetailFetch> fetched(last - first);
        // With a batch of one, the detail runs on the calling thread and no task is started.
        if (batch == 1) {
            fetched[0] = FetchDetail(orders[first], stop);
        } else {
            std::vector<std::future<DetailFetch>> running;
            for (std::size_t i = first; i < last; ++i)
                running.push_back(std::async(std::launch::async, [this, &orders, i, stop] {
                    return FetchDetail(orders[i], stop);
                }));
            // Results are taken in launch order, so rows reach the sink in list order whatever
            // order the tasks finish in. The whole batch is requested even when an early one
            // fails.
            for (std::size_t i = 0; i < running.size(); ++i)
                fetched[i] = running[i].get();
        }
        for (DetailFetch& fetch : fetched) {
            if (stop.stop_requested())
                return summary;
            // The first failed detail ends the run; rows already sent stay, and the rest of the
            // batch is dropped.
            if (!fetch.arrived || !fetch.read.ok)
                return fail(FailedMessage(fetch.read.failure));
            if (!fetch.read.readable)
                ++summary.unreadable;
            for (PendingOrderRow& row : fetch.read.rows) {
                // Numbering continues across batches, from 1 over the whole run.
                row.number = ++summary.rows;
                sink.RowAdded(row);
            }
        }
        // There is no pause after the last batch.
        if (last < orders.size() && !Delay(std::chrono::milliseconds(10), stop))
            return summary;
    }
    summary.completed = true;
    sink.Message(DoneMessage(summary));
    sink.Finished(summary);
    return summary;
}

} // namespace shangque
