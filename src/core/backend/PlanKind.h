#pragma once
// The two kinds of paid-promotion plan: search plans (bids on keywords) and scene plans (placements).
#include <string_view>

namespace shangque {

enum class PlanKind { Search, Scene };

// The kind named by its English word, "search" or "scene" (as the command line writes it); false otherwise.
inline bool PlanKindFromWord(std::string_view word, PlanKind& kind)
{
    if (word == "search")
        kind = PlanKind::Search;
    else if (word == "scene")
        kind = PlanKind::Scene;
    else
        return false;
    return true;
}

} // namespace shangque
