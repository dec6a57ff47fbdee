#pragma once
// The activity channels of the public API host, in the platform's three shapes:
//   GET /famous_brand?pdduid=0, /penny/tablist?pdduid=0, /ishopping/tablist?pdduid=0   sub-channel lists
//   GET /v2/subject/S/goods?page=P&size=200&pdduid=0                "名品折扣" (items with goods_sn)
//   GET /v5/newlist?page=P&size=200&pdduid=0                        "新品" (long items, short ones at positions
//                                                                   ending in 4 and 5; no sub-channel)
//   GET /subject/S/sorted_goods?sort_type=PRIORITY&page=P&size=200  "爱逛街" (items with goods_sn)
//   GET /penny/goods?tab_id=S&page=P&size=200&pdduid=0              "9块9特卖" (plain JSON)
// Every channel and sub-channel is 1200 items deep (6 pages); pictures come from /img/pic/ID.png.
// Fixed placements, the same in every channel:
//   kTargetId   position 250 (page 2), goods_sn 170925…  -> publish date 2017-09-25
//   kSecondId   position 3
//   kShortSnId  position 10, goods_sn "12345" (too short for a date)
#include <string>

namespace shangque {

class PlatformSim;

namespace sim_activity {
inline constexpr const char* kTargetId = "770001";
inline constexpr const char* kSecondId = "770002";
inline constexpr const char* kShortSnId = "770003";
inline constexpr int kDepth = 1200;
} // namespace sim_activity

// The goods id at a position (from 1) of a channel's pages.
std::string SimActivityGoodsAt(int position);

void RegisterActivityRoutes(PlatformSim& sim);

} // namespace shangque
