/*
 * Simulates the merchant backend's after-sales list, which needs a known merchant session.
 * Applications are built on demand rather than stored. Each one is dated from an anchor time taken
 * when the routes are registered, and Record renders it from the shop id and its number. One
 * shared LateApplications list, filled by the demo route, adds applications to every shop.
 * AnswerList returns those first, newest first, ahead of the shop's own applications within the
 * asked time window, and then pages the combined list by offset and pageSize.
 */
#include "SimAfterSales.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRoutes.h"
#include "SimText.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNames[] = { "张三", "李四", "王五", "赵六", "陈七" };

// Writes the message twice, once JSON-quoted under errorMsg and once raw under error_msg, and sets
// result to null.
void Fail(httplib::Response& response, int code, const std::string& message)
{
    response.set_content(R"({"success":false,"errorCode":)" + std::to_string(code) + R"(,"errorMsg":)"
            + SimJsonQuoted(message) + R"(,"error_msg":")" + message + R"(","result":null})",
        "application/json;charset=UTF-8");
}

// Applications made while the simulator runs (demo runs: /__sim/aftersales?add=N), newest last; each
// shop has them all.
struct LateApplications {
    std::mutex mutex;
    std::vector<long long> made; // Unix seconds
};

// k numbers the shop's own application, or, when late is given, the index in the late list; late
// is that application's Unix time.
std::string Record(const std::string& mall, int k, long long anchor, long long late = -1)
{
    // For example, k = 3 gives anchor − 9600 seconds.
    const long long seconds = late >= 0 ? late : anchor - 600 - 3000LL * k;
    // Even k gives milliseconds and odd k gives seconds, so clients must accept both units.
    const std::string time = k % 2 == 0 ? std::to_string(seconds * 1000) : std::to_string(seconds);
    // The order number is "201212-", then the shop id, then k padded to six digits. Late
    // applications get their first padded digit replaced with "9", so they cannot collide with the
    // shop's own order numbers below 100000.
    const std::string orderSn = late >= 0 ? SimAfterSalesOrderSn(mall, k).replace(7 + mall.size(), 1, "9")
                                          : SimAfterSalesOrderSn(mall, k);
    std::string record = R"({"id":)" + std::to_string(late >= 0 ? 990000 + k : 900000 + k) + R"(,"orderSn":")" + orderSn
        + R"(","recreatedTime":)" + time + R"(,"refundAmount":)" + std::to_string(1990 + 105 * k) + R"(,"goodsId":)"
        + std::to_string(300101 + k % 3) + R"(,"userName":)" + SimJsonQuoted(kNames[k % 5]);
    // The check uses k alone, so a late application at index 7 also lacks the phone.
    if (k != sim_after_sales::kMissingPhoneIndex)
        record += R"(,"userPhone":"1380013)" + std::to_string(1000 + k) + R"(")";
    record += R"(,"afterSalesStatus":1,"afterSalesType":2})";
    return record;
}

void AnswerList(PlatformSim& sim, long long anchor, LateApplications& lates, const httplib::Request& request,
    httplib::Response& response)
{
    // The PASS_ID cookie value must be a session the merchant simulator knows; otherwise the
    // answer is 40001.
    if (!SimMerchant::Of(sim).KnowsSession(
            SimCookieValue(request.get_header_value("Cookie"), SimMerchant::kSessionCookie)))
        return Fail(response, 40001, "会话已过期");
    // Parsing without exceptions yields a non-object on bad JSON. Every number then reads as −1,
    // and the request fails with 1000.
    const Json body = Json::parse(request.body, nullptr, false);
    auto number = [&](const char* name) -> long long {
        return body.is_object() && body.contains(name) && body[name].is_number_integer() ? body[name].get<long long>()
                                                                                         : -1;
    };
    const long long mall = number("mallId"), begin = number("beginTime"), end = number("endTime");
    const long long offset = number("offset"), size = number("pageSize");
    // statusList is only checked for presence and never filters.
    if (mall < 0 || begin < 0 || end < begin || offset < 0 || size <= 0 || !body.contains("statusList"))
        return Fail(response, 1000, "参数错误");
    const std::string mallId = std::to_string(mall);
    std::vector<std::pair<int, long long>> inRange; // application, late time (-1 for the shop's own)
    {
        const std::lock_guard lock(lates.mutex);
        // Iterates backwards so the most recently added late applications come first.
        for (int j = static_cast<int>(lates.made.size()) - 1; j >= 0; --j)
            if (lates.made[static_cast<std::size_t>(j)] >= begin && lates.made[static_cast<std::size_t>(j)] <= end)
                inRange.emplace_back(j, lates.made[static_cast<std::size_t>(j)]);
    }
    // The shop's own applications are already newest first by k. Only those whose time lies within
    // [begin, end] are kept, and total counts late and own applications together.
    for (int k = 0; k < SimAfterSalesCount(mallId); ++k) {
        const long long seconds = anchor - 600 - 3000LL * k;
        if (seconds >= begin && seconds <= end)
            inRange.emplace_back(k, -1);
    }
    std::string answer = R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"total":)"
        + std::to_string(inRange.size()) + R"(,"list":[)";
    // Pages over the combined list. An offset at or past total gives an empty list with the full
    // total.
    for (long long i = offset; i < offset + size && i < static_cast<long long>(inRange.size()); ++i) {
        if (i > offset)
            answer += ",";
        const auto& [k, late] = inRange[static_cast<std::size_t>(i)];
        answer += Record(mallId, k, anchor, late);
    }
    answer += "]}}";
    // Each successful answer also renews the captcha token cookie.
    response.set_header("Set-Cookie", "msfe-pc-cookie-captcha-token=sim-renewed; path=/");
    response.set_content(answer, "application/json;charset=UTF-8");
}

} // namespace

int SimAfterSalesCount(const std::string& mall_id)
{
    if (mall_id == sim_after_sales::kMallId)
        return sim_after_sales::kMallRecords;
    if (mall_id == sim_after_sales::kMall49)
        return 49;
    if (mall_id == sim_after_sales::kMall50)
        return 50;
    return 3;
}

// For example, shop 445566 and k = 7 give "201212-445566000007".
std::string SimAfterSalesOrderSn(const std::string& mall_id, int k)
{
    std::string number = std::to_string(k);
    while (number.size() < 6)
        number = "0" + number;
    return "201212-" + mall_id + number;
}

void RegisterAfterSalesRoutes(PlatformSim& sim)
{
    // Taken once, so every answer dates its applications from the same moment.
    const long long anchor = static_cast<long long>(std::time(nullptr));
    // Shared between both lambdas so that applications added by the demo route show up in the list
    // route.
    auto lates = std::make_shared<LateApplications>();
    sim.Post("/mercury/afterSales/list",
        [&sim, anchor, lates](const httplib::Request& request, httplib::Response& response) {
            AnswerList(sim, anchor, *lates, request, response);
        });
    // Demo runs: N new applications made now, in every shop: /__sim/aftersales?add=N
    sim.Get("/__sim/aftersales", [lates](const httplib::Request& request, httplib::Response& response) {
        // A missing or non-numeric add means 0. At most 1000 are added per call, all with the
        // current time, and the reply is the new count.
        const int add = std::atoi(request.get_param_value("add").c_str());
        const std::lock_guard lock(lates->mutex);
        for (int j = 0; j < add && j < 1000; ++j)
            lates->made.push_back(static_cast<long long>(std::time(nullptr)));
        response.set_content(std::to_string(lates->made.size()) + "\n", "text/plain");
    });
}

} // namespace shangque
