#pragma once
// One regular-expression search of one pattern over one text, with 1-based access to the matches
// and their capture groups. Every feature reads response text through this class:
//
//     RegexMatcher re;
//     if (re.Execute(R"("goods_id":(\d+))", body, false, false))
//         for (int i = 1; i <= re.MatchCount(); ++i) ids.push_back(re.SubMatch(i, 1));
//
// Dialect: ECMAScript-style backtracking over UTF-8 characters (PCRE2 with UTF, JIT when available).
// `.` matches anything but a line feed; `\s` also covers the Unicode spaces of JavaScript (U+3000 ...);
// letter escapes that JavaScript does not know are the plain letter; `\uXXXX` is a code point.
// With quotePlaceholder every "#引号" in the pattern stands for a double quote.
//
// Text: Execute keeps a copy of the text it searches (in a buffer the matcher reuses from call to call).
// Several patterns over one answer should search a PageText instead, which is checked once and searched in
// place, without a copy. Text that is not valid UTF-8 is searched as a repaired copy (each bad byte becomes
// U+FFFD), so matches are always valid UTF-8. Match, depth and heap limits keep every search finite: an attempt
// that runs into a limit counts as no match and ends the search (LimitHit() tells). Compiled patterns
// are cached process-wide, so a pattern that runs for every search page is compiled once.
// A matcher is used by one thread at a time; different matchers may run on different threads.
#include "extract/PageText.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class RegexMatcher {
public:
    RegexMatcher();
    ~RegexMatcher();
    RegexMatcher(RegexMatcher&&) noexcept;
    RegexMatcher& operator=(RegexMatcher&&) noexcept;
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    // Searches text for pattern. True when the pattern compiled and the search ran (also when it found
    // nothing); false for an invalid pattern, which leaves no matches.
    bool Execute(std::string_view pattern, std::string_view text, bool caseSensitive = false, bool multiline = true,
        bool global = true, bool quotePlaceholder = false);
    // The same search over a page's text, in place: the matcher shares the text instead of copying it.
    bool Execute(std::string_view pattern, const PageText& text, bool caseSensitive = false, bool multiline = true,
        bool global = true, bool quotePlaceholder = false);

    // Number of matches of the last Execute; 0 after a failure or before the first call.
    int MatchCount() const;

    // Text of group `group` of match `match` (both from 1; group 0 is the whole match). "" when either
    // does not exist or the group took no part in the match.
    std::string SubMatch(int match, int group) const;
    std::string_view SubMatchView(int match, int group) const;

    // Byte offset (from 0) of a match in the searched text, or -1 when there is no such match.
    long long MatchOffset(int match) const;

    // The searched text with every match (only the first when global was false) replaced by the
    // replacement, taken literally. The matcher's state is unchanged. Before any Execute: "".
    std::string Replace(std::string_view replacement) const;

    // True when the last search stopped at a match, depth or heap limit.
    bool LimitHit() const { return m_limitHit; }

    // Compiler message for the last invalid pattern, "" otherwise.
    const std::string& ErrorText() const { return m_error; }

    // The pattern text in PCRE2 syntax for a pattern written in this dialect (exposed for tests).
    static std::string TranslatePattern(std::string_view pattern, bool quotePlaceholder);

    struct Compiled;

private:
    void Clear();
    bool Compile(std::string_view pattern, bool caseSensitive, bool multiline, bool quotePlaceholder);
    void Search(bool global);
    std::string_view Text() const { return m_page.empty() ? std::string_view(m_text) : m_page.View(); }

    std::shared_ptr<const Compiled> m_compiled;
    std::string m_text; // the searched text when it was given as a view
    PageText m_page; // the searched text when it was given as a page
    std::vector<std::size_t> m_offsets; // per match: (groups + 1) start/end pairs
    std::size_t m_stride = 0; // entries per match in m_offsets
    bool m_limitHit = false;
    std::string m_error;
};

} // namespace shangque
