#include "showcontrol/SnapshotPanel.h"
#include "app/GuiPalette.h"

SnapshotPanel::SnapshotPanel()
    : ColouredBox (GuiPalette::darkerColour)
{
}

void SnapshotPanel::clearSelection() {}

void SnapshotPanel::lookAndFeelChanged()
{
    fillColour = GuiPalette::darkerColour;
    repaint();
}
