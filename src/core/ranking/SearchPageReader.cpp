#include "ranking/SearchPageReader.h"

#include "util/Encoding.h"

#include <charconv>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shangque {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ---- the paid flags -------------------------------------------------------------------------------------
//
// A JSON checker that accepts exactly what the JSON parser accepts (RFC 8259: no comments, no trailing
// commas, literals in lower case, numbers without leading zeros and finite as doubles, strings without
// control characters and with valid escapes, surrogates in pairs, a byte-order mark allowed in front) and
// follows the root's "items" on the way. Containers are kept on an explicit stack, so any depth is fine.

class PaidFlagScanner {
public:
    PaidFlagScanner(std::string_view text, std::vector<bool>& flags)
        : m_p(text.data())
        , m_end(text.data() + text.size())
        , m_flags(flags)
    {
    }

    bool Run()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        bool needValue = true;
        for (;;) {
            if (needValue) {
                SkipSpace();
                if (m_p == m_end)
                    return false;
                switch (*m_p) {
                case '{':
                    if (Open(Kind::Object, '}'))
                        break;
                    if (!Key())
                        return false;
                    continue;
                case '[':
                    if (Open(Kind::Array, ']'))
                        break;
                    continue;
                case '"': {
                    std::string_view raw;
                    bool escaped = false;
                    if (!String(raw, escaped))
                        return false;
                    OnValue(Kind::Scalar, !raw.empty()); // every escape stands for at least one character
                    break;
                }
                case 't':
                case 'f':
                    if (!Literal(*m_p == 't' ? "true" : "false"))
                        return false;
                    OnValue(Kind::Scalar, true);
                    break;
                case 'n':
                    if (!Literal("null"))
                        return false;
                    OnValue(Kind::Null, false);
                    break;
                default:
                    if (!Number())
                        return false;
                    OnValue(Kind::Scalar, true);
                    break;
                }
                needValue = false;
            }
            SkipSpace();
            if (m_stack.empty())
                return m_p == m_end && !m_rootNull;
            if (m_p == m_end)
                return false;
            const char c = *m_p++;
            if (c == ',') {
                if (m_stack.back() == '{') {
                    SkipSpace();
                    if (!Key())
                        return false;
                }
                needValue = true;
            } else if (c == (m_stack.back() == '{' ? '}' : ']')) {
                Pop();
            } else {
                return false;
            }
        }
    }

