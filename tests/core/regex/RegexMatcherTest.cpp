/*
 * Runs RegexMatcher over a table of pattern, text and option cases, and checks each match and
 * group against the expected strings. Each case is searched twice, once as a plain string and once
 * as a PageText searched in place, and both searches must agree. Separate tests check that a
 * failed compile clears earlier results, that out-of-range indexes give empty text, and how
 * Replace works. They also cover repair of invalid UTF-8, the cleanup PageText::FromBody does to a
 * body, the backtracking limit, and use from several threads at once.
 */
#include "extract/RegexMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace shangque {
namespace {

// Field order matches the last four arguments of Execute, and the table builds Options by
// aggregate order, so reordering fields silently changes every case. The defaults (multiline on)
// differ from kFeature.
struct Options {
    bool caseSensitive = false;
    bool multiline = true;
    bool global = true;
    bool quotePlaceholder = false;
};

// The way features call the matcher: case-insensitive, single line, all matches.
constexpr Options kFeature { false, false, true, false };

// The name becomes the test-name suffix through the lambda at the end of INSTANTIATE_TEST_SUITE_P,
// so it must be unique and made of letters, digits and underscores.
struct MatchCase {
    const char* name;
    std::string pattern;
    std::string text;
    Options options;
    // expected[i][k]: group k of match i+1 (k = 0 is the whole match)
    std::vector<std::vector<std::string>> expected;
};

class MatchTable : public ::testing::TestWithParam<MatchCase> { };

TEST_P(MatchTable, FindsExpectedMatchesAndGroups)
{
    const MatchCase& c = GetParam();
    RegexMatcher re;
    ASSERT_TRUE(re.Execute(
        c.pattern, c.text, c.options.caseSensitive, c.options.multiline, c.options.global, c.options.quotePlaceholder))
        << re.ErrorText();
    // The count is checked first, so an empty expected list means the text must give no match at
    // all.
    ASSERT_EQ(re.MatchCount(), static_cast<int>(c.expected.size()));
    // the same search over the text as a page, searched in place
    RegexMatcher inPlace;
    // FromText keeps the text unchanged, including a leading byte-order mark, so both searches see
    // the same characters.
    ASSERT_TRUE(inPlace.Execute(c.pattern, PageText::FromText(c.text), c.options.caseSensitive, c.options.multiline,
        c.options.global, c.options.quotePlaceholder));
    ASSERT_EQ(inPlace.MatchCount(), re.MatchCount());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        for (std::size_t k = 0; k < c.expected[i].size(); ++k) {
            // Matches are numbered from 1. Only the groups listed in expected are checked, so a
            // row may leave later groups out.
            EXPECT_EQ(re.SubMatch(static_cast<int>(i) + 1, static_cast<int>(k)), c.expected[i][k])
                << "match " << i + 1 << " group " << k;
            EXPECT_EQ(inPlace.SubMatch(static_cast<int>(i) + 1, static_cast<int>(k)), c.expected[i][k])
                << "in place: match " << i + 1 << " group " << k;
        }
    }
}

// A JSON fragment whose double quotes the placeholder cases either match or fail to match.
const std::string kQuoted = R"({"goods_id":123,"goods_name":"女鞋 夏季","price":990})";

