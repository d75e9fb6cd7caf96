// Waits for a condition another thread makes true, polling it, with a time-out
// generous enough for sanitizer builds on a busy machine.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}
