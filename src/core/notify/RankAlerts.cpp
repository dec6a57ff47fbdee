/*
 * Turns the results of a keyword or category rank lookup into RankMove records, and picks from
 * them the ones that IsRankDrop counts as a drop. A keyword lookup gives one move per keyword. A
 * category lookup gives one move per goods item and chosen level.
 */
#include "notify/RankAlerts.h"

namespace shangque {

std::vector<RankMove> KeywordRankMoves(const std::string& goods_id, const KeywordLookupSummary& summary)
{
    std::vector<RankMove> moves;
    for (const KeywordOutcome& outcome : summary.keywords) {
        RankMove move;
        move.source = "关键词";
        move.goods_id = goods_id;
        move.where = outcome.keyword;
        move.has_previous = outcome.previous.exists;
        move.previous = outcome.previous.place;
        // A rank equal to KeywordRankFinder::kFailedText or an empty rank both count as a failed
        // read, not as a place.
        move.failed = outcome.rank == KeywordRankFinder::kFailedText || outcome.rank.empty();
        move.current = RankPlace(outcome.rank);
        moves.push_back(std::move(move));
    }
    return moves;
}

std::vector<RankMove> CategoryRankMoves(
    const std::array<long long, 3>& categoryIds, const CategoryLookupSummary& summary)
{
    static const char* const kLevelNames[3] = { "一级类目", "二级类目", "三级类目" };
    std::vector<RankMove> moves;
    for (const CategoryGoodsResult& result : summary.goods) {
        for (int level = 0; level < 3; ++level) {
            // -1 marks a level that was not chosen. With levels one and three chosen, each goods
            // item gives two moves.
            if (categoryIds[level] == -1)
                continue;
            RankMove move;
            move.source = "类目";
            move.goods_id = result.goods_id;
            move.where = kLevelNames[level];
            move.has_previous = result.has_previous;
            // The previous place is read per level, while has_previous is shared by all levels of
            // the item.
            move.previous = result.previous[level];
            move.current = RankPlace(result.ranks[level]);
            move.failed = result.unread[level];
            moves.push_back(std::move(move));
        }
    }
    return moves;
}

std::vector<RankMove> RankDrops(const std::vector<RankMove>& moves, int places)
{
    std::vector<RankMove> drops;
    for (const RankMove& move : moves)
        if (IsRankDrop(move, places))
            drops.push_back(move);
    return drops;
}

} // namespace shangque
