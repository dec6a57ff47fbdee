/*
 * Tests the text-search helpers. TextBetween and TextBetweenAll cut text between a left and a
 * right marker, and TextLeftOf, TextRightOfLast, FindText and FindLastText locate markers.
 * ReplaceMany, RegexEscape, RemoveBlankLines, SplitText and DedupeJoined rewrite text. Positions,
 * given and returned, count from 1. The boolean that sets case matching has a different sense in
 * different functions, as the cases show. In markers, #引号 stands for a double quote.
 */
#include "util/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shangque {
namespace {

TEST(Text, BetweenMarkers)
{
    struct Case {
        std::string text, left, right;
        long long start;
        bool caseSensitive;
        std::string expected;
    };
    const std::string json = R"({"a":1,"b":2})";
    // The start position is 1-based: from 2 or 4 the [ at position 1 is passed over, while 99 lies
    // beyond the text and gives empty. An empty left marker matches at the start.
    const std::vector<Case> cases = {
        { json, R"("b":)", "}", 1, false, "2" },
        { json, R"("c":)", "}", 1, false, "" }, // left marker missing
        { json, R"("a":)", "]", 1, false, "" }, // right marker missing
        { json, "#引号b#引号:", "}", 1, false, "2" }, // placeholder in a marker
        { json, R"("B":)", "}", 1, false, "2" }, // case-insensitive by default
        { json, R"("B":)", "}", 1, true, "" },
        { "[x][y]", "[", "]", 2, false, "y" }, // start position skips the first left marker
        { "[x][y]", "[", "]", 4, false, "y" },
        { "[x][y]", "[", "]", 99, false, "" },
        { "k=中文;", "k=", ";", 1, false, "中文" },
        { "ab", "", "b", 1, false, "a" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.caseSensitive), c.expected)
            << c.text << " | " << c.left << " | " << c.right << " | " << c.start;
    }
}