private:
    enum class Kind { Null, Scalar, Object, Array };

    std::size_t Depth() const { return m_stack.size(); }

    // Enters the object or array whose opening bracket is at m_p; true when `close` follows at once (an
    // empty one, already left again).
    bool Open(Kind kind, char close)
    {
        OnValue(kind, true);
        m_stack.push_back(*m_p++);
        SkipSpace();
        if (m_p < m_end && *m_p == close) {
            ++m_p;
            Pop();
            return true;
        }
        return false;
    }

    void SkipSpace()
    {
        if (m_p<m_end&& static_cast<unsigned char>(*m_p)> ' ')
            return; // the common case: no white space at all
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool Literal(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            return false;
        m_p += word.size();
        return true;
    }

    // Four hexadecimal digits at p; -1 when they are not.
    static long Hex4(const char* p, const char* end)
    {
        if (end - p < 4)
            return -1;
        long value = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = HexDigitValue(p[k]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    // The string at m_p (its opening quote); raw is its text between the quotes, escapes not resolved.
    bool String(std::string_view& raw, bool& escaped)
    {
        const char* start = ++m_p;
        for (;;) {
            NextSpecial();
            if (m_p == m_end)
                return false;
            if (*m_p == '"') {
                raw = std::string_view(start, static_cast<std::size_t>(m_p - start));
                ++m_p;
                return true;
            }
            if (*m_p != '\\' || !Escape()) // a control character, or a bad escape
                return false;
            escaped = true;
        }
    }

    // Moves m_p to the next double quote, backslash or control character (or to the end).
    void NextSpecial()
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(static_cast<char>(0xE0));
        const __m128i zero = _mm_setzero_si128();
        while (m_end - m_p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                _mm_cmpeq_epi8(_mm_and_si128(v, control), zero));
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0) {
                m_p += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            m_p += 16;
        }
#endif
        while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
    }

    // The escape at m_p (its backslash).
    bool Escape()
    {
        if (m_end - m_p < 2)
            return false;
        const char e = m_p[1];
        if (e != 'u') {
            if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0')
                return false;
            m_p += 2;
            return true;
        }
        const long unit = Hex4(m_p + 2, m_end);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        m_p += 6;
        if (unit >= 0xD800 && unit <= 0xDBFF) { // a high surrogate needs its low half next
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            const long low = Hex4(m_p + 2, m_end);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            m_p += 6;
        }
        return true;
    }

    // One or more digits at m_p, passed over; false when there is none.
    bool Digits()
    {
        if (m_p == m_end || !IsDigit(*m_p))
            return false;
        while (m_p < m_end && IsDigit(*m_p))
            ++m_p;
        return true;
    }

    // A number as the parser reads it: its grammar, and a value that is finite as a double.
    bool Number()
    {
        const char* start = m_p;
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        } else {
            return false;
        }
        bool plainInteger = true;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!Digits())
                return false;
            plainInteger = false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!Digits())
                return false;
            plainInteger = false;
        }
        // an integer of up to 300 digits is finite even when it has to be read as a double
        if (plainInteger && m_p - start <= 300)
            return true;
        return FiniteDouble(start, m_p);
    }

    // Whether the number text reads as a finite double (an underflow to zero is finite; an overflow is not).
    static bool FiniteDouble(const char* begin, const char* end)
    {
        double value = 0;
        const auto [ptr, error] = std::from_chars(begin, end, value);
        if (error == std::errc())
            return true;
        if (error != std::errc::result_out_of_range)
            return false;
        // Out of range: decide overflow or underflow by the decimal exponent of the first significant digit.
        const char* p = begin;
        if (*p == '-')
            ++p;
        long long digitsBeforePoint = 0, index = 0, firstSignificant = -1;
        bool afterPoint = false;
        for (; p < end && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                afterPoint = true;
                continue;
            }
            if (firstSignificant < 0 && *p != '0')
                firstSignificant = index;
            ++index;
            if (!afterPoint)
                ++digitsBeforePoint;
        }
        if (firstSignificant < 0)
            return true; // zero
        long long exponent = 0;
        bool negative = false;
        if (p < end) {
            ++p;
            if (*p == '+' || *p == '-')
                negative = *p++ == '-';
            for (; p < end; ++p)
                exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1'000'000'000'000LL);
        }
        const long long magnitude = digitsBeforePoint - firstSignificant - 1 + (negative ? -exponent : exponent);
        return magnitude < 0;
    }

    bool Key()
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        std::string_view raw;
        bool escaped = false;
        if (!String(raw, escaped))
            return false;
        OnKey(raw, escaped);
        SkipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        return true;
    }

    // The raw text of a key equals name once its escapes are resolved.
    static bool KeyIs(std::string_view raw, bool escaped, std::string_view name)
    {
        return escaped ? EscapedKeyIs(raw, name) : raw == name;
    }

    static bool EscapedKeyIs(std::string_view raw, std::string_view name)
    {
        std::string text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                text += raw[i];
                continue;
            }
            const char e = raw[++i];
            if (e != 'u') {
                static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
                text += to[from.find(e)];
                continue;
            }
            unsigned long code = static_cast<unsigned long>(Hex4(raw.data() + i + 1, raw.data() + raw.size()));
            i += 4;
            if (code >= 0xD800 && code <= 0xDBFF) {
                const auto low = static_cast<unsigned long>(Hex4(raw.data() + i + 3, raw.data() + raw.size()));
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            if (code < 0x80) {
                text += static_cast<char>(code);
            } else {
                text += '\x80'; // no name compared here has characters beyond ASCII
            }
        }
        return text == name;
    }

    // What the JSON path walk needs, event by event: the root object's current member name, the elements of
    // its "items" array and, in an element that is an object, its member "ad".
    void OnKey(std::string_view raw, bool escaped)
    {
        if (Depth() == 1)
            m_rootKeyIsItems = KeyIs(raw, escaped, "items");
        else if (m_itemsDepth > 0 && Depth() == m_itemsDepth + 1)
            m_itemKeyIsAd = KeyIs(raw, escaped, "ad");
    }

    void OnValue(Kind kind, bool nonEmpty)
    {
        const std::size_t depth = Depth();
        if (depth == 0) {
            m_rootNull = kind == Kind::Null;
            m_rootObject = kind == Kind::Object;
        } else if (depth == 1 && m_rootObject && m_rootKeyIsItems) {
            m_flags.clear(); // a repeated member counts as its last value
            m_itemsDepth = kind == Kind::Array ? 2 : 0;
        } else if (m_itemsDepth > 0 && depth == m_itemsDepth) {
            m_flags.push_back(false);
            m_itemIsObject = kind == Kind::Object;
            m_itemKeyIsAd = false;
        } else if (m_itemsDepth > 0 && depth == m_itemsDepth + 1 && m_itemIsObject && m_itemKeyIsAd) {
            m_flags.back() = nonEmpty;
        }
    }

    void Pop()
    {
        m_stack.pop_back();
        if (m_itemsDepth > 0 && Depth() == m_itemsDepth - 1)
            m_itemsDepth = 0;
    }

    const char* m_p;
    const char* m_end;
    std::vector<bool>& m_flags;
    std::string m_stack; // '{' or '[' per open container
    std::size_t m_itemsDepth = 0; // depth of the items array's elements, 0 when not inside it
    bool m_rootNull = false;
    bool m_rootObject = false;
    bool m_rootKeyIsItems = false;
    bool m_itemIsObject = false;
    bool m_itemKeyIsAd = false;
};

