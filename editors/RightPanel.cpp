#include "editors/RightPanel.h"
#include "app/GuiPalette.h"

RightPanel::RightPanel (ProgrammerPanel* owner)
    : ColouredBox (GuiPalette::baseColour), programmer (owner)
{
    setName ("ColouredBox");
}

void RightPanel::resized()
{
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
}

void RightPanel::showLook (int lookId)
{
    shownLookId = lookId;
    shownTweakId = -1;
}

void RightPanel::showTweak (int tweakId)
{
    if (tweakId < 0 || tweakId > 0)
        shownTweakId = tweakId;
}

bool RightPanel::showSaveAsDialog (bool)
{
    juce::ignoreUnused (programmer);
    return false;
}
