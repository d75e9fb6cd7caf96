// The patch and the fixture-library rows, against the library the build generates.
#include "database/FdFixtureModeModel.h"
#include "database/FdFixtureModel.h"
#include "database/FdManufacturerModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "support/ScriptedDialogService.h"
#include "FixtureLibraryHelpers.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Checks that patch rows and the fixture-library rows they refer to read back as stored, through a
// real show file. The tests of the fixture class start on a new show in its own temporary folder,
// patch fixtures by mode id and read them back through the models; that mode id is what leads from
// a show's row into the library. Database errors surface as dialog boxes, so an empty box list is
// part of the expected result. The last test brings its own small library, which has to be in
// place before the show is created.
constexpr int movingHeadMode = 900007;
constexpr int rgbParMode = 900002;

class PatchedFixtureModelTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs and closes the database.
    void SetUp() override { ASSERT_TRUE (createShowDatabase (show.getFullPathName())); }
    void TearDown() override { HalvixDatabase::getInstance()->close(); }

    // Universe and channel count from 0. If the insert fails, the returned model has id 0, as the
    // duplicate test checks.
    PatchedFixtureModel patch (int mode, int universe, int channel, int device, const juce::String& name = {})
    {
        PatchedFixtureModel f;
        f.create (mode, universe, channel, device, name);
        return f;
    }

    // Our own manufacturers sit among the converted collection's, ordered by name.
    static FdManufacturerModel manufacturerNamed (const juce::String& name)
    {
        for (auto& m : FdManufacturerModel::getAll())
            if (m.getStringColumn ("Name") == name)
                return m;
        return FdManufacturerModel (0);
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    // Built from folder, so it must stay declared after it. TearDown closes the database before
    // folder's destructor deletes the file.
    juce::File show = folder.file ("patch.lsf");
};
} // namespace

