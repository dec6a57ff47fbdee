#include "backend/PendingOrders.h"

#include "extract/RegexMatcher.h"
#include "jobs/Delay.h"
#include "util/Encoding.h"
#include "util/Money.h"
#include "util/Text.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformSession.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <unordered_set>

namespace shangque {

namespace {

constexpr const char* kListHeader = "Content-Type:application/json; charset=UTF-8";
constexpr const char* kDetailHeader = "Content-Type: application/json; charset=UTF-8";

constexpr const char* kOrderSnPattern = R"re("order_sn":"(\d+-\d+)")re";
constexpr const char* kDetailPattern
    = R"re("order_sn":"(\d+-\d+)",.*?"pay_status":(\d+),"goods_id":(\d+),.*?"spec":"(.*?)","goods_number":(\d+),.*?)re"
      R"re("order_amount":(\d+),"discount_amount":(\d+),.*?"pay_time":(\d+),"success_time":(\d+),.*?)re"
      R"re("receive_name":"(.*?)","receive_mobile":"(.*?)","province_id":\d+,"province_name":"(.*?)","city_id":\d+,)re"
      R"re("city_name":"(.*?)","district_id":\d+,"district_name":"(.*?)","shipping_address":"(.*?)",.*?)re"
      R"re("buyer_mobile":"(\d+)".*?)re";

std::int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Digits only, and few enough to be a number.
bool SmallDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string WithoutSeparators(const std::string& text)
{
    return ReplaceMany(text, { { ",", "" }, { "，", "" }, { " ", "" } });
}

} // namespace

PendingOrders::PendingOrders(PlatformSession& session)
    : m_session(session)
{
}

std::string PendingOrders::DoneMessage(int rows) { return "完成，共 " + std::to_string(rows) + " 单"; }

std::string PendingOrders::OrderListBody(std::int64_t start, std::int64_t end, int page)
{
    return R"({"confirmStartTime":)" + std::to_string(start) + R"(,"confirmEndTime":)" + std::to_string(end)
        + R"(,"isLucky":"0","orderType":"1","afterSaleType":"1","pageNumber":)" + std::to_string(page)
        + R"(,"pageSize":50})";
}

std::string PendingOrders::OrderDetailBody(const std::string& order_sn)
{
    return R"({"orderSn":")" + order_sn + R"("})";
}

OrderListPage PendingOrders::ParseOrderListPage(std::string_view text)
{
    OrderListPage page;
    if (FindText(text, R"("totalItemNum":)") < 0)
        return page;
    std::string total = TextBetween(text, R"("totalItemNum":)", ",");
    if (total.empty()) // the last member of its object
        total = TextBetween(text, R"("totalItemNum":)", "}");
    total.erase(0, total.find_first_not_of(' '));
    if (!SmallDigits(total))
        return page;
    page.ok = true;
    page.total = std::stoll(total);
    RegexMatcher matcher;
    matcher.Execute(kOrderSnPattern, text, false, false);
    for (int i = 1; i <= matcher.MatchCount(); ++i)
        page.order_sns.push_back(matcher.SubMatch(i, 1));
    return page;
}

int PendingOrders::PageCountFor(long long total)
{
    if (total < 0)
        return 1;
    return static_cast<int>(std::min<long long>(total / kPageSize, 1000000)) + 1;
}

std::vector<std::string> PendingOrders::DistinctOrderNumbers(const std::vector<std::string>& order_sns)
{
    std::vector<std::string> distinct;
    std::unordered_set<std::string> seen;
    for (const std::string& sn : order_sns)
        if (seen.insert(sn).second)
            distinct.push_back(sn);
    return distinct;
}

std::string PendingOrders::ProvinceText(const std::string& province_name)
{
    const std::string province = province_name + "省";
    if (province == "北京省" || province == "重庆省" || province == "上海省" || province == "天津省")
        return province_name + "市";
    return province;
}

std::string PendingOrders::ReceiverLine(const std::string& name, const std::string& mobile, const std::string& province,
                                        const std::string& city, const std::string& district,
                                        const std::string& address, const std::string& order_sn)
{
    return WithoutSeparators(name) + "," + mobile + "," + ProvinceText(province) + " " + city + "市 " + district + " "
        + WithoutSeparators(address) + "," + order_sn;
}

std::string PendingOrders::PlatformTimeText(std::string_view digits)
{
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
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

OrderDetailRead PendingOrders::ParseOrderDetail(std::string_view text, const std::string& order_sn)
{
    OrderDetailRead read;
    read.error_code = TextBetween(text, R"("errorCode":)", ",");
    read.ok = read.error_code == kSuccessCode;
    if (!read.ok)
        return read;
    RegexMatcher matcher;
    matcher.Execute(kDetailPattern, text, false, false);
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
        row.receiver = ReceiverLine(group(10), group(16), group(12), group(13), group(14), group(15), group(1));
        read.rows.push_back(std::move(row));
    }
    if (read.rows.empty()) {
        // The detail arrived but not in the expected shape (an empty buyer mobile, say): the order still
        // gets its row, so that the merchant sees it and can look it up.
        PendingOrderRow row;
        row.order_sn = order_sn;
        read.rows.push_back(std::move(row));
    }
    return read;
}

bool PendingOrders::PostJson(const std::string& url, const std::string& headerLine, const std::string& body,
                             std::string& text, std::stop_token stop)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.method_code = 1;
    request.headers = headerLine;
    request.body_text = body;
    request.stop = stop;
    const bool detail = headerLine == kDetailHeader;
    std::string answer = detail ? m_session.FetchWithCookies(request, &HttpClient::FetchEx)
                                : m_session.FetchWithCookies(request);
    if (!request.error.ok())
        return false;
    text = detail ? Utf8BytesToText(answer) : std::move(answer);
    return true;
}

