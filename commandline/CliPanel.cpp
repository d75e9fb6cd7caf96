#include "commandline/CliPanel.h"
#include "core/DialogService.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "app/SnapWindow.h"
#include "events/RemoteActionTargets.h"

namespace
{
Font panelFont()
{
    return Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold);
}

int countLines (const String& text)
{
    int n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n')
            ++n;
    return n;
}

// The text after its first `lines` line ends.
String dropFirstLines (const String& text, int lines)
{
    auto p = text.getCharPointer();
    for (; lines > 0 && ! p.isEmpty(); ++p)
        if (*p == '\n')
            --lines;
    return String (p);
}
} // namespace

CliPanel::CliPanel()
    : entry (*this)
{
    console.setName ("te");
    addAndMakeVisible (console);
    console.setMultiLine (true, true);
    console.setReadOnly (true);
    console.setFont (panelFont());
    console.setWantsKeyboardFocus (false);

    hint.setName ("hint");
    hint.setText (TRANS ("Press ESC to start command"), dontSendNotification);
    hint.setFont (panelFont());
    hint.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (hint);

    layoutButton.setButtonText (TRANS ("Default layout"));
    layoutButton.addListener (this);
    addAndMakeVisible (layoutButton);

    helpButton.setButtonText ("?");
    helpButton.addListener (this);
    addAndMakeVisible (helpButton);

    addAndMakeVisible (entry);
    entry.setMultiLine (true, true);
    entry.setReadOnly (false);
    entry.setWantsKeyboardFocus (true);
    entry.setFont (panelFont());

    {
        const ScopedRankedLock sl (getConsoleLock());
        String startupText;
        if (takeStartupText (startupText))
        {
            pendingConsoleText.push_back (startupText);
            pendingConsoleLines = countLines (startupText);
            consoleDirty = true;
        }
    }

    RemoteActionTargets::commandLine = this;
    snapWindowActivated = [safeThis = SafePointer<CliPanel> (this)] (SnapWindow& window, bool chosen) {
        if (safeThis != nullptr)
            safeThis->raisedWindowActivated (window, chosen);
    };

    setVisible (true);
    startTimer (50);
}

CliPanel::~CliPanel()
{
    stopTimer();
    if (RemoteActionTargets::commandLine == this)
    {
        RemoteActionTargets::commandLine = nullptr;
        snapWindowActivated = nullptr;
    }
    layoutButton.removeListener (this);
    helpButton.removeListener (this);
}

void CliPanel::appendConsoleText (const String& text)
{
    const ScopedRankedLock sl (getConsoleLock());
    pendingConsoleText.push_back (text);
    pendingConsoleLines += countLines (text);
    consoleDirty = true;

    // A flood between two ticks keeps only what the view would keep.
    while (pendingConsoleLines > consoleLineLimit && pendingConsoleText.size() > 1)
    {
        pendingConsoleLines -= countLines (pendingConsoleText.front());
        pendingConsoleText.pop_front();
    }
}

void CliPanel::timerCallback()
{
    keepEntryFocusWhileWindowSettles();

    String text;
    {
        const ScopedRankedLock sl (getConsoleLock());
        if (! consoleDirty)
            return;
        for (auto& piece : pendingConsoleText)
            text += piece;
        pendingConsoleText.clear();
        pendingConsoleLines = 0;
        consoleDirty = false;
    }

    shownConsoleLines += countLines (text);

    // The view is cut back a quarter below the limit, so cutting is rare.
    if (shownConsoleLines > consoleLineLimit)
    {
        const auto keep = consoleLineLimit * 3 / 4;
        const auto all = console.getText() + text;
        console.setText (dropFirstLines (all, shownConsoleLines - keep), true);
        shownConsoleLines = keep;
    }
    else
    {
        console.moveCaretToEnd();
        console.insertTextAtCaret (text);
    }

    console.moveCaretToEnd(); // the view shows the last line
}

void CliPanel::setStatus (const String& text)
{
    hint.setColour (Label::textColourId, GuiPalette::textColour);
    hint.setText (text, dontSendNotification);
}

void CliPanel::focusCommandLine (Component* returnFocusTo)
{
    returnFocusComponent = returnFocusTo;
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this && window->isVisible())
        window->toFront (true);
    toFront (true);
    entry.grabKeyboardFocus();
    // A window manager activates the window after this request, and may first hand the
    // keyboard back to the window that had it: until it settles, the entry takes the keys
    // again whenever this window has them.
    entryFocusPendingUntilMs = Time::getMillisecondCounter() + entryFocusSettleMs;
    setStatus (TRANS ("Waiting for input..."));
}

