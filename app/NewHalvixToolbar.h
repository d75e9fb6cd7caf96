/*
    A bar of text buttons in the palette's darker colour: left buttons from
    the left edge, right buttons against the right edge, all 80 pixels wide
    while they fit. It owns its buttons. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixButton.h"

class NewHalvixToolbar : public ColouredBox
{
public:
    NewHalvixToolbar();
    ~NewHalvixToolbar() override;

    // A new button with that text; listener may be null.
    HalvixButton* addButton (const String& text, Button::Listener* listener, bool rightSide);

    void resized() override;
    void lookAndFeelChanged() override;

    Array<HalvixButton*> leftButtons;
    Array<HalvixButton*> rightButtons;

private:
    Array<Button::Listener*> listeners;
};
