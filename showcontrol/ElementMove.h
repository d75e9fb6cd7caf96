/*
    One press's move of a show control element in edit mode (a grid button,
    a snapshot button, a fader): the press becomes a move once the pointer
    has gone further than ElementPages::moveDistance, at most once a press.
    The move lasts for the rest of the press however its drag ends (a drop,
    a release elsewhere, Escape, a box coming up): the held mouse starts no
    other, and the release that ends the press is no click. Message thread
    only.
*/
#pragma once

#include "app/JuceHeader.h"

class ElementMove
{
public:
    // A new press of the element: it has not moved yet.
    void pressed() { moved = false; }

    // The pointer of this press went to e: once it is far enough, and when the press has
    // not moved the element yet, the container starts dragging the element with its
    // picture. True when that drag started now.
    bool dragged (const MouseEvent& e, DragAndDropContainer& container, const var& description, Component& element,
                  bool overOtherWindows);

    // This press moved the element: it plays, clicks and long-presses nothing more.
    bool hasMoved() const { return moved; }

private:
    bool moved = false;
};
