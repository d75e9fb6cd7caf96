#include "commandline/CliPanel.h"
#include "core/DialogService.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "app/SnapWindow.h"

namespace
{
Font panelFont()
{
    return Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold);
}
} // namespace

CliPanel::CliPanel()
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

    {
        const ScopedRankedLock sl (getConsoleLock());
        if (takeStartupText (consoleText))
            consoleDirty = true;
    }

    setVisible (true);
    startTimer (50);
}

CliPanel::~CliPanel()
{
    stopTimer();
    layoutButton.removeListener (this);
    helpButton.removeListener (this);
}

void CliPanel::appendConsoleText (const String& text)
{
    const ScopedRankedLock sl (getConsoleLock());
    consoleText += text;
    consoleDirty = true;
}

void CliPanel::timerCallback()
{
    String text;
    {
        const ScopedRankedLock sl (getConsoleLock());
        if (! consoleDirty)
            return;
        text = consoleText;
        consoleDirty = false;
    }
    console.setText (text, true);
    console.setCaretPosition (100000); // past the end: the view shows the last line
}

void CliPanel::setStatus (const String& text)
{
    hint.setColour (Label::textColourId, GuiPalette::textColour);
    hint.setText (text, dontSendNotification);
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
    // The left half of the row is the command entry field's.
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
    console.setFont (panelFont());
    console.applyFontToAllText (panelFont());
    hint.setFont (panelFont());
    hint.setColour (Label::textColourId, GuiPalette::textColour);
    repaint();
}
