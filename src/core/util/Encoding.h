#pragma once
// Escaping and byte-to-text helpers: URL percent-encoding, Base64, response bytes to text, and the
// decoder of the backslash and percent escapes found in platform answers. Text is UTF-8 throughout;
// "GBK" below is the platform's older byte form (see GbkCodec.h).
//
//     UrlEncode("女鞋", false, true)          -> "%E5%A5%B3%E9%9E%8B"
//     UnescapeUnicode(R"(\u4e2d\u6587)")      -> "中文"
//     std::string text = Utf8BytesToText(body);  // always valid UTF-8, ready for RegexMatcher
#include <string>
#include <string_view>

namespace shangque {

// Value of a hexadecimal digit (either case); -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-encodes the text's bytes: its UTF-8 bytes with utf8, its GBK bytes otherwise. With keepPlain
// the bytes "," to "9" (, - . / and digits) and ASCII letters stay as they are; every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text, bool keepPlain = false, bool utf8 = false);

// Resolves "%" + two hexadecimal digits (either case) into bytes; each run of escaped bytes is read
// as UTF-8 with utf8, as GBK otherwise. A "%" not followed by two hexadecimal digits stays as it is.
// The result is always valid UTF-8 (bytes that are not become U+FFFD).
std::string UrlDecode(std::string_view text, bool utf8 = false);

// Response bytes as text: invalid UTF-8 sequences become U+FFFD, a leading byte-order mark goes, and
// the text ends at the first NUL byte.
std::string Utf8BytesToText(std::string_view bytes);

// The bytes read as UTF-16LE text (a leading byte-order mark goes, an odd last byte is dropped,
// unpaired surrogates become U+FFFD, the text ends at the first NUL character).
std::string UnicodeBytesToText(std::string_view bytes);

// Resolves the escapes of a JavaScript string literal (\" \\ \/ \n \t \xHH \uHHHH, octal, ...) and
// then those of JavaScript's unescape (%uHHHH and %HH, where %HH is the character U+00HH). A "%" or
// "\" that starts no valid escape stays as it is. Nothing is evaluated.
std::string UnescapeUnicode(std::string_view text);

// Standard Base64 (RFC 4648 alphabet with "=" padding).
std::string Base64Encode(std::string_view bytes);

// Decodes Base64, ignoring white space and line breaks; a "=" ends the data of its group of four.
// Text with any other character outside the alphabet gives "".
std::string Base64Decode(std::string_view text);

// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The bytes with each invalid UTF-8 byte replaced by U+FFFD.
std::string RepairUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (surrogates and values above U+10FFFF become U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace shangque
