#include "showcontrol/ShowPrefsWindow.h"
#include "app/GuiPalette.h"
#include "showcontrol/ShowControlWindow.h"

ShowPrefsWindow::ShowPrefsWindow()
{
    setSize (dialogWidth, dialogHeight);
}

void ShowPrefsWindow::updateFromSelection (bool centre)
{
    if (centre)
        if (auto* parent = getParentComponent())
            setCentrePosition (parent->getLocalBounds().getCentre());
    setVisible (true);
    toFront (false);
}

void ShowPrefsWindow::paint (Graphics& g)
{
    g.fillAll (GuiPalette::baseColour);
    g.setColour (GuiPalette::lightestColour);
    g.drawRect (getLocalBounds(), 2);
}

bool isShowControlEditMode()
{
    return showPrefsWindow != nullptr && showPrefsWindow->isVisible();
}
