/*
    What the remote actions "Type on command line" and "Switch focus to main
    window (cmd line)" need of the command-line panel. The panel registers
    itself in RemoteActionTargets while it exists. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CommandLineTarget
{
public:
    virtual ~CommandLineTarget() = default;

    // Gives the entry field the focus, appends the text and moves the caret to its end.
    virtual void appendToCommandLine (const juce::String& text) = 0;
    // Gives the entry field the keyboard focus; returnFocusTo (maybe null) gets it back later.
    virtual void focusCommandLine (juce::Component* returnFocusTo) = 0;
};
