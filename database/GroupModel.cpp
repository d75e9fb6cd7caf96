#include "database/GroupModel.h"

#include "database/TableChangeCount.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{
// Every group's devices from one read of GroupDevices, kept while no row of it
// changed but those a group's own write reports: a load asks for the devices of a
// group per tweak, and the table has no index on GroupID (a query per group would
// read all of it each time).
class GroupDevicesCopy
{
public:
    std::vector<int> devicesOf (int groupId)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto count = getTableChangeCount ("GroupDevices");
        if (! readAtCount || *readAtCount != count)
        {
            read();
            readAtCount = count;
        }
        const auto found = devices.find (groupId);
        return found == devices.end() ? std::vector<int>() : found->second;
    }

    // Called after one group's rows were rewritten on this thread, inside the write's own
    // transaction (its rollback changes the count again), only when every statement of the
    // write succeeded: one undone after its rows changed was counted all the same. A copy that
    // was the table at countBefore takes the group's devices as written, when the rows counted
    // since are exactly those the write deleted and inserted: a write of anyone else leaves
    // the copy to be read again.
    void groupWritten (int groupId, uint64_t countBefore, const std::vector<int>& devicesNow)
    {
        const std::lock_guard<std::mutex> l (lock);
        if (! readAtCount || *readAtCount != countBefore)
            return;
        const auto found = devices.find (groupId);
        const size_t rowsBefore = found == devices.end() ? 0 : found->second.size();
        const auto count = getTableChangeCount ("GroupDevices");
        if (count - countBefore != rowsBefore + devicesNow.size())
            return;
        if (devicesNow.empty())
            devices.erase (groupId);
        else
            devices[groupId] = devicesNow;
        readAtCount = count;
    }

private:
    void read()
    {
        struct Row
        {
            int group, order, device;
        };
        std::vector<Row> rows;
        // Row order, then each group in OrderInGroup order, ties in row order, as a query per group gives them.
        for (auto q = HalvixDatabase::getInstance()->execQuery (
                 "SELECT GroupID, OrderInGroup, DeviceNumber FROM GroupDevices ORDER BY rowid");
             ! q.eof(); q.nextRow())
            rows.push_back ({ q.getIntField (0, 0), q.getIntField (1, 0), q.getIntField (2, 0) });
        std::stable_sort (rows.begin(), rows.end(),
                          [] (const Row& a, const Row& b) { return a.group != b.group ? a.group < b.group : a.order < b.order; });
        devices.clear();
        for (auto& row : rows)
            devices[row.group].push_back (row.device);
    }

    std::mutex lock;
    std::optional<uint64_t> readAtCount;
    std::unordered_map<int, std::vector<int>> devices;
};

GroupDevicesCopy& groupDevicesCopy()
{
    static GroupDevicesCopy copy;
    return copy;
}
} // namespace

std::vector<int> GroupModel::getDeviceNumbers() const
{
    return groupDevicesCopy().devicesOf (getId());
}

juce::String GroupModel::getName() const
{
    return getStringColumn ("Name");
}

int GroupModel::isLibraryGroup() const
{
    return getIntColumn ("IsLibraryGroup");
}

juce::String GroupModel::getDisplayName() const
{
    if (isLibraryGroup() == 1)
        return getName();
    return formatDeviceList (getDeviceNumbers());
}

juce::String GroupModel::formatDeviceList (const std::vector<int>& numbers)
{
    juce::String text;
    if (numbers.empty())
        return text;

    text << numbers[0];
    bool runOpen = false;
    for (size_t i = 1; i < numbers.size(); ++i)
    {
        const int previous = numbers[i - 1];
        if (numbers[i] == previous + 1)
        {
            runOpen = true;
            continue;
        }
        if (runOpen)
            text << "/" << previous;
        text << "," << numbers[i];
        runOpen = false;
    }
    if (runOpen)
        text << "/" << numbers.back();
    return text;
}

