/*
 * Stores the patched fixtures of the show, finds them by device number and lists them in a chosen
 * order. Creating and deleting announce the change, while the searches only set the handle's id or
 * return new handles. Universe and channel are kept counting from 0 and raised by one only in the
 * text for the user.
 */
#include "database/PatchedFixtureModel.h"

#include "core/ConsoleLog.h"
#include "database/ShowSchema.h"

void PatchedFixtureModel::create (int fixtureModeId, int universe, int channel, int deviceNumber,
                                  const juce::String& customName)
{
    setId (database().execInsert (
        "INSERT INTO PatchedFixtures(FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) VALUES("
        + juce::String (fixtureModeId) + ",'" + escapedForSql (customName) + "'," + juce::String (universe) + ","
        + juce::String (channel) + "," + juce::String (deviceNumber) + ")"));
    announce();
}

void PatchedFixtureModel::deleteFixture()
{
    database().execQuery ("DELETE FROM PatchedFixtures WHERE PatchedFixtureID=" + juce::String (getId()));
    announce();
}

// Without a match the id becomes 0, which callers test to recognise an unpatched number; the
// handle's earlier row is forgotten either way.
void PatchedFixtureModel::findByDeviceNumber (int deviceNumber)
{
    setId (queryInt ("SELECT PatchedFixtureID FROM PatchedFixtures WHERE DeviceNumber=" + juce::String (deviceNumber)));
}

std::vector<PatchedFixtureModel> PatchedFixtureModel::getAll (const juce::String& orderColumn)
{
    // The column name goes into SQL unquoted: only the table's own columns pass.
    if (! ShowSchema::isKnownColumn ("PatchedFixtures", orderColumn))
    {
        jassertfalse;
        logToConsole (juce::translate ("Refused to order patched fixtures by '$1'").replace ("$1", orderColumn));
        // An unknown column gives an empty list, not an unsorted one.
        return {};
    }
    return makeModels<PatchedFixtureModel> (
        queryIds ("SELECT PatchedFixtureID FROM PatchedFixtures ORDER BY " + orderColumn));
}

// Universe 0, channel 99 is shown as "1:100".
juce::String PatchedFixtureModel::getAddressText() const
{
    return juce::String (getDmxUniverse() + 1) + ":" + juce::String (getDmxChannel() + 1);
}

juce::String PatchedFixtureModel::getDeviceNumberText() const
{
    return juce::String (getDeviceNumber());
}

// An empty list and a single fixture count as the same mode. The loop stops at the first
// difference, which saves the remaining queries.
bool haveSameFixtureMode (const std::vector<int>& patchedFixtureIds)
{
    auto modeOf = [] (int id)
    {
        auto q = HalvixDatabase::getInstance()->execQuery (
            "SELECT FixtureModeID FROM PatchedFixtures WHERE PatchedFixtureID=" + juce::String (id));
        // A missing fixture counts as mode 0, so it differs from a patched one with a real mode,
        // while two missing ones are equal.
        return q.eof() ? 0 : q.getIntField (0, 0);
    };

    if (patchedFixtureIds.empty())
        return true;
    const int first = modeOf (patchedFixtureIds.front());
    for (size_t i = 1; i < patchedFixtureIds.size(); ++i)
        if (modeOf (patchedFixtureIds[i]) != first)
            return false;
    return true;
}
