/*
 * Lists the patched devices in a flat tree and keeps its own ordered selection beside the one
 * TreeView draws. rebuild fills the tree from the patch; a click goes from the item to
 * handleItemClick, which updates the list by the modifier keys, and then to the window. The list,
 * the index and the anchor hold plain pointers to items owned by the root, so they must be emptied
 * before those items are deleted.
 */
#include "editors/DevicesTree.h"
#include "core/OutsideText.h"
#include "database/PatchedFixtureModel.h"
#include "editors/DevicesWindow.h"

#include <algorithm>

DevicesTreeItem::DevicesTreeItem (DevicesTree& tree, int fixtureId, int number, const String& customName)
    : owner (tree), patchedFixtureId (fixtureId), deviceNumber (number)
{
    // A custom name comes from the show file: a long one is shown cut.
    text = number == 0 ? shownOutsideText (customName) : String (number) + ":" + shownOutsideText (customName);
}

void DevicesTreeItem::itemClicked (const MouseEvent& e)
{
    auto* window = getDevicesWindow();
    // A click changes the selection by hand, so it no longer stands for a group.
    if (window != nullptr)
        window->currentGroupId = -1;
    owner.handleItemClick (e.mods, this);
    if (window != nullptr)
        window->viewSelectionChanged (DevicesWindow::treeView);
}

DevicesTree::DevicesTree()
{
    setMultiSelectEnabled (true);
    setRootItemVisible (false);
    rebuild();
}

DevicesTree::~DevicesTree()
{
    // TreeView does not own its root, so it must let go before the root is deleted.
    setRootItem (nullptr);
}

void DevicesTree::rebuild()
{
    index.clear();
    allItems.clear();
    // The selection is lost here: a caller that wants to keep it reads the numbers first and
    // selects them again, as refreshDeviceBrowserViews does.
    selection.clear();
    anchor = nullptr;
    setRootItem (nullptr);
    root = std::make_unique<DevicesTreeItem> (*this, 0, 0, "Devices");
    setRootItem (root.get());
    root->setOpen (true);
    for (auto& row : PatchedFixtureModel::getAll ("DeviceNumber"))
    {
        auto* item = new DevicesTreeItem (*this, row.getId(), row.getDeviceNumber(), row.getCustomName());
        root->addSubItem (item);
        allItems.push_back (item);
        index[item->deviceNumber] = item;
    }
}

void DevicesTree::appendOnce (DevicesTreeItem* item)
{
    if (std::find (selection.begin(), selection.end(), item) == selection.end())
        selection.push_back (item);
}

void DevicesTree::handleItemClick (const ModifierKeys& mods, DevicesTreeItem* item)
{
    if (! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        selection.clear();

    if (mods.isCtrlDown())
    {
        if (auto it = std::find (selection.begin(), selection.end(), item); it != selection.end())
            selection.erase (it);
        else
            selection.push_back (item);
    }
    else if (mods.isShiftDown() && anchor != nullptr)
    {
        const auto a = (int) (std::find (allItems.begin(), allItems.end(), anchor) - allItems.begin());
        const auto c = (int) (std::find (allItems.begin(), allItems.end(), item) - allItems.begin());
        const int step = c >= a ? 1 : -1;
        // Walks from the anchor to the clicked item, so the order follows the direction: an anchor
        // at 5 and a click at 2 add 5, 4, 3, 2.
        for (int i = a;; i += step)
        {
            if (i >= 0 && i < (int) allItems.size())
                appendOnce (allItems[(size_t) i]);
            if (i == c)
                break;
        }
    }
    else
    {
        appendOnce (item);
    }
    anchor = item;
}

void DevicesTree::selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection)
{
    if (! addToSelection)
    {
        // Both must go: the rows TreeView marks and the ordered list the getters read.
        clearSelectedItems();
        selection.clear();
    }
    for (int number : deviceNumbers)
        if (auto* item = findItem (number))
        {
            // The false keeps the other rows marked, so the devices add up.
            item->setSelected (true, false, dontSendNotification);
            appendOnce (item);
        }
}

DevicesTreeItem* DevicesTree::findItem (int deviceNumber) const
{
    auto it = index.find (deviceNumber);
    return it != index.end() ? it->second : nullptr;
}

std::vector<int> DevicesTree::getSelectedDeviceNumbers() const
{
    std::vector<int> numbers;
    for (auto* item : selection)
        numbers.push_back (item->deviceNumber);
    return numbers;
}

std::vector<int> DevicesTree::getSelectedPatchedFixtureIds() const
{
    std::vector<int> ids;
    for (auto* item : selection)
        ids.push_back (item->patchedFixtureId);
    return ids;
}
