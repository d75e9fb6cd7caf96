/*
    The framework's message loop for tests below the windows: runs it until a
    condition holds or a time-out passes. MessageLoopEnvironment owns the
    message manager for tests that need no desktop.
*/
#pragma once

#include <juce_events/juce_events.h>
#include <functional>

struct MessageLoop
{
    // Pumps the message loop until done() is true; false on time-out.
    static bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    // Pumps the loop for a while (for timers that must not fire, say).
    static void runFor (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
};

class MessageLoopEnvironment : public MessageLoop
{
public:
    MessageLoopEnvironment() { juce::MessageManager::getInstance(); }
    ~MessageLoopEnvironment()
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};
