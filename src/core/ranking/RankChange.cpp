/*
 * Turns a previous record and a current place into the change text, and parses stored rank text
 * back into a place.
 */
#include "ranking/RankChange.h"

#include <charconv>

namespace shangque {

std::string RankChangeText(const PreviousRank& previous, int place, bool failed)
{
    if (failed)
        return {};
    if (!previous.exists)
        return "新";
    // Equality is tested before the zero checks, so being off the pages both times (0 and 0) gives
    // "-".
    if (previous.place == place)
        return "-";
    if (previous.place <= 0)
        return "新";
    if (place <= 0)
        return "掉出";
    return place < previous.place ? "↑" + std::to_string(previous.place - place)
                                  : "↓" + std::to_string(place - previous.place);
}

int RankPlace(std::string_view text)
{
    int place = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), place);
    // A "-3" parses and fails place < 0. In "12x" the end does not match. Overflow reports an
    // error. Each of these gives 0.
    if (error != std::errc() || end != text.data() + text.size() || place < 0)
        return 0;
    return place;
}

} // namespace shangque
