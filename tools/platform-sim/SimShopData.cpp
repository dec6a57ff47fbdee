#include "SimShopData.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRoutes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>

namespace shangque {

namespace {

std::mutex g_registryMutex;
std::map<const PlatformSim*, std::shared_ptr<SimShopData>> g_registry;

std::string Escaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const int length = c >= 0xE0 ? 3 : 2;
        unsigned code = length == 3 ? (c & 0x0Fu) : (c & 0x1Fu);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
        out += buffer;
        i += length;
    }
    return out;
}

void AnswerTraffic(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    static const std::regex pass(R"((?:^|;\s*)PASS_ID=([^;]*))");
    const std::string cookie = request.get_header_value("Cookie");
    std::smatch match;
    if (!std::regex_search(cookie, match, pass) || !SimMerchant::Of(sim).KnowsSession(match[1].str())) {
        response.set_content(Escaped(R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期，请重新登录","result":null})"),
                             "application/json;charset=UTF-8");
        return;
    }
    static const char* rates[] = { "0.0525", "0.07", "0.29", "0", "0.1234", "0.005" };
    static const char* peers[] = { "0.0325", "0.05", "0.1", "0.0417", "0.08", "0.0009" };
    const int count = SimShopData::Of(sim).GoodsCount();
    const int listed = std::min(count, 100);
    std::string body = R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"total":)"
        + std::to_string(count) + R"(,"goodsDetailList":[)";
    for (int i = 1; i <= listed; ++i) {
        const int pv = 5000 - i * 37;
        body += std::string(i > 1 ? "," : "") + R"({"statDate":"2026-12-12","goodsId":)" + std::to_string(990000 + i)
            + R"(,"goodsSn":")" + std::to_string(1000 + i) + R"(","goodsStatus":1,"goodsName":")"
            + Escaped("演示宝贝 夏季新款 " + std::to_string(i)) + R"(","thumbUrl":"http:\/\/img.example\/)"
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
    std::lock_guard lock(g_registryMutex);
    auto& slot = g_registry[&sim];
    if (!slot)
        slot = std::make_shared<SimShopData>();
    return *slot;
}

void SimShopData::SetGoodsCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_count = std::max(0, count);
}

int SimShopData::GoodsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void RegisterShopDataRoutes(PlatformSim& sim)
{
    SimShopData::Of(sim);
    sim.Post("/saturn/goods/traffic/days/detail", [&sim](const httplib::Request& request, httplib::Response& response) {
        AnswerTraffic(sim, request, response);
    });
}

} // namespace shangque
