/*
    One press of a show control element (a grid button, a snapshot button, a
    fader), from its mouse-down to its mouse-up: the one place that knows
    whether the press is still the operator's. Escape or a box coming up ends
    the press at whatever stage it is (before, during or after a move): from
    then on the held mouse moves nothing, and the release clicks, selects and
    long-presses nothing. Only a press of the left button moves anything.
    In edit mode the press becomes a move once the pointer has gone further
    than ElementPages::moveDistance, at most once a press; the move lasts for
    the rest of the press however its drag ends (a drop, a release elsewhere,
    Escape, a box), and the release that ends it is no click. Message thread
    only.
*/
#pragma once

#include "app/DragEnding.h"
#include "app/JuceHeader.h"

#include <optional>

class ElementMove
{
public:
    // A new press of the element (e: its mouse-down): it has not moved and is the
    // operator's until Escape, a box or its release.
    void pressed (const MouseEvent& e);
    // The press's release: nothing of it is left to end.
    void released() { gesture.reset(); }

    // The pointer of this press went to e: once it is far enough, and when the press has
    // not moved the element yet, the container starts dragging the element with its
    // picture. True when that drag started now. Never for a press that is over or not
    // made with the left button.
    bool dragged (const MouseEvent& e, DragAndDropContainer& container, const var& description, Component& element,
                  bool overOtherWindows);

    // This press moved the element: it plays, clicks and long-presses nothing more.
    bool hasMoved() const { return moved; }
    // Escape or a box ended this press: the held mouse and the release do nothing more.
    bool isInterrupted() const { return interrupted; }
    // The held mouse may still move something: the press was made with the left button and
    // nothing interrupted it.
    bool followsPointer() const { return leftButton && ! interrupted; }
    // The press is over for clicks, selections and long presses: it moved or was interrupted.
    bool isOver() const { return moved || interrupted; }

private:
    bool moved = false;
    bool interrupted = false;
    bool leftButton = false;
    std::optional<OwnDrag> gesture;
};
