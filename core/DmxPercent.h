/*
    A DMX level (0 to 255) as the whole percentage the operator reads: one
    rounding rule for every slider, list and summary, so 75 % typed reads
    75 % everywhere. Any thread.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

inline int dmxLevelToPercent (double level)
{
    return (int) std::lround (level * 100.0 / 255.0);
}

inline juce::String dmxLevelPercentText (double level)
{
    return juce::String (dmxLevelToPercent (level)) + "%";
}
