/*
 * Implements the byte-position text helpers around one search routine, FindFrom. It uses
 * std::string_view::find when case does not matter or the needle has no ASCII letter; otherwise it
 * scans for the needle's first byte in either case and confirms the match with EqualsAt. Public
 * functions take and return 1-based positions, converting through StartIndex and +1.
 * TextBetweenAll and RemoveBlankLines build patterns for RegexMatcher. SplitText steps by whole
 * UTF-8 characters via CharLength, and DedupeJoined builds on it.
 */
#include "util/Text.h"

#include "extract/RegexMatcher.h"

#include <algorithm>
#include <unordered_set>

namespace shangque {

namespace {

constexpr std::string_view kQuotePlaceholder = "#引号";

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasAsciiLetter(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool EqualsAt(std::string_view text, std::size_t pos, std::string_view needle, bool caseSensitive)
{
    if (pos + needle.size() > text.size())
        return false;
    if (caseSensitive)
        return text.compare(pos, needle.size(), needle) == 0;
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (AsciiLower(text[pos + k]) != AsciiLower(needle[k]))
            return false;
    }
    return true;
}

// 0-based position of needle at or after pos, or npos.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t pos, bool caseSensitive)
{
    if (pos > text.size())
        return std::string_view::npos;
    // This branch also covers every empty needle, since it has no letter. find then returns pos
    // itself, because pos is at most the size here.
    if (caseSensitive || !HasAsciiLetter(needle))
        return text.find(needle, pos);
    if (needle.empty())
        return pos;
    const char first = AsciiLower(needle[0]);
    const char firstUpper = static_cast<char>(first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first);
    for (std::size_t i = pos; i + needle.size() <= text.size(); ++i) {
        // The cheap first-byte test, in both cases, filters candidates before the full
        // ASCII-folded compare.
        if ((text[i] == first || text[i] == firstUpper) && EqualsAt(text, i, needle, false))
            return i;
    }
    return std::string_view::npos;
}

// Bytes of the character that starts at text[i]: stray bytes count as one.
std::size_t CharLength(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte decides the length: F0–F4 give 4, E0–EF give 3, C2–DF give 2. ASCII,
    // continuation bytes, C0, C1 and F5 and up give 1; F5 and up first fall into the 3-byte test
    // and are then reset. Continuation bytes are not checked, and the result is cut to the bytes
    // left.
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (c >= 0xF5)
        n = 1;
    return std::min(n, text.size() - i);
}

std::size_t CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
        ++count;
    return count;
}

std::size_t StartIndex(long long start)
{
    // Start 1 is index 0; zero and negative starts are treated as 1.
    return start < 1 ? 0 : static_cast<std::size_t>(start - 1);
}

} // namespace

std::string ResolveQuotePlaceholder(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // Occurrences are replaced left to right without overlap, and the text between them is copied
    // unchanged.
    for (std::size_t hit; (hit = text.find(kQuotePlaceholder, pos)) != std::string_view::npos;) {
        out.append(text.substr(pos, hit - pos));
        out += '"';
        pos = hit + kQuotePlaceholder.size();
    }
    out.append(text.substr(pos));
    return out;
}

long long FindText(std::string_view text, std::string_view needle, long long start, bool caseSensitive)
{
    const std::size_t pos = FindFrom(text, needle, StartIndex(start), caseSensitive);
    return pos == std::string_view::npos ? -1 : static_cast<long long>(pos) + 1;
}

long long FindLastText(std::string_view text, std::string_view needle, bool caseSensitive)
{
    if (needle.size() > text.size())
        return -1;
    if (caseSensitive || !HasAsciiLetter(needle)) {
        const std::size_t pos = text.rfind(needle);
        return pos == std::string_view::npos ? -1 : static_cast<long long>(pos) + 1;
    }
    // Starts at the last index where the needle fits (the decrement happens before use) and walks
    // back.
    for (std::size_t i = text.size() - needle.size() + 1; i-- > 0;) {
        if (EqualsAt(text, i, needle, false))
            return static_cast<long long>(i) + 1;
    }
    return -1;
}

std::string TextBetween(
    std::string_view text, std::string_view left, std::string_view right, long long start, bool caseSensitive)
{
    // Markers are resolved before searching. The right marker is sought only after the left
    // marker's end, so the two never overlap. By default case is ignored, so "<b>" also finds
    // "<B>".
    const std::string leftMarker = ResolveQuotePlaceholder(left);
    const std::string rightMarker = ResolveQuotePlaceholder(right);
    const std::size_t leftPos = FindFrom(text, leftMarker, StartIndex(start), caseSensitive);
    if (leftPos == std::string_view::npos)
        return {};
    const std::string_view rest = text.substr(leftPos + leftMarker.size());
    const std::size_t rightPos = FindFrom(rest, rightMarker, 0, caseSensitive);
    if (rightPos == std::string_view::npos)
        return {};
    return std::string(rest.substr(0, rightPos));
}

