/*
 * Simulates the merchant's pending-order list and order detail, both gated on a session that
 * SimMerchant issued. The list is generated from the order count: 50 orders per page, numbered
 * from 1, with order 2 repeated. The detail is built from the index parsed out of the order
 * number. Test settings (count, claimed total, member name, failing order) live in SimOrders under
 * one mutex and are read again on each request, and a plain GET route lets demo runs change them.
 */
#include "SimOrders.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRegistry.h"
#include "SimRoutes.h"

#include <regex>

namespace shangque {

namespace {

SimRegistry<SimOrders> g_registry;

// Payment times are this base plus 61 seconds per order index.
constexpr long long kBaseTime = 1765500000; // a payment time in December 2025
constexpr const char* kExpired = R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期"})";

bool SessionValid(PlatformSim& sim, const httplib::Request& request)
{
    return SimMerchant::Of(sim).KnowsSession(SimCookieValue(request, SimMerchant::kSessionCookie));
}

// Returns the first run of 1 to 9 digits within the 12 characters after "name":, or -1 when the
// member is absent or no digit appears there. "pageNumber":3 gives 3, while "pageNumber":null
// gives -1.
long long NumberMember(const std::string& body, const std::string& name)
{
    static const std::regex digits(R"(\d{1,9})");
    const auto at = body.find("\"" + name + "\":");
    if (at == std::string::npos)
        return -1;
    std::smatch match;
    // Skips the opening quote, the name, the closing quote and the colon.
    const std::string rest = body.substr(at + name.size() + 3, 12);
    return std::regex_search(rest, match, digits) ? std::stoll(match[0].str()) : -1;
}

void AnswerList(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    if (!SessionValid(sim, request)) {
        response.set_content(kExpired, "application/json;charset=UTF-8");
        return;
    }
    const SimOrders& orders = SimOrders::Of(sim);
    const long long reported = orders.ReportedTotal();
    const std::string member = orders.OrderSnMember();
    const int count = orders.OrderCount();
    // A missing, zero or unreadable page number gives page 1; the pageSize in the body is ignored.
    const long long page = std::max(1LL, NumberMember(request.body, "pageNumber"));
    // A non-negative reported total replaces the real count, so the list can claim more orders
    // than its pages hold.
    std::string body = R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"totalItemNum":)"
        + std::to_string(reported >= 0 ? reported : count) + R"(,"pageItems":[)";
    bool first = true;
    // Page p holds orders (p-1)*50+1 through p*50, stopping at count. With 120 orders, page 3
    // holds 101 to 120 and page 4 is empty.
    for (long long i = (page - 1) * 50 + 1; i <= page * 50 && i <= count; ++i) {
        // Order 2 is emitted twice in a row.
        const int repeats = i == 2 ? 2 : 1;
        for (int r = 0; r < repeats; ++r) {
            // goods_id cycles from 880000 to 880006 by index.
            body += std::string(first ? "" : ",") + R"({")" + member + R"(":")" + SimOrders::OrderSn(static_cast<int>(i))
                + R"(","order_status":1,"goods_id":)" + std::to_string(880000 + i % 7) + "}";
            first = false;
        }
    }
    body += "]}}";
    response.set_content(body, "application/json;charset=UTF-8");
}

// Every field derives from the index. For index 3: pay_time 1765500183, region 广东/广州/天河区, 1 item,
// order_amount 1990 + 3*1005 = 5005, discount 300, masked mobile 138****1003, buyer_mobile
// 13800000003.
std::string Detail(int index)
{
    static const char* provinces[] = { "北京", "浙江", "广东", "上海", "江苏" };
    static const char* cities[] = { "北京", "杭州", "广州", "上海", "南京" };
    static const char* districts[] = { "朝阳区", "西湖区", "天河区", "浦东新区", "鼓楼区" };
    const int k = (index - 1) % 5;
    // For order 2, the pay, success and confirm times are multiplied by 1000.
    const bool ms = index == 2;
    const long long pay = kBaseTime + index * 61;
    // Success and confirm times are equal, 300 seconds after payment.
    const long long success = pay + 300;
    const std::string payText = std::to_string(ms ? pay * 1000 : pay);
    const std::string successText = std::to_string(ms ? success * 1000 : success);
    const std::string name = index == 1 ? "张 三" : "买家" + std::to_string(index);
    const std::string address = index == 1 ? "1号,2楼" : "幸福路" + std::to_string(index) + "号，" + "3单元";
    const std::string mobile = index == 4 ? "" : std::to_string(13800000000LL + index);
    return R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"order_sn":")" + SimOrders::OrderSn(index)
        + R"(","order_status":1,"pay_status":2,"goods_id":)" + std::to_string(880000 + index % 7)
        + R"(,"goods_name":"演示宝贝)" + std::to_string(index % 7) + R"(","spec":"颜色:红 尺码:)"
        + std::to_string(36 + index % 5) + R"(","goods_number":)" + std::to_string(1 + index % 3)
        + R"(,"goods_price":1990,"order_amount":)" + std::to_string(1990 + (index % 4) * 1005)
        + R"(,"discount_amount":)" + std::to_string(index % 3 == 0 ? 300 : 0) + R"(,"platform_discount":0,"pay_time":)"
        + payText + R"(,"success_time":)" + successText + R"(,"confirm_time":)" + successText
        + R"(,"receive_name":")" + name + R"(","receive_mobile":"138****)" + std::to_string(1000 + index % 9000)
        + R"(","province_id":)" + std::to_string(2 + k) + R"(,"province_name":")" + provinces[k]
        + R"(","city_id":)" + std::to_string(52 + k) + R"(,"city_name":")" + cities[k] + R"(","district_id":)"
        + std::to_string(500 + k) + R"(,"district_name":")" + districts[k] + R"(","shipping_address":")" + address
        + R"(","buyer_memo":"","buyer_mobile":")" + mobile + R"("}})";
}

