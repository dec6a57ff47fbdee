#pragma once
// Search result pages of the search API host: "/search?q=WORD&page=P&size=499&requery=0&pdduid=0".
//
// A page holds 499 items (page 7 and later: none), shaped like the platform's answer: goods_id,
// goods_name, price, sales and many other members per item. Every sixth position of a keyword's results
// is paid (positions 1, 7, 13, …): such an item carries an "ad" member that names its goods id again, so
// the goods ids of a page come in runs. Items are derived from the keyword and the position alone.
// The target goods item (sim_goods::kTargetId) stands at these positions:
//   "女鞋" 5 (natural)   "连衣裙" 7 (2nd paid)   "T恤" 500 (first of page 2)
//   "雪地靴" 13 (3rd paid) and 120 (natural)   "凉鞋" 2506 (page 6)
// Keywords starting with "坏" get status 500, with "乱" a page that is not JSON (but names the target),
// with "无" a page without items.
#include <string>

namespace shangque {

class PlatformSim;

// The body of one search page.
std::string SimSearchPageText(const std::string& keyword, int page);

void RegisterSearchRoutes(PlatformSim& sim);

} // namespace shangque
