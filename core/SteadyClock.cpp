/*
 * Hands out the installed clock, or the system's steady clock while none is installed. Only the
 * pointer is swapped, atomically, so an installed clock must outlive its use by every thread.
 */
#include "core/SteadyClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
class SystemSteadyClock final : public SteadyClock
{
public:
    int64_t nowMicros() override
    {
        using namespace std::chrono;
        // Counted from the clock's own epoch, so only differences between two readings have a
        // meaning.
        return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
    }

    void sleepMicros (int64_t micros) override
    {
        if (micros > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (micros));
    }
};

SystemSteadyClock systemClock;
std::atomic<SteadyClock*> installedClock { nullptr };
} // namespace

SteadyClock& getSteadyClock()
{
    auto* clock = installedClock.load (std::memory_order_acquire);
    return clock != nullptr ? *clock : systemClock;
}

void setSteadyClock (SteadyClock* clock)
{
    installedClock.store (clock, std::memory_order_release);
}