// Some of the cases: with quotePlaceholder set, "#引号" in the pattern stands for a double quote,
// and with it off it is matched as plain text. ".{1,3}" over four CJK characters gives "中文字" then
// "符", so quantifiers count code points, not UTF-8 bytes. "x*" over "a中" gives three empty matches
// (before "a", before "中", at the end), because an empty match advances the scan by one whole
// character. "b$" does not match "b\n" without multiline.
INSTANTIATE_TEST_SUITE_P(Dialect, MatchTable,
    ::testing::Values(MatchCase { "NothingFound", R"(\d+)", "no digits", kFeature, {} },
        MatchCase { "PlaceholderIsQuote", "#引号goods_id#引号:(\\d+)", kQuoted, { false, false, true, true },
            { { R"("goods_id":123)", "123" } } },
        MatchCase { "PlaceholderLiteralWhenOff", "#引号goods_id#引号:(\\d+)", kQuoted, kFeature, {} },
        MatchCase { "PlaceholderMatchedLiterallyWhenOff", "#引号(\\d)", "x#引号7", kFeature, { { "#引号7", "7" } } },
        MatchCase { "CaseInsensitiveByDefault", "goods_ID", "goods_id", kFeature, { { "goods_id" } } },
        MatchCase { "CaseSensitiveWhenAsked", "goods_ID", "goods_id", { true, false, true, false }, {} },
        MatchCase { "ChineseCaseless", "女鞋", "女鞋", kFeature, { { "女鞋" } } },
        MatchCase {
            "LazyStopsAtFirstEnd", R"x("(.*?)")x", R"("a","b")", kFeature, { { R"("a")", "a" }, { R"("b")", "b" } } },
        MatchCase { "GreedyRunsToLast", R"x("(.*)")x", R"("a","b")", kFeature, { { R"("a","b")", R"x(a","b)x" } } },
        MatchCase { "DotStopsAtLineFeed", "a(.*)", "a1\nb2\na3", kFeature, { { "a1", "1" }, { "a3", "3" } } },
        MatchCase { "DotCrossesCarriageReturn", "a(.*)b", "a\rb", kFeature, { { "a\rb", "\r" } } },
        MatchCase { "AnyCharClassCrossesLines", R"(<([\s\S]*?)>)", "<x\r\ny>", kFeature, { { "<x\r\ny>", "x\r\ny" } } },
        MatchCase { "CountsCharactersNotBytes", ".{1,3}", "中文字符", kFeature, { { "中文字" }, { "符" } } },
        MatchCase { "OptionalGroupAbsentIsEmpty", R"((x)?(\d+))", "42", kFeature, { { "42", "", "42" } } },
        MatchCase { "UnbalancedCloseBracketIsLiteral", R"("a":\[(.*?)],)", R"("a":[1,2],"b")", kFeature,
            { { R"("a":[1,2],)", "1,2" } } },
        MatchCase { "EscapedAnglesAreLiteral", R"(\<b\>(\d+)\<\/b\>)", "<b>7</b>", kFeature, { { "<b>7</b>", "7" } } },
        MatchCase { "BracesQuantifiers", R"(\d{2}\d{0,2})", "12345", kFeature, { { "1234" } } },
        MatchCase { "EmptyMatchesStepOneCharacter", "x*", "a中", kFeature, { { "" }, { "" }, { "" } } },
        MatchCase { "FirstOnlyWithoutGlobal", R"(\d)", "123", { false, false, false, false }, { { "1" } } },
        MatchCase { "SpaceClassKnowsIdeographicSpace", R"(a\sb)", "a\u3000b", kFeature, { { "a\u3000b" } } },
        MatchCase { "SpaceInsideClass", R"([x\s]+)", "a x\u3000x b", kFeature, { { " x\u3000x " } } },
        MatchCase { "NonSpaceExcludesIdeographicSpace", R"(\S+)", "x\u3000y", kFeature, { { "x" }, { "y" } } },
        MatchCase { "UnknownLetterEscapeIsLetter", R"(\q\A\k)", "qAk", { true, false, true, false }, { { "qAk" } } },
        MatchCase { "UnicodeEscapeInPattern", R"(\u4e2d)", "中", kFeature, { { "中" } } },
        MatchCase { "NoPosixClassesInsideBrackets", "[[:a]+", "a:[", kFeature, { { "a:[" } } },
        MatchCase { "MultilineAnchors", "^b$", "a\nb\nc", { false, true, true, false }, { { "b" } } },
        MatchCase { "DollarOnlyAtEndWithoutMultiline", "b$", "b\n", kFeature, {} }),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The first Execute succeeds, so each failing pattern must also wipe the earlier match: count 0,
// empty groups, empty Replace and a non-empty error.
TEST(RegexMatcher, InvalidPatternLeavesNothing)
{
    RegexMatcher re;
    ASSERT_TRUE(re.Execute(R"((\d+))", "12"));
    // The patterns are an unclosed group, a trailing backslash, an unclosed bracket and a brace
    // range whose minimum is above its maximum.
    for (const char* pattern : { R"((\d+)", "a\\", "[a", "a{2,1}" }) {
        EXPECT_FALSE(re.Execute(pattern, "12 a")) << pattern;
        EXPECT_EQ(re.MatchCount(), 0);
        EXPECT_EQ(re.SubMatch(1, 1), "");
        EXPECT_EQ(re.SubMatch(1, 0), "");
        EXPECT_FALSE(re.ErrorText().empty());
        EXPECT_EQ(re.Replace("x"), "");
    }
}

// SubMatch gives "" for any match index outside 1..MatchCount and for any group past the pattern's
// groups, both before and after an Execute.
TEST(RegexMatcher, OutOfRangeIndexesGiveEmptyText)
{
    RegexMatcher re;
    EXPECT_EQ(re.MatchCount(), 0); // before any Execute
    EXPECT_EQ(re.SubMatch(1, 0), "");
    ASSERT_TRUE(re.Execute(R"((\d)(\d))", "12 34"));
    ASSERT_EQ(re.MatchCount(), 2);
    // The pairs are match 0, a match past the count, a negative match, a group past the two
    // groups, a negative group, and a far-out group.
    for (auto [i, k] :
        std::vector<std::pair<int, int>> { { 0, 1 }, { 3, 1 }, { -1, 0 }, { 1, 3 }, { 1, -1 }, { 2, 99 } }) {
        EXPECT_EQ(re.SubMatch(i, k), "") << i << "," << k;
    }
    EXPECT_EQ(re.SubMatch(2, 2), "4");
    // The second match "34" starts at byte 3 of "12 34". A missing match gives -1.
    EXPECT_EQ(re.MatchOffset(2), 3);
    EXPECT_EQ(re.MatchOffset(3), -1);
}

// Replace rewrites the searched text with the last pattern and leaves the match state as it was.
TEST(RegexMatcher, ReplaceKeepsStateAndHonoursGlobal)
{
    RegexMatcher re;
    // In "a\r\n\r\nb" the lazy backtrack of \s* settles on "\n\r" (bytes 2–3), so removing it
    // leaves "a\r\nb".
    ASSERT_TRUE(re.Execute(R"(\n\s*\r)", "a\r\n\r\nb"));
    EXPECT_EQ(re.Replace(""), "a\r\nb");
    EXPECT_EQ(re.MatchCount(), 1);

    // With global off only the first digit is replaced, and "$1" is inserted as plain text, not as
    // a group reference.
    ASSERT_TRUE(re.Execute(R"(\d)", "a1b2", false, true, false));
    EXPECT_EQ(re.Replace("$1"), "a$1b2"); // first only; replacement taken literally
    ASSERT_TRUE(re.Execute(R"(\d)", "a1b2"));
    EXPECT_EQ(re.Replace(""), "ab");
}

// Each invalid byte is searched as U+FFFD. \xff and \xfe become two replacement characters, and
// the lone trailing \xc3 becomes one, which is what "(.)" captures.
TEST(RegexMatcher, InvalidUtf8IsSearchedAsRepairedText)
{
    RegexMatcher re;
    const std::string text = "\"name\":\"ab\xff\xfe"
                             "cd\",\"id\":7\xc3";
    ASSERT_TRUE(re.Execute(R"x("name":"(.*?)")x", text));
    ASSERT_EQ(re.MatchCount(), 1);
    EXPECT_EQ(re.SubMatch(1, 1), "ab\uFFFD\uFFFDcd");
    ASSERT_TRUE(re.Execute(R"("id":(\d+)(.))", text));
    EXPECT_EQ(re.SubMatch(1, 1), "7");
    EXPECT_EQ(re.SubMatch(1, 2), "\uFFFD");
    // A pattern that is not valid UTF-8 fails to compile instead of being repaired.
    EXPECT_FALSE(re.Execute("\xff(", text)); // a pattern that is not UTF-8 does not compile
}

// FromBody cuts the body at its first NUL, drops one leading UTF-8 byte-order mark, and replaces
// invalid bytes. Repaired() reports only the replacement.
TEST(RegexMatcher, PageTextIsCheckedOnceAndOutlivesItsOwner)
{
    struct Case {
        std::string body;
        std::string text; // as the page reads it: up to a NUL, without a leading byte-order mark, repaired
        bool repaired;
    };
    // The NUL cases use the (pointer, length) constructor so the NUL stays in the body: 6 + 1 + 6
    // = 13 bytes. A doubled mark loses only the first one. Each byte of a cut-off sequence becomes
    // its own U+FFFD.
    const Case cases[] = {
        { "\"id\":7", "\"id\":7", false },
        { "\xEF\xBB\xBF\"id\":7", "\"id\":7", false },
        { std::string("\"id\":7\0\"id\":8", 13), "\"id\":7", false },
        { std::string("\0\xEF\xBB\xBF", 4), "", false },
        { "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF", false },
        { "\xEF\xBB\"id\":7\xFF", "\uFFFD\uFFFD\"id\":7\uFFFD", true },
        { "\xE5\xA5\xB3\xE5\xA5", "\xE5\xA5\xB3\uFFFD\uFFFD", true },
    };
    for (const Case& c : cases) {
        const PageText page = PageText::FromBody(c.body);
        EXPECT_EQ(page.View(), c.text);
        EXPECT_EQ(page.Repaired(), c.repaired);
    }
    // FromText differs from FromBody here: the mark stays.
    EXPECT_EQ(PageText::FromText("\xEF\xBB\xBF"
                                 "a")
                  .View(),
        "\xEF\xBB\xBF"
        "a"); // text keeps its mark

    // The PageText is destroyed at the end of this block, before the matcher's results are read.
    RegexMatcher re;
    {
        std::string body = "{\"goods_id\":11,\"goods_id\":22}";
        const PageText page = PageText::FromBody(std::move(body));
        ASSERT_TRUE(re.Execute(R"("goods_id":(\d+))", page, false, false));
    }
    // Reading matches and Replace after the page's scope proves the matcher keeps the text
    // reachable by itself.
    ASSERT_EQ(re.MatchCount(), 2); // the page is gone, the matcher still holds its text
    EXPECT_EQ(re.SubMatchView(2, 1), "22");
    EXPECT_EQ(re.Replace("-"), "{-,-}");
    // Moving the matcher carries the held text and its matches along.
    RegexMatcher moved = std::move(re);
    EXPECT_EQ(moved.SubMatch(1, 1), "11");
    // A later Execute on a plain string replaces the text that came from the page.
    ASSERT_TRUE(moved.Execute(R"(\d+)", "a1")); // back to a text of its own
    EXPECT_EQ(moved.SubMatch(1, 0), "1");
}

// Execute still returns true when the backtracking limit is hit. LimitHit() reports the limit, and
// no match is kept from that search.
TEST(RegexMatcher, CatastrophicPatternsStopAtTheLimit)
{
    struct Case {
        const char* pattern;
        std::string text;
        bool limit;
    };
    // The first five patterns backtrack exponentially on texts that almost match. The last is
    // nested too but finds its match at once, so it must not hit the limit.
    const std::vector<Case> cases = {
        { "(a+)+b", std::string(40, 'a') + "c b", true }, { R"((\w+\s?)+$)", std::string(60, 'w') + "!", true },
        { "(a|aa)+c", std::string(60, 'a') + "bc", true }, { "(.*?,){11}P", "P" + std::string(20000, ','), true },
        { R"((\d+)*\.)", std::string(100, '1') + "x.", true },
        { "(x+x+)+y", std::string(5000, 'x') + "y", false }, // nested but quick to succeed
    };
    for (const Case& c : cases) {
        RegexMatcher re;
        ASSERT_TRUE(re.Execute(c.pattern, c.text, false, false)) << c.pattern;
        EXPECT_EQ(re.LimitHit(), c.limit) << c.pattern;
        EXPECT_EQ(re.MatchCount(), c.limit ? 0 : 1) << c.pattern;
    }
}

// The limit ends a global search but keeps the matches found before it. "aab" matches first, then
// the 40 "a"s followed by "c b" hit the limit.
TEST(RegexMatcher, LimitEndsGlobalSearchKeepingEarlierMatches)
{
    RegexMatcher re;
    const std::string text = "aab " + std::string(40, 'a') + "c b";
    ASSERT_TRUE(re.Execute("(a+)+b", text, false, false));
    EXPECT_TRUE(re.LimitHit());
    ASSERT_EQ(re.MatchCount(), 1);
    EXPECT_EQ(re.SubMatch(1, 0), "aab");
}

// Four threads, each making its own RegexMatcher every round, run the same pattern string over the
// same 200-item page. Each thread writes only its own counts element, so no lock is needed.
TEST(RegexMatcher, SharedPatternsRunOnManyThreads)
{
    std::string page;
    for (int i = 0; i < 200; ++i)
        page += R"({"goods_id":)" + std::to_string(i) + R"(,"goods_name":"名)" + std::to_string(i) + R"("})";
    std::vector<int> counts(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                RegexMatcher re;
                // Counts only rounds where all 200 ids are found and the last one is "199".
                re.Execute(R"("goods_id":(\d+))", page, false, false);
                if (re.MatchCount() == 200 && re.SubMatch(200, 1) == "199")
                    ++counts[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counts, std::vector<int>(4, 20));
}

} // namespace
} // namespace shangque
