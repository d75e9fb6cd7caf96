#include "core/RankedLock.h"

#include <atomic>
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
    return violationHandler.exchange (handler != nullptr ? handler : &reportAndAbort);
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
            if (lock->rank >= rank)
            {
                violationHandler.load() (*lock, *this);
                break;
            }
        }
    }
    section.enter();
    held.push_back (this);
}

bool RankedLock::tryEnter() const noexcept
{
    if (! section.tryEnter())
        return false;
    heldByThisThread().push_back (this);
    return true;
}

void RankedLock::exit() const noexcept
{
    auto& held = heldByThisThread();
    for (auto it = held.rbegin(); it != held.rend(); ++it)
    {
        if (*it == this)
        {
            held.erase (std::next (it).base());
            break;
        }
    }
    section.exit();
}
#else
bool RankedLock::isHeldByCurrentThread() const noexcept
{
    return false;
}
#endif
