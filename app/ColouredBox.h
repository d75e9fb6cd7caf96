/*
    A plain panel filled in one colour: the base of most panels of the program.
    It deletes all its child components when destroyed. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class ColouredBox : public Component
{
public:
    explicit ColouredBox (Colour colour);
    // Filled in a colour of the palette, read again at every look-and-feel change,
    // so a new colour scheme reaches the panel at once.
    explicit ColouredBox (const Colour* paletteColour);
    ~ColouredBox() override;

    void paint (Graphics& g) override;
    void lookAndFeelChanged() override;

    Colour fillColour;

private:
    const Colour* paletteColour = nullptr;
};
