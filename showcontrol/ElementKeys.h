/*
    The keys under which the show control window registers its elements in
    the engine's registry: buttons count 0, 1, 2, ... in load order, faders
    10000 + their ordinal. A grid can hold more than 10000 buttons, so button
    keys step over the faders' range and the two can never name the same
    element. Keys live only in memory; no show row stores them. Any thread.
*/
#pragma once

namespace ElementKeys
{
constexpr int firstFaderKey = 10000;
constexpr int maxFaders = 50 * 50; // pages × faders per page at their limits

constexpr int faderKey (int ordinal) { return firstFaderKey + ordinal; }

constexpr bool isFaderKey (int key) { return key >= firstFaderKey && key < firstFaderKey + maxFaders; }

// The key of the button loaded as number ordinal (from 0).
constexpr int buttonKey (int ordinal) { return ordinal < firstFaderKey ? ordinal : ordinal + maxFaders; }

// The key for a button filled by a drop: one above the largest button key.
constexpr int nextButtonKey (int largestKey)
{
    return isFaderKey (largestKey + 1) ? firstFaderKey + maxFaders : largestKey + 1;
}
} // namespace ElementKeys
