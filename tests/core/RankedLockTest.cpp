// The lock-order check of debug and sanitizer builds: entering a lock whose
// rank is not above every other lock the thread holds is reported.
#include "core/RankedLock.h"
#include "engine/EngineLocks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Shared by the recording function and the tests, and emptied in SetUp, so within one test the
// reports add up.
std::vector<std::string> violations;

void recordViolation (const RankedLock& held, const RankedLock& entering)
{
    violations.push_back (std::string (entering.getName()) + " under " + held.getName());
}

class RankedLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the check no violation would arrive and the tests that expect one would fail.
        // TearDown runs even after a skip, so it asks the same question before it restores the
        // handler.
        if (! RankedLock::isChecked())
            GTEST_SKIP() << "the lock order is checked in debug and sanitizer builds only";
        violations.clear();
        previous = RankedLock::setViolationHandler (&recordViolation);
    }

    void TearDown() override
    {
        if (RankedLock::isChecked())
            RankedLock::setViolationHandler (previous);
    }

    RankedLock::ViolationHandler previous = nullptr;
};
} // namespace

TEST_F (RankedLockTest, theWrittenOrderPassesAndReEnteringIsAllowed)
{
    {
        const ScopedRankedLock layers (getEngineLayerLock());
        const ScopedRankedLock rate (getRateLock());
        // This would break the order if it were a first entry, as the rate lock is already held. A
        // lock the thread owns cannot block it, so nothing is reported.
        const ScopedRankedLock again (getEngineLayerLock()); // re-entrant: already held
        EXPECT_TRUE (getEngineLayerLock().isHeldByCurrentThread());
    }
    EXPECT_FALSE (getEngineLayerLock().isHeldByCurrentThread());
    EXPECT_TRUE (violations.empty());
}

TEST_F (RankedLockTest, aReversedOrderIsReported)
{
    {
        const ScopedRankedLock rate (getRateLock());
        const ScopedRankedLock layers (getEngineLayerLock());
    }
    ASSERT_EQ (violations, (std::vector<std::string> { "engine layer under rate" }));

    // The engine layer lock and the output lock are never held together.
    {
        const ScopedRankedLock layers (getEngineLayerLock());
        const ScopedRankedLock outputs (getOutputLock());
    }
    // The report from the first block is still in the list, so only the last entry is compared.
    EXPECT_EQ (violations.back(), "output under engine layer");
}

TEST_F (RankedLockTest, aTryEnterIsNotCheckedButCountsAsHeld)
{
    {
        const ScopedRankedLock rate (getRateLock());
        // A plain enter here would be reported, as in the reversed order above. A try never waits,
        // so it cannot complete a deadlock. No scope object releases it, hence the exit by hand.
        ASSERT_TRUE (getEngineLayerLock().tryEnter());
        EXPECT_TRUE (getEngineLayerLock().isHeldByCurrentThread());
        getEngineLayerLock().exit();
    }
    EXPECT_TRUE (violations.empty());
}

TEST_F (RankedLockTest, eachThreadHasItsOwnHeldLocks)
{
    const ScopedRankedLock rate (getRateLock());
    std::thread other ([] {
        const ScopedRankedLock layers (getEngineLayerLock());
        EXPECT_FALSE (getRateLock().isHeldByCurrentThread());
    });
    // Joining while this thread still holds the rate lock makes the two holds overlap, which a
    // list of held locks shared between threads would report.
    other.join();
    EXPECT_TRUE (violations.empty());
}

namespace
{
std::vector<std::string> holds;

void recordHold (const RankedLock& lock, int64_t heldMicros)
{
    holds.push_back (std::string (lock.getName()) + (heldMicros >= 0 ? "" : " (negative)"));
}
} // namespace

// The hold probe of the benchmarks: one report per outermost hold, none without a probe.
TEST (RankedLockHoldProbe, reportsEachOutermostHoldOnce)
{
    // There is no fixture here, so the test empties the list itself and also runs in builds that
    // do not check the order.
    holds.clear();
    RankedLock::setHoldProbe (&recordHold);
    {
        const ScopedRankedLock layers (getEngineLayerLock());
        const ScopedRankedLock again (getEngineLayerLock());
        const ScopedRankedLock rate (getRateLock());
    }
    // A hold that began with a try is reported too, which gives the "output" entry.
    if (getOutputLock().tryEnter())
        getOutputLock().exit();
    RankedLock::setHoldProbe (nullptr);
    {
        const ScopedRankedLock layers (getEngineLayerLock());
    }
    // Reports come on release, so the rate lock, entered last, is first. The re-entry adds no
    // entry, nor does the hold after the probe was removed.
    EXPECT_EQ (holds, (std::vector<std::string> { "rate", "engine layer", "output" }));
}
