/*
    What the remote actions "Type on command line" and "Switch focus to main
    window (cmd line)" need of the command-line panel. The panel registers
    itself in RemoteActionTargets while it exists. Message thread only.
*/
#pragma once

#include <juce_core/juce_core.h>

class CommandLineTarget
{
public:
    virtual ~CommandLineTarget() = default;

    // Gives the entry field the focus, appends the text and moves the caret to its end.
    virtual void appendToCommandLine (const juce::String& text) = 0;
    // Gives the entry field the keyboard focus; the component that had it gets it back later.
    virtual void focusCommandLine() = 0;
};
