/*
    How far one tick moves a layer: its cue clock and fades in microseconds,
    its master fade in whole milliseconds, and the cue time of frames the
    frame clock dropped after a stall, which the layer plays through before
    the frame. The merge reads it once per frame and hands it to every layer.
    A value; any thread.
*/
#pragma once

#include <cstdint>

struct LayerStep
{
    uint64_t micros = 0;
    int64_t masterMs = 0;
    uint64_t skippedMicros = 0;
};