void CliPanel::raisedWindowActivated (Component& window, bool chosen)
{
    if (raisedWindowsWatchedUntilMs == 0 || ! windowsRaisedByLine.contains (&window))
        return;
    // The operator's click or Tab, or the window settled: the window keeps what it got.
    if (chosen || Time::getMillisecondCounter() > raisedWindowsWatchedUntilMs)
    {
        stopWatchingRaisedWindows();
        return;
    }
    // A box that the new window raised keeps the keys: it waits for its answer.
    if (ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    // Once: a later activation is the operator's own (a click on the title bar looks the same).
    stopWatchingRaisedWindows();
    focusCommandLine (returnFocusComponent.getComponent());
}

void CliPanel::stopWatchingRaisedWindows()
{
    raisedWindowsWatchedUntilMs = 0;
    windowsRaisedByLine.clear();
}

void CliPanel::keepEntryFocusWhileWindowSettles()
{
    if (entryFocusPendingUntilMs == 0)
        return;
    if (Time::getMillisecondCounter() > entryFocusPendingUntilMs)
    {
        entryFocusPendingUntilMs = 0;
        return;
    }
    auto* peer = getPeer();
    if (peer != nullptr && peer->isFocused() && ! entry.hasKeyboardFocus (false))
        entry.grabKeyboardFocus();
}

Array<Component*> CliPanel::desktopWindowsBackToFront()
{
    Array<Component*> windows;
    auto& desktop = Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.add (desktop.getComponent (i));
    return windows;
}

void CliPanel::watchWindowsRaisedSince (const Array<Component*>& windowsBefore, bool entryHadTheKeys)
{
    if (! entryHadTheKeys)
        return;
    // A line can also hand the keys to a window without raising it: a tab it shows there takes
    // the focus (an effect's parameters in the programmer), or what had the keys is rebuilt.
    const bool keysLeft = ! entry.hasKeyboardFocus (false);
    const auto windowsNow = desktopWindowsBackToFront();
    if (windowsNow == windowsBefore && ! keysLeft)
        return;

    stopWatchingRaisedWindows();
    for (int i = 0; i < windowsNow.size(); ++i)
    {
        auto* window = windowsNow[i];
        const auto before = windowsBefore.indexOf (window);
        const bool raised = before < 0 || before < i;
        if (raised && window != getTopLevelComponent() && ! window->isCurrentlyModal (false))
            windowsRaisedByLine.add (window);
    }
    auto* focused = Component::getCurrentlyFocusedComponent();
    auto* keysWindow = focused != nullptr ? focused->getTopLevelComponent() : nullptr;
    if (keysLeft && ModalComponentManager::getInstance()->getNumModalComponents() == 0)
    {
        if (keysWindow == nullptr || keysWindow == getTopLevelComponent())
            entry.grabKeyboardFocus();
        else if (! windowsRaisedByLine.contains (keysWindow))
            windowsRaisedByLine.add (keysWindow);
    }
    if (windowsRaisedByLine.isEmpty())
        return;
    raisedWindowsWatchedUntilMs = Time::getMillisecondCounter() + entryFocusSettleMs;
    // The line itself may have handed a window the keys (with no window manager, or one shown at once).
    if (auto* focused = Component::getCurrentlyFocusedComponent())
        raisedWindowActivated (*focused->getTopLevelComponent(), false);
}

void CliPanel::focusCommandLine()
{
    focusCommandLine (Component::getCurrentlyFocusedComponent());
}

void CliPanel::returnFocus()
{
    entryFocusPendingUntilMs = 0;
    stopWatchingRaisedWindows(); // the operator sends the keys elsewhere
    if (auto* target = returnFocusComponent.getComponent())
    {
        target->toFront (true);
        target->grabKeyboardFocus();
        returnFocusComponent = nullptr;
        setStatus (TRANS ("Press ESC to start command"));
    }
}

void CliPanel::appendToCommandLine (const String& text)
{
    focusCommandLine (nullptr);
    entry.setText (entry.getText() + text, true);
    entry.moveCaretToEnd();
    parse (entry.getText());
}

void CliPanel::focusGained (FocusChangeType)
{
    entry.grabKeyboardFocus();
}

void CliPanel::visibilityChanged()
{
    if (isShowing())
        entry.grabKeyboardFocus();
}

void CliPanel::resized()
{
    auto inner = getLocalBounds().reduced (10);
    inner.setSize (jmax (0, inner.getWidth()), jmax (0, inner.getHeight()));
    console.setBounds (inner.removeFromTop (jmax (0, inner.getHeight() - 45)));
    auto row = inner.removeFromBottom (35);
    helpButton.setBounds (row.removeFromRight (30));
    row.removeFromRight (10);
    layoutButton.setBounds (row.removeFromRight (80));
    row.removeFromRight (10);
    hint.setBounds (row.removeFromRight (row.getWidth() / 2));
    entry.setBounds (row);
}

void CliPanel::buttonClicked (Button* button)
{
    if (button == &helpButton)
    {
        new HtmlHelpWindow (&helpButton, "CliHelp.html", 600, 350, TRANS ("Help")); // deletes itself when closed
    }
    else if (button == &layoutButton)
    {
        if (getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Reset window layout"),
                                            TRANS ("This will move all open windows to their default position on your primary display. Continue?"),
                                            TRANS ("Yes"), TRANS ("No")))
            resetAllWindowPositions();
    }
}

void CliPanel::lookAndFeelChanged()
{
    for (auto* editor : { &console, static_cast<TextEditor*> (&entry) })
    {
        editor->setFont (panelFont());
        editor->applyFontToAllText (panelFont());
    }
    hint.setFont (panelFont());
    hint.setColour (Label::textColourId, GuiPalette::textColour);
    repaint();
}
