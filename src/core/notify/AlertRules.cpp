/*
 * Two stateless alert tests over plain numbers.
 */
#include "notify/AlertRules.h"

namespace shangque {

bool IsRankDrop(const RankMove& move, int places)
{
    if (move.failed || !move.has_previous || move.previous <= 0)
        return false;
    if (move.current <= 0)
        return true; // fell out of the pages
    // Example: a move from place 5 to 18 is 13 places, a drop for any `places` from 1 to 13; a
    // current place of 0 is a drop whatever `places` is.
    return places > 0 && move.current - move.previous >= places;
}

bool ReachesGrowth(long long previousSales, long long sales, long long threshold)
{
    return threshold > 0 && previousSales >= 0 && sales - previousSales >= threshold;
}

} // namespace shangque