// ---- the lists ---------------------------------------------------------------------------------------------
//
// Every match of a pattern starts at a double quote, so the pass visits the quotes and tries the four keys
// there. Keys compare as the matcher's caseless mode does: ASCII letters in either case, and "ſ" (U+017F)
// for "s". The patterns run independently of each other: a match of one may overlap a match of another;
// only a name pattern's next match starts after its previous one.

// The end of key at p (compared caseless), or nullptr. key is lower case.
const char* MatchKey(const char* p, const char* end, std::string_view key)
{
    for (const char k : key) {
        if (p == end)
            return nullptr;
        const auto b = static_cast<unsigned char>(*p);
        if (k >= 'a' && k <= 'z') {
            if ((b | 0x20) == static_cast<unsigned char>(k)) {
                ++p;
            } else if (k == 's' && b == 0xC5 && end - p >= 2 && static_cast<unsigned char>(p[1]) == 0xBF) {
                p += 2;
            } else {
                return nullptr;
            }
        } else if (*p == k) {
            ++p;
        } else {
            return nullptr;
        }
    }
    return p;
}

// The digits at p (one or more), or an empty view.
std::string_view Digits(const char* p, const char* end)
{
    const char* q = p;
    while (q < end && IsDigit(*q))
        ++q;
    return std::string_view(p, static_cast<std::size_t>(q - p));
}

class ListScanner {
public:
    ListScanner(std::string_view text, SearchItem& items)
        : m_begin(text.data())
        , m_end(text.data() + text.size())
        , m_items(items)
        , m_nameResume(m_begin)
    {
    }

