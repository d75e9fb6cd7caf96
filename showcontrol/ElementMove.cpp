#include "showcontrol/ElementMove.h"
#include "showcontrol/ElementPages.h"

bool ElementMove::dragged (const MouseEvent& e, DragAndDropContainer& container, const var& description,
                           Component& element, bool overOtherWindows)
{
    if (moved || roundToInt (e.getDistanceFromDragStart()) <= ElementPages::moveDistance)
        return false;
    container.startDragging (description, &element, ScaledImage (element.createComponentSnapshot (element.getLocalBounds())),
                             overOtherWindows);
    moved = container.isDragAndDropActive();
    return moved;
}
