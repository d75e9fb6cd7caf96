/*
    A re-entrant critical section with a place in the program's lock order.
    The order: scripting lock before the engine layer lock and before the
    database creation lock; Pendra lock before the event-queue lock and the
    console lock; engine layer lock before the rate lock; output lock before an
    interface's lock and before the event-queue lock before a USB device's
    receive lock before that device's lock before the driver lock; the engine
    layer lock and the output lock are never held together (equal rank); the
    console lock last.

    In debug and sanitizer builds (LUMETRA_LOCK_RANK_CHECK) each thread keeps the
    list of ranked locks it holds, and entering a lock whose rank is not above
    every other lock it holds is reported through the violation handler (which
    prints both names and aborts) before it can deadlock. Re-entering a lock the
    thread already holds is always allowed; a tryEnter never waits, so it is not
    checked. Other builds compile to a plain critical section. Any thread.

    A benchmark may set a hold probe: it is told, on the releasing thread, how
    long each outermost hold of a ranked lock lasted. While none is set a hold
    costs one relaxed atomic load more.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

enum class LockRank : int
{
    scripting = 10,
    pendra = 20,
    engineLayer = 30,
    output = 30,
    rate = 40,
    strobox = 40,
    eventQueue = 50,
    usbReceive = 55,
    usbDevice = 57,
    driver = 60,
    databaseCreation = 70,
    console = 80
};

class RankedLock
{
public:
    RankedLock (LockRank lockRank, const char* lockName) noexcept : rank (lockRank), name (lockName) {}

    void enter() const noexcept;
    bool tryEnter() const noexcept;
    void exit() const noexcept;

    LockRank getRank() const noexcept { return rank; }
    const char* getName() const noexcept { return name; }

    // Whether the order is checked in this build.
    static constexpr bool isChecked()
    {
#if LUMETRA_LOCK_RANK_CHECK
        return true;
#else
        return false;
#endif
    }

    // Only with the check: whether the calling thread holds this lock.
    bool isHeldByCurrentThread() const noexcept;

    // Called with the held lock and the one being entered; returns the previous
    // handler. The default prints both names and aborts.
    using ViolationHandler = void (*) (const RankedLock& held, const RankedLock& entering);
    static ViolationHandler setViolationHandler (ViolationHandler handler) noexcept;

    // nullptr removes it. Holds under way when it is set or removed are not reported.
    using HoldProbe = void (*) (const RankedLock& lock, int64_t heldMicros);
    static void setHoldProbe (HoldProbe probe) noexcept { holdProbe.store (probe); }

private:
    static bool isProbing() noexcept { return holdProbe.load (std::memory_order_relaxed) != nullptr; }
    void holdBegins() const noexcept;
    void holdEnds() const noexcept;

    static inline std::atomic<HoldProbe> holdProbe { nullptr };

    juce::CriticalSection section;
    const LockRank rank;
    const char* const name;

    JUCE_DECLARE_NON_COPYABLE (RankedLock)
};

using ScopedRankedLock = juce::GenericScopedLock<RankedLock>;

#if ! LUMETRA_LOCK_RANK_CHECK
inline void RankedLock::enter() const noexcept
{
    section.enter();
    if (isProbing())
        holdBegins();
}

inline bool RankedLock::tryEnter() const noexcept
{
    if (! section.tryEnter())
        return false;
    if (isProbing())
        holdBegins();
    return true;
}

inline void RankedLock::exit() const noexcept
{
    if (isProbing())
        holdEnds();
    section.exit();
}
#endif
