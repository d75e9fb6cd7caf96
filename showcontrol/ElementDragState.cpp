#include "showcontrol/ElementDragState.h"

namespace
{
constexpr int watchMs = 100;

// The container that runs a drag of this source: the source itself, or the first one above it.
Component* containerOf (Component* source)
{
    if (source == nullptr)
        return nullptr;
    if (dynamic_cast<DragAndDropContainer*> (source) != nullptr)
        return source;
    return dynamic_cast<Component*> (DragAndDropContainer::findParentDragContainerFor (source));
}
} // namespace

ElementDragState::ElementDragState (std::function<void (Component&, bool)> lightElement)
    : light (std::move (lightElement))
{
}

ElementDragState::~ElementDragState()
{
    stopTimer();
}

void ElementDragState::moved (const DragAndDropTarget::SourceDetails& details, Component* element)
{
    if (! active)
    {
        active = true;
        container = containerOf (details.sourceComponent.get());
        hasContainer = container != nullptr;
        startTimer (watchMs);
    }
    setHighlighted (element);
}

void ElementDragState::end()
{
    stopTimer();
    active = false;
    container = nullptr;
    hasContainer = false;
    setHighlighted (nullptr);
}

void ElementDragState::setHighlighted (Component* element)
{
    if (element == highlighted.getComponent())
        return;
    if (auto* old = highlighted.getComponent())
        light (*old, false);
    highlighted = element;
    if (element != nullptr)
        light (*element, true);
}

bool ElementDragState::dragRuns() const
{
    if (hasContainer)
    {
        // A container deleted meanwhile took its drag with it.
        auto* c = dynamic_cast<DragAndDropContainer*> (container.getComponent());
        return c != nullptr && c->isDragAndDropActive();
    }
    // A drag without a container we know of lasts while a mouse button holds it.
    return Desktop::getInstance().getNumDraggingMouseSources() > 0;
}

// A drop on another target, or a release that the framework reported to no
// one here, ends the drag without telling this panel.
void ElementDragState::timerCallback()
{
    if (! dragRuns())
        end();
}
