#pragma once
// Category lists and category listings of the public API host, and small PNG pictures for the items:
//   GET /operations?pdduid=0                      level-1 categories, names and descriptions in \u escapes
//   GET /operation/C/groups?opt_type=L&size=S&offset=O&pdduid=0
//                                                 the child categories of C ("opt_infos") and items O+1..O+S
//                                                 of C's listing ("goods_list"), 3000 items deep
//   GET /img/pic/ID.png                           a 40x40 PNG whose colour follows the id
// Level-1 ids are 1, 2, 3; the children of category C are C*100+1, C*100+2 (level 2) and C*100+1 ...
// (level 3). Every listing has a paid item (with an "ad" member) at positions 3, 23, 43, ... (every 20th).
// Fixed placements, the same in every category of a level:
//   kTargetId  level 1 at 150 (natural), level 2 at 43 (the third paid item), not in level 3
//   kSecondId  level 1 at 7, level 3 at 2505 (page 26)
//   kAbsentId  nowhere
#include <string>

namespace shangque {

class PlatformSim;

namespace sim_category {
inline constexpr const char* kTargetId = "770001";
inline constexpr const char* kSecondId = "770002";
inline constexpr const char* kAbsentId = "770009";
inline constexpr int kListingDepth = 3000;
} // namespace sim_category

// The goods id at a position (from 1) of the listing of category `category` at level `level`.
std::string SimCategoryGoodsAt(int level, long long category, int position);
// The name of a category id ("女装", "连衣裙", ... or "分类<ID>").
std::string SimCategoryName(long long category);
// A small PNG picture (bytes) whose colour is derived from the seed.
std::string SimPngPicture(const std::string& seed, int size = 40);
// "http:\/\/HOST\/img\/pic\/ID.png", as the platform escapes its addresses.
std::string SimPictureAddress(const std::string& host, const std::string& goods_id);

void RegisterCategoryRoutes(PlatformSim& sim);

} // namespace shangque
