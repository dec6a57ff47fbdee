/*
 * Tests the date and time text helpers: ZeroPad, FormatDateTime, and conversions between DateTime
 * and Unix timestamps. A flag says whether a DateTime is Beijing time (UTC+8) or UTC. A DateTime
 * here lists year, month, day, hour, minute, second and milliseconds.
 */
#include "util/TimeText.h"

#include <gtest/gtest.h>

#include <vector>

namespace shangque {
namespace {

TEST(TimeText, ZeroPad)
{
    struct Case {
        long long number;
        int width;
        const char* expected;
    };
    // ZeroPad keeps only the last width digits, so 2017 at width 2 is 17, and width 0 gives an
    // empty string.
    for (const Case& c :
        std::vector<Case> { { 7, 2, "07" }, { 2017, 2, "17" }, { 5, 4, "0005" }, { 123, 3, "123" }, { 1, 0, "" } }) {
        EXPECT_EQ(ZeroPad(c.number, c.width), c.expected) << c.number << "/" << c.width;
    }
}

TEST(TimeText, FormatDateTime)
{
    EXPECT_EQ(FormatDateTime({ 2017, 7, 14, 2, 40, 0, 0 }), "2017-07-14 02:40:00");
    // Milliseconds are not shown, and years below 1000 are padded to four digits.
    EXPECT_EQ(FormatDateTime({ 999, 12, 31, 23, 59, 59, 999 }), "0999-12-31 23:59:59");
}

TEST(TimeText, UnixTimesRoundTripFromBothBases)
{
    struct Case {
        long long timestamp;
        bool beijing;
        DateTime time;
    };
    // The same instant reads 10:40 in Beijing time and 02:40 in UTC, eight hours apart. A negative
    // stamp and a date past 2038 convert both ways.
    const std::vector<Case> cases = {
        { 1500000000, true, { 2017, 7, 14, 10, 40, 0, 0 } },
        { 1500000000, false, { 2017, 7, 14, 2, 40, 0, 0 } },
        { 0, true, { 1970, 1, 1, 8, 0, 0, 0 } },
        { 951782400, false, { 2000, 2, 29, 0, 0, 0, 0 } }, // leap day
        { -1, false, { 1969, 12, 31, 23, 59, 59, 0 } },
        { 4102444800, false, { 2100, 1, 1, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnixToTime(c.timestamp, c.beijing), c.time) << c.timestamp;
        EXPECT_EQ(UnixTimeNumber(c.time, c.beijing), c.timestamp) << c.timestamp;
    }
    // above 9 999 999 999 the value is milliseconds, rounded down
    EXPECT_EQ(UnixToTime(1500000000999), UnixToTime(1500000000));
    // 9 999 999 999 is still read as seconds.
    EXPECT_EQ(UnixToTime(9999999999, false), (DateTime { 2286, 11, 20, 17, 46, 39, 0 }));
}

TEST(TimeText, NowForms)
{
    const DateTime now { 2017, 7, 14, 10, 40, 0, 7 };
    // UnixTimeText gives milliseconds by default and seconds when its flag is true.
    EXPECT_EQ(UnixTimeText(now), "1500000000007");
    EXPECT_EQ(UnixTimeText(now, true), "1500000000");
    EXPECT_EQ(UnixTimeText(DateTime { 1970, 1, 1, 8, 0, 1, 5 }), "1005000000000"); // short text padded at the end
    EXPECT_EQ(UnixTimeText(DateTime { 1970, 1, 1, 8, 0, 1, 5 }, true), "1005000000");
    // UnixTimeNumberNow gives milliseconds unless its second argument is false. A third argument
    // of false reads the time as UTC, so the result is 8 * 3600 seconds larger.
    EXPECT_EQ(UnixTimeNumberNow(now), 1500000000007);
    EXPECT_EQ(UnixTimeNumberNow(now, false), 1500000000);
    EXPECT_EQ(UnixTimeNumberNow(now, false, false), 1500000000 + 8 * 3600);
}

TEST(TimeText, ChinaNowIsUtcPlusEight)
{
    // both read the same clock; they may straddle a second boundary
    const long long fromChina = UnixTimeNumber(ChinaNow());
    const long long fromUtc = UnixTimeNumber(UnixToTime(fromChina, true));
    EXPECT_EQ(fromChina, fromUtc);
    // Only a lower bound, since the real clock is read.
    EXPECT_GT(fromChina, 1'700'000'000);
}

} // namespace
} // namespace shangque
