/*
    The command entry field of the command-line panel. Keys typed into it are
    not typed at once: they go to the input event handler's queue, so that the
    show's event mappings see them first, and come back through the field's
    role as an event observer. Marked as typed into it, they come back to it
    whatever window took the keyboard meanwhile; other keys reach it only
    while it has the keyboard focus.
    Keeps the history of entered lines, walked with the cursor keys.

    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "events/HalvixEventObserver.h"

#include <vector>

class CliPanel;

class CmdText final : public TextEditor,
                      public HalvixEventObserver
{
public:
    explicit CmdText (CliPanel& owner);
    ~CmdText() override;

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    bool keyPressed (const KeyPress& key) override;
    bool eventReceived (const HalvixEvent& event) override;
    void returnPressed() override;

    const std::vector<String>& getHistory() const { return history; }
    int getHistoryIndex() const { return historyIndex; }

private:
    void showHistoryEntry();

    std::vector<String> history; // every entered line, oldest first; never trimmed
    int historyIndex = 0;
    CliPanel& owner;
    bool newSelectionStarted = false;
};
