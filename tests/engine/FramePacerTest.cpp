/*
 * Checks the arithmetic that spaces frames on a grid of deadlines: the tests start a grid, take
 * the next deadline, then pass in the time a frame ended, in microseconds, and compare the sleep
 * that is left.
 */
#include "engine/FramePacer.h"

#include <gtest/gtest.h>

TEST (FramePacer, periodFollowsTheFrameRate)
{
    // 1,000,000 / 24 is 41666.67 and 41666 is expected: the fraction is dropped, not rounded.
    for (auto [fps, period] : { std::pair { 24.0, 41666u }, { 25.0, 40000u }, { 30.0, 33333u },
                                { 40.0, 25000u }, { 1.0, 1'000'000u } })
        EXPECT_EQ (FramePacer::periodForRate (fps), period) << fps;
}

TEST (FramePacer, sleepsUntilTheGridAndCapsTheSleepAtOneSecond)
{
    FramePacer pacer;
    pacer.restart (1000, 25000);
    EXPECT_EQ (pacer.nextDeadline(), 26000);
    auto wait = pacer.waitAfterFrame (3000);
    EXPECT_EQ (wait.sleepMicros, 23000);
    EXPECT_FALSE (wait.rebased);

    pacer.restart (0, 1'000'000);
    pacer.nextDeadline();
    // The deadline is 1,000,000, so without the cap this sleep would be 1,500,000.
    EXPECT_EQ (pacer.waitAfterFrame (-500'000).sleepMicros, 1'000'000);
}

TEST (FramePacer, aLateFrameKeepsTheGridAndRunsTheNextAtOnce)
{
    FramePacer pacer;
    pacer.restart (0, 25000);
    pacer.nextDeadline();
    auto wait = pacer.waitAfterFrame (40000); // 15 ms late, less than a period
    EXPECT_EQ (wait.sleepMicros, 0);
    EXPECT_FALSE (wait.rebased);
    // Counted from the missed deadline, 25000 + 25000, not from the late end at 40000.
    EXPECT_EQ (pacer.nextDeadline(), 50000);
}

TEST (FramePacer, aStallOfSeveralPeriodsRebasesTheGridInsteadOfBursting)
{
    FramePacer pacer;
    pacer.restart (0, 25000);
    pacer.nextDeadline();
    auto wait = pacer.waitAfterFrame (25000 + 5 * 25000); // stalled five periods
    // On the old grid the next deadlines, 50000 to 150000, would already have passed and their
    // frames would run back to back.
    EXPECT_TRUE (wait.rebased);
    EXPECT_EQ (wait.behindMicros, 125000);
    EXPECT_EQ (wait.sleepMicros, 0);

    // The grid now counts from the end of the stall: the next frame sleeps again.
    EXPECT_EQ (pacer.nextDeadline(), 150000 + 25000);
    EXPECT_EQ (pacer.waitAfterFrame (151000).sleepMicros, 24000);
}
