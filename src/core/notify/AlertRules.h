#pragma once
// When a watcher's or a timed lookup's result is worth an alert. The rules are plain functions over
// plain values, so the window, the CLI and the tests share them.
//
//   RankMove move{"关键词", "880001", "连衣裙", 5, 18};
//   if (IsRankDrop(move, settings.rank_drop_places)) notifier.Post(RankDropMessage({move}));
//   if (ReachesGrowth(120, 175, settings.competitor_growth)) ...
#include <string>

namespace shangque {

// A goods item's rank in one keyword's results or one category level, against its previous record.
struct RankMove {
    std::string source; // "关键词" or "类目"
    std::string goods_id;
    std::string where; // the keyword, or the level ("一级类目", ...)
    int previous = 0; // the previous record's place; 0: it was not on the pages
    int current = 0; // this lookup's place; 0: not on the pages
    bool has_previous = false; // a previous record exists
    bool failed = false; // this check read nothing ("查询失败")
};

// True when the goods item was on the pages before and now stands at least `places` lower, or has
// fallen out of the pages. A failed check, a first record or an item that was not on the pages
// before never counts.
bool IsRankDrop(const RankMove& move, int places);

// True when sales grew by at least `threshold` items since the previous sample (threshold 1 or more).
bool ReachesGrowth(long long previousSales, long long sales, long long threshold);

} // namespace shangque
