// The device selection service: order of the selection, setting, clearing,
// groups made from it, the current group and the highlight layer, on a show
// patched with the shipped fixtures.
#include "ProgrammerFixture.h"
#include "database/GroupModel.h"

namespace
{
using Numbers = std::vector<int>;

// Adds two lookups to the programmer fixture: device numbers to patched fixture ids, so both forms
// of a selection can be compared in order, and a channel's value in the highlight layer. Each test
// opens the windows it needs and sets the global highlightMode itself.
struct DeviceSelection : ProgrammerFixture
{
    // The patched fixture ids of device numbers, in the given order.
    static Numbers idsOf (const Numbers& devices)
    {
        Numbers ids;
        for (int d : devices)
        {
            PatchedFixtureModel row;
            row.findByDeviceNumber (d);
            ids.push_back (row.getId());
        }
        return ids;
    }

    // Returns -1 both when there is no highlight layer and when the layer lacks the channel. This
    // keeps an absent channel apart from one held at 0, which is a real highlight value for a
    // strobe.
    static int highlightAt (int channel)
    {
        return highlightLayer != nullptr && highlightLayer->hasChannelAt (0, channel)
                   ? highlightLayer->getStaticValueAt (0, channel) : -1;
    }
};
} // namespace

TEST_F (DeviceSelection, keepsTheOrderInWhichDevicesWereSelectedAndSkipsUnpatchedOnes)
{
    auto& browser = openDevicesWindow();
    // The first flag adds to the selection instead of replacing it; the second keeps an open
    // programmer from following. 99 is not patched, so it drops out and the rest close up as 5, 2,
    // 1.
    browser.setSelectedDeviceNumbers ({ 5, 2, 99, 1 }, false, false);
    EXPECT_EQ (browser.getSelectedDeviceNumbers(), (Numbers { 5, 2, 1 }));
    EXPECT_EQ (getSelectedPatchedFixtureIds(), idsOf ({ 5, 2, 1 }));

    browser.setSelectedDeviceNumbers ({ 3 }, true, false);
    EXPECT_EQ (browser.getSelectedDeviceNumbers(), (Numbers { 5, 2, 1, 3 }));
    for (auto view : { DevicesWindow::treeView, DevicesWindow::planView, DevicesWindow::gridView })
        EXPECT_EQ (browser.getView (view).getSelectedDeviceNumbers(), (Numbers { 5, 2, 1, 3 }));
}

TEST_F (DeviceSelection, theSameNumbersInTheSameOrderChangeNothingButAnotherOrderSelectsAgain)
{
    highlightMode = true;
    auto& browser = openDevicesWindow();
    browser.setSelectedDeviceNumbers ({ 4, 6 }, false, false);
    // Channels count from 0 here, and device 4's dimmer is channel 40.
    ASSERT_EQ (highlightAt (40), 255);
    highlightLayer->clear(); // shows whether the next call updates the highlight

    browser.setSelectedDeviceNumbers ({ 4, 6 }, false, false);
    // Still -1: the repeated call left the emptied layer alone.
    EXPECT_EQ (highlightAt (40), -1);

    browser.setSelectedDeviceNumbers ({ 6, 4 }, false, false);
    EXPECT_EQ (browser.getSelectedDeviceNumbers(), (Numbers { 6, 4 }));
    EXPECT_EQ (highlightAt (40), 255);
}

TEST_F (DeviceSelection, aGroupBecomesCurrentAndSelectsItsDevicesEvenWhenEmpty)
{
    auto& browser = openDevicesWindow();
    // The first argument of create tells a library group (true) from a private one (false). The
    // devices are given as 3, 1 so that a sorted result would fail.
    GroupModel front, empty;
    front.create (true, "front", {}, { 3, 1 }, -1);
    empty.create (true, "none", {}, {}, -1);

    selectDeviceGroup (front.getId());
    EXPECT_EQ (getCurrentDeviceGroup(), front.getId());
    EXPECT_EQ (browser.getSelectedDeviceNumbers(), (Numbers { 3, 1 }));

    // The empty group has to replace the selection 3, 1 left by the group before it, not leave it
    // standing.
    selectDeviceGroup (empty.getId());
    EXPECT_EQ (getCurrentDeviceGroup(), empty.getId());
    EXPECT_TRUE (browser.getSelectedDeviceNumbers().empty());

    // Gives the clear something to remove, since the empty group left nothing selected.
    browser.setSelectedDeviceNumbers ({ 2 }, false, false);
    clearDeviceSelection (false);
    EXPECT_EQ (getCurrentDeviceGroup(), -1);
    EXPECT_TRUE (browser.getSelectedDeviceNumbers().empty());
}

