/*
    The patch window's fixture library: a tree of manufacturers, fixtures and
    fixture modes of the local library, from which a mode is dragged onto the
    patch grid, with the strip below it holding the copies slider (how many
    copies a drop patches) and the "Get new fixtures..." button that starts
    the import from the online library. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTreeView.h"
#include "editors/HeaderCanvas.h"

// One node of the library tree: the root, a manufacturer, a fixture with several
// modes, or one fixture mode (the only kind that can be dropped on the grid).
class AvailableTreeItem final : public HalvixTreeItem
{
public:
    AvailableTreeItem (const String& shownText, bool standsForMode, int modeId);

    bool mightContainSubItems() override { return ! isMode; }
    // A press takes the mode for the drag that may follow.
    void itemClicked (const MouseEvent& e) override;
    var getDragSourceDescription() override;

    const bool isMode;
    const int fixtureModeId; // when isMode
};

class TreeAndSlider final : public ColouredBox,
                            public Button::Listener
{
public:
    static constexpr int stripHeight = 35;

    TreeAndSlider();
    ~TreeAndSlider() override;

    // Rebuilds the tree from the fixture library.
    void rebuildTree();

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (Button* button) override;

    // The mode of the tree's first selected item; 0 when that is not a mode.
    int getSelectedModeId() const;
    // The mode the press of a drag out of the tree took: what a drop patches, whatever
    // the tree's selection does meanwhile (a rebuild of the tree selects nothing).
    int getDraggedModeId() const { return draggedModeId; }
    void takeDraggedMode (int modeId) { draggedModeId = modeId; }
    int getCopies() const { return (int) copies.getValue(); }

    HalvixTreeView tree;
    Slider copies { Slider::IncDecButtons, Slider::TextBoxLeft };
    TextButton getNewFixtures { TRANS ("Get new fixtures...") };

private:
    ColouredBox strip;
    Label label { "lbl", TRANS ("Num fixtures to patch:") };
    std::unique_ptr<AvailableTreeItem> root;
    int draggedModeId = 0;
};

// The "Fixture Library" frame around the tree and its strip.
class AvailableDeviceTree final : public HeaderCanvas
{
public:
    AvailableDeviceTree();

    TreeAndSlider& getTreeAndSlider() { return *treeAndSlider; }

private:
    TreeAndSlider* treeAndSlider; // owned as the content
};