TEST_F (PatchedFixtureModelTest, aNewShowAttachesTheGeneratedLibrary)
{
    ASSERT_TRUE (HalvixDatabase::getFixtureLibraryFile().existsAsFile());
    auto manufacturers = FdManufacturerModel::getAll();
    EXPECT_GT (manufacturers.size(), 100u);
    EXPECT_EQ (manufacturerNamed ("Brightwater Lighting").getId(), 1);
    EXPECT_EQ (manufacturerNamed ("Kestrel Stage Systems").getId(), 2);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (PatchedFixtureModelTest, libraryWalkFromManufacturerToChannels)
{
    auto fixtures = manufacturerNamed ("Kestrel Stage Systems").getFixtures();
    // ASSERT, not EXPECT: fixtures[1] would read past the end of a shorter list.
    ASSERT_EQ (fixtures.size(), 2u);
    auto modes = fixtures[1].getModes();
    ASSERT_EQ (modes.size(), 1u);
    EXPECT_EQ (modes[0].getId(), movingHeadMode);
    EXPECT_EQ (modes[0].getFullName(), "Spot 250 Moving Head:14 Channel");

    auto channels = modes[0].getChannels();
    ASSERT_EQ (channels.size(), 14u);
    EXPECT_EQ (channels[1].getStringColumn ("Name"), "Pan Fine");
    EXPECT_EQ (channels[1].getIntColumn ("Category"), 1);
    EXPECT_EQ (channels[1].getIntColumn ("Subcategory"), 3);

    // Mode -1 is the dimmer: its full name has no "fixture:mode" colon, and its one channel has id
    // -1 too.
    FdFixtureModeModel dimmer (-1);
    EXPECT_EQ (dimmer.getFullName(), "Dimmer");
    auto dimmerChannels = dimmer.getChannels();
    ASSERT_EQ (dimmerChannels.size(), 1u);
    EXPECT_EQ (dimmerChannels[0].getId(), -1);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (PatchedFixtureModelTest, createFindReadAndDelete)
{
    // The apostrophe would end an SQL string early if the name went into the statement unescaped.
    auto first = patch (movingHeadMode, 0, 16, 101, "Stage left's spot");
    auto second = patch (-1, 1, 0, 5);
    EXPECT_EQ (first.getId(), 1);
    EXPECT_EQ (second.getId(), 2);

    PatchedFixtureModel found;
    found.findByDeviceNumber (101);
    EXPECT_EQ (found.getId(), 1);
    // Stored from 0, shown from 1: universe 0 and channel 16 read "1:17".
    EXPECT_EQ (found.getAddressText(), "1:17");
    EXPECT_EQ (found.getDeviceNumberText(), "101");
    EXPECT_EQ (found.getCustomName(), "Stage left's spot");
    EXPECT_EQ (found.getFixtureModeId(), movingHeadMode);
    EXPECT_EQ (FdFixtureModeModel (found.getFixtureModeId()).getFullName(), "Spot 250 Moving Head:14 Channel");

    PatchedFixtureModel missing;
    // No row has device 999, so the model ends with id 0, and its columns read as 0 and empty
    // text.
    missing.findByDeviceNumber (999);
    EXPECT_EQ (missing.getId(), 0);
    EXPECT_EQ (missing.getDmxChannel(), 0);
    EXPECT_EQ (missing.getCustomName(), "");

    std::vector<int> order;
    for (auto& f : PatchedFixtureModel::getAll ("DeviceNumber"))
        order.push_back (f.getDeviceNumber());
    // Device 101 was patched first, so insertion order would give { 101, 5 }.
    EXPECT_EQ (order, (std::vector<int> { 5, 101 }));

    first.deleteFixture();
    // The object keeps its id after its row is gone; the deletion shows in the list.
    EXPECT_EQ (first.getId(), 1);
    EXPECT_EQ (PatchedFixtureModel::getAll ("DmxChannel").size(), 1u);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (PatchedFixtureModelTest, duplicateDeviceNumberFailsWithoutTakingAnotherRowsId)
{
    patch (rgbParMode, 0, 0, 1);
    // Only the device number clashes; channels 0 and 3 differ. SQLite's last insert id is still 1
    // after the failed insert, so taking it unchecked would give clash the first row's id.
    auto clash = patch (rgbParMode, 0, 3, 1);
    EXPECT_EQ (clash.getId(), 0);
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_CONSTRAINT");
}

TEST_F (PatchedFixtureModelTest, orderingOnlyByTheTablesOwnColumns)
{
    patch (rgbParMode, 0, 0, 1);
    // Text that is not a column name yields an empty list. The read after it shows that the table
    // and its row are still there.
    EXPECT_TRUE (PatchedFixtureModel::getAll ("DeviceNumber; DROP TABLE PatchedFixtures").empty());
    EXPECT_EQ (PatchedFixtureModel::getAll ("DeviceNumber").size(), 1u);
}

TEST_F (PatchedFixtureModelTest, haveSameFixtureMode)
{
    const int dimA = patch (-1, 0, 0, 1).getId();
    const int dimB = patch (-1, 0, 1, 2).getId();
    const int parA = patch (rgbParMode, 0, 10, 3).getId();
    const int parB = patch (rgbParMode, 0, 20, 4).getId();

    struct Case
    {
        std::vector<int> ids;
        bool same;
    };
    // An empty list and a single id count as the same. In the last case the odd one comes third,
    // so comparing just the first two would give true.
    for (auto& c : { Case { {}, true }, Case { { parA }, true }, Case { { dimA, dimB }, true },
                     Case { { parA, parB }, true }, Case { { dimA, parA }, false },
                     Case { { parA, parB, dimB }, false } })
        EXPECT_EQ (haveSameFixtureMode (c.ids), c.same);
}

// Stands outside the fixture class, whose SetUp would create a show before this library could be
// put in place.
TEST (FixtureLibrary, testsBuildTheirOwnLibraryTheSameWay)
{
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    auto library = folder.file ("lib/Fixtures.lsf");
    library.getParentDirectory().createDirectory();
    // The later inserts name manufacturer 1 and fixture 1, the ids SQLite gives the first rows of
    // empty tables; mode id 5 is set outright.
    buildFixtureLibrary (library, "INSERT INTO FdManufacturers (Name) VALUES ('Test Works');"
                                  "INSERT INTO FdFixtures (ManufacturerID, Name) VALUES (1, 'Tiny');"
                                  "INSERT INTO FdFixtureModes (FixtureModeID, FixtureID, Name) VALUES (5, 1, '1ch');");
    ScopedFixtureLibrary scoped (library);
    ASSERT_TRUE (createShowDatabase (folder.file ("s.lsf").getFullPathName()));
    EXPECT_EQ (FdFixtureModeModel (5).getFullName(), "Tiny:1ch");
    // There is no TearDown here, so the show is closed by hand before folder deletes its files.
    HalvixDatabase::getInstance()->close();
    EXPECT_TRUE (dialogs->boxes().empty());
}
