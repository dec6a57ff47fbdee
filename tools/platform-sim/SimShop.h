#pragma once
// Shops of the simulator, on the public API host:
//   GET /mall/ID/info?pdduid=0            the shop's info with "mall_name" (plain UTF-8)
//   GET /v2/mall/ID/goods?page=1&size=S&sort_type=PRIORITY&pdduid=0
//                                         the shop's goods ("goods_list"), at most 500 per page
// The shops below have fixed goods; any other all-digit shop id has five goods derived from its id.
// kRejectedShopId answers both with an error text containing "错误", as the platform does for a wrong id.
// The group orders of these goods are served by SimGroupOrder.cpp.
#include <string>
#include <vector>

namespace shangque {

class PlatformSim;

namespace sim_shop {
// Two goods with two open group orders each; the group order ids are "11", "22" (first goods) and
// "12", "21" (second goods), so joining the first two hides the others inside the joined text.
inline constexpr const char* kGroupShopId = "200100";
inline constexpr const char* kGroupShopName = "开团演示店";
inline constexpr const char* kGroupGoodsA = "300101";
inline constexpr const char* kGroupGoodsB = "300102";
// Two goods without group orders: one answers total 0, the other has no total at all.
inline constexpr const char* kQuietShopId = "200200";
inline constexpr const char* kTotalZeroGoods = "300201";
inline constexpr const char* kNoTotalGoods = "300202";
// One goods whose total (5) is never reached: every answer shows the same two group orders.
inline constexpr const char* kStubbornShopId = "200300";
inline constexpr const char* kStubbornGoods = "300301";
// One goods whose every answer brings a group order never seen before (total 1000).
inline constexpr const char* kEndlessShopId = "200350";
inline constexpr const char* kEndlessGoods = "300351";
// A listing that repeats a goods id: kGroupGoodsA, 300401, kGroupGoodsA.
inline constexpr const char* kRepeatShopId = "200400";
inline constexpr const char* kRepeatOtherGoods = "300401";
// 650 goods (3100001 ...): the listing answers the first 500.
inline constexpr const char* kBigShopId = "200500";
inline constexpr int kBigShopGoods = 650;
// 200 goods (3200001 ... 3200200), each with one open group order (total 1).
inline constexpr const char* kBenchShopId = "200600";
inline constexpr int kBenchShopGoods = 200;
// Three goods: 300701, 300702, 300703.
inline constexpr const char* kSmallShopId = "200700";
// Answers with an error text containing "错误".
inline constexpr const char* kRejectedShopId = "999999";
} // namespace sim_shop

// The goods ids of a shop in listing order (all of them, before the page cut).
std::vector<std::string> SimShopGoods(const std::string& shop_id);
// The shop's name ("店铺<ID>" for shops without a fixed one).
std::string SimShopName(const std::string& shop_id);

void RegisterShopRoutes(PlatformSim& sim);

} // namespace shangque
