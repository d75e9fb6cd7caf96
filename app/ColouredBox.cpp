/*
 * Paints a panel from fillColour, refreshed on look-and-feel changes if a palette pointer was
 * given.
 */
#include "app/ColouredBox.h"

ColouredBox::ColouredBox (Colour colour)
    : Component ("ColouredBox"), fillColour (colour)
{
}

ColouredBox::ColouredBox (const Colour* palette)
    : ColouredBox (*palette)
{
    // Only the pointer is kept, so the palette colour must outlive the box.
    paletteColour = palette;
}

ColouredBox::~ColouredBox()
{
    deleteAllChildren();
}

void ColouredBox::paint (Graphics& g)
{
    g.fillAll (fillColour);
}

void ColouredBox::lookAndFeelChanged()
{
    if (paletteColour == nullptr)
        return;
    fillColour = *paletteColour;
    repaint();
}
