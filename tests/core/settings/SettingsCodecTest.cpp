/*
 * Checks the codecs that turn settings values into single-line strings and back: edit-box text
 * whose line breaks become "><br><" marks, combo-box state packed with "<|>" and "<||>" marks, and
 * the check for a name in a "|"-separated exclusion list. Each table case is encoded and compared,
 * then decoded and compared, so one table pins both directions.
 */
#include "store/SettingsCodec.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

TEST(SettingsCodecTest, EditTextLineBreaks)
{
    // CRLF, a lone LF and a lone CR each become one mark, so "a\r\n\r\nb\r\n" yields three marks
    // with an empty piece between the first two and another after the last.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"女鞋\r\n男鞋\r\n童鞋", "女鞋><br><男鞋><br><童鞋"}, // three lines, two marks
        {"a\nb", "a><br><b"},                            // a lone LF as the widget gives it
        {"a\rb", "a><br><b"},
        {"a\r\n\r\nb\r\n", "a><br><><br><b><br><"},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(EncodeEditText(text), value) << text;
        // Builds the expected decoding: every CR, LF or CRLF becomes CRLF, and the CR of a CRLF is
        // skipped so the pair yields one break; "a\rb" gives "a\r\nb".
        std::string crlf;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            crlf += text[i] == '\n' || text[i] == '\r' ? std::string("\r\n") : std::string(1, text[i]);
        }
        EXPECT_EQ(DecodeEditText(value), crlf) << text;
    }
}

TEST(SettingsCodecTest, ComboRoundTrips)
{
    // Each item is written as text<|>number followed by <||>, then the selection index, <|> and
    // the edit text; with no items only "-1<|>" plus the text remains.
    const std::pair<ComboState, std::string> cases[] = {
        {{{{"a", 1}, {"b", 2}}, 1, "b"}, "a<|>1<||>b<|>2<||>1<|>b"},
        {{{}, -1, ""}, "-1<|>"},
        {{{}, -1, "typed"}, "-1<|>typed"},
        {{{{"店铺 123", 123456789012}, {"", -5}}, 0, "店铺 123"}, "店铺 123<|>123456789012<||><|>-5<||>0<|>店铺 123"},
        {{{{"x", 0}}, -1, "not in list"}, "x<|>0<||>-1<|>not in list"},
    };
    for (const auto& [state, value] : cases) {
        EXPECT_EQ(EncodeCombo(state), value);
        auto back = DecodeCombo(value);
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_EQ(*back, state) << value;
    }
}

TEST(SettingsCodecTest, ComboDecodingRules)
{
    // An empty value decodes to no state at all.
    EXPECT_FALSE(DecodeCombo("").has_value()); // the combo box keeps its design-time contents
    struct Case {
        const char* value;
        ComboState state;
    };
    // An item number is read from its leading digits ("12abc" gives 12) and clamps to the largest
    // 64-bit value on overflow. A selection outside the items becomes -1. A piece without "<|>" is
    // all text.
    const Case cases[] = {
        // text before the first mark, value after the last one
        {"a<|>junk<|>7<||>0<|>ignored<|>b", {{{"a", 7}}, 0, "b"}},
        {"a<|>12abc<||>0<|>a", {{{"a", 12}}, 0, "a"}},
        {"noitemmark<||>0", {{{"noitemmark", 0}}, 0, ""}},
        {"a<|>1<||>5<|>a", {{{"a", 1}}, -1, "a"}},    // selection out of range: none
        {"a<|>1<||>x<|>a", {{{"a", 1}}, 0, "a"}},     // no number reads as 0
        {"<|>99999999999999999999<||>-1<|>", {{{"", 9223372036854775807LL}}, -1, ""}},
        {"<||><||>", {{{"", 0}, {"", 0}}, 0, ""}}, // an empty number reads as 0
    };
    for (const auto& c : cases) {
        auto state = DecodeCombo(c.value);
        ASSERT_TRUE(state.has_value()) << c.value;
        EXPECT_EQ(*state, c.state) << c.value;
    }
}

TEST(SettingsCodecTest, Exclusions)
{
    struct Case {
        const char* name;
        const char* exclusions;
        bool excluded;
    };
    // Matching is exact: case-sensitive, whole names between "|" marks. An empty name is not
    // excluded by an empty list.
    const Case cases[] = {
        {"编辑框2登录2密码", "", false},
        {"编辑框2登录2密码", "编辑框2登录2密码", true},
        {"b", "a|b|c", true},
        {"B", "a|b|c", false},  // case-sensitive
        {"b", "a|bb|c", false}, // whole names only
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExcluded(c.name, c.exclusions), c.excluded) << c.name << " in " << c.exclusions;
}

} // namespace
} // namespace shangque
