/*
 * Checks a backoff interval that doubles on each refusal up to a one-hour cap and returns to its
 * base on a success. Backing reads true only once the interval has grown past the base, so a base
 * already above the cap never counts as backing off.
 */
#include "jobs/WatchBackoff.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using shangque::WatchBackoff;

TEST(WatchBackoff, DoublesToTheCeilingAndReturnsAfterASuccess)
{
    WatchBackoff backoff(5min);
    EXPECT_FALSE(backoff.Backing());
    EXPECT_EQ(backoff.OnRefused(), 10min);
    EXPECT_EQ(backoff.OnRefused(), 20min);
    EXPECT_EQ(backoff.OnRefused(), 40min);
    // Doubling 40 minutes would give 80; the cap holds it at 60.
    EXPECT_EQ(backoff.OnRefused(), 60min);
    EXPECT_EQ(backoff.OnRefused(), 60min);
    EXPECT_TRUE(backoff.Backing());
    EXPECT_EQ(backoff.Refusals(), 5);
    EXPECT_EQ(backoff.OnSuccess(), 5min);
    EXPECT_FALSE(backoff.Backing());
    EXPECT_EQ(backoff.Refusals(), 0);
}

TEST(WatchBackoff, ABaseAboveTheCeilingNeverShrinksAndResetTakesTheNewBase)
{
    WatchBackoff backoff(2h);
    EXPECT_EQ(backoff.OnRefused(), 2h);
    EXPECT_FALSE(backoff.Backing());
    backoff.Reset(30s);
    EXPECT_EQ(backoff.Interval(), 30s);
    EXPECT_EQ(backoff.OnRefused(), 60s);
}
