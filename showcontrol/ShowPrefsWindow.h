/*
    The element properties dialog inside the show control window's content.
    While it is visible the window is in edit mode: clicks select elements
    instead of playing them and remote triggers are left alone. It keeps the
    selected buttons (and faders) in grid order; its controls are built into
    it later. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <vector>

class ShowControlButton;

class ShowPrefsWindow : public Component
{
public:
    static constexpr int dialogWidth = 360;
    static constexpr int dialogHeight = 240;

    ShowPrefsWindow();

    // Shows the selection and makes the dialog visible; centre also centres it in its parent.
    void updateFromSelection (bool centre);

    void paint (Graphics& g) override;

    std::vector<ShowControlButton*> selectedButtons;
    std::vector<Component*> selectedFaders;
};

// The window is in edit mode: the dialog exists and is visible.
bool isShowControlEditMode();
