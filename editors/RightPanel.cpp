/*
 * Holds one recorder, stretched over the panel, and passes look, tweak and save requests from the
 * programmer on to it.
 */
#include "editors/RightPanel.h"
#include "app/GuiPalette.h"
#include "editors/RecorderComponent.h"

RightPanel::RightPanel (ProgrammerPanel* owner)
    : ColouredBox (&GuiPalette::baseColour)
{
    setName ("ColouredBox");
    recorder = new RecorderComponent (owner);
    // A provisional size, so the recorder has some area before the panel's first layout; resized()
    // then replaces it.
    recorder->setBounds (recorder->getX(), recorder->getY(), 100, 100);
    addAndMakeVisible (recorder);
}

void RightPanel::resized()
{
    recorder->setBounds (getLocalBounds());
}

void RightPanel::showLook (int lookId)
{
    recorder->showLook (lookId);
}

void RightPanel::showTweak (int tweakId)
{
    recorder->showTweak (tweakId);
}

bool RightPanel::showSaveAsDialog (bool isPalette)
{
    return isPalette ? recorder->showSaveAsPaletteDialog() : recorder->showSaveAsCueDialog();
}

int RightPanel::getShownLookId() const
{
    return recorder->getShownLookId();
}