int TextBetweenAll(std::string_view text, std::string_view left, std::string_view right,
    std::vector<std::string>& items, const BetweenAllOptions& options)
{
    items.clear();
    RegexMatcher matcher;
    // Both markers are escaped and placed around a lazy group that also crosses newlines, so each
    // match ends at the nearest right marker.
    const std::string pattern = RegexEscape(left) + "([\\s\\S]*?)" + RegexEscape(right);
    if (!matcher.Execute(pattern, text))
        return 0;
    // The markers are added back with "#引号" resolved, around prefix, capture and suffix in that
    // order.
    const std::string leftMarker = options.withLeft ? ResolveQuotePlaceholder(left) : std::string();
    const std::string rightMarker = options.withRight ? ResolveQuotePlaceholder(right) : std::string();
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        const std::string_view capture = matcher.SubMatchView(i, 1);
        // The limit counts characters, not bytes: with maxLength 2, "女鞋" (6 bytes) is kept.
        if (options.maxLength >= 0 && CharCount(capture) > static_cast<std::size_t>(options.maxLength))
            continue;
        std::string item = leftMarker;
        item += options.prefix;
        item += capture;
        item += options.suffix;
        item += rightMarker;
        items.push_back(std::move(item));
    }
    return static_cast<int>(items.size());
}

std::string TextLeftOf(std::string_view text, std::string_view marker, long long start, bool caseInsensitive)
{
    const std::size_t pos = FindFrom(text, marker, StartIndex(start), !caseInsensitive);
    return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos));
}

std::string TextRightOfLast(std::string_view text, std::string_view marker, bool caseInsensitive)
{
    const long long pos = FindLastText(text, marker, !caseInsensitive);
    // pos is 1-based, so pos - 1 is its index; the result starts just past the marker.
    return pos < 0 ? std::string() : std::string(text.substr(static_cast<std::size_t>(pos - 1) + marker.size()));
}

std::string ReplaceMany(std::string_view text, const std::vector<std::pair<std::string, std::string>>& pairs, int count,
    long long start, bool caseSensitive)
{
    // Each pair works on the result of the pairs before it: (a→b) then (b→c) turns "a" into "c".
    // count limits each pair separately.
    std::string current(text);
    for (const auto& [from, to] : pairs) {
        if (from.empty() || count == 0)
            continue;
        std::string out;
        out.reserve(current.size());
        // Text before start is copied unchanged, and a start past the end replaces nothing.
        std::size_t pos = std::min(StartIndex(start), current.size());
        out.append(current, 0, pos);
        int done = 0;
        while (count < 0 || done < count) {
            const std::size_t hit = FindFrom(current, from, pos, caseSensitive);
            if (hit == std::string_view::npos)
                break;
            out.append(current, pos, hit - pos);
            out += to;
            // Searching resumes after the replaced occurrence, so replacement text is never
            // rescanned: "a"→"aa" on "aa" gives "aaaa".
            pos = hit + from.size();
            ++done;
        }
        out.append(current, pos, std::string::npos);
        current = std::move(out);
    }
    return current;
}

std::string RegexEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The placeholder is checked first, so its bytes become one quote instead of being
        // examined one by one.
        if (text.substr(i, kQuotePlaceholder.size()) == kQuotePlaceholder) {
            out += '"';
            i += kQuotePlaceholder.size() - 1;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else {
            if (std::string_view("?*+[](){}").find(c) != std::string_view::npos)
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string RemoveBlankLines(std::string_view text)
{
    // A blank line between two lines shows as LF, optional blanks, then CR. Removing each such
    // span leaves one line break, so "a\r\n\r\nb" becomes "a\r\nb".
    if (text.starts_with("\r\n"))
        text.remove_prefix(2);
    if (text.ends_with("\r\n"))
        text.remove_suffix(2);
    RegexMatcher matcher;
    if (!matcher.Execute("\\n\\s*\\r", text))
        return std::string(text);
    return matcher.Replace("");
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator)
{
    std::vector<std::string> items;
    // An empty separator cannot split, so the whole text is the only item.
    if (text.empty())
        return items;
    if (separator.empty()) {
        items.emplace_back(text);
        return items;
    }
    std::size_t itemStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // The separator is tried only at character starts, since a non-match advances by a whole
        // UTF-8 character.
        if (text[i] == separator[0] && text.compare(i, separator.size(), separator) == 0) {
            items.emplace_back(text.substr(itemStart, i - itemStart));
            i += separator.size();
            itemStart = i;
        } else {
            i += CharLength(text, i);
        }
    }
    // Text after the last separator forms the final item; when the text ends with a separator,
    // nothing is added.
    if (itemStart < text.size())
        items.emplace_back(text.substr(itemStart));
    return items;
}

std::string JoinText(const std::vector<std::string>& items, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

std::string DedupeJoined(std::string_view text, std::string_view separator)
{
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (auto& item : SplitText(text, separator)) {
        // insert reports true only for the first copy. Comparison is therefore by exact bytes, and
        // an empty item is kept once.
        if (seen.insert(item).second)
            kept.push_back(std::move(item));
    }
    return JoinText(kept, separator);
}

} // namespace shangque
