/*
    A steady monotonic clock in microseconds and a sleep, reached through one
    replaceable object so that engine pacing can be driven by a fake clock.
    Any thread may call it; setSteadyClock is for start-up and tests only.
*/
#pragma once

#include <cstdint>

class SteadyClock
{
public:
    virtual ~SteadyClock() = default;
    virtual int64_t nowMicros() = 0;
    virtual void sleepMicros (int64_t micros) = 0;

    int64_t nowMillis() { return nowMicros() / 1000; }
    void sleepMillis (int64_t millis) { sleepMicros (millis * 1000); }
};

SteadyClock& getSteadyClock();

// Installs a clock (not owned); nullptr restores the system clock.
void setSteadyClock (SteadyClock* clock);
