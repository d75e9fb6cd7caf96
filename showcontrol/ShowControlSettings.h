/*
    The show control window's settings as the show's Things rows hold them:
    switches that count as on only when exactly 1, and sizes of several
    numbers joined by "|" that count only when exactly one row of the name
    exists. Read when the part that uses them is built. Message thread only.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ShowControlSettings
{
// The integer setting is exactly 1 (defaultValue while it is missing).
bool isOn (const juce::String& name, int defaultValue);

// The numbers of a size setting, read after the row's id as the C library
// scans "%d|%d|...": numbers that do not scan keep their defaults, and all
// keep them unless exactly one row has the name. Not clamped.
std::vector<int> readNumbers (const juce::String& name, std::vector<int> defaults);

// A size setting clamped to limits: each number held to 1..its upper limit.
std::vector<int> readSize (const juce::String& name, std::vector<int> defaults, std::vector<int> upperLimits);
} // namespace ShowControlSettings
