/*
    A clock for tests: time moves only when a test advances it or when a
    thread sleeps on it (a sleep advances the clock by its length at once).
*/
#pragma once

#include "core/SteadyClock.h"
#include <atomic>

class FakeSteadyClock final : public SteadyClock
{
public:
    explicit FakeSteadyClock (int64_t startMicros = 1'000'000) : now (startMicros) {}

    int64_t nowMicros() override { return now.load(); }

    void sleepMicros (int64_t micros) override
    {
        sleeps.fetch_add (1);
        if (micros > 0)
            now.fetch_add (micros);
    }

    void advance (int64_t micros) { now.fetch_add (micros); }
    int sleepCount() const { return sleeps.load(); }

private:
    std::atomic<int64_t> now;
    std::atomic<int> sleeps { 0 };
};

// Installs a fake clock for one test.
class ScopedFakeClock
{
public:
    ScopedFakeClock() { setSteadyClock (&clock); }
    ~ScopedFakeClock() { setSteadyClock (nullptr); }
    FakeSteadyClock clock;
};
