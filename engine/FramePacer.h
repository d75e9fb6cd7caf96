/*
    The engine's frame clock: a grid of deadlines start + period × n counted
    from the last restart. A frame that finishes late is followed at once by the
    next one; when the thread has fallen more than a whole period behind (the
    machine paused, a long lock) the grid is re-based on the present instead of
    sending a burst of catch-up frames. Owned and used by the engine thread.
*/
#pragma once

#include <cstdint>

class FramePacer
{
public:
    // The frame period in microseconds (41666 at 24 frames a second).
    static uint64_t periodForRate (double framesPerSecond);

    void restart (int64_t nowMicros, uint64_t periodMicros);

    // Moves to the next grid point and returns it.
    int64_t nextDeadline();

    struct Wait
    {
        int64_t sleepMicros = 0; // at most one second
        bool rebased = false;
        int64_t behindMicros = 0; // how late the frame ended when rebased
    };

    // After a frame's work: how long to sleep until its deadline.
    Wait waitAfterFrame (int64_t nowMicros);

    uint64_t getPeriod() const { return period; }
    int64_t getDeadline() const { return deadline; }

private:
    int64_t start = 0;
    uint64_t frameCount = 0;
    uint64_t period = 41666;
    int64_t deadline = 0;
};
