/*
 * Paints fillColour over the viewport's whole area, behind its content.
 */
#include "app/ColouredViewport.h"

ColouredViewport::ColouredViewport (Colour colour)
    : Viewport ("ColouredViewport"), fillColour (colour)
{
}

void ColouredViewport::paint (Graphics& g)
{
    g.fillAll (fillColour);
}
