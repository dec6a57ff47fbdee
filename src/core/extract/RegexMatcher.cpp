/*
 * Searches text with a JavaScript-style pattern through PCRE2. TranslatePattern rewrites the
 * pattern into PCRE2 syntax, and CompilePattern compiles it and shares the result through a
 * process-wide cache keyed by options and translated text. Search runs it over Text(), which is
 * either the matcher's own copy or a shared PageText, and stores each match's start/end pairs in
 * one flat vector, m_stride entries per match. Each thread keeps one match context carrying the
 * limits and a JIT stack.
 */
#include "extract/RegexMatcher.h"

#include "extract/Utf8Scan.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace shangque {

namespace {

// Limits that keep every search finite. An attempt that needs more counts as no match.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;
constexpr std::size_t kCacheMaxEntries = 512;

// Stored for groups that took no part in a match, and for ovector entries a match did not fill.
constexpr std::size_t kUnset = PCRE2_UNSET;

// Spaces that JavaScript's \s knows beyond the ASCII ones (which PCRE2's \s already covers).
constexpr std::string_view kExtraSpaces = "\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff";

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Per-thread match context with the limits and a JIT stack.
struct MatchEnvironment {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    MatchEnvironment()
    {
        context = pcre2_match_context_create(nullptr);
        if (context) {
            pcre2_set_match_limit(context, kMatchLimit);
            pcre2_set_depth_limit(context, kDepthLimit);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
            jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
            if (jitStack) {
                pcre2_jit_stack_assign(context, nullptr, jitStack);
            }
        }
    }
    ~MatchEnvironment()
    {
        // Both PCRE2 free functions do nothing for a null pointer, so a failed creation needs no
        // check here.
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
    MatchEnvironment(const MatchEnvironment&) = delete;
    MatchEnvironment& operator=(const MatchEnvironment&) = delete;
};

MatchEnvironment& ThreadMatchEnvironment()
{
    // Built on a thread's first search and kept until the thread ends, so a match context and JIT
    // stack are never used by two threads at once.
    thread_local MatchEnvironment environment;
    return environment;
}

} // namespace

struct RegexMatcher::Compiled {
    pcre2_code* code = nullptr;
    uint32_t captureCount = 0;

