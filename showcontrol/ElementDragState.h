/*
    The drop side of a drag over one of the show control window's element
    panels (the button grid, the fader strip, the snapshot panel): whether a
    drag is over the panel, and the element it highlights as the drop target.
    A drag ends here on every path it can end: it leaves the panel, it is
    dropped on the panel or anywhere else, or it is cancelled with Escape;
    the framework tells a target that it was left only on some of them, so
    the drag's own container is watched as well. The element draws the
    highlight over its own colours, so taking it away gives them back.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

class ElementDragState : private Timer
{
public:
    // light shows (true) or takes away (false) the drop highlight of an element.
    explicit ElementDragState (std::function<void (Component& element, bool lit)> light);
    ~ElementDragState() override;

    // A drag moves over the panel; element is the one it would drop on, or null.
    void moved (const DragAndDropTarget::SourceDetails& details, Component* element);
    // The drag left the panel, was dropped or ended elsewhere: no highlight, no drag.
    void end();

    bool isActive() const { return active; }
    Component* getHighlighted() const { return highlighted.getComponent(); }

private:
    void timerCallback() override;
    bool dragRuns() const;
    void setHighlighted (Component* element);

    std::function<void (Component&, bool)> light;
    Component::SafePointer<Component> highlighted;
    // The component whose drag-and-drop container runs the drag, when it has one.
    Component::SafePointer<Component> container;
    bool hasContainer = false;
    bool active = false;
};
