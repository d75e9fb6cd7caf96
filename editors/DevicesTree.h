/*
    The device browser's "List" view: a tree with one row per patched device
    in DeviceNumber order, keeping its own selection in the order the rows
    were clicked. The device browser rebuilds it when the patch changes.
    Message thread only.
*/
#pragma once

#include "app/HalvixTreeView.h"
#include "editors/DeviceSelectionView.h"

#include <map>
#include <memory>

class DevicesTree;

class DevicesTreeItem : public HalvixTreeItem
{
public:
    DevicesTreeItem (DevicesTree& tree, int patchedFixtureId, int deviceNumber, const String& customName);

    void itemClicked (const MouseEvent& e) override;
    var getDragSourceDescription() override { return "TreeView Items"; }
    bool mightContainSubItems() override { return deviceNumber == 0; }

    DevicesTree& owner;
    const int patchedFixtureId;
    const int deviceNumber;
};

class DevicesTree : public HalvixTreeView,
                    public DeviceSelectionView
{
public:
    DevicesTree();
    ~DevicesTree() override;

    void rebuild() override;
    // Applies a click with its modifier keys to the selection list.
    void handleItemClick (const ModifierKeys& mods, DevicesTreeItem* item);

    void selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection) override;
    std::vector<int> getSelectedDeviceNumbers() const override;
    std::vector<int> getSelectedPatchedFixtureIds() const override;

    DevicesTreeItem* findItem (int deviceNumber) const;
    int getNumDevices() const { return (int) allItems.size(); }

private:
    void forgetRangeAnchor() override { anchor = nullptr; }
    void appendOnce (DevicesTreeItem* item);

    std::unique_ptr<DevicesTreeItem> root;
    std::vector<DevicesTreeItem*> selection;
    DevicesTreeItem* anchor = nullptr;
    std::vector<DevicesTreeItem*> allItems;
    std::map<int, DevicesTreeItem*> index;
};