bool GroupModel::isUsedByTweaks() const
{
    return hasRows ("SELECT * FROM Tweaks WHERE GroupID=" + juce::String (getId()));
}

bool GroupModel::isUsedByLooks() const
{
    return isUsedByTweaks() || hasRows ("SELECT * FROM CuesHavePalettes WHERE GroupID=" + juce::String (getId()));
}

bool GroupModel::insertDevices (const std::vector<int>& deviceNumbers)
{
    bool stored = true;
    for (size_t i = 0; i < deviceNumbers.size(); ++i)
        if (database().execDML ("INSERT INTO GroupDevices(GroupID, DeviceNumber, OrderInGroup) VALUES("
                                + juce::String (getId()) + "," + juce::String (deviceNumbers[i]) + ","
                                + juce::String ((int) i) + ")")
            < 0)
            stored = false;
    return stored;
}

void GroupModel::setDevices (std::vector<int> deviceNumbers)
{
    // One transaction with the delete: a failing insert leaves the group as it was, not empty.
    {
        const ScopedTransaction transaction;
        const auto countBefore = getTableChangeCount ("GroupDevices");
        const bool deleted = database().execDML ("DELETE FROM GroupDevices WHERE GroupID=" + juce::String (getId())) >= 0;
        if (insertDevices (deviceNumbers) && deleted)
            groupDevicesCopy().groupWritten (getId(), countBefore, deviceNumbers);
    }
    announce();
}

void GroupModel::create (bool isLibrary, const juce::String& name, const juce::String& folder,
                         std::vector<int> deviceNumbers, int number)
{
    if (number == -1)
        number = nextFreeNumber ("IsLibraryGroup=1");

    int newId = 0;
    {
        const ScopedTransaction transaction;
        newId = database().execInsert ("INSERT INTO Groups(IsLibraryGroup, Name, Number, Folder) VALUES("
                                       + juce::String (isLibrary ? 1 : 0) + ",'" + escapedForSql (name) + "',"
                                       + juce::String (number) + ",'" + escapedForSql (folder) + "')");
        setId (newId);
        // A failed insert leaves the handle on no group and writes no devices.
        if (newId != 0)
        {
            const auto countBefore = getTableChangeCount ("GroupDevices");
            if (insertDevices (deviceNumbers))
                groupDevicesCopy().groupWritten (newId, countBefore, deviceNumbers);
        }
    }

    if (isLibrary && newId != 0)
        announce();
}

GroupModel::DeleteResult GroupModel::deleteGroup()
{
    // Checked first, so a group that is still used never loses its devices.
    if (isUsedByLooks())
        return DeleteResult::usedByLooks;
    const ScopedTransaction transaction;
    const auto countBefore = getTableChangeCount ("GroupDevices");
    if (database().execDML ("DELETE FROM GroupDevices WHERE GroupID=" + juce::String (getId())) >= 0)
        groupDevicesCopy().groupWritten (getId(), countBefore, {});
    database().execQuery ("DELETE FROM Groups WHERE GroupID=" + juce::String (getId()));
    return DeleteResult::deleted;
}

juce::String GroupModel::getDeleteRefusedText()
{
    return "The group is still used by looks and was not deleted.";
}

bool GroupModel::findLibraryGroupByNumber (int number)
{
    return findFirst ("SELECT * FROM Groups WHERE IsLibraryGroup=1 AND Number=" + juce::String (number));
}

bool GroupModel::findLibraryGroupByName (const juce::String& name)
{
    return findFirst ("SELECT * FROM Groups WHERE IsLibraryGroup=1 AND Name='" + escapedForSql (name) + "'");
}

bool GroupModel::findByName (const juce::String& name)
{
    return findFirst ("SELECT * FROM Groups WHERE Name='" + escapedForSql (name) + "'");
}

std::vector<GroupModel> GroupModel::getLibraryGroups()
{
    return makeModels<GroupModel> (queryIds ("SELECT GroupID FROM Groups WHERE IsLibraryGroup=1 ORDER BY Number"));
}
