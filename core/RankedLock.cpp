/*
 * Keeps two lists per thread: the ranked locks it holds, in builds that check the order, and the
 * start times of its probed holds. Entering compares ranks before it waits, then records the lock;
 * leaving takes the record away while the lock is still owned. The lists are thread-local and need
 * no lock, while the violation handler is shared and atomic.
 */
#include "core/RankedLock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void reportAndAbort (const RankedLock& held, const RankedLock& entering)
{
    std::fprintf (stderr, "Lock order violated: entering the %s lock while holding the %s lock\n",
                  entering.getName(), held.getName());
    std::abort();
}

std::atomic<RankedLock::ViolationHandler> violationHandler { &reportAndAbort };

// The probed holds of this thread: the lock, its depth of re-entry, when it was first entered.
struct ProbedHold
{
    const RankedLock* lock;
    int depth;
    std::chrono::steady_clock::time_point since;
};

std::vector<ProbedHold>& probedHolds()
{
    thread_local std::vector<ProbedHold> holds;
    return holds;
}

#if LUMETRA_LOCK_RANK_CHECK
// The ranked locks this thread holds, one entry per enter, in the order entered.
std::vector<const RankedLock*>& heldByThisThread()
{
    thread_local std::vector<const RankedLock*> held;
    return held;
}
#endif
} // namespace

RankedLock::ViolationHandler RankedLock::setViolationHandler (ViolationHandler handler) noexcept
{
    // A null handler restores the default, so enter() can call the stored one without a test.
    return violationHandler.exchange (handler != nullptr ? handler : &reportAndAbort);
}

void RankedLock::holdBegins() const noexcept
{
    auto& holds = probedHolds();
    for (auto& hold : holds)
        if (hold.lock == this)
        {
            ++hold.depth;
            return;
        }
    holds.push_back ({ this, 1, std::chrono::steady_clock::now() });
}

void RankedLock::holdEnds() const noexcept
{
    auto& holds = probedHolds();
    for (auto it = holds.begin(); it != holds.end(); ++it)
    {
        // Only the outermost exit gets further: enter, enter, exit, exit takes the depth through
        // 1, 2, 1, 0. A lock entered before the probe was set has no entry and is passed over.
        if (it->lock != this || --it->depth > 0)
            continue;
        const auto held = std::chrono::steady_clock::now() - it->since;
        // Erased before the probe runs, as a probe that takes a ranked lock would change this
        // list.
        holds.erase (it);
        if (auto probe = holdProbe.load())
            probe (*this, std::chrono::duration_cast<std::chrono::microseconds> (held).count());
        return;
    }
}

#if LUMETRA_LOCK_RANK_CHECK
bool RankedLock::isHeldByCurrentThread() const noexcept
{
    for (auto* lock : heldByThisThread())
        if (lock == this)
            return true;
    return false;
}

void RankedLock::enter() const noexcept
{
    auto& held = heldByThisThread();
    if (! isHeldByCurrentThread())
    {
        for (auto* lock : held)
        {
            // Equal ranks count as a violation too: engineLayer and output are both 30, so neither
            // may be entered under the other.
            if (lock->rank >= rank)
            {
                violationHandler.load() (*lock, *this);
                break;
            }
        }
    }
    // Should the handler return, the lock is entered all the same, and its record follows only
    // once it is owned.
    section.enter();
    held.push_back (this);
    if (isProbing())
        holdBegins();
}

bool RankedLock::tryEnter() const noexcept
{
    if (! section.tryEnter())
        return false;
    // Recorded although its own order was not checked, so that later enter() calls are compared
    // with it.
    heldByThisThread().push_back (this);
    if (isProbing())
        holdBegins();
    return true;
}

void RankedLock::exit() const noexcept
{
    auto& held = heldByThisThread();
    for (auto it = held.rbegin(); it != held.rend(); ++it)
    {
        if (*it == this)
        {
            // Removes the latest entry of this lock, so locks may be released in another order
            // than taken. base() points one past a reverse iterator's element, hence the step with
            // next.
            held.erase (std::next (it).base());
            break;
        }
    }
    if (isProbing())
        holdEnds();
    section.exit();
}
#else
bool RankedLock::isHeldByCurrentThread() const noexcept
{
    // No list is kept in this build, so false does not mean that the lock is free.
    return false;
}
#endif
