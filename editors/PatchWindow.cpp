#include "editors/PatchWindow.h"
#include "app/GuiPalette.h"
#include "database/HalvixDatabase.h"
#include "editors/ImportTasks.h"
#include "editors/PatchFollower.h"

namespace
{
bool isLibraryTable (const String& table)
{
    // A change of FdFixtures alone changes nothing here.
    return table == "FdManufacturers" || table == "FdFixtureModes" || table == "FdChannels"
           || table == "FdChannelModes" || table == "FdChannelRange";
}

// The box deletes its children; members must leave it first.
void releaseMembers (Component& box)
{
    box.removeAllChildren();
}
} // namespace

LeftPanel::LeftPanel()
    : ColouredBox (GuiPalette::baseColour)
{
    layout.setItemLayout (0, -0.1, -0.8, -0.5);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.5);
    addAndMakeVisible (availableDevices);
    addAndMakeVisible (bar);
    addAndMakeVisible (patchedFixtures);
}

LeftPanel::~LeftPanel()
{
    releaseMembers (*this);
}

void LeftPanel::resized()
{
    Component* items[] = { &availableDevices, &bar, &patchedFixtures };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void LeftPanel::lookAndFeelChanged()
{
    fillColour = GuiPalette::baseColour;
    repaint();
}

MainPanel::MainPanel()
    : ColouredBox (GuiPalette::baseColour)
{
    // The library's buttons and the table's columns need about 400 px; the grid takes the rest.
    layout.setItemLayout (0, 400, -0.8, -0.4);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.6);
    addAndMakeVisible (left);
    addAndMakeVisible (bar);
    addAndMakeVisible (patchPanel);
    patchPanel.grid.getCopies = [this] { return left.availableDevices.getTreeAndSlider().getCopies(); };
}

MainPanel::~MainPanel()
{
    releaseMembers (*this);
}

void MainPanel::resized()
{
    Component* items[] = { &left, &bar, &patchPanel };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void MainPanel::lookAndFeelChanged()
{
    fillColour = GuiPalette::baseColour;
    repaint();
}

PatchWindow::PatchWindow()
    : SnapWindow (7, TRANS ("Patch Window"))
{
    mainPanel = new MainPanel();
    setContentOwned (mainPanel, false); // the window keeps its stored or default place and size
    HalvixDatabase::getInstance()->addObserver (this);
    setVisible (true);
}

PatchWindow::~PatchWindow()
{
    HalvixDatabase::getInstance()->removeObserver (this);
    if (auto* main = getToolWindowHost())
        main->patchWindowClosed (this);
}

void PatchWindow::closeButtonPressed()
{
    closeToolWindow (this);
}

void PatchWindow::dbChanged (const char* table, int, int)
{
    // A patch edit is followed by the main window's follower; the grid and the
    // table hear of their own table themselves.
    if (isLibraryTable (table))
        followPatchChange (true);
}

void PatchWindow::rebuildLibraryViews()
{
    getTreeAndSlider().rebuildTree();
    getPatchedFixtures().refresh();
    getGrid().reload();
}

ToolWindowMaker makePatchWindowMaker()
{
    ToolWindowMaker maker;
    maker.create = [] (int) -> SnapWindow* { return new PatchWindow(); };
    return maker;
}

void registerPatchWindow()
{
    setToolWindowMaker (ToolWindowKind::patch, makePatchWindowMaker());
    registerFixtureImportWindow();
}
