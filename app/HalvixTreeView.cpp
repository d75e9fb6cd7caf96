#include "app/HalvixTreeView.h"
#include "app/GuiPalette.h"

HalvixTreeView::HalvixTreeView()
    : TreeView (String())
{
    setOpenCloseButtonsVisible (true);
}

void HalvixTreeItem::paintItem (Graphics& g, int width, int height)
{
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::plain));
    if (isSelected())
    {
        g.fillAll (GuiPalette::textColour);
        g.setColour (GuiPalette::darkestColour);
    }
    else
    {
        g.setColour (GuiPalette::textColour);
    }
    g.drawText (text, 4, 0, width - 4, height, Justification::centredLeft, true);
}
