/*
 * Keeps a device selection as a plain ordered list with nothing drawn. selectDevices looks up each
 * number not yet listed in the patch and stores the fixture id beside it, so both getters answer
 * without another lookup; rebuild takes the same path again to refresh those ids.
 */
#include "editors/DeviceSelectionView.h"
#include "database/PatchedFixtureModel.h"

#include <algorithm>

void DeviceSelectionList::selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection)
{
    if (! addToSelection)
        selected.clear();
    for (int number : deviceNumbers)
    {
        const bool listed = std::any_of (selected.begin(), selected.end(),
                                         [number] (const Entry& e) { return e.deviceNumber == number; });
        if (listed)
            continue;
        PatchedFixtureModel row;
        row.findByDeviceNumber (number);
        if (row.getId() > 0)
            selected.push_back ({ number, row.getId() });
    }
}

std::vector<int> DeviceSelectionList::getSelectedDeviceNumbers() const
{
    std::vector<int> numbers;
    for (auto& e : selected)
        numbers.push_back (e.deviceNumber);
    return numbers;
}

std::vector<int> DeviceSelectionList::getSelectedPatchedFixtureIds() const
{
    std::vector<int> ids;
    for (auto& e : selected)
        ids.push_back (e.patchedFixtureId);
    return ids;
}

void DeviceSelectionList::rebuild()
{
    // Selected again by device number: a device that left the patch drops out.
    const auto numbers = getSelectedDeviceNumbers();
    // Works on a copy, since selectDevices empties the list before it adds the numbers.
    selectDevices (numbers, false);
}
