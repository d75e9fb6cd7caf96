/*
    The library tree: everything saved in the show's library (cue lists, cue
    looks, palettes and library groups) under four sections, "Cue Lists",
    "Cues", "Palettes" and "Groups", each with one folder item per folder name.
    Rebuilt completely from the database whenever something may have changed;
    a rebuild keeps which items are open. Message thread only.

    Drag and drop out of the tree: a dragged leaf's description is only the
    kind name of the dragged item, one of

        "Cuelist"   cue lists      (row ids: CuelistID)
        "Cue"       cue looks      (row ids: LookID)
        "Palette"   palettes       (row ids: LookID)
        "Group"     library groups (row ids: GroupID)

    (sections and folders drag as "LibraryWindowTree", which no target takes).
    Which rows were dragged is taken from the library's selection by the
    press that starts the drag, and a drop reads it with getLibraryDraggedItemIds
    (editors/LibraryWindow.h), whatever the selection does meanwhile: a
    selection always holds items of one kind, the dragged one.
*/
#pragma once

#include "app/HalvixTreeView.h"

class LibraryTree;

class LibraryTreeItem final : public HalvixTreeItem
{
public:
    // What an item is; the numbers are the item kinds of the library window.
    enum Kind
    {
        hiddenRoot = 0,
        cuelistSection = 1, cuelistFolder = 2, cuelistItem = 3,
        paletteSection = 4, paletteFolder = 5, paletteItem = 6,
        cueSection = 7, cueFolder = 8, cueItem = 9,
        groupSection = 10, groupFolder = 11, groupItem = 12
    };

    LibraryTreeItem (LibraryTree* tree, int kind, int id, const String& text);

    int getId() const { return id; }
    int getKind() const { return kind; }
    LibraryTree* getTree() const { return tree; }

    bool isSection() const;
    bool isFolder() const;
    bool isLeaf() const;

    bool mightContainSubItems() override;
    // Keeps a selection to one kind; a group also selects its devices in the device browser.
    void itemClicked (const MouseEvent& e) override;
    // A cue list opens in the cue list editor, a cue or a palette in the programmer.
    void itemDoubleClicked (const MouseEvent& e) override;
    var getDragSourceDescription() override;
    bool isInterestedInDragSource (const DragAndDropTarget::SourceDetails& details) override;
    // Moves the selected items into this folder, or out of their folder on a section.
    void itemDropped (const DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    // The drag description of a kind ("LibraryWindowTree" for the hidden root, sections and folders).
    static String dragDescriptionOf (int kind);

private:
    LibraryTree* tree;
    int kind;
    int id; // the row id of a leaf; 0 for the root, sections and folders
    String folderName; // a folder's whole name, which drops write into the rows
};

class LibraryTree final : public HalvixTreeView
{
public:
    LibraryTree();
    ~LibraryTree() override;

    // Rebuilds every item below the hidden root; the parent of each leaf whose
    // id is idToReveal is opened (then the openness from before applies).
    void rebuild (int idToReveal);

    LibraryTreeItem& getRoot() { return *root; }
    // The section item of a section kind (1, 4, 7 or 10), or null.
    LibraryTreeItem* getSection (int sectionKind);
    // The selected items, in the tree's order.
    std::vector<LibraryTreeItem*> getSelectedLibraryItems() const;

    // Takes the selection as a press on an item leaves it, for a drag that may follow:
    // its items' row ids in the tree's order, and of those the leaves'.
    void takeDraggedItems();
    const std::vector<int>& getDraggedIds() const { return draggedIds; }
    const std::vector<int>& getDraggedLeafIds() const { return draggedLeafIds; }

private:
    std::unique_ptr<LibraryTreeItem> root;
    std::vector<int> draggedIds, draggedLeafIds;
};
