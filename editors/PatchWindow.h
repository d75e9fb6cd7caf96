/*
    The patch window: the local fixture library as a tree with the copies
    slider (top left), the patched fixtures (bottom left) and the grid of one
    universe's channels (right, a tab per universe). Dragging a fixture mode
    from the tree onto the grid patches it. When the fixture library changes
    (an import), the fixture proxies are reloaded and then its parts and the
    device browser's views rebuilt (followPatchChange); a patch edit is
    followed by the main window's PatchFollower. At most one exists, kept in patchWindow and opened by the main
    window's "Patch Fixtures" button. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/ToolWindows.h"
#include "app/SnapWindow.h"
#include "database/DbObserver.h"
#include "editors/AvailableDeviceTree.h"
#include "editors/PatchPanel.h"
#include "editors/PatchedFixturesTbl.h"

// The library tree above the patched-fixtures table, with a draggable bar between.
class LeftPanel final : public ColouredBox
{
public:
    LeftPanel();
    ~LeftPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;

    AvailableDeviceTree availableDevices;
    PatchedFixturesTbl patchedFixtures;

private:
    StretchableLayoutManager layout;
    StretchableLayoutResizerBar bar { &layout, 1, false };
};

// The left panel and the universe tabs, with a draggable bar between.
class MainPanel final : public ColouredBox
{
public:
    MainPanel();
    ~MainPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;

    LeftPanel left;
    PatchPanel patchPanel;

private:
    StretchableLayoutManager layout;
    StretchableLayoutResizerBar bar { &layout, 1, true };
};

class PatchWindow final : public SnapWindow,
                          public DragAndDropContainer,
                          public DbObserver
{
public:
    PatchWindow();
    ~PatchWindow() override;

    void closeButtonPressed() override;
    void dbChanged (const char* table, int id, int kind) override;

    MainPanel& getMainPanel() { return *mainPanel; }
    TreeAndSlider& getTreeAndSlider() { return mainPanel->left.availableDevices.getTreeAndSlider(); }
    PatchedFixturesTbl& getPatchedFixtures() { return mainPanel->left.patchedFixtures; }
    PatchPanelGrid& getGrid() { return mainPanel->patchPanel.grid; }

    // The library tree, the patched-fixtures table and the grid, after the library changed.
    void rebuildLibraryViews();

private:
    MainPanel* mainPanel = nullptr; // owned as the content
};

// The main window's maker for the "Patch Fixtures" button.
ToolWindowMaker makePatchWindowMaker();

// Installs that maker for the main window.
void registerPatchWindow();