    ~Compiled() { pcre2_code_free(code); }
};

namespace {

// Process-wide cache of compiled patterns keyed by options and pattern text.
class PatternCache {
public:
    std::shared_ptr<const RegexMatcher::Compiled> Find(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : it->second;
    }
    void Store(const std::string& key, std::shared_ptr<const RegexMatcher::Compiled> compiled)
    {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= kCacheMaxEntries) {
            m_entries.clear(); // matchers still holding an entry keep it alive
        }
        // emplace keeps an existing entry. When two threads compile the same key at once, the
        // first one stored wins and the other caller still gets its own copy.
        m_entries.emplace(key, std::move(compiled));
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const RegexMatcher::Compiled>> m_entries;
};

PatternCache& Cache()
{
    static PatternCache cache;
    return cache;
}

std::shared_ptr<const RegexMatcher::Compiled> CompilePattern(
    const std::string& translated, uint32_t options, std::string& error)
{
    // The raw bytes of options prefix the key, so one pattern compiled with different case or
    // multiline flags gets separate entries.
    std::string key(reinterpret_cast<const char*>(&options), sizeof options);
    key += translated;
    if (auto hit = Cache().Find(key)) {
        return hit;
    }
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context) {
        // Only a line feed ends a line, both for . and for ^ and $ in multiline mode.
        pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options, &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        error = reinterpret_cast<const char*>(buffer);
        return nullptr;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // falls back to the interpreter when unavailable
    auto compiled = std::make_shared<RegexMatcher::Compiled>();
    compiled->code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->captureCount);
    Cache().Store(key, compiled);
    return compiled;
}

// Only these codes mark LimitHit; any other negative result, such as no match, just ends the
// search.
bool IsLimitError(int rc)
{
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
        || rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

} // namespace

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;
RegexMatcher::RegexMatcher(RegexMatcher&&) noexcept = default;
RegexMatcher& RegexMatcher::operator=(RegexMatcher&&) noexcept = default;

// Works in two passes: every placeholder becomes a double quote, then one walk over the bytes
// rewrites escapes while tracking whether it is inside a character class.
std::string RegexMatcher::TranslatePattern(std::string_view pattern, bool quotePlaceholder)
{
    std::string source;
    if (quotePlaceholder) {
        constexpr std::string_view placeholder = "#引号";
        source.reserve(pattern.size());
        std::size_t pos = 0;
        for (std::size_t hit; (hit = pattern.find(placeholder, pos)) != std::string_view::npos;) {
            source.append(pattern.substr(pos, hit - pos));
            source += '"';
            pos = hit + placeholder.size();
        }
        source.append(pattern.substr(pos));
    } else {
        source.assign(pattern);
    }

    std::string out;
    out.reserve(source.size() + 16);
    bool inClass = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\\' && i + 1 < source.size()) {
            const char e = source[++i];
            if (e == 's') {
                out += inClass ? "\\s" : "[\\s";
                out += kExtraSpaces;
                if (!inClass)
                    out += ']';
            } else if (e == 'S' && !inClass) {
                // Outside a class, \S becomes the negated class of the same spaces; inside a class
                // it goes through the letter branch and stays \S.
                out += "[^\\s";
                out += kExtraSpaces;
                out += ']';
            } else if (e == 'v') {
                // PCRE2 reads \v as any vertical space, while JavaScript reads it as the vertical
                // tab alone.
                out += "\\x0b";
            } else if (e == 'c') {
                // \c with a letter is a control character; otherwise JavaScript reads a backslash and a c
                if (i + 1 < source.size() && IsAsciiLetter(source[i + 1])) {
                    out += "\\c";
                } else {
                    out += "\\\\c";
                }
            } else if ((e == 'B' && inClass) || (e == 'k' && (i + 1 >= source.size() || source[i + 1] != '<'))) {
                out += e; // no word boundary inside a class; \k names a group only as \k<name>
            } else if (IsAsciiLetter(e)) {
                // Letters kept as escapes; any other, e.g. \q, is emitted as the bare letter q. k
                // reaches this list only when followed by <.
                static constexpr std::string_view known = "dDwWbBfnrtSuxk";
                if (known.find(e) != std::string_view::npos) {
                    out += '\\';
                }
                out += e; // letters JavaScript does not know as escapes stand for themselves
            } else {
                // Non-letter escapes such as \. or \1 pass through unchanged; an escaped ] is
                // consumed here, so it does not close the class.
                out += '\\';
                out += e;
            }
        } else if (inClass) {
            if (c == '[') {
                out += "\\["; // no POSIX [:name:] classes in this dialect
            } else {
                out += c;
                if (c == ']')
                    inClass = false;
            }
        } else if (c == '[') {
            out += c;
            inClass = true;
            if (i + 1 < source.size() && source[i + 1] == '^') {
                out += source[++i];
            }
            // With PCRE2_ALLOW_EMPTY_CLASS, [] matches nothing and [^] matches any character, as
            // in JavaScript.
            if (i + 1 < source.size() && source[i + 1] == ']') {
                out += source[++i]; // [] and [^] close at once
                inClass = false;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Resets every result before a search, so a failed Compile leaves no matches and releases any
// shared page.
void RegexMatcher::Clear()
{
    m_compiled.reset();
    m_text.clear(); // keeps its buffer: the next text of the same size is copied without new pages
    m_page = PageText();
    m_offsets.clear();
    m_stride = 0;
    m_limitHit = false;
    m_error.clear();
}

bool RegexMatcher::Compile(std::string_view pattern, bool caseSensitive, bool multiline, bool quotePlaceholder)
{
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS
        | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
    if (!caseSensitive)
        options |= PCRE2_CASELESS;
    if (multiline)
        options |= PCRE2_MULTILINE;
    m_compiled = CompilePattern(TranslatePattern(pattern, quotePlaceholder), options, m_error);
    return m_compiled != nullptr;
}

bool RegexMatcher::Execute(std::string_view pattern, std::string_view text, bool caseSensitive, bool multiline,
    bool global, bool quotePlaceholder)
{
    Clear();
    if (!Compile(pattern, caseSensitive, multiline, quotePlaceholder))
        return false;
    // Valid text is copied as it is; otherwise each bad byte becomes U+FFFD, so the searched text
    // is always valid UTF-8.
    if (ValidUtf8Length(text) == text.size())
        m_text.assign(text);
    else
        AppendRepairedUtf8(m_text, text);
    Search(global);
    return true;
}

bool RegexMatcher::Execute(std::string_view pattern, const PageText& text, bool caseSensitive, bool multiline,
    bool global, bool quotePlaceholder)
{
    Clear();
    if (!Compile(pattern, caseSensitive, multiline, quotePlaceholder))
        return false;
    m_page = text; // shared, already valid UTF-8
    Search(global);
    return true;
}

void RegexMatcher::Search(bool global)
{
    // Two offsets for the whole match plus two per group, e.g. 6 entries per match for a pattern
    // with 2 groups.
    m_stride = 2 * (static_cast<std::size_t>(m_compiled->captureCount) + 1);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_compiled->code, nullptr);
    if (!data) {
        m_limitHit = true;
        return;
    }
    const std::string_view text = Text();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const std::size_t length = text.size();
    pcre2_match_context* context = ThreadMatchEnvironment().context;
    std::size_t offset = 0;
    while (offset <= length) {
        // PCRE2_NO_UTF_CHECK skips PCRE2's own check, since Text() is valid UTF-8 by construction.
        const int rc = pcre2_match(m_compiled->code, subject, length, offset, PCRE2_NO_UTF_CHECK, data, context);
        if (rc < 0) {
            m_limitHit = IsLimitError(rc);
            break;
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        // A positive rc counts the leading pairs that were set; the rest are stored as kUnset.
        // E.g. (a)|(b) matching "a" gives rc 2, so 4 of 6 entries are copied. An rc of 0 takes all
        // entries.
        const std::size_t used = rc == 0 ? m_stride : std::min(m_stride, 2 * static_cast<std::size_t>(rc));
        for (std::size_t k = 0; k < m_stride; ++k) {
            m_offsets.push_back(k < used ? vector[k] : kUnset);
        }
        if (!global) {
            break;
        }
        std::size_t next = vector[1];
        // A match that ends no later than where it or the search began would repeat forever. For
        // example, x* over "ab" matches empty at 0, so the next attempt starts one UTF-8 character
        // on, at 1.
        if (next <= vector[0] || next <= offset) {
            // an empty match moves the search on by one character
            next = std::max<std::size_t>(next, offset);
            if (next >= length)
                break;
            const std::size_t step = Utf8SequenceLength(text, next);
            next += step == 0 ? 1 : step;
        }
        offset = next;
    }
    pcre2_match_data_free(data);
}

int RegexMatcher::MatchCount() const
{
    return m_stride == 0 ? 0 : static_cast<int>(m_offsets.size() / m_stride);
}

std::string_view RegexMatcher::SubMatchView(int match, int group) const
{
    // A group exists when its pair fits in the stride, i.e. group 0 up to the pattern's capture
    // count.
    if (match < 1 || match > MatchCount() || group < 0 || static_cast<std::size_t>(group) * 2 >= m_stride) {
        return {};
    }
    const std::size_t base = static_cast<std::size_t>(match - 1) * m_stride + static_cast<std::size_t>(group) * 2;
    const std::size_t begin = m_offsets[base];
    const std::size_t end = m_offsets[base + 1];
    const std::string_view text = Text();
    if (begin == kUnset || end == kUnset || end < begin || end > text.size()) {
        return {};
    }
    // The view points into the matcher's text and stays valid only until the next Execute or the
    // matcher's destruction.
    return text.substr(begin, end - begin);
}

std::string RegexMatcher::SubMatch(int match, int group) const
{
    return std::string(SubMatchView(match, group));
}

long long RegexMatcher::MatchOffset(int match) const
{
    if (match < 1 || match > MatchCount()) {
        return -1;
    }
    return static_cast<long long>(m_offsets[static_cast<std::size_t>(match - 1) * m_stride]);
}

// Copies the text between matches and puts the replacement in place of each one; "$1" and the like
// are not expanded. E.g. "a1b22" with \d+ and "#" gives "a#b#".
std::string RegexMatcher::Replace(std::string_view replacement) const
{
    const std::string_view text = Text();
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (int i = 1; i <= MatchCount(); ++i) {
        const std::size_t base = static_cast<std::size_t>(i - 1) * m_stride;
        const std::size_t begin = m_offsets[base];
        const std::size_t end = m_offsets[base + 1];
        if (begin < pos || end < begin) {
            continue; // cannot happen for ordinary matches; keeps the text intact if it ever does
        }
        out.append(text.substr(pos, begin - pos));
        out.append(replacement);
        pos = end;
    }
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

} // namespace shangque
