/*
    A viewport whose background is filled in one colour. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class ColouredViewport : public Viewport
{
public:
    explicit ColouredViewport (Colour colour);

    void paint (Graphics& g) override;

    Colour fillColour;
};
