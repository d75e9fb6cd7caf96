/*
    One view of the device browser that keeps its own list of selected
    devices, in the order in which they were selected: the "List" tree, the
    "Grid" and the "Physical" plan each implement it, and the selection
    service reaches them only through it. DeviceSelectionList is the plain
    form: a list of patched devices with no drawing, which the device browser
    uses for a view it does not show. Message thread only.
*/
#pragma once

#include <vector>

class DeviceSelectionView
{
public:
    virtual ~DeviceSelectionView() = default;

    // Clears the selection first unless addToSelection; then selects each listed
    // device that the view shows, in the given order. Unpatched numbers are skipped.
    virtual void selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection) = 0;
    // Empties the selection and forgets the anchor of a Shift range, so the
    // next Shift-click selects only the device clicked, in every view alike.
    void clearSelection()
    {
        selectDevices ({}, false);
        forgetRangeAnchor();
    }
    virtual std::vector<int> getSelectedDeviceNumbers() const = 0;
    virtual std::vector<int> getSelectedPatchedFixtureIds() const = 0;
    // Rebuilds the view's items from the patch; the selection keeps no deleted item.
    virtual void rebuild() = 0;

protected:
    virtual void forgetRangeAnchor() {}
};

class DeviceSelectionList : public DeviceSelectionView
{
public:
    void selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection) override;
    std::vector<int> getSelectedDeviceNumbers() const override;
    std::vector<int> getSelectedPatchedFixtureIds() const override;
    void rebuild() override;

private:
    struct Entry
    {
        int deviceNumber;
        int patchedFixtureId;
    };
    std::vector<Entry> selected;
};
