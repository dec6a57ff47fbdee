#include "util/Encoding.h"

#include "extract/Utf8Scan.h"

#include "util/GbkCodec.h"

namespace shangque {

namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of `count` hexadecimal digits at text[pos], or -1 when they are not all there.
long HexRun(std::string_view text, std::size_t pos, std::size_t count)
{
    // Too few characters left, as in "%4" at the end of the text, gives -1.
    if (pos + count > text.size())
        return -1;
    long value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int digit = HexDigitValue(text[pos + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Builds text from UTF-16 code units, pairing surrogates; unpaired ones become U+FFFD.
class Utf16Builder {
public:
    explicit Utf16Builder(std::string& out)
        : m_out(out)
    {
    }
    void Unit(char32_t unit)
    {
        // A low surrogate completes a pending high one: D83D then DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600.
        if (unit >= 0xDC00 && unit <= 0xDFFF && m_high) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // Any other unit first flushes a pending high surrogate as U+FFFD; a lone low surrogate
        // reaches AppendUtf8, which also turns it into U+FFFD.
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_high = unit;
        } else {
            AppendUtf8(m_out, unit);
        }
    }
    void Flush()
    {
        if (m_high)
            AppendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    char32_t m_high = 0;
};

// First stage of UnescapeUnicode: the backslash escapes of a JavaScript string literal.
std::string ResolveLiteralEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end of the text is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        // Line continuation: the backslash is dropped and the CR or LF is kept.
        case '\r':
        case '\n':
            out += e; // a backslash before a line break goes; the line break stays
            break;
        case 'x': {
            // Needs exactly two hex digits; "\xE9" gives U+00E9 (two UTF-8 bytes), and "\x"
            // followed by fewer digits stays as it is, with the next characters copied normally.
            const long value = HexRun(text, i + 1, 2);
            if (value < 0) {
                out += "\\x";
            } else {
                AppendUtf8(out, static_cast<char32_t>(value));
                i += 2;
            }
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // legacy octal escape: up to three digits while the value stays below 256
                int value = e - '0';
                // The value never exceeds 255: "\377" reads three digits to give 255, while in
                // "\477" only "\47" (39) is read and the second 7 is copied.
                const std::size_t maxDigits = e <= '3' ? 3 : 2;
                std::size_t digits = 1;
                while (digits < maxDigits && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7') {
                    value = value * 8 + (text[++i] - '0');
                    ++digits;
                }
                AppendUtf8(out, static_cast<char32_t>(value));
            } else {
                out += e; // any other escaped character stands for itself
            }
        }
    }
    return out;
}

// Second stage of UnescapeUnicode: JavaScript's unescape (%uHHHH code units, %HH as U+00HH).
std::string ResolvePercentEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    Utf16Builder builder(out);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            long value = -1;
            // "%u" with four hex digits is tried first; "%u" with fewer digits fails the "%HH"
            // test too, because 'u' is not a hex digit, so the "%" is copied.
            if (i + 1 < text.size() && text[i + 1] == 'u' && (value = HexRun(text, i + 2, 4)) >= 0) {
                builder.Unit(static_cast<char32_t>(value));
                i += 5;
                continue;
            }
            if ((value = HexRun(text, i + 1, 2)) >= 0) {
                builder.Unit(static_cast<char32_t>(value));
                i += 2;
                continue;
            }
        }
        // Flushing before each literal byte turns a high surrogate cut off by plain text into
        // U+FFFD.
        builder.Flush();
        out += text[i];
    }
    builder.Flush();
    return out;
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    // Output length follows the code point range; U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    return ValidUtf8Length(bytes) == bytes.size(); // ASCII runs are checked many bytes at a time
}

std::string RepairUtf8(std::string_view bytes)
{
    return RepairedUtf8(bytes);
}

std::string UrlEncode(std::string_view text, bool keepPlain, bool utf8)
{
    // The GBK conversion comes before the keepPlain test, so every byte at or above 0x80 is
    // escaped.
    const std::string bytes = utf8 ? std::string(text) : Utf8ToGbk(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The range ',' to '9' spans , - . / and the ten digits.
        const bool plain = (b >= ',' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (keepPlain && plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text, bool utf8)
{
    std::string out;
    out.reserve(text.size());
    // Consecutive escapes are collected so that a character split across them, as in "%E5%A5%B3",
    // is decoded in one run.
    std::string run; // bytes of consecutive escapes
    const auto flush = [&] {
        if (run.empty())
            return;
        out += utf8 ? RepairUtf8(run) : GbkToUtf8(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long value = text[i] == '%' ? HexRun(text, i + 1, 2) : -1;
        if (value >= 0) {
            run += static_cast<char>(value);
            i += 2;
        } else {
            flush();
            out += text[i];
        }
    }
    flush();
    // Plain characters are copied unchanged and may be invalid, hence this final check.
    return IsValidUtf8(out) ? out : RepairUtf8(out); // text that came in broken goes out repaired
}

std::string Utf8BytesToText(std::string_view bytes)
{
    // The text is cut at the NUL before the mark is stripped, so a mark after a NUL never matters.
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? std::string(bytes) : RepairUtf8(bytes);
}

std::string UnicodeBytesToText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    Utf16Builder builder(out);
    std::size_t i = 0;
    // The byte-order mark FF FE is skipped only at the very start.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        // Low byte first: the bytes 2D 4E give the unit 0x4E2D.
        const char32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        builder.Unit(unit);
    }
    builder.Flush();
    return out;
}

std::string UnescapeUnicode(std::string_view text)
{
    // "\u" is read as "%u" before the literal escapes, so an escaped backslash before "u" ("\\u4e2d")
    // still ends as the character.
    std::string step;
    step.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            step += "%u";
            ++i;
        } else {
            step += text[i];
        }
    }
    // Invalid bytes are repaired before the escapes run, so the escape output is appended to valid
    // UTF-8.
    return ResolvePercentEscapes(ResolveLiteralEscapes(IsValidUtf8(step) ? step : RepairUtf8(step)));
}

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Full groups of three bytes first. A leftover single byte gives two characters and "==" ("M"
    // gives "TQ=="); two leftover bytes give three characters and "=".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
            | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0; // bits of the current group
    int filled = 0; // characters of the group seen (data or "=")
    int dataChars = 0; // data characters before the group's first "="
    const auto finishGroup = [&] {
        // Two data characters yield one byte, three yield two and four yield three; a group with
        // only one data character yields nothing.
        if (dataChars >= 2)
            out += static_cast<char>((group >> 16) & 0xFF);
        if (dataChars >= 3)
            out += static_cast<char>((group >> 8) & 0xFF);
        if (dataChars >= 4)
            out += static_cast<char>(group & 0xFF);
        group = 0;
        filled = 0;
        dataChars = 0;
    };
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        if (c == '=') {
            ++filled;
        } else {
            const std::size_t value = kBase64Alphabet.find(c);
            // One character outside the alphabet that is neither white space nor "=" discards
            // everything decoded so far.
            if (value == std::string_view::npos)
                return {};
            if (filled == dataChars) { // data after a "=" of the same group is ignored
                group |= static_cast<unsigned>(value) << (18 - 6 * dataChars);
                ++dataChars;
            }
            ++filled;
        }
        if (filled == 4)
            finishGroup();
    }
    // A last group without padding is still decoded, so "TQ" gives "M".
    if (filled > 0)
        finishGroup();
    return out;
}

} // namespace shangque
