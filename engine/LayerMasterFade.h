/*
    The fade of a layer's master from one level to another (0..65535) over a
    duration in milliseconds on the layer's own clock. At most one per layer;
    owned by it and used under the engine layer lock.
*/
#pragma once

#include <cstdint>

struct LayerMasterFade
{
    int value() const
    {
        if (clockMs < delayMs)
            return (int) fromLevel;
        if (durationMs == 0 || clockMs >= delayMs + durationMs)
            return (int) toLevel;
        return (int) (fromLevel + (toLevel - fromLevel) * (clockMs - delayMs) / durationMs);
    }

    // stepMs: the frame's whole milliseconds (DmxEngine::getMasterFadeStepMs).
    void advance (int64_t stepMs) { clockMs += stepMs; }
    bool isFinished() const { return clockMs >= delayMs + durationMs; }

    int64_t fromLevel = 0;
    int64_t toLevel = 0;
    int64_t durationMs = 0;
    int64_t clockMs = 0;
    int64_t delayMs = 0;
};
