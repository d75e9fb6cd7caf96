#include "commandline/CmdText.h"
#include "commandline/CliPanel.h"
#include "commandline/CommandWindows.h"
#include "core/ConsoleLog.h"
#include "events/HalvixEvent.h"
#include "triggers/HalvixEventHandler.h"

CmdText::CmdText (CliPanel& ownerPanel)
    : TextEditor (String(), 0), owner (ownerPanel)
{
}

CmdText::~CmdText()
{
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (this);
}

void CmdText::focusGained (FocusChangeType cause)
{
    TextEditor::focusGained (cause);
    // First in line while it has the keys. It stays an observer when it loses them: keys
    // typed into it before come back to it even after another window took the keyboard.
    HalvixEventHandler::getInstance()->addObserver (this);
    owner.setStatus (TRANS ("Waiting for input..."));
}

void CmdText::focusLost (FocusChangeType cause)
{
    TextEditor::focusLost (cause);
    owner.setStatus (TRANS ("Press ESC to start command"));
}

bool CmdText::keyPressed (const KeyPress& key)
{
    if (key.getKeyCode() == KeyPress::escapeKey)
        owner.returnFocus();
    else
        HalvixEventHandler::getInstance()->postCommandLineKey (
            KeyStroke (key.getKeyCode(), key.getModifiers().getRawFlags(), key.getTextCharacter()));
    return true;
}

bool CmdText::eventReceived (const HalvixEvent& event)
{
    auto* keyEvent = dynamic_cast<const HalvixEventKbd*> (&event);
    if (keyEvent == nullptr)
        return true;
    // Keys from elsewhere are the command line's only while it has the keyboard.
    if (! keyEvent->typedIntoCommandLine && ! hasKeyboardFocus (false))
        return true;

    const auto& stroke = keyEvent->key;
    const KeyPress key (stroke.getKeyCode(), ModifierKeys (stroke.getModifierFlags()), stroke.getTextCharacter());

    if (key.getKeyCode() == KeyPress::escapeKey)
        owner.returnFocus();

    const auto lengthBefore = getTotalNumChars();

    if (lengthBefore == 0)
    {
        // A key that starts a new command ends the highlight; a device or group
        // number starts a fresh selection.
        setHighlightMode (false);
        const auto c = key.getTextCharacter();
        if ((c >= '0' && c <= '9') || c == 'g' || c == 'G')
        {
            clearBrowserSelection();
            newSelectionStarted = true;
        }
    }

    const bool up = key.getKeyCode() == KeyPress::upKey;
    const bool down = key.getKeyCode() == KeyPress::downKey;

    if (history.empty() || ! (up || down))
    {
        TextEditor::keyPressed (key);
    }
    else
    {
        const auto size = (int) history.size();
        if (up)
        {
            if (historyIndex > 0)
                --historyIndex;
        }
        else
        {
            if (historyIndex >= size)
                historyIndex = size - 1;
            if (historyIndex < size - 1)
                ++historyIndex;
        }
        showHistoryEntry();
    }

    owner.parse (getText());

    if (lengthBefore >= 1 && getTotalNumChars() == 0)
    {
        owner.setStatus (TRANS ("Waiting for input..."));
        if (newSelectionStarted)
            clearBrowserSelection();
    }

    return false;
}

void CmdText::showHistoryEntry()
{
    setText (history[(size_t) historyIndex], true);
    moveCaretToEnd();
}

void CmdText::returnPressed()
{
    const auto text = getText();

    if (owner.execute (text))
        logToConsole (text, false);

    history.push_back (text);
    historyIndex = (int) history.size();

    setText ({}, true);
    newSelectionStarted = false;
}
