/*
    Reads a number written with decimal digits only, as remote-action
    parameters and direct-control channel lists are written. Any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>

// False for an empty text or any character other than a digit; more than nine digits read as INT_MAX.
inline bool readDecimalDigits (const juce::String& text, int& number)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return false;

    long long value = 0;
    for (auto c : text)
        value = std::min<long long> (value * 10 + (c - '0'), INT_MAX);
    number = (int) value;
    return true;
}
