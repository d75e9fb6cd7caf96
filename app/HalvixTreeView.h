/*
    The base of the program's trees and tree items: open/close buttons shown,
    items 16 pixels high, text in the palette's text colour at the small font
    size, a selected item drawn inverted. Escape or a box coming up ends a
    press on the tree: the held mouse then drags no item out of it. Message
    thread only.
*/
#pragma once

#include "app/DragEnding.h"
#include "app/JuceHeader.h"

#include <optional>

class HalvixTreeView : public TreeView
{
public:
    HalvixTreeView();
    ~HalvixTreeView() override;

    // False once Escape or a box ended the press held on the tree: no drag starts from it.
    bool pressMayDrag() const { return ! press.interrupted; }

private:
    struct PressWatch : MouseListener
    {
        void mouseDown (const MouseEvent&) override;
        void mouseUp (const MouseEvent&) override { gesture.reset(); }
        bool interrupted = false;
        std::optional<OwnDrag> gesture;
    } press;
};

class HalvixTreeItem : public TreeViewItem
{
public:
    HalvixTreeItem() = default;

    int getItemHeight() const override { return 16; }
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    void paintItem (Graphics& g, int width, int height) override;
    // Openness is kept across rebuilds by the items' texts.
    String getUniqueName() const override { return text; }
    // A drag of the item may start: the press on its tree was not ended by Escape or a box.
    bool pressMayDrag() const;

    String text { "HalvixTreeItem" };
};

// Saves the openness of an item and all its descendants (by unique name) when
// made, and restores it into the same item when deleted: a tree keeps its open
// folders across a rebuild of its items.
using TreeOpennessRestorer = TreeViewItem::OpennessRestorer;
