/*
    The text button the show control window's elements are made of (the
    grid's buttons, the snapshot buttons). It takes the keyboard focus, but a
    key pressed while it has it goes on to the window, whose key listener
    makes it a trigger like any other key: Return is never a click of the
    focused button. A drag over its panel marks it as the drop target, drawn
    over its own colours. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <utility>

class ElementButton : public TextButton
{
public:
    bool keyPressed (const KeyPress&) override { return false; }

    // The drop target of a drag over the panel: drawn in place of the unlit body colour.
    void setDropHighlight (bool lit)
    {
        if (std::exchange (dropHighlight, lit) != lit)
            repaint();
    }
    bool isDropHighlighted() const { return dropHighlight; }

    // The body colour drawn: the one given, or the highlight while the button is an unlit drop target.
    Colour bodyColourToDraw (Colour body) const
    {
        return dropHighlight && ! getToggleState() ? Colours::yellow.withAlpha ((uint8) 0x80) : body;
    }

private:
    bool dropHighlight = false;
};
