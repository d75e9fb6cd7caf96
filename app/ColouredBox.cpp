#include "app/ColouredBox.h"

ColouredBox::ColouredBox (Colour colour)
    : Component ("ColouredBox"), fillColour (colour)
{
}

ColouredBox::~ColouredBox()
{
    deleteAllChildren();
}

void ColouredBox::paint (Graphics& g)
{
    g.fillAll (fillColour);
}
