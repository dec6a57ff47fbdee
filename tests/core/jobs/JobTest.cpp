/*
 * Tests for three helpers and the Job that uses them. Delay and its variants wait for a time or a
 * moment and return false once a stop token is triggered. Job runs one work function at a time on
 * its own thread, handing it a stop token and a generation number; Start stops any earlier run,
 * Stop requests a stop and makes the current generation stale, and Join waits for the end.
 * BusyFlag and its move-only BusyGuard take a flag only while it is free. JobGeneration hands out
 * numbers that make earlier ones stale.
 */
#include "jobs/Job.h"
#include "jobs/BusyFlag.h"
#include "jobs/Delay.h"
#include "jobs/JobGeneration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace shangque {
namespace {

using namespace std::chrono_literals;

// Generous bound for "returned promptly": far below the waits being interrupted.
constexpr auto kPrompt = 5s;

TEST(Delay, ShortWaitsCompleteAndStoppedWaitsReturnFalse)
{
    std::stop_source source;
    // With no stop requested, each wait runs its full time and returns true. A zero or negative
    // length returns at once.
    EXPECT_TRUE(Delay(1ms, source.get_token()));
    EXPECT_TRUE(Delay(0ms, source.get_token()));
    EXPECT_TRUE(Delay(-5, DelayUnit::Hours, source.get_token()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DelayUntil(start + 5ms, source.get_token()));
    EXPECT_GE(std::chrono::steady_clock::now(), start + 5ms); // never before the moment
    EXPECT_TRUE(DelayUntil(start - 1h, source.get_token())); // already past
    source.request_stop();
    // Once a stop is requested, even a moment already past gives false, so the stop is checked
    // before the deadline.
    EXPECT_FALSE(DelayUntil(start - 1h, source.get_token()));
    EXPECT_FALSE(Delay(0ms, source.get_token()));
    EXPECT_FALSE(Delay(10, DelayUnit::Seconds, source.get_token()));
    EXPECT_FALSE(DelayUntilStopped(source.get_token()));
}

TEST(Delay, StopWakesLongWaitsAtOnce)
{
    struct Case {
        const char* name;
        std::function<bool(std::stop_token)> wait;
    };
    const std::vector<Case> cases = {
        { "ten seconds", [](std::stop_token s) { return Delay(10s, s); } },
        { "hours", [](std::stop_token s) { return Delay(3, DelayUnit::Hours, s); } },
        { "practically forever",
            [](std::stop_token s) { return Delay(18'000'000LL * 18'000'000LL, DelayUnit::Milliseconds, s); } },
        { "until stopped", [](std::stop_token s) { return DelayUntilStopped(s); } },
        { "until an hour from now",
            [](std::stop_token s) { return DelayUntil(std::chrono::steady_clock::now() + 1h, s); } },
    };
    for (const Case& c : cases) {
        std::stop_source source;
        auto result = std::async(std::launch::async, [&] { return c.wait(source.get_token()); });
        // The pause gives the wait time to begin, so the stop interrupts it rather than coming
        // first.
        std::this_thread::sleep_for(20ms); // let the wait begin
        source.request_stop();
        // A wait of hours must end within kPrompt once the stop is requested.
        ASSERT_EQ(result.wait_for(kPrompt), std::future_status::ready) << c.name;
        EXPECT_FALSE(result.get()) << c.name;
    }
}

TEST(Job, StopEndsWorkInTheMiddleOfAWait)
{
    Job job;
    std::promise<void> waiting;
    std::promise<bool> delayResult;
    job.Start([&](std::stop_token stop, std::uint64_t) {
        waiting.set_value();
        delayResult.set_value(Delay(10s, stop));
    });
    // Running is only checked after the work has begun.
    waiting.get_future().wait();
    EXPECT_TRUE(job.Running());
    job.Stop();
    auto result = delayResult.get_future();
    ASSERT_EQ(result.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(result.get());
    // Join waits for the thread, after which Running is false.
    job.Join();
    EXPECT_FALSE(job.Running());
}

TEST(Job, GenerationsTellLateEventsApart)
{
    Job job;
    std::atomic<std::uint64_t> seen { 0 };
    // Start returns the generation it passes to the work.
    const auto first = job.Start([&](std::stop_token, std::uint64_t generation) { seen = generation; });
    job.Join();
    EXPECT_EQ(seen, first);
    // A finished run stays current until the next Start.
    EXPECT_TRUE(job.IsCurrent(first));

    const auto second = job.Start([](std::stop_token stop, std::uint64_t) { DelayUntilStopped(stop); });
    EXPECT_FALSE(job.IsCurrent(first));
    EXPECT_TRUE(job.IsCurrent(second));
    job.Stop(); // events still queued from the stopped run are stale
    EXPECT_FALSE(job.IsCurrent(second));
    job.Join();
}

TEST(Job, StartReplacesARunningJobAndDestructorStopsIt)
{
    auto ended = std::make_shared<std::atomic<int>>(0);
    {
        Job job;
        for (int i = 0; i < 3; ++i) {
            // Each Start stops the run before it. The last run is stopped by the destructor.
            job.Start([ended](std::stop_token stop, std::uint64_t) {
                DelayUntilStopped(stop);
                ++*ended;
            });
        }
    }
    EXPECT_EQ(ended->load(), 3); // every run was stopped and joined by the destructor
}

// A restart must not wait for the stopped run (a page restarts lookups on the UI thread), yet the new
// work must not begin before the old one has ended.
TEST(Job, StartDoesNotWaitForTheStoppedRunAndRunsNeverOverlap)
{
    std::atomic<bool> release { false };
    std::atomic<bool> firstEnded { false };
    std::atomic<bool> overlapped { false };
    std::promise<void> secondBegan;
    Job job;
    // This first run ignores its stop token and ends only when released, or at the kPrompt
    // deadline.
    job.Start([&](std::stop_token, std::uint64_t) {
        // winds down slowly, deaf to its stop token (a request that takes a moment to abort)
        const auto deadline = std::chrono::steady_clock::now() + kPrompt;
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        firstEnded = true;
    });
    // This Start must return while the first run is still going, which the next check confirms.
    job.Start([&](std::stop_token, std::uint64_t) {
        // This records whether the first run had ended by the time the second began.
        overlapped = !firstEnded.load();
        secondBegan.set_value();
    });
    EXPECT_FALSE(firstEnded.load()) << "Start waited for the stopped run";
    EXPECT_TRUE(job.Running());
    release = true;
    // The second run can begin only after the first has been released and has ended.
    ASSERT_EQ(secondBegan.get_future().wait_for(kPrompt), std::future_status::ready);
    job.Join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_FALSE(job.Running());
}

TEST(Job, ThrowingWorkEndsQuietlyAndMoveOnlyWorkIsAccepted)
{
    Job job;
    // The exception stays inside the work: Join returns and the job is no longer running.
    job.Start([](std::stop_token, std::uint64_t) { throw std::runtime_error("broken answer"); });
    job.Join();
    EXPECT_FALSE(job.Running());

    BusyFlag flag;
    BusyGuard guard(flag);
    ASSERT_TRUE(guard);
    // The lambda holds a move-only guard, so Start must accept work that cannot be copied.
    job.Start([guard = std::move(guard)](std::stop_token, std::uint64_t) {});
    job.Join();
    EXPECT_FALSE(flag.IsBusy()); // released when the work (and its guard) went away
}

TEST(BusyFlag, GuardTakesOnlyAFreeFlagAndAlwaysReleasesIt)
{
    BusyFlag flag;
    {
        BusyGuard first(flag);
        EXPECT_TRUE(first.Acquired());
        BusyGuard second(flag);
        EXPECT_FALSE(second.Acquired()); // already running
        // The move hands the held flag to the new guard; the old guard no longer holds it.
        BusyGuard moved(std::move(first));
        EXPECT_FALSE(first.Acquired());
        EXPECT_TRUE(moved.Acquired());
        EXPECT_TRUE(flag.IsBusy());
    }
    EXPECT_FALSE(flag.IsBusy());
    // TryAcquire used directly also refuses a flag that is already held.
    EXPECT_TRUE(flag.TryAcquire());
    EXPECT_FALSE(flag.TryAcquire());
    flag.Release();

    // Unwinding from the exception destroys the guard, which releases the flag.
    try {
        BusyGuard guard(flag);
        throw std::runtime_error("failed pass");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(flag.IsBusy());
}

TEST(JobGeneration, NextMakesEarlierGenerationsStale)
{
    JobGeneration generation;
    const auto a = generation.Next();
    EXPECT_TRUE(generation.IsCurrent(a));
    // Each Next makes every earlier number stale.
    const auto b = generation.Next();
    EXPECT_FALSE(generation.IsCurrent(a));
    EXPECT_TRUE(generation.IsCurrent(b));
    EXPECT_EQ(generation.Current(), b);
}

} // namespace
} // namespace shangque
