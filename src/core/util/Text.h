#pragma once
// Cutting, searching and splitting of text: the helpers that read most platform answers by markers.
// All text is UTF-8. Positions are 1-based byte positions; -1 means "not found". Case-insensitive
// comparison ignores the case of ASCII letters only. "#引号" in a marker stands for a double quote.
//
//     TextBetween(R"({"a":1,"b":2})", R"("b":)", "}")   -> "2"
//     SplitText("a;;b;", ";")                          -> {"a", "", "b"}
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shangque {

// Position (from 1) of the first `needle` at or after byte position `start`, or -1.
// An empty needle is found at `start` when start lies within the text or just after it.
long long FindText(std::string_view text, std::string_view needle, long long start = 1, bool caseSensitive = true);

// Position (from 1) of the last `needle` in the text, or -1.
long long FindLastText(std::string_view text, std::string_view needle, bool caseSensitive = true);

// Text between the first left marker at or after `start` and the first right marker after it;
// "" when either marker is missing.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, long long start = 1,
    bool caseSensitive = false);

// Options of TextBetweenAll; the defaults take every capture as it is.
struct BetweenAllOptions {
    long long maxLength = -1; // skip captures longer than this many characters; -1: no limit
    std::string prefix;
    std::string suffix;
    bool withLeft = false; // put the left marker in front of each item
    bool withRight = false; // append the right marker to each item
};

// Every text between the markers (searched as a pattern built with RegexEscape, case-insensitive),
// in text order, put into `items` (emptied first). Returns the number of items.
int TextBetweenAll(std::string_view text, std::string_view left, std::string_view right,
    std::vector<std::string>& items, const BetweenAllOptions& options = {});

// Text before the first marker at or after `start`; "" when the marker is missing.
std::string TextLeftOf(
    std::string_view text, std::string_view marker, long long start = 1, bool caseInsensitive = false);

// Text after the last occurrence of the marker; "" when the marker is missing.
std::string TextRightOfLast(std::string_view text, std::string_view marker, bool caseInsensitive = false);

// Replaces each (from, to) pair in turn: from byte position `start` on, at most `count` occurrences
// (-1: all), ignoring ASCII case unless caseSensitive. A pair with an empty `from` does nothing.
std::string ReplaceMany(std::string_view text, const std::vector<std::pair<std::string, std::string>>& pairs,
    int count = -1, long long start = 1, bool caseSensitive = false);

// Text for use inside a pattern: escapes ? * + [ ] ( ) { }, turns "#引号" into a double quote and
// CR LF into the two characters \n. Nothing else is escaped, so "." still matches any character.
std::string RegexEscape(std::string_view text);

// Removes one leading and one trailing CR LF, then every empty or blank line between two lines.
std::string RemoveBlankLines(std::string_view text);

// Items of the text split at the separator: each separator ends an item, a final separator adds no
// empty item, an empty text gives no items. Never splits inside a UTF-8 character.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Items (split as SplitText does) in first-occurrence order, each once, joined by the separator.
std::string DedupeJoined(std::string_view text, std::string_view separator);

// Items joined by the separator.
std::string JoinText(const std::vector<std::string>& items, std::string_view separator);

// "#引号" replaced by a double quote.
std::string ResolveQuotePlaceholder(std::string_view text);

} // namespace shangque
