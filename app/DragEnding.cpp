#include "app/DragEnding.h"
#include "core/ModalLoops.h"

#include <typeinfo>

namespace
{
Array<OwnDrag*>& ownDrags()
{
    static Array<OwnDrag*> drags;
    return drags;
}

// The framework's drag image ends its drag on Escape: a drag from the library ends so
// while its image holds the keyboard. Over a target that hides the image (the patch
// grid) the image cannot hold the keyboard, so it is given the key from here. Its class
// is private to the framework: it is known by its type's name.
bool isFrameworkDragImage (Component& c)
{
    return String (typeid (c).name()).contains ("DragImageComponent");
}

void findFrameworkDragImages (Component& c, Array<Component::SafePointer<Component>>& images)
{
    if (isFrameworkDragImage (c))
        images.add (&c);
    else
        for (auto* child : c.getChildren())
            findFrameworkDragImages (*child, images);
}

bool endFrameworkDrags()
{
    // Such a drag lasts while its button is held: a drop asking its own box has ended it already.
    auto& desktop = Desktop::getInstance();
    if (desktop.getNumDraggingMouseSources() == 0)
        return false;
    // Images on the desktop, or inside the window they were dragged in.
    Array<Component::SafePointer<Component>> images;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        findFrameworkDragImages (*desktop.getComponent (i), images);
    bool ended = false;
    for (auto& image : images)
        if (image != nullptr && image->keyPressed (KeyPress (KeyPress::escapeKey)))
            ended = true;
    return ended;
}
} // namespace

OwnDrag::OwnDrag (std::function<bool()> cancelDrag) : cancel (std::move (cancelDrag))
{
    ownDrags().add (this);
}

OwnDrag::~OwnDrag()
{
    ownDrags().removeFirstMatchingValue (this);
}

bool endDragsInProgress()
{
    bool ended = endFrameworkDrags();
    // A cancel may write rows whose observers register or drop drags: a copy is walked.
    for (auto* drag : Array<OwnDrag*> (ownDrags()))
        if (ownDrags().contains (drag) && drag->cancel())
            ended = true;
    return ended;
}

void endDragsWhenLoopsStart()
{
    setGestureEnder ([] { endDragsInProgress(); });
}
