#include "app/ConsoleLog.h"
#include "app/JuceHeader.h"

#include <iostream>

std::atomic<ConsoleTextSink*> consolePanel { nullptr };

namespace
{
// Created by a static initialiser, before any thread can log.
CriticalSection consoleLock;
String startupText; // every logged line ends in "\n": empty means nothing is waiting
} // namespace

CriticalSection& getConsoleLock()
{
    return consoleLock;
}

void logToConsole (const String& text, bool beep)
{
    const auto line = text + "\n";

    {
        // Held across the hand-over: a panel is never withdrawn in the middle of it.
        // The panel's append takes the same (re-entrant) lock and nothing else.
        const ScopedLock sl (consoleLock);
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
        // The look-and-feel may only be touched on the message thread; elsewhere
        // the desktop's standard beep is what it would play anyway.
        auto* mm = MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread())
            LookAndFeel::getDefaultLookAndFeel().playAlertSound();
        else
            std::cout << "\a" << std::flush;
    }
}

void setConsolePanel (ConsoleTextSink* panel)
{
    const ScopedLock sl (consoleLock);
    consolePanel.store (panel, std::memory_order_release);
}

bool takeStartupText (String& buffer)
{
    const ScopedLock sl (consoleLock);
    if (startupText.isEmpty())
        return false;
    buffer += startupText;
    startupText.clear();
    return true;
}
