/*
    The "Library" tool window: the show's cue lists, cues, palettes and
    library groups in one tree (editors/LibraryTree.h, which also documents
    what a drag out of the tree carries), with a toolbar to create, edit and
    delete them. At most one exists, kept in libraryWindow. Every delete and
    every change of several rows runs in one transaction, so a failure leaves
    the show as it was. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/ToolWindows.h"
#include "app/NewHalvixToolbar.h"
#include "app/SnapWindow.h"
#include "database/DbObserver.h"
#include "editors/LibraryTree.h"

class LibraryPanel final : public ColouredBox,
                           public Button::Listener,
                           public DbObserver
{
public:
    LibraryPanel();
    ~LibraryPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (Button* button) override;
    void dbChanged (const char* table, int id, int kind) override;

    // The toolbar's commands.
    void newItem();
    void editSelectedItem();
    void deleteSelectedItems();

    LibraryTree& getTree() { return *tree; }
    NewHalvixToolbar& getToolbar() { return *toolbar; }

private:
    // Asks about and deletes one item; refused while the item is in use.
    void deleteItem (const LibraryTreeItem& item);

    LibraryTree* tree = nullptr;          // owned child
    NewHalvixToolbar* toolbar = nullptr;  // owned child
    Button* newButton = nullptr;          // owned by the toolbar
    Button* editButton = nullptr;
    Button* deleteButton = nullptr;
};

class LibraryWindow final : public SnapWindow,
                            public DragAndDropContainer
{
public:
    LibraryWindow();
    ~LibraryWindow() override;

    void closeButtonPressed() override;

    LibraryPanel& getPanel() { return *panel; }

private:
    LibraryPanel* panel = nullptr; // owned as the content
};

// The open library window, or null.
LibraryWindow* getLibraryWindow();

// Selects the item of that cue list (or cue look) alone, opening its folder; nothing when it is not in the tree.
void selectCuelistInLibrary (int cuelistId);
void selectCueInLibrary (int lookId);
// Rebuilds the tree from the database (after other windows created library rows).
void refreshLibraryTree();
// The library's selection: its size, and the row id of the index-th selected item
// (-1 when there is none). 0 / -1 while no library window is open. A drop reads no
// selection: it acts on what its press took (getLibraryDraggedItemIds).
int getLibrarySelectedItemCount();
int getLibrarySelectedItemId (int index);
// The row ids of the items the last press in the library took, in the tree's order:
// what a drop from the library acts on. Empty while no library window is open.
std::vector<int> getLibraryDraggedItemIds();

// The main window's maker for the "Library" button.
ToolWindowMaker makeLibraryWindowMaker();
void registerLibraryWindow();
