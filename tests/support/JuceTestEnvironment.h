/*
    Starts the framework's message manager (and desktop) for tests that need
    one, and runs its loop until a condition holds or a time-out passes.
*/
#pragma once

#include "app/JuceHeader.h"
#include <functional>

class JuceTestEnvironment
{
public:
    JuceTestEnvironment() = default;

    // Pumps the message loop until done() is true; false on time-out.
    static bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;
        while (! done())
        {
            if (Time::getMillisecondCounter() > end)
                return false;
            MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    // Pumps the loop for a while (for timers that must not fire, say).
    static void runFor (int ms)
    {
        MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

private:
    ScopedJuceInitialiser_GUI juce;
};
