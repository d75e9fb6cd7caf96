/*
    The program's one log. logToConsole may be called from any thread at any
    time; lines go to the console panel while it exists and collect in the
    start-up text otherwise. The console lock is always taken last: nothing
    else is locked while it is held.
*/
#pragma once

#include "core/RankedLock.h"

#include <juce_core/juce_core.h>
#include <atomic>

// What the console panel offers the log (the command-line panel implements it).
class ConsoleTextSink
{
public:
    virtual ~ConsoleTextSink() = default;
    // Appends a line to the panel's buffer under the console lock; any thread.
    virtual void appendConsoleText (const juce::String& line) = 0;
};

// The console panel while it exists; published with release, read with acquire.
// Set and cleared only through setConsolePanel.
extern std::atomic<ConsoleTextSink*> consolePanel;

// Publishes (or, with nullptr, withdraws) the console panel under the console
// lock, so that no line is still being handed to a panel once it is withdrawn.
void setConsolePanel (ConsoleTextSink* panel);

void logToConsole (const juce::String& text, bool beep = false);

// The beep of logToConsole on the message thread (the shell installs the
// look-and-feel's alert sound at start-up); set before any thread logs.
void setConsoleAlertSound (void (*playAlertSound)());

// The process-wide console lock (guards the start-up text and the panel's buffer).
RankedLock& getConsoleLock();

// Hands the lines logged before the panel existed to the panel's constructor:
// appends them to buffer and empties the start-up text, under the console lock.
// Returns whether there were any.
bool takeStartupText (juce::String& buffer);
