/*
 * Computes each deadline from the start and a frame count, so one late frame does not shift the
 * later ones.
 */
#include "engine/FramePacer.h"

#include <algorithm>

uint64_t FramePacer::periodForRate (double framesPerSecond)
{
    return (uint64_t) (1'000'000'000.0 / (double) (unsigned) (framesPerSecond * 1000.0));
}

void FramePacer::restart (int64_t nowMicros, uint64_t periodMicros)
{
    start = nowMicros;
    frameCount = 0;
    period = periodMicros;
    deadline = nowMicros;
}

int64_t FramePacer::nextDeadline()
{
    ++frameCount;
    deadline = start + (int64_t) (period * frameCount);
    return deadline;
}

FramePacer::Wait FramePacer::waitAfterFrame (int64_t nowMicros)
{
    Wait wait;
    const auto late = nowMicros - deadline;

    // With a period of 41666, ending 10,000 late means no sleep and the same grid; ending 50,000
    // late restarts it.
    if (late < 0)
    {
        wait.sleepMicros = std::min<int64_t> (1'000'000, -late);
    }
    else if (late > (int64_t) period)
    {
        // The next deadline has passed as well: start a fresh grid from now.
        wait.rebased = true;
        wait.behindMicros = late;
        restart (nowMicros, period);
    }
    return wait;
}
