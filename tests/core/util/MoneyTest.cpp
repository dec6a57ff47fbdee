/*
 * Tests the exact money helpers. ParseDecimalUnits turns typed decimal text into an integer count
 * of units for a given number of decimals, and FormatDecimalUnits turns units back into the
 * shortest decimal text. ParseWholeUnits reads a signed whole count. Parsing rejects rather than
 * rounds: signs, exponents, surplus decimals and overflow all give nullopt.
 */
#include "util/Money.h"

#include <gtest/gtest.h>

#include <optional>

namespace shangque {
namespace {

TEST(Money, ParsesTypedYuanExactly)
{
    struct Case {
        const char* text;
        int decimals;
        std::optional<std::int64_t> units;
    };
    // With kThousandths, 32.3 becomes 32300 and 1.005 becomes 1005. Surrounding whitespace is
    // trimmed, and either side of the point may be empty but not both.
    const Case cases[] = {
        {"32.3", kThousandths, 32300},
        {"2.01", kThousandths, 2010},
        {"1.005", kThousandths, 1005},
        {"100", kThousandths, 100000},
        {" 0.5\t", kThousandths, 500},
        {"5.", kThousandths, 5000},
        {".5", kThousandths, 500},
        {"0", kThousandths, 0},
        {"19.99", kHundredths, 1999},
        {"1.005", kHundredths, std::nullopt},  // more decimals than the unit holds
        {"", kThousandths, std::nullopt},
        {".", kThousandths, std::nullopt},
        {"-1", kThousandths, std::nullopt},
        {"+1", kThousandths, std::nullopt},
        {"1e3", kThousandths, std::nullopt},
        {"1.2.3", kThousandths, std::nullopt},
        {"1 2", kThousandths, std::nullopt},
        {"１２", kThousandths, std::nullopt},  // full-width digits
        {"9223372036854775807", 0, 9223372036854775807LL},
        {"9223372036854775808", 0, std::nullopt},
        {"9223372036854775.808", kThousandths, std::nullopt},
    };
    // The last three cases sit at the int64 limit: the maximum fits with no decimals, one more
    // overflows, and those same digits with a point overflow once scaled by 1000.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimalUnits(c.text, c.decimals), c.units) << c.text;
}

TEST(Money, FormatsShortestDecimal)
{
    // Trailing zeros of the fraction are dropped, and the point goes too when the fraction is
    // zero.
    EXPECT_EQ(FormatDecimalUnits(123456, kThousandths), "123.456");
    EXPECT_EQ(FormatDecimalUnits(100000, kThousandths), "100");
    EXPECT_EQ(FormatDecimalUnits(32300, kThousandths), "32.3");
    EXPECT_EQ(FormatDecimalUnits(50, kHundredths), "0.5");
    EXPECT_EQ(FormatDecimalUnits(5, kThousandths), "0.005");
    EXPECT_EQ(FormatDecimalUnits(0, kThousandths), "0");
    EXPECT_EQ(FormatDecimalUnits(-150, kHundredths), "-1.5");
    EXPECT_EQ(FormatDecimalUnits(7, 0), "7");
    // INT64_MIN has no positive counterpart, yet it still formats in full.
    EXPECT_EQ(FormatDecimalUnits(INT64_MIN, kHundredths), "-92233720368547758.08");
}

TEST(Money, RoundTripsEveryTypedAmount)
{
    // Every 7th amount from 0 to 19999 units must parse back to itself after formatting.
    for (std::int64_t units = 0; units < 20000; units += 7)
        EXPECT_EQ(ParseDecimalUnits(FormatDecimalUnits(units, kThousandths), kThousandths), units);
}

TEST(Money, ReadsWholeWireUnits)
{
    // Whole units accept a leading minus but no point. Empty text, a lone sign, or a value beyond
    // int64 gives nullopt.
    EXPECT_EQ(ParseWholeUnits("123456"), 123456);
    EXPECT_EQ(ParseWholeUnits("-20"), -20);
    EXPECT_EQ(ParseWholeUnits(""), std::nullopt);
    EXPECT_EQ(ParseWholeUnits("-"), std::nullopt);
    EXPECT_EQ(ParseWholeUnits("12.5"), std::nullopt);
    EXPECT_EQ(ParseWholeUnits("99999999999999999999"), std::nullopt);
}

} // namespace
} // namespace shangque
