/*
    The device browser window: the one place where fixtures are selected. It
    holds the current group and its three views (the "List" tree, the
    "Physical" plan and the "Grid"), each keeping its own selection list; the
    active tab decides which list counts. The programmer it tells of a
    selection is the one open at that moment (DeviceSelection); the window's
    opening and its closing tell it too, as a selection of nothing. After a change
    of the patch its views are rebuilt once, after the one reload of the
    fixture proxies (PatchFollower). Until a view is shown in a tab it is a
    plain DeviceSelectionList. One instance at a time, in the global
    devicesWindow (getDevicesWindow gives it typed).
    Message thread only.
*/
#pragma once

#include "app/SnapWindow.h"
#include "editors/DeviceSelectionView.h"

#include <array>
#include <memory>
#include <vector>

class DevicesWindow : public SnapWindow,
                      public DragAndDropContainer
{
public:
    DevicesWindow();
    ~DevicesWindow() override;

    void closeButtonPressed() override;

    // The active tab's selection, in selection order.
    std::vector<int> getSelectedDeviceNumbers() const;
    std::vector<int> getSelectedPatchedFixtureIds() const;
    // Selects the devices in the tree, the plan and the grid; unless quiet, the
    // open programmer follows. Nothing happens when the tree already holds
    // exactly these numbers in this order.
    void setSelectedDeviceNumbers (const std::vector<int>& deviceNumbers, bool addToSelection, bool quiet);
    void resetCurrentGroup() { currentGroupId = -1; }

    // The views in the service's order: tree, plan, grid. A tab's real view replaces the plain list.
    enum ViewIndex { treeView, planView, gridView };
    DeviceSelectionView& getView (ViewIndex index) const { return *views[(size_t) index]; }
    void setView (ViewIndex index, DeviceSelectionView* view);
    // A view's own gesture changed its selection: the other views, the programmer and the highlight follow.
    void viewSelectionChanged (ViewIndex from);
    // The name of the tab shown ("List", "Grid", "Physical", translated); "List" without tabs.
    String getCurrentTabName() const;

    int currentGroupId = -1;

private:
    DeviceSelectionView& activeView() const;

    std::array<DeviceSelectionList, 3> plainViews;
    std::array<DeviceSelectionView*, 3> views { &plainViews[0], &plainViews[1], &plainViews[2] };

    JUCE_DECLARE_NON_COPYABLE (DevicesWindow)
};

// devicesWindow as a DevicesWindow, or null while the device browser is closed.
DevicesWindow* getDevicesWindow();
// Lets the main window's "Device Browser" button make the window.
void registerDevicesWindow();
