/*
 * These tests step the sync runner through virtual time to check its two duties: handing out
 * tickets of which only the newest counts, and repeating an attempt at a fixed interval. A ticket
 * is judged together with the session number it was begun for. The two duties meet in one rule:
 * beginning a new sync also ends a running retry. Time moves only when a test advances the
 * scheduler, so attempts can be counted to the millisecond.
 */
#include "library/library_sync_runner.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace halvane;

namespace {

constexpr int kInterval = LibrarySyncRunner::kRetryIntervalMs;

class LibrarySyncRunnerTest : public ::testing::Test {
protected:
    // An attempt that counts its calls and ends the retry on the given call
    // (0: never).
    LibrarySyncRunner::Attempt countingAttempt(int overOnCall = 0)
    {
        // The counter goes up before the comparison, so it is at least 1 there and an argument of
        // 0 can never match.
        return [this, overOnCall](LibrarySyncRunner::IsCurrent) -> QCoro::Task<bool> {
            ++attempts;
            co_return attempts == overOnCall;
        };
    }

    // Declared before the runner, which is constructed on it, and so also destroyed after it.
    test::ManualScheduler scheduler;
    // Held by pointer so that a test can destroy the runner while the scheduler keeps going.
    std::unique_ptr<LibrarySyncRunner> runner = std::make_unique<LibrarySyncRunner>(scheduler);
    int attempts = 0;
    bool wanted = true;
    LibrarySyncRunner::IsCurrent isWanted = [this] { return wanted; };
};

} // namespace

TEST_F(LibrarySyncRunnerTest, OnlyTheNewestTicketOfTheSessionIsCurrent)
{
    const LibrarySyncRunner::Ticket first = runner->begin(1);
    EXPECT_TRUE(runner->isCurrent(first, 1));
    EXPECT_FALSE(runner->isCurrent(first, 2));   // the source changed meanwhile

    const LibrarySyncRunner::Ticket second = runner->begin(1);
    EXPECT_FALSE(runner->isCurrent(first, 1));
    EXPECT_FALSE(runner->isNewest(first));
    EXPECT_TRUE(runner->isCurrent(second, 1));

    // Abandoning issues no new ticket, yet it leaves even the newest one out of date.
    runner->abandon();
    EXPECT_FALSE(runner->isCurrent(second, 1));
    EXPECT_FALSE(runner->isNewest(second));
}

TEST_F(LibrarySyncRunnerTest, RetryTriesEveryIntervalUpToTheLimit)
{
    runner->startRetry(isWanted, countingAttempt());
    EXPECT_TRUE(runner->isRetryRunning());
    scheduler.advance(kInterval - 1);
    EXPECT_EQ(attempts, 0);
    scheduler.advance(1);
    EXPECT_EQ(attempts, 1);

    // One attempt has been made, and this leaves time for a full set more. The count must stop at
    // the limit instead of going one past it.
    scheduler.advance(kInterval * LibrarySyncRunner::kRetryAttempts);
    EXPECT_EQ(attempts, LibrarySyncRunner::kRetryAttempts);
    EXPECT_FALSE(runner->isRetryRunning());
}

TEST_F(LibrarySyncRunnerTest, RetryEndsWhenAnAttemptSaysSo)
{
    runner->startRetry(isWanted, countingAttempt(2));
    scheduler.advance(kInterval * 5);
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(runner->isRetryRunning());
}

TEST_F(LibrarySyncRunnerTest, RetryStopsOnceItIsNoLongerCurrent)
{
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"not wanted", [this] { wanted = false; }},
        {"cancelled", [this] { runner->cancelRetry(); }},
        {"new sync", [this] { runner->begin(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the counter and the flag cleared by the first case are
        // set back here.
        attempts = 0;
        wanted = true;
        runner->startRetry(isWanted, countingAttempt());
        scheduler.advance(kInterval);
        ASSERT_EQ(attempts, 1);
        c.interrupt();
        scheduler.advance(kInterval * LibrarySyncRunner::kRetryAttempts);
        EXPECT_EQ(attempts, 1);
        EXPECT_FALSE(runner->isRetryRunning());
    }
}

TEST_F(LibrarySyncRunnerTest, ANewRetryReplacesTheRunningOne)
{
    int oldAttempts = 0;
    runner->startRetry(isWanted, [&oldAttempts](LibrarySyncRunner::IsCurrent) -> QCoro::Task<bool> {
        ++oldAttempts;
        co_return false;
    });
    // The old retry would fire at 1 interval and the new one fires at 1.5. The clock stops at 1.5,
    // so an old retry left alive would have been counted.
    scheduler.advance(kInterval / 2);
    runner->startRetry(isWanted, countingAttempt());
    scheduler.advance(kInterval);
    EXPECT_EQ(oldAttempts, 0);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(runner->isRetryRunning());
}

TEST_F(LibrarySyncRunnerTest, AnAttemptSeesWhetherItIsStillCurrentAfterItsAwaits)
{
    // Starts empty, so the final check against false also proves that the attempt resumed after
    // its wait.
    std::optional<bool> currentAfterAwait;
    runner->startRetry(isWanted, [&](LibrarySyncRunner::IsCurrent isCurrent) -> QCoro::Task<bool> {
        co_await scheduler.sleep(100);   // a slow fetch
        currentAfterAwait = isCurrent();
        co_return false;
    });
    scheduler.advance(kInterval);
    // The attempt is suspended in its sleep here. The check it was handed must still be callable
    // without the runner and must then answer false.
    runner.reset();   // the store and its runner went away mid-fetch
    scheduler.advance(100);
    EXPECT_EQ(currentAfterAwait, false);
    scheduler.advance(kInterval * LibrarySyncRunner::kRetryAttempts);   // nothing left to run
}
