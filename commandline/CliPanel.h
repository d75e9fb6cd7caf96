/*
    The command-line panel of the main window: the read-only console that shows
    the log, the hint label and the "Default layout" and "?" buttons. Log lines
    arrive from any thread through appendConsoleText (under the console lock);
    a 50 ms timer on the message thread puts the whole console text into the
    view and scrolls to its end. The command entry field joins the bottom row
    with the command grammar.

    Message thread, except appendConsoleText (any thread).
*/
#pragma once

#include "core/ConsoleLog.h"
#include "app/JuceHeader.h"

class CliPanel final : public Component,
                       public ConsoleTextSink,
                       public Button::Listener,
                       private Timer
{
public:
    // Takes over the lines logged before it existed, then refreshes every 50 ms.
    CliPanel();
    ~CliPanel() override;

    void appendConsoleText (const String& text) override;

    // The hint label's text, in the palette's text colour.
    void setStatus (const String& text);

    void resized() override;
    void buttonClicked (Button* button) override;
    void lookAndFeelChanged() override;

    TextEditor& getConsoleEditor() { return console; }
    Label& getHintLabel() { return hint; }

    void timerCallback() override;

private:
    TextEditor console;
    Label hint;
    TextButton layoutButton;
    TextButton helpButton;

    String consoleText;       // guarded by the console lock
    bool consoleDirty = false; // guarded by the console lock
};
