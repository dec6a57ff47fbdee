#pragma once
// The "变化" cell of the rank grids: a goods item's rank against its previous stored record for the same
// keyword (or category level).
//
//   RankChangeText({true, 5}, 8, false)   -> "↓3"
//   RankChangeText({true, 9}, 6, false)   -> "↑3"
//   RankChangeText({false, 0}, 6, false)  -> "新"      (its first record)
//   RankChangeText({true, 6}, 6, false)   -> "-"
//   RankChangeText({true, 6}, 0, true)    -> ""       (a failed check is no change)
//
// A place of 0 means "not on the pages": an item that comes onto the pages is "新" again, one that falls
// off them is "掉出".
#include <optional>
#include <string>
#include <string_view>

namespace shangque {

struct PreviousRank {
    bool exists = false; // a previous record exists
    int place = 0; // its place; 0: not on the pages then
};

std::string RankChangeText(const PreviousRank& previous, int place, bool failed);

// A stored or shown rank text as a place: digits give their number, anything else (empty, "0",
// "未找到排名") 0.
int RankPlace(std::string_view text);

} // namespace shangque