    void Run()
    {
        constexpr std::size_t kExpected = 512;
        m_items.goods_ids.reserve(kExpected);
        m_items.names.reserve(kExpected);
        m_items.prices.reserve(kExpected);
        m_items.sales.reserve(kExpected);
        const char* p = m_begin;
#if defined(__SSE2__)
        // Sixteen positions at a time: a quote followed by a key's first letter in either case ("ſ" and
        // bytes 0xE5 pass the folded compare too; AtQuote sorts them out).
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i fold = _mm_set1_epi8(0x20);
        const __m128i g = _mm_set1_epi8('g'), pLetter = _mm_set1_epi8('p'), sLetter = _mm_set1_epi8('s');
        const __m128i longS = _mm_set1_epi8(static_cast<char>(0xC5 | 0x20));
        while (m_end - p >= 17) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), fold);
            const __m128i first = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, g), _mm_cmpeq_epi8(next, pLetter)),
                _mm_or_si128(_mm_cmpeq_epi8(next, sLetter), _mm_cmpeq_epi8(next, longS)));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, quote), first)));
            while (mask != 0) {
                AtQuote(p + __builtin_ctz(mask));
                mask &= mask - 1;
            }
            p += 16;
        }
#endif
        while (p < m_end) {
            const void* hit = std::memchr(p, '"', static_cast<std::size_t>(m_end - p));
            if (!hit)
                break;
            const char* quote = static_cast<const char*>(hit);
            AtQuote(quote);
            p = quote + 1;
        }
    }

private:
    void AtQuote(const char* quote)
    {
        const char* p = quote + 1;
        if (p == m_end)
            return;
        const auto first = static_cast<unsigned char>(*p);
        switch (first < 0x80 ? first | 0x20 : first) {
        case 'g':
            if (const char* rest = MatchKey(p, m_end, "goods_")) {
                if (const char* id = MatchKey(rest, m_end, "id\":"))
                    GoodsId(Digits(id, m_end));
                else if (const char* name = MatchKey(rest, m_end, "name\":\""); name && quote >= m_nameResume)
                    Name(name);
            }
            break;
        case 'p':
            if (const char* price = MatchKey(p, m_end, "price\":"))
                Add(m_items.prices, Digits(price, m_end));
            break;
        case 's':
        case 0xC5: // "ſ"
            if (const char* sales = MatchKey(p, m_end, "sales\":"))
                Add(m_items.sales, Digits(sales, m_end));
            break;
        default:
            break;
        }
    }

    static void Add(std::vector<std::string>& list, std::string_view digits)
    {
        if (!digits.empty())
            list.emplace_back(digits);
    }

    void GoodsId(std::string_view digits)
    {
        if (digits.empty())
            return;
        if (m_haveId && digits == m_lastId)
            return; // a run of the same id counts once
        m_haveId = true;
        m_lastId = digits;
        m_items.goods_ids.emplace_back(digits);
    }

    // The shortest text up to the next double quote, when no line feed comes before it.
    void Name(const char* start)
    {
        const auto* close = static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(m_end - start)));
        if (!close || std::memchr(start, '\n', static_cast<std::size_t>(close - start)))
            return;
        m_items.names.emplace_back(start, static_cast<std::size_t>(close - start));
        m_nameResume = close + 1;
    }

    const char* m_begin;
    const char* m_end;
    SearchItem& m_items;
    const char* m_nameResume; // a name match starts at or after this
    std::string_view m_lastId;
    bool m_haveId = false;
};

} // namespace

bool ReadSearchPaidFlags(std::string_view validText, std::vector<bool>& flags)
{
    flags.clear();
    // The parser takes a NUL byte where a token may start for the end of the input: what follows it is
    // never read (a NUL anywhere else is an error either way).
    PaidFlagScanner scanner(validText.substr(0, validText.find('\0')), flags);
    if (scanner.Run())
        return true;
    flags.clear();
    return false;
}

SearchItem ReadSearchPageText(std::string_view validText, bool* isJson)
{
    SearchItem items;
    const bool json = ReadSearchPaidFlags(validText, items.paid);
    if (isJson)
        *isJson = json;
    ListScanner(validText, items).Run();
    return items;
}

} // namespace shangque
