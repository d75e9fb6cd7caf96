/*
    One row of PatchedFixtures: a fixture placed on the DMX address space
    (universe and channel counted from 0), naming its fixture mode (-1 for the
    built-in generic dimmer) and its device number. The scripting thread reads
    these while a script runs; everything else uses them on the message thread.
*/
#pragma once

#include "database/DbModel.h"

class PatchedFixtureModel : public DbModel
{
public:
    explicit PatchedFixtureModel (int rowId = 0) : DbModel ("PatchedFixtures", "PatchedFixtureID", rowId) {}

    void create (int fixtureModeId, int universe, int channel, int deviceNumber, const juce::String& customName);
    void deleteFixture();
    void findByDeviceNumber (int deviceNumber);

    // Ordered by one of the table's own columns ("DeviceNumber", "DmxChannel"); empty for any other name.
    static std::vector<PatchedFixtureModel> getAll (const juce::String& orderColumn);

    int getDmxUniverse() const { return getIntColumn ("DmxUniverse"); }
    int getDmxChannel() const { return getIntColumn ("DmxChannel"); }
    int getFixtureModeId() const { return getIntColumn ("FixtureModeID"); }
    int getDeviceNumber() const { return getIntColumn ("DeviceNumber"); }
    // The stored name, whole: views cut it where they draw it (shownOutsideText).
    juce::String getCustomName() const { return getStringColumn ("CustomName"); }

    // "universe:channel", both counted from 1.
    juce::String getAddressText() const;
    juce::String getDeviceNumberText() const;
};

// True when every listed fixture uses the fixture mode of the first (or the list is empty).
bool haveSameFixtureMode (const std::vector<int>& patchedFixtureIds);
