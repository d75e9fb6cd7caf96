#include "showcontrol/SubmasterStrip.h"
#include "app/GuiPalette.h"

SubmasterStrip::SubmasterStrip()
    : ColouredBox (GuiPalette::darkerColour)
{
}

void SubmasterStrip::reloadFadersForLook (int) {}
void SubmasterStrip::reloadFadersForCuelist (int) {}
void SubmasterStrip::stopAllFaders() {}
void SubmasterStrip::clearSelection() {}

void SubmasterStrip::lookAndFeelChanged()
{
    fillColour = GuiPalette::darkerColour;
    repaint();
}
