#pragma once
// Rank-drop alerts from the rank tools' lookups: each goods item's result per keyword (or category
// level) against its previous record, and those that fell far enough.
//
//   auto drops = RankDrops(KeywordRankMoves(input.goods_id, summary), settings.rank_drop_places);
//   if (!drops.empty()) notifier.Post(RankDropMessage(drops));
#include "notify/AlertRules.h"
#include "ranking/CategoryRankFinder.h"
#include "ranking/KeywordRankFinder.h"

#include <array>
#include <string>
#include <vector>

namespace shangque {

std::vector<RankMove> KeywordRankMoves(const std::string& goods_id, const KeywordLookupSummary& summary);
std::vector<RankMove> CategoryRankMoves(
    const std::array<long long, 3>& categoryIds, const CategoryLookupSummary& summary);

// The moves that count as a drop (IsRankDrop).
std::vector<RankMove> RankDrops(const std::vector<RankMove>& moves, int places);

} // namespace shangque
