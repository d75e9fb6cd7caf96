/*
 * Turns a held left press into at most one framework drag. Each press resets the flags and
 * registers a callback that can mark it interrupted; mouse moves test those flags before starting
 * a drag.
 */
#include "showcontrol/ElementMove.h"
#include "showcontrol/ElementPages.h"

void ElementMove::pressed (const MouseEvent& e)
{
    moved = false;
    interrupted = false;
    leftButton = e.mods.isLeftButtonDown();
    gesture.emplace ([this]
                     {
                         interrupted = true;
                         return false; // nothing to put back: a move in progress is the framework's drag, ended with it
                     });
}

bool ElementMove::dragged (const MouseEvent& e, DragAndDropContainer& container, const var& description,
                           Component& element, bool overOtherWindows)
{
    if (moved || ! followsPointer() || roundToInt (e.getDistanceFromDragStart()) <= ElementPages::moveDistance)
        return false;
    container.startDragging (description, &element, ScaledImage (element.createComponentSnapshot (element.getLocalBounds())),
                             overOtherWindows);
    // Read back from the container, so a drag that did not start can be tried again.
    moved = container.isDragAndDropActive();
    return moved;
}
