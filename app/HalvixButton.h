/*
    A toolbar's text button with a tooltip; made only by NewHalvixToolbar::addButton.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class HalvixButton : public TextButton
{
public:
    explicit HalvixButton (const String& buttonText) : TextButton (buttonText, {}) {}
};
