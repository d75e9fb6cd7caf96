#include "showcontrol/MasterControls.h"
#include "app/GuiPalette.h"

MasterControls::MasterControls()
    : ColouredBox (GuiPalette::darkerColour)
{
}

void MasterControls::lookAndFeelChanged()
{
    fillColour = GuiPalette::darkerColour;
    repaint();
}
