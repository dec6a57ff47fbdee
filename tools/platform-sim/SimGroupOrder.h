#pragma once
// Group orders of the simulator:
//   GET /v2/goods/ID/local_group                 (older public API host) a goods item's open group orders,
//                                                Chinese text as \u escapes, every value a quoted string,
//                                                "total" last; expire times count from the simulator's clock
//   GET /chats/unfinishedOrders/UID?pageNo=1&pageSize=20
//                                                (merchant host) the buyer's open orders in the shop; needs a
//                                                merchant session (PASS_ID) and answers error 40001 without one
// The goods and group orders of the shops in SimShop.h:
//   kGroupGoodsA  "11" (buyer 501, 1.5 hours left), "22" (buyer 502, 10 hours left); total 2
//   kGroupGoodsB  "12" (buyer 503, whose spec holds "|"), "21" (buyer 504, no open order); total 2
//   kTotalZeroGoods total 0; kNoTotalGoods no total; kStubbornGoods "31", "32" with total 5;
//   kEndlessGoods a new group order at every request (total 1000); the bench shop's goods one each.
// Any other goods id has up to two group orders derived from its id.
// Demo runs open more: /__sim/groups?goods=ID&add=N (ids "7" + goods + a number, 2 hours left).
#include <string>

namespace shangque {

class PlatformSim;

namespace sim_group {
inline constexpr const char* kSpecWithBar = "套餐|加绒 L";
inline constexpr const char* kBuyerWithoutOrder = "504";
} // namespace sim_group

// The spec and order number of a buyer's open order ("" when the buyer has none).
std::string SimBuyerSpec(const std::string& uid);
std::string SimBuyerOrderSn(const std::string& uid);

void RegisterGroupOrderRoutes(PlatformSim& sim);

} // namespace shangque
