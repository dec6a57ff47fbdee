/*
 * Tests the text-encoding helpers: URL encoding and decoding in UTF-8 or GBK, GBK conversion both
 * ways, turning UTF-8 and UTF-16 bytes into text, expanding escapes, and Base64. The shared rule
 * is that bad input never yields invalid UTF-8: bad bytes become U+FFFD, or ? when converting to
 * GBK. Malformed escapes stay in the text as they stand.
 */
#include "util/Encoding.h"
#include "util/GbkCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shangque {
namespace {

TEST(Encoding, UrlEncode)
{
    struct Case {
        std::string text;
        bool keepPlain, utf8;
        std::string expected;
    };
    // With keepPlain false every byte is encoded, letters and digits too. With it true, letters,
    // digits and , - . / are kept, while space, + _ and ~ are still encoded. With utf8 false the
    // text is converted to GBK before encoding.
    const std::vector<Case> cases = {
        { "女鞋", false, true, "%E5%A5%B3%E9%9E%8B" },
        { "女鞋", false, false, "%C5%AE%D0%AC" }, // the GBK bytes
        { "a b/c", true, false, "a%20b/c" },
        { "a b/c", false, false, "%61%20%62%2F%63" },
        { ",-./09AZaz+_~", true, true, ",-./09AZaz%2B%5F%7E" },
        { "", true, true, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.text, c.keepPlain, c.utf8), c.expected) << c.text;
}

TEST(Encoding, UrlDecode)
{
    struct Case {
        std::string text;
        bool utf8;
        std::string expected;
    };
    // Hex digits may be in either case, + is not turned into a space, and only a % followed by two
    // hex digits is decoded.
    const std::vector<Case> cases = {
        { "%e5%a5%b3", true, "女" },
        { "%C5%AE%D0%AC", false, "女鞋" },
        { "a%20b+c", false, "a b+c" },
        { "中%E6%96%87", true, "中文" }, // literal text stays as it is
        { "100%", true, "100%" }, // "%" without two hex digits stays
        { "%zz%4", false, "%zz%4" },
        { "%FF%FE", true, "\uFFFD\uFFFD" }, // never invalid UTF-8
        { "a\x98%41", false, "a\uFFFDA" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlDecode(c.text, c.utf8), c.expected) << c.text;
}

TEST(Encoding, GbkRoundTripAndMissingCharacters)
{
    // ASCII passes through unchanged, while each Chinese character here takes two bytes.
    EXPECT_EQ(Utf8ToGbk("女鞋abc"),
        "\xC5\xAE\xD0\xAC"
        "abc");
    EXPECT_EQ(GbkToUtf8("\xC5\xAE\xD0\xAC"
                        "abc"),
        "女鞋abc");
    // A character GBK cannot hold and an invalid UTF-8 byte both become a single ?.
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b"); // GBK lacks it
    EXPECT_EQ(Utf8ToGbk("a\xFF"
                        "b"),
        "a?b"); // invalid UTF-8
    // A lead byte with no trail byte at the end of the input becomes U+FFFD.
    EXPECT_EQ(GbkToUtf8("a\xC5"), "a\uFFFD"); // cut-off double byte
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Encoding, Utf8BytesToText)
{
    // Each bad byte gives its own U+FFFD, so the cut-off three-byte sequence gives two and the
    // encoded surrogate three. Decoding stops at the first NUL, and a leading BOM is dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "中文", "中文" },
        { "a\xFF"
          "b",
            "a\uFFFD"
            "b" },
        { "a\xE4\xB8", "a\uFFFD\uFFFD" }, { std::string("ab\0cd", 5), "ab" }, { "\xEF\xBB\xBFx", "x" },
        { "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD" }, // an encoded surrogate is not UTF-8
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Utf8BytesToText(bytes), text);
}

TEST(Encoding, UnicodeBytesToText)
{
    // Input is read as UTF-16 little-endian units. A trailing odd byte is dropped, and a high
    // surrogate without a low one becomes U+FFFD.
    EXPECT_EQ(UnicodeBytesToText(std::string("\x2d\x4e\x87\x65", 4)), "中文");
    EXPECT_EQ(UnicodeBytesToText(std::string("\xFF\xFE"
                                             "a\0b\0c",
                  7)),
        "ab"); // BOM goes, odd byte dropped
    EXPECT_EQ(UnicodeBytesToText(std::string("\x3d\xd8\x00\xde", 4)), "😀");
    EXPECT_EQ(UnicodeBytesToText(std::string("\x3d\xd8"
                                             "a\0",
                  4)),
        "\uFFFD"
        "a");
    // A zero unit ends the text, so the b after it is lost.
    EXPECT_EQ(UnicodeBytesToText(std::string("a\0\0\0b\0", 6)), "a");
}

TEST(Encoding, UnescapeUnicode)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { R"({"name":"\u4e2d\u6587"})", R"({"name":"中文"})" },
        { R"(\u4E2D)", "中" },
        { R"(a\/b \"q\" c\\d)", R"(a/b "q" c\d)" },
        { R"(\ud83d\ude00)", "😀" },
        { R"(\ud83d!)", "\uFFFD!" },
        { R"(line\nnext\ttab)", "line\nnext\ttab" },
        { R"(\x41\101)", "AA" },
        { "a\r\nb", "a\r\nb" },
        { "lone\nfeed \\u4e2d", "lone\nfeed 中" }, // nothing is evaluated, so a lone LF breaks nothing
        { "it's", "it's" },
        { "%u4e2d %41 100% %zz", "中 A 100% %zz" },
        { "%E4%B8%AD", "\u00E4\u00B8\u00AD" }, // %HH is the character U+00HH, as unescape reads it
        { R"(\\u4e2d)", "中" }, // an escaped backslash before u still ends as the character
        { R"(\u12)", "%u12" },
        { R"(\xZZ)", R"(\xZZ)" },
        { "end\\", "end\\" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnescapeUnicode(in), out) << in;
}

TEST(Encoding, Base64)
{
    // Each pair is checked in both directions, covering one and two padding characters and
    // non-text bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "user:密码", "dXNlcjrlr4bnoIE=" },
        { std::string("\0\xFF\xFE", 3), "AP/+" },
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    // Line breaks and spaces inside the input are skipped.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy "), "foobar");
    EXPECT_EQ(Base64Decode("Zg==Zm8="), "ffo"); // "=" ends the data of its group only
    EXPECT_EQ(Base64Decode("Zm9"), "fo"); // missing padding
    EXPECT_EQ(Base64Decode("Zm9v!"), ""); // not Base64
}

} // namespace
} // namespace shangque
