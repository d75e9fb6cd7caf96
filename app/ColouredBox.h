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
    ~ColouredBox() override;

    void paint (Graphics& g) override;

    Colour fillColour;
};
