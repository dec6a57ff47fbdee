/*
 * Holds each simulator's goods count and statistics date in a SimShopData reached through
 * g_registry, and answers the traffic route from them. AnswerTraffic first checks the merchant
 * session cookie through SimMerchant, then writes up to 100 goods rows whose figures come from the
 * row index and a shift derived from the date. The date can be changed over /__sim/shopdata; count
 * and Reset are for direct callers. Every accessor takes m_mutex, since request handlers and other
 * callers reach the same instance.
 */
#include "SimShopData.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRegistry.h"
#include "SimRoutes.h"
#include "SimText.h"

#include <algorithm>

namespace shangque {

namespace {

SimRegistry<SimShopData> g_registry;

void AnswerTraffic(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    // An unknown or expired session still gets HTTP 200; the failure shows only in success false
    // and errorCode 40001.
    if (!SimMerchant::Of(sim).KnowsSession(SimCookieValue(request, SimMerchant::kSessionCookie))) {
        response.set_content(SimUnicodeEscaped(R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期，请重新登录","result":null})"),
                             "application/json;charset=UTF-8");
        return;
    }
    // Row i takes rates[i % 6] and peers[i % 6], so the six values repeat every six rows.
    static const char* rates[] = { "0.0525", "0.07", "0.29", "0", "0.1234", "0.005" };
    static const char* peers[] = { "0.0325", "0.05", "0.1", "0.0417", "0.08", "0.0009" };
    const int count = SimShopData::Of(sim).GoodsCount();
    // At most 100 rows whatever the count; the request body, pageSize included, is not read, while
    // total reports the full count.
    const int listed = std::min(count, 100);
    const std::string date = SimShopData::Of(sim).StatDate();
    // Another day, other visitors: the default date keeps the figures the tests know.
    int shift = 0;
    // Folds the date's characters into 0..96 with multiplier 31.
    for (char c : date)
        shift = (shift * 31 + c) % 97;
    if (date == "2026-12-12")
        shift = 0;
    std::string body = R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"total":)"
        + std::to_string(count) + R"(,"goodsDetailList":[)";
    for (int i = 1; i <= listed; ++i) {
        // pv falls by 37 per row, so rows come most page views first: with shift 0, row 1 has pv
        // 4963 and uv 1654 and row 100 has pv 1300; each shift step adds 3 to every row.
        const int pv = 5000 - i * 37 + shift * 3;
        body += std::string(i > 1 ? "," : "") + R"({"statDate":")" + date + R"(","goodsId":)" + std::to_string(990000 + i)
            + R"(,"goodsSn":")" + std::to_string(1000 + i) + R"(","goodsStatus":1,"goodsName":")"
            + SimUnicodeEscaped("演示宝贝 夏季新款 " + std::to_string(i)) + R"(","thumbUrl":"http:\/\/img.example\/)"
            + std::to_string(i) + R"(.jpg","catId1":"1","goodsUv":)" + std::to_string(pv / 3) + R"(,"goodsPv":)"
            + std::to_string(pv) + R"(,"payOrdCnt":)" + std::to_string(i % 9) + R"(,"goodsVcr":)" + rates[i % 6]
            + R"(,"pctGoodsVcr":0.5,"avgGoodsVcr":)" + peers[i % 6] + R"(,"isPgvAbove":)" + std::to_string(i % 2)
            + "}";
    }
    body += "]}}";
    response.set_content(body, "application/json;charset=UTF-8");
}

} // namespace

SimShopData& SimShopData::Of(PlatformSim& sim)
{
    return g_registry.Of(sim);
}

void SimShopData::SetGoodsCount(int count)
{
    std::lock_guard lock(m_mutex);
    // Negative counts become 0.
    m_count = std::max(0, count);
}

int SimShopData::GoodsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void SimShopData::SetStatDate(const std::string& date)
{
    std::lock_guard lock(m_mutex);
    m_date = date;
}

std::string SimShopData::StatDate() const
{
    std::lock_guard lock(m_mutex);
    return m_date;
}

void SimShopData::Reset()
{
    std::lock_guard lock(m_mutex);
    // Restores the same defaults as the member initializers.
    m_count = 120;
    m_date = "2026-12-12";
}

void RegisterShopDataRoutes(PlatformSim& sim)
{
    // Obtains this simulator's instance once at registration, before any handler looks it up.
    SimShopData::Of(sim);
    // Demo runs choose the statistics date: /__sim/shopdata?date=2026-12-13
    sim.Get("/__sim/shopdata", [&sim](const httplib::Request& request, httplib::Response& response) {
        // Without a date parameter the route only reports the current date; a given value is
        // stored as is. Both lambdas hold sim by reference, so the simulator must outlive its
        // routes.
        if (request.has_param("date"))
            SimShopData::Of(sim).SetStatDate(request.get_param_value("date"));
        response.set_content(SimShopData::Of(sim).StatDate(), "text/plain");
    });
    sim.Post("/saturn/goods/traffic/days/detail", [&sim](const httplib::Request& request, httplib::Response& response) {
        AnswerTraffic(sim, request, response);
    });
}

} // namespace shangque
