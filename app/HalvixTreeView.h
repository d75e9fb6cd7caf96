/*
    The base of the program's trees and tree items: open/close buttons shown,
    items 16 pixels high, text in the palette's text colour at the small font
    size, a selected item drawn inverted. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class HalvixTreeView : public TreeView
{
public:
    HalvixTreeView();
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

    String text { "HalvixTreeItem" };
};

// Saves the openness of an item and all its descendants (by unique name) when
// made, and restores it into the same item when deleted: a tree keeps its open
// folders across a rebuild of its items.
using TreeOpennessRestorer = TreeViewItem::OpennessRestorer;