void AnswerDetail(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    if (!SessionValid(sim, request)) {
        response.set_content(kExpired, "application/json;charset=UTF-8");
        return;
    }
    static const std::regex sn(R"re("orderSn":"(\d+)-(\d+)")re");
    std::smatch match;
    int index = 0;
    // Only "261213-" followed by exactly 15 digits maps to an order: "261213-100000000000007"
    // gives index 7, and anything else leaves index 0 and is refused.
    if (std::regex_search(request.body, match, sn) && match[1].str() == "261213" && match[2].str().size() == 15)
        index = static_cast<int>(std::stoll(match[2].str()) - 100000000000000LL);
    const SimOrders& orders = SimOrders::Of(sim);
    // A FailingOrder of 0 never matches, since index is at least 1 here.
    if (index < 1 || index > orders.OrderCount() || index == orders.FailingOrder()) {
        response.set_content(R"({"success":false,"errorCode":54001,"errorMsg":"订单不存在"})",
                             "application/json;charset=UTF-8");
        return;
    }
    response.set_content(Detail(index), "application/json;charset=UTF-8");
}

} // namespace

SimOrders& SimOrders::Of(PlatformSim& sim)
{
    return g_registry.Of(sim);
}

void SimOrders::SetOrderCount(int count)
{
    std::lock_guard lock(m_mutex);
    // Negative counts clamp to 0, which gives an empty list.
    m_count = std::max(0, count);
}

int SimOrders::OrderCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void SimOrders::SetFailingOrder(int index)
{
    std::lock_guard lock(m_mutex);
    m_failing = index;
}

int SimOrders::FailingOrder() const
{
    std::lock_guard lock(m_mutex);
    return m_failing;
}

void SimOrders::SetReportedTotal(long long total)
{
    std::lock_guard lock(m_mutex);
    m_reported = total;
}

void SimOrders::SetOrderSnMember(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_member = name;
}

long long SimOrders::ReportedTotal() const
{
    std::lock_guard lock(m_mutex);
    return m_reported;
}

std::string SimOrders::OrderSnMember() const
{
    std::lock_guard lock(m_mutex);
    return m_member;
}

// Restores the same values as the member initializers.
void SimOrders::Reset()
{
    std::lock_guard lock(m_mutex);
    m_count = 120;
    m_failing = 0;
    m_reported = -1;
    m_member = "order_sn";
}

// Adding 10^14 gives 15 digits after the prefix: OrderSn(7) is "261213-100000000000007", which
// AnswerDetail maps back to 7.
std::string SimOrders::OrderSn(int index) { return "261213-" + std::to_string(100000000000000LL + index); }

void RegisterOrderRoutes(PlatformSim& sim)
{
    SimOrders::Of(sim);
    sim.Post("/mars/shop/orderList",
             [&sim](const httplib::Request& request, httplib::Response& response) { AnswerList(sim, request, response); });
    sim.Post("/mars/shop/orderDetail", [&sim](const httplib::Request& request, httplib::Response& response) {
        AnswerDetail(sim, request, response);
    });
    // Demo runs choose the shop's order count: /__sim/orders?count=N
    sim.Get("/__sim/orders", [&sim](const httplib::Request& request, httplib::Response& response) {
        // Non-numeric parameters read as 0 through atoi and atoll, and a negative total restores
        // the real count. The failing order cannot be set through this route.
        if (request.has_param("count"))
            SimOrders::Of(sim).SetOrderCount(std::atoi(request.get_param_value("count").c_str()));
        if (request.has_param("total"))
            SimOrders::Of(sim).SetReportedTotal(std::atoll(request.get_param_value("total").c_str()));
        if (request.has_param("member"))
            SimOrders::Of(sim).SetOrderSnMember(request.get_param_value("member"));
        // Answers the count in effect after the changes.
        response.set_content(std::to_string(SimOrders::Of(sim).OrderCount()), "text/plain");
    });
}

} // namespace shangque
