#include "core/ConsoleLog.h"

#include <juce_events/juce_events.h>

#include <iostream>

std::atomic<ConsoleTextSink*> consolePanel { nullptr };

namespace
{
// Created by a static initialiser, before any thread can log.
RankedLock consoleLock { LockRank::console, "console" };
juce::String startupText; // every logged line ends in "\n": empty means nothing is waiting
void (*alertSound)() = nullptr;
} // namespace

void setConsoleAlertSound (void (*playAlertSound)())
{
    alertSound = playAlertSound;
}

RankedLock& getConsoleLock()
{
    return consoleLock;
}

void logToConsole (const juce::String& text, bool beep)
{
    const auto line = text + "\n";

    {
        // Held across the hand-over: a panel is never withdrawn in the middle of it.
        // The panel's append takes the same (re-entrant) lock and nothing else.
        const ScopedRankedLock sl (consoleLock);
        if (auto* panel = consolePanel.load (std::memory_order_acquire))
        {
            panel->appendConsoleText (line);
        }
        else
        {
            startupText += line;
        }
    }

    if (beep)
    {
        // The shell's alert sound may only be played on the message thread;
        // elsewhere the desktop's standard beep is what it would play anyway.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread() && alertSound != nullptr)
            alertSound();
        else
            std::cout << "\a" << std::flush;
    }
}

void setConsolePanel (ConsoleTextSink* panel)
{
    const ScopedRankedLock sl (consoleLock);
    consolePanel.store (panel, std::memory_order_release);
}

bool takeStartupText (juce::String& buffer)
{
    const ScopedRankedLock sl (consoleLock);
    if (startupText.isEmpty())
        return false;
    buffer += startupText;
    startupText.clear();
    return true;
}
