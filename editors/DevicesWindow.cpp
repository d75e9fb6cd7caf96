/*
 * Keeps the device selections of three views in step and decides which one counts. The constructor
 * builds the tabs and puts the tree, plan and grid in place of the plain lists. A gesture in one
 * view then comes in through viewSelectionChanged and a selection from elsewhere through
 * setSelectedDeviceNumbers; both pass the numbers to the views before the programmer, unless kept
 * quiet, and the highlight layer follow. Queries read the view of the tab shown.
 */
#include "editors/DevicesWindow.h"
#include "app/ColouredBox.h"
#include "app/GuiPalette.h"
#include "app/ToolWindows.h"
#include "editors/DeviceGrid.h"
#include "editors/DevicePhysical.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesPanels.h"
#include "editors/DevicesTree.h"

DevicesWindow* getDevicesWindow()
{
    return dynamic_cast<DevicesWindow*> (devicesWindow);
}

DevicesWindow::DevicesWindow()
    : SnapWindow (2, TRANS ("Device Browser"))
{
    auto* tabs = new DevicesWindowTabs();
    tabs->setSize (500, 400);
    setView (treeView, &devicesTreePanel->getTree());
    setView (planView, &devicesPhysicalPanel->getPlan());
    setView (gridView, &devicesGridPanel->getGrid());
    setContentOwned (tabs, false);
    setVisible (true);
    // The plan draws from cached layers, which a look-and-feel change alone leaves in the old colours.
    onLookAndFeelApplied = [this] {
        // The cast fails while a plain list stands in for the plan; then only the repaint is left
        // to do.
        if (auto* plan = dynamic_cast<DevicePhysical*> (&getView (planView)))
            plan->paletteChanged();
        repaint();
    };
    // A new browser selects nothing: the open programmer lets go of what an earlier one selected.
    programmerFollowsSelection();
}

DevicesWindow::~DevicesWindow()
{
    onLookAndFeelApplied = nullptr;
    // The plain lists go back in before the tabs are deleted with the real views in them, so views
    // never points at a freed component.
    for (auto index : { treeView, planView, gridView })
        setView (index, nullptr);
    clearContentComponent();
    if (auto* main = getToolWindowHost(); main != nullptr && ! main->isClosing())
        main->devicesWindowClosed (this);
}

void DevicesWindow::closeButtonPressed()
{
    closeToolWindow (this);
}

void DevicesWindow::setView (ViewIndex index, DeviceSelectionView* view)
{
    // Null puts the plain list back, so an entry is never null and getView can dereference it
    // unchecked.
    views[(size_t) index] = view != nullptr ? view : &plainViews[(size_t) index];
}

void DevicesWindow::viewSelectionChanged (ViewIndex from)
{
    // The other views follow first, so whatever tab is shown reports the new selection.
    const auto numbers = getView (from).getSelectedDeviceNumbers();
    // The source view is left out: it already holds the selection in its own click order.
    const auto order = from == treeView ? std::array<ViewIndex, 2> { planView, gridView }
                       : from == gridView ? std::array<ViewIndex, 2> { treeView, planView }
                                          : std::array<ViewIndex, 2> { treeView, gridView };
    for (auto index : order)
        getView (index).selectDevices (numbers, false);
    programmerFollowsSelection();
    updateHighlightLayer();
}

String DevicesWindow::getCurrentTabName() const
{
    if (auto* tabs = dynamic_cast<TabbedComponent*> (getContentComponent()))
        return tabs->getCurrentTabName();
    return TRANS ("List");
}

DeviceSelectionView& DevicesWindow::activeView() const
{
    // Names are compared in translated form, as the tabs report them. Any name other than List or
    // Grid counts as the plan.
    const auto name = getCurrentTabName();
    if (name == TRANS ("List"))
        return getView (treeView);
    if (name == TRANS ("Grid"))
        return getView (gridView);
    return getView (planView);
}

std::vector<int> DevicesWindow::getSelectedDeviceNumbers() const
{
    return activeView().getSelectedDeviceNumbers();
}

std::vector<int> DevicesWindow::getSelectedPatchedFixtureIds() const
{
    return activeView().getSelectedPatchedFixtureIds();
}

void DevicesWindow::setSelectedDeviceNumbers (const std::vector<int>& deviceNumbers, bool addToSelection, bool quiet)
{
    if (getView (treeView).getSelectedDeviceNumbers() == deviceNumbers)
        return;

    for (auto index : { treeView, planView, gridView })
        getView (index).selectDevices (deviceNumbers, addToSelection);

    if (! quiet)
        programmerFollowsSelection();
    updateHighlightLayer();
}

void registerDevicesWindow()
{
    ToolWindowMaker maker;
    maker.create = [] (int) -> SnapWindow* { return new DevicesWindow(); };
    setToolWindowMaker (ToolWindowKind::devices, maker);
}
