/*
 * Serves the shop info and shop goods routes from one list, SimShopGoods, which maps the fixed
 * sim_shop ids to their goods and derives five goods for any other id. AnswerInfo reports that
 * list's length as goods_num and AnswerGoods cuts the same list into pages, so both routes agree
 * on the count. Each handler checks the rejected id first and answers it with the error JSON under
 * HTTP status 200.
 */
#include "SimShop.h"

#include "PlatformSim.h"
#include "SimRoutes.h"

#include <algorithm>
#include <cstdlib>

namespace shangque {

namespace {

constexpr const char* kRejectedAnswer = R"({"error_code":40002,"error_msg":"店铺ID错误，请检查后重试"})";

// count consecutive ids as decimal strings from first, e.g. Numbered(300701, 3) gives 300701,
// 300702, 300703.
std::vector<std::string> Numbered(long long first, int count)
{
    std::vector<std::string> ids;
    for (int k = 0; k < count; ++k)
        ids.push_back(std::to_string(first + k));
    return ids;
}

void AnswerInfo(const httplib::Request& request, httplib::Response& response)
{
    // The route's regex capture, so shop holds 1 to 18 digits.
    const std::string shop = request.matches[1];
    if (shop == sim_shop::kRejectedShopId) {
        response.set_content(kRejectedAnswer, "application/json;charset=UTF-8");
        return;
    }
    response.set_content(R"({"mall_id":)" + shop + R"(,"mall_name":")" + SimShopName(shop)
            + R"(","mall_logo":"","goods_num":)" + std::to_string(SimShopGoods(shop).size())
            + R"(,"is_open":1,"server_time":1765000000})",
        "application/json;charset=UTF-8");
}

void AnswerGoods(const httplib::Request& request, httplib::Response& response)
{
    const std::string shop = request.matches[1];
    if (shop == sim_shop::kRejectedShopId) {
        response.set_content(kRejectedAnswer, "application/json;charset=UTF-8");
        return;
    }
    const std::vector<std::string> all = SimShopGoods(shop);
    // atoi yields 0 for a missing or non-numeric value: page then becomes 1, and size 0 gives an
    // empty goods_list while total still reports the full count; sizes above 500 are cut to 500.
    const int page = std::max(1, std::atoi(request.get_param_value("page").c_str()));
    const int size = std::clamp(std::atoi(request.get_param_value("size").c_str()), 0, 500);
    std::string body = R"({"goods_list":[)";
    // The page is the window [first, first + size) over the whole list: for the 650-goods shop
    // with size 500, page 1 has 500 items, page 2 has 150 and page 3 none.
    const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(size);
    for (std::size_t k = first; k < all.size() && k < first + static_cast<std::size_t>(size); ++k) {
        if (k > first)
            body += ",";
        // price and cnt follow k, the index in the full list, so an item shows the same figures
        // whatever the page size.
        body += R"({"goods_id":)" + all[k] + R"(,"goods_name":"款式)" + all[k] + R"(","thumb_url":"","price":)"
            + std::to_string(990 + k % 300) + R"(,"cnt":)" + std::to_string(k * 7 % 900) + "}";
    }
    body += R"(],"total":)" + std::to_string(all.size()) + "}";
    response.set_content(body, "application/json;charset=UTF-8");
}

} // namespace

std::vector<std::string> SimShopGoods(const std::string& shop_id)
{
    using namespace sim_shop;
    if (shop_id == kGroupShopId)
        return { kGroupGoodsA, kGroupGoodsB };
    if (shop_id == kQuietShopId)
        return { kTotalZeroGoods, kNoTotalGoods };
    if (shop_id == kStubbornShopId)
        return { kStubbornGoods };
    if (shop_id == kEndlessShopId)
        return { kEndlessGoods };
    // The repeated id is kept, so callers see the duplicate in the listing and in goods_num.
    if (shop_id == kRepeatShopId)
        return { kGroupGoodsA, kRepeatOtherGoods, kGroupGoodsA };
    if (shop_id == kBigShopId)
        return Numbered(3100001, kBigShopGoods);
    if (shop_id == kBenchShopId)
        return Numbered(3200001, kBenchShopGoods);
    if (shop_id == kSmallShopId)
        return Numbered(300701, 3);
    // Without this check an empty id would seed 0 below and get goods 4000000 to 4000004.
    if (shop_id == kRejectedShopId || shop_id.empty())
        return {};
    // seed is the id's last six digits (all of a shorter id) and only seed % 1000 counts, e.g.
    // 12345678 → 345678 → 678 → goods 4006780 to 4006784, so ids ending in the same three digits
    // share their goods.
    const long long seed = std::atoll(shop_id.substr(shop_id.size() > 6 ? shop_id.size() - 6 : 0).c_str());
    return Numbered(4000000 + (seed % 1000) * 10, 5);
}

std::string SimShopName(const std::string& shop_id)
{
    if (shop_id == sim_shop::kGroupShopId)
        return sim_shop::kGroupShopName;
    return "店铺" + shop_id;
}

void RegisterShopRoutes(PlatformSim& sim)
{
    // The digit-only patterns keep any other shop id from reaching the handlers.
    sim.Get(R"(/mall/(\d{1,18})/info)", AnswerInfo);
    sim.Get(R"(/v2/mall/(\d{1,18})/goods)", AnswerGoods);
}

} // namespace shangque
