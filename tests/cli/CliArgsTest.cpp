#include "CliArgs.h"

#include <gtest/gtest.h>

namespace shangque::test {

TEST(CliArgs, ReadsOptionsAndPositionalsOrSaysWhatIsWrong)
{
    CliArgs a;
    std::string error;
    ASSERT_TRUE(a.Parse({"女鞋", "--pages", "3", "--id=1", "--id", "2", "--paid", "--", "--not-an-option"},
                        {"--pages", "--id"}, {"--paid"}, error))
        << error;
    EXPECT_EQ(a.Value("--pages"), "3");
    EXPECT_EQ(a.Values("--id"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(a.Has("--paid"));
    EXPECT_FALSE(a.Has("--other"));
    EXPECT_EQ(a.Value("--other", "6"), "6");
    EXPECT_EQ(a.positional(), (std::vector<std::string>{"女鞋", "--not-an-option"}));

    struct Bad {
        std::vector<std::string> args;
        std::string error;
    };
    const Bad bad[] = {
        {{"--pages"}, "option --pages needs a value"},
        {{"--paid=yes"}, "option --paid takes no value"},
        {{"--what"}, "unknown option '--what'"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(a.Parse(b.args, {"--pages"}, {"--paid"}, error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(CliArgs, ToIntAcceptsOnlyWholeNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"42", true, 42},  {"-7", true, -7},     {"+5", true, 5},       {"", false, 0},
                          {"4x", false, 0},  {" 4", false, 0},     {"+-5", false, 0},     {"99999999999", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(CliArgs::ToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace shangque::test