TEST(Text, BetweenAllCollectsEveryCapture)
{
    const std::string text
        = R"({"cat_id_3":"11","cat_name":"鞋"},{"cat_id_3":"12","cat_name":"长名字"},{"cat_id_3":"13"})";
    // The output vector is cleared before captures are added, so "stale" never survives.
    std::vector<std::string> items { "stale" };
    EXPECT_EQ(TextBetweenAll(text, R"("cat_id_3":")", R"(")", items), 3);
    EXPECT_EQ(items, (std::vector<std::string> { "11", "12", "13" }));

    // withLeft keeps the left marker in each capture, and prefix and suffix wrap the captured
    // part. maxLength counts characters: 鞋 is one character (three UTF-8 bytes) and is kept, while
    // 长名字, at three characters, is skipped.
    BetweenAllOptions options;
    options.maxLength = 2;
    options.prefix = "<";
    options.suffix = ">";
    options.withLeft = true;
    EXPECT_EQ(TextBetweenAll(text, "#引号cat_name#引号:#引号", R"(")", items, options), 1);
    EXPECT_EQ(items, (std::vector<std::string> { R"("cat_name":"<鞋>)" }));

    // markers with pattern characters are escaped; captures may cross lines
    EXPECT_EQ(TextBetweenAll("(a)\r\n(b\r\nc)", "(", ")", items), 2);
    EXPECT_EQ(items, (std::vector<std::string> { "a", "b\r\nc" }));
    // unbalanced markers: an opening marker with no closing one adds nothing
    EXPECT_EQ(TextBetweenAll("[1] [2", "[", "]", items), 1);
    // No match returns 0 and still empties the vector.
    EXPECT_EQ(TextBetweenAll("no markers", "[", "]", items), 0);
    EXPECT_TRUE(items.empty());
}

TEST(Text, LeftOfAndRightOfLast)
{
    // By default TextLeftOf cuts before the first marker; with 3 as the start, the search begins
    // past the first =, so the text before the second = comes back.
    EXPECT_EQ(TextLeftOf("a=b=c", "="), "a");
    EXPECT_EQ(TextRightOfLast("a=b=c", "="), "c");
    EXPECT_EQ(TextLeftOf("a=b=c", "=", 3), "a=b");
    EXPECT_EQ(TextLeftOf("abc", "="), "");
    EXPECT_EQ(TextRightOfLast("abc", "="), "");
    // TextLeftOf matches case exactly unless its fourth argument is true, the opposite sense of
    // TextBetween's flag.
    EXPECT_EQ(TextLeftOf("xKEYy", "key"), "");
    EXPECT_EQ(TextLeftOf("xKEYy", "key", 1, true), "x");
    EXPECT_EQ(TextRightOfLast("xKEYykeyz", "Key", true), "z");
    // FindText returns a 1-based position, or -1 when nothing is found; FindLastText with false
    // ignores case and finds the last b at 5.
    EXPECT_EQ(FindText("abcabc", "c", 4), 6);
    EXPECT_EQ(FindText("abc", "d"), -1);
    EXPECT_EQ(FindLastText("abcabc", "B", false), 5);
}

TEST(Text, ReplaceManyAppliesPairsInTurn)
{
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> pairs;
        int count;
        long long start;
        bool caseSensitive;
        std::string expected;
    };
    // Pairs apply in order over the whole text, so a later pair can rewrite an earlier replacement
    // (ab, then bb, then cc). Count 2 replaces only the first two matches, and start 3 leaves the
    // earlier text alone. An empty search string does nothing, and a replacement containing its
    // search text is not scanned again.
    const std::vector<Case> cases = {
        { "张 三,李，四", { { ",", "" }, { "，", "" }, { " ", "" } }, -1, 1, false, "张三李四" },
        { "aAaA", { { "a", "x" } }, -1, 1, false, "xxxx" },
        { "aAaA", { { "a", "x" } }, -1, 1, true, "xAxA" },
        { "aaaa", { { "a", "x" } }, 2, 1, false, "xxaa" },
        { "aaaa", { { "a", "x" } }, -1, 3, false, "aaxx" },
        { "ab", { { "a", "b" }, { "b", "c" } }, -1, 1, false, "cc" },
        { "ab", { { "", "x" } }, -1, 1, false, "ab" },
        { "aaa", { { "a", "aa" } }, -1, 1, false, "aaaaaa" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceMany(c.text, c.pairs, c.count, c.start, c.caseSensitive), c.expected) << c.text;
    }
}

TEST(Text, RegexEscapeLeavesDotsAndBackslashes)
{
    // Only quantifier and bracket characters are escaped; the placeholder becomes a quote, and
    // CRLF becomes the two characters backslash and n.
    EXPECT_EQ(RegexEscape("a?*+[](){}b"), R"(a\?\*\+\[\]\(\)\{\}b)");
    EXPECT_EQ(RegexEscape("#引号x#引号\r\ny"), R"("x"\ny)");
    EXPECT_EQ(RegexEscape(R"(a.b\c|d^$)"), R"(a.b\c|d^$)");
}

TEST(Text, RemoveBlankLines)
{
    // Lines holding only spaces, tabs or the full-width space U+3000 count as blank, and a
    // trailing line break is removed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "a\r\n\r\nb", "a\r\nb" },
        { "\r\na\r\n", "a" },
        { "a\r\n \t\r\n\r\nb\r\n\r\nc", "a\r\nb\r\nc" },
        { "a\r\n\u3000\r\nb", "a\r\nb" },
        { "\r\n\r\na", "\r\na" }, // only one leading line break goes
        { "", "" },
        { "a", "a" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RemoveBlankLines(in), out) << in;
}

TEST(Text, SplitText)
{
    struct Case {
        std::string text, separator;
        std::vector<std::string> items;
    };
    // Adjacent separators give empty items, but a single trailing separator adds none, and empty
    // text gives no items. A separator byte that falls inside a UTF-8 character never matches.
    const std::vector<Case> cases = {
        { "a;;b;", ";", { "a", "", "b" } },
        { "", ";", {} },
        { ";", ";", { "" } },
        { "a\r\nb\r\n", "\r\n", { "a", "b" } },
        { "a\r\n\r\nb", "\r\n", { "a", "", "b" } },
        { "no separator", ";", { "no separator" } },
        { "中文\xe4\xb8\xad", "\xb8", { "中文\xe4\xb8\xad" } }, // a stray byte never splits a character
        { "中;文", ";", { "中", "文" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitText(c.text, c.separator), c.items) << c.text;
}

TEST(Text, DedupeJoinedKeepsFirstOccurrences)
{
    // Items are compared exactly, so A and a both stay, and the result has no trailing separator.
    EXPECT_EQ(DedupeJoined("x; y; x", "; "), "x; y");
    EXPECT_EQ(DedupeJoined("b\r\na\r\nb\r\nA\r\n", "\r\n"), "b\r\na\r\nA");
    EXPECT_EQ(DedupeJoined("", ";"), "");
}

} // namespace
} // namespace shangque
