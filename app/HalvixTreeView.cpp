/*
 * Watches presses on the tree so that an interrupted one starts no item drag, and paints the
 * items' text.
 */
#include "app/HalvixTreeView.h"
#include "app/GuiPalette.h"

HalvixTreeView::HalvixTreeView()
    : TreeView (String())
{
    setOpenCloseButtonsVisible (true);
    addMouseListener (&press, true);
}

HalvixTreeView::~HalvixTreeView()
{
    // The watcher is a member and is destroyed before the TreeView base, so it must be
    // unregistered here.
    removeMouseListener (&press);
}

void HalvixTreeView::PressWatch::mouseDown (const MouseEvent&)
{
    interrupted = false;
    gesture.emplace ([this]
                     {
                         interrupted = true;
                         return false; // a drag already under way is the framework's, ended with it
                     });
}

bool HalvixTreeItem::pressMayDrag() const
{
    auto* view = dynamic_cast<HalvixTreeView*> (getOwnerView());
    // An item outside a HalvixTreeView has no press watch, so nothing forbids its drag.
    return view == nullptr || view->pressMayDrag();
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