TEST_F (DeviceSelection, everyOperationWaitsForTheDeviceBrowser)
{
    // No devices window is open in this test, so these calls must leave the current group at -1
    // and the selection empty.
    selectDeviceGroup (1);
    setCurrentDeviceGroup (4);
    EXPECT_EQ (getCurrentDeviceGroup(), -1);
    EXPECT_TRUE (getSelectedPatchedFixtureIds().empty());
    EXPECT_FALSE (recordSelectionAsGroupByName ("anything"));
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Groups WHERE Name='anything'"), 0);
}

TEST_F (DeviceSelection, recordsTheSelectionAsALibraryGroupUnlessTheNameOrNumberIsTaken)
{
    select ({ 3, 1, 2 });
    // A name is taken by library groups only, never by the private group of a tweak.
    GroupModel privateGroup;
    privateGroup.create (false, "mine", {}, { 1 }, -1);
    // The first call succeeds although a private "mine" exists; it creates a library group, and
    // that one makes the second call fail.
    EXPECT_TRUE (recordSelectionAsGroupByName ("mine"));
    EXPECT_FALSE (recordSelectionAsGroupByName ("mine"));

    EXPECT_TRUE (recordSelectionAsGroupByName ("stage left"));
    GroupModel byName;
    ASSERT_TRUE (byName.findByName ("stage left"));
    EXPECT_EQ (byName.getDeviceNumbers(), (Numbers { 3, 1, 2 }));
    EXPECT_EQ (byName.isLibraryGroup(), 1);

    EXPECT_TRUE (recordSelectionAsGroupByNumber (12));
    GroupModel byNumber;
    ASSERT_TRUE (byNumber.findLibraryGroupByNumber (12));
    // A group recorded by number gets its name from that number.
    EXPECT_EQ (byNumber.getName(), "Group 12");
    EXPECT_FALSE (recordSelectionAsGroupByNumber (12));
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Groups WHERE Number=12"), 1);
}

TEST_F (DeviceSelection, highlightLightsTheSelectedFixturesWithTheirLibraryValues)
{
    highlightMode = true;
    select ({ 4, 1 });
    EXPECT_EQ (highlightAt (40), 255); // a generic dimmer
    for (int channel : { 0, 1, 2, 3 })
        EXPECT_EQ (highlightAt (channel), 255) << channel; // dimmer and colour of the par
    EXPECT_EQ (highlightAt (4), 0);                        // its strobe highlights at 0
    EXPECT_EQ (output (40), 255);

    clearDeviceSelection (false);
    EXPECT_EQ (highlightAt (40), -1);
    // With the highlight gone nothing else drives the dimmer, so the output falls from 255 to 0.
    EXPECT_EQ (output (40), 0);
}

TEST_F (DeviceSelection, highlightOffEmptiesTheLayerAndItComesBackAtTheBottom)
{
    // The programmer is opened first so that the engine has another layer to compare with; alone,
    // the highlight would be top and bottom at once.
    openProgrammer();
    highlightMode = true;
    select ({ 4 });
    EXPECT_EQ (engine().getTopLayer(), highlightLayer);

    highlightMode = false;
    // Setting highlightMode does not touch the layer by itself; this call applies it.
    updateHighlightLayer();
    EXPECT_EQ (highlightAt (40), -1);
    EXPECT_NE (engine().getTopLayer(), highlightLayer);
    EXPECT_FALSE (engine().containsLayer (highlightLayer)) << "an empty highlight leaves the engine's stack";

    highlightMode = true;
    updateHighlightLayer();
    EXPECT_EQ (highlightAt (40), 255);
    EXPECT_NE (engine().getTopLayer(), highlightLayer);
}

TEST_F (DeviceSelection, withTheDeviceBrowserClosedTheHighlightStaysEmpty)
{
    highlightMode = true;
    select ({ 4 });
    closeDevicesWindow();
    // The mode is still on, so this call would fill the layer again if it ignored the closed
    // browser.
    updateHighlightLayer();
    EXPECT_EQ (highlightAt (40), -1);
}

TEST_F (DeviceSelection, theOpenProgrammerFollowsUnlessQuiet)
{
    auto& browser = openDevicesWindow();
    openProgrammer();

    browser.setSelectedDeviceNumbers ({ 1 }, false, true);
    EXPECT_TRUE (panel().getAttributePanel().getLastSelection().empty());
    // Uses another device than the quiet call, because the same numbers again would count as no
    // change and the programmer would not be told.
    browser.setSelectedDeviceNumbers ({ 2 }, false, false);
    EXPECT_EQ (panel().getAttributePanel().getLastSelection(), idsOf ({ 2 }));

    // A selection after the programmer went reaches nothing (and nothing that went).
    delete programmerWindow;
    EXPECT_EQ (getOpenProgrammerPanel(), nullptr);
    // Nothing is expected of these two calls except that they return without reaching the deleted
    // panel.
    browser.setSelectedDeviceNumbers ({ 3 }, false, false);
    clearDeviceSelection (false);
}
