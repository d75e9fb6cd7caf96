/*
    Takes every console line while it exists (it stands in for the console
    panel). Any thread may log into it; lines() reads them in order.
*/
#pragma once

#include "core/ConsoleLog.h"

class LogCapture final : public ConsoleTextSink
{
public:
    LogCapture() { setConsolePanel (this); }
    ~LogCapture() override { setConsolePanel (nullptr); }

    void appendConsoleText (const juce::String& line) override
    {
        const ScopedRankedLock sl (getConsoleLock());
        text += line;
    }

    juce::StringArray lines() const
    {
        const ScopedRankedLock sl (getConsoleLock());
        return juce::StringArray::fromLines (text.trimEnd());
    }

private:
    juce::String text;
};