bool PendingOrders::FetchListPage(std::int64_t start, std::int64_t end, int page, OrderListPage& read,
                                  std::stop_token stop)
{
    std::string text;
    if (!PostJson(Hosts::Get("order_list") + "/mars/shop/orderList", kListHeader, OrderListBody(start, end, page), text,
                  stop))
        return false;
    read = ParseOrderListPage(text);
    return read.ok;
}

PendingOrders::DetailFetch PendingOrders::FetchDetail(const std::string& order_sn, std::stop_token stop)
{
    DetailFetch fetch;
    std::string text;
    if (!PostJson(Hosts::Get("merchant") + "/mars/shop/orderDetail", kDetailHeader, OrderDetailBody(order_sn), text,
                  stop))
        return fetch;
    fetch.arrived = true;
    fetch.read = ParseOrderDetail(text, order_sn);
    return fetch;
}

PendingOrdersSummary PendingOrders::FetchPendingOrders(const PendingOrdersInput& input, PendingOrdersSink& sink,
                                                       std::stop_token stop)
{
    PendingOrdersSummary summary;
    auto loggedIn = [&] { return input.logged_in ? input.logged_in() : m_session.LoggedIn(); };
    sink.ListCleared();
    const std::int64_t end = input.now_unix > 0 ? input.now_unix : UnixNow();
    const std::int64_t start = end - kWindowSeconds;

    auto fail = [&](const char* message) {
        sink.Message(message);
        sink.Finished(summary);
        return summary;
    };

    std::vector<std::string> listed;
    for (int page = 1;; ++page) {
        if (!loggedIn()) {
            summary.not_logged_in = true;
            return fail(kNotLoggedInMessage);
        }
        OrderListPage read;
        if (!FetchListPage(start, end, page, read, stop)) {
            if (stop.stop_requested())
                return summary;
            return fail(kFailedMessage);
        }
        listed.insert(listed.end(), read.order_sns.begin(), read.order_sns.end());
        if (!Delay(std::chrono::milliseconds(10), stop))
            return summary;
        if (page >= PageCountFor(read.total))
            break;
    }

    const std::vector<std::string> orders = DistinctOrderNumbers(listed);
    summary.orders = static_cast<int>(orders.size());
    const std::size_t batch = static_cast<std::size_t>(std::max(1, input.detail_parallelism));
    for (std::size_t first = 0; first < orders.size(); first += batch) {
        const std::size_t last = std::min(orders.size(), first + batch);
        std::vector<DetailFetch> fetched(last - first);
        if (batch == 1) {
            fetched[0] = FetchDetail(orders[first], stop);
        } else {
            std::vector<std::future<DetailFetch>> running;
            for (std::size_t i = first; i < last; ++i)
                running.push_back(std::async(std::launch::async, [this, &orders, i, stop] {
                    return FetchDetail(orders[i], stop);
                }));
            for (std::size_t i = 0; i < running.size(); ++i)
                fetched[i] = running[i].get();
        }
        for (DetailFetch& fetch : fetched) {
            if (stop.stop_requested())
                return summary;
            if (!fetch.arrived || !fetch.read.ok)
                return fail(kFailedMessage);
            for (PendingOrderRow& row : fetch.read.rows) {
                row.number = ++summary.rows;
                sink.RowAdded(row);
            }
        }
        if (last < orders.size() && !Delay(std::chrono::milliseconds(10), stop))
            return summary;
    }
    summary.completed = true;
    sink.Message(DoneMessage(summary.rows));
    sink.Finished(summary);
    return summary;
}

} // namespace shangque
