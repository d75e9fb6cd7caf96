// The patch window over a real show file and the shipped fixture library:
// opened by the main window's button, drag patching onto the grid, the
// patched-fixtures table's editors and delete, and the fixture proxies and
// the engine's channel tables that follow the patch.
#include "../app/MainWindowFixture.h"
#include "support/PeerMouse.h"
#include "support/SceneLook.h"
#include "core/AttributeCategory.h"
#include "core/OutsideText.h"
#include "database/FdFixtureModeModel.h"
#include "database/PatchedFixtureModel.h"
#include "editors/PatchWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/PatchOperations.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace
{
// Over every frame the engine thread merges, the watched channels that came out 0.
class ZeroLevelWatcher final : public DmxMonitor
{
public:
    ZeroLevelWatcher (DmxEngine& e, std::vector<int> channels) : engine (e), watched (std::move (channels))
    {
        engine.setMonitor (this);
    }
    ~ZeroLevelWatcher() override { engine.setMonitor (nullptr); }

    void frameMerged (const uint8_t* output, int) override
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            ++frames;
            if (counting)
                for (int c : watched)
                    if (output[c] == 0)
                        zeros.insert (c);
        }
        merged.notify_all();
    }

    // Waits for two more frames (the second merged wholly after this call); false after 5 s.
    bool waitForFrames()
    {
        std::unique_lock<std::mutex> l (lock);
        const auto seen = frames;
        return merged.wait_for (l, std::chrono::seconds (5), [&] { return frames >= seen + 2; });
    }

    void startCounting()
    {
        const std::lock_guard<std::mutex> l (lock);
        counting = true;
    }

    std::set<int> zeroChannels()
    {
        const std::lock_guard<std::mutex> l (lock);
        return zeros;
    }

private:
    DmxEngine& engine;
    const std::vector<int> watched;
    std::mutex lock;
    std::condition_variable merged;
    uint64_t frames = 0;
    bool counting = false;
    std::set<int> zeros;
};

struct PatchWindowTest : MainWindowFixture
{
    PatchWindowTest()
    {
        setToolWindowMaker (ToolWindowKind::patch, makePatchWindowMaker());
        createWindow();
        // A show with nothing patched opens the patch window itself.
        EXPECT_TRUE (window().openShow (newShowFile ("Patch.lsf")));
        dialogs->clear();
    }

    ~PatchWindowTest() override
    {
        deleteWindow();
        DmxEngine::deleteInstance();
    }

    PatchWindow& patch() { return *dynamic_cast<PatchWindow*> (patchWindow); }
    PatchPanelGrid& grid() { return patch().getGrid(); }
    PatchedFixturesTbl& table() { return patch().getPatchedFixtures(); }
    TreeAndSlider& library() { return patch().getTreeAndSlider(); }

    // Selects the tree item at the path of shown texts and returns it.
    AvailableTreeItem* select (const StringArray& path)
    {
        TreeViewItem* item = library().tree.getRootItem();
        for (auto& text : path)
        {
            TreeViewItem* found = nullptr;
            for (int i = 0; item != nullptr && i < item->getNumSubItems() && found == nullptr; ++i)
                if (auto* sub = dynamic_cast<AvailableTreeItem*> (item->getSubItem (i)); sub != nullptr && sub->text == text)
                    found = sub;
            item = found;
        }
        if (item != nullptr)
            item->setSelected (true, true);
        return dynamic_cast<AvailableTreeItem*> (item);
    }

    // The selected item's drag over channel, its mode taken as a press on the item takes it.
    DragAndDropTarget::SourceDetails dragAt (int channel, const String& description = "AvailableDevice")
    {
        if (auto* item = dynamic_cast<AvailableTreeItem*> (library().tree.getSelectedItem (0)))
            library().takeDraggedMode (item->isMode ? item->fixtureModeId : 0);
        return { description, &library().tree, grid().getCellBounds (channel).getCentre().toInt() };
    }

    // Drags the selected item over channel (0-based) and drops it there; the hovered block's start.
    int drop (int channel, const String& typed)
    {
        const auto details = dragAt (channel);
        EXPECT_TRUE (grid().isInterestedInDragSource (details));
        grid().itemDragMove (details);
        const int offered = grid().getHoverStart();
        dialogs->answerFields ({ typed });
        grid().itemDropped (details);
        return offered;
    }

    // The operator's drag of a tree item onto the grid with real mouse events through the
    // window: pressed on the item's row, moved until the tree starts the framework's drag,
    // then over the channel. Where the release would drop it.
    Point<int> dragOnto (Mouse& mouse, TreeViewItem& item, int channel)
    {
        for (auto* parent = item.getParentItem(); parent != nullptr; parent = parent->getParentItem())
            parent->setOpen (true);
        library().tree.scrollToKeepItemVisible (&item);
        JuceTestEnvironment::runFor (20); // the tree lays its rows out asynchronously
        const auto row = item.getItemPosition (true);
        const auto from = mouse.at (library().tree, { row.getX() + 10, row.getCentreY() });
        const auto to = mouse.at (grid(), grid().getCellBounds (channel).getCentre().toInt());
        mouse.press (from);
        mouse.drag (from + Point<int> (10, 0));
        mouse.drag (to);
        return to;
    }

    std::vector<std::array<String, 6>> tableRows()
    {
        std::vector<std::array<String, 6>> rows;
        for (int r = 0; r < table().getNumRows(); ++r)
        {
            std::array<String, 6> row;
            for (int c = 1; c <= 6; ++c)
                row[(size_t) c - 1] = table().getCellText (r, c);
            rows.push_back (row);
        }
        return rows;
    }

    // Two clicks on one cell: the first selects, the second edits.
    void clickTwice (int row, int column)
    {
        const auto e = fakeClick();
        table().cellClicked (row, column, e);
        table().cellClicked (row, column, e);
    }

    MouseEvent fakeClick()
    {
        return MouseEvent (Desktop::getInstance().getMainMouseSource(), {}, {}, MouseInputSource::defaultPressure, 0.0f,
                           0.0f, 0.0f, 0.0f, &table(),
                           &table(), Time::getCurrentTime(), {}, Time::getCurrentTime(), 1, false);
    }
};

TEST_F (PatchWindowTest, thePatchButtonOpensAndClosesTheWindow)
{
    ASSERT_NE (patchWindow, nullptr);
    EXPECT_EQ (patch().getWindowKind(), 7);
    EXPECT_EQ (patch().getName(), "Patch Window");
    auto& button = window().getButton (ToolWindowKind::patch);
    EXPECT_TRUE (button.getToggleState());

    button.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (patchWindow, nullptr);
    EXPECT_FALSE (button.getToggleState());

    button.triggerClick();
    JuceTestEnvironment::runFor (20);
    ASSERT_NE (patchWindow, nullptr);
    EXPECT_TRUE (button.getToggleState());
    patch().closeButtonPressed();
    EXPECT_EQ (patchWindow, nullptr);
    EXPECT_FALSE (button.getToggleState());
}

// A new show's patch window opens in its default place, beside the library window, not
// at its panel's own size over it.
TEST_F (PatchWindowTest, aNewShowsPatchWindowTakesItsDefaultPlaceBesideTheLibrary)
{
    ASSERT_NE (patchWindow, nullptr);
    const auto area = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (patch().getBounds(), *SnapWindow::getDefaultBounds (7, area));
    EXPECT_FALSE (patch().getBounds().intersects (*SnapWindow::getDefaultBounds (1, area)));
}

TEST_F (PatchWindowTest, theLibraryTreeListsManufacturersFixturesAndModes)
{
    auto* single = select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" });
    ASSERT_NE (single, nullptr);
    EXPECT_TRUE (single->isMode); // a fixture with one mode is the mode itself
    EXPECT_EQ (library().getSelectedModeId(), single->fixtureModeId);

    auto* fixture = select ({ "Generic", "Generic RGB" });
    ASSERT_NE (fixture, nullptr);
    EXPECT_FALSE (fixture->isMode);
    EXPECT_NE (select ({ "Generic", "Generic RGB", "RGB" }), nullptr);
    EXPECT_EQ (FdFixtureModeModel (library().getSelectedModeId()).getFullName(), "Generic RGB:RGB");
}

TEST_F (PatchWindowTest, droppingCopiesPatchesThemAndTheEngineFollows)
{
    ASSERT_NE (select ({ "Generic", "Generic RGB", "RGB" }), nullptr);
    const int mode = library().getSelectedModeId();
    library().copies.setValue (4.0);

    EXPECT_EQ (drop (9, "101"), 9);
    EXPECT_EQ (grid().getHoverStart(), -1);

    const std::vector<std::array<String, 6>> expected {
        { "101", "Generic RGB:RGB", "Generic RGB:RGB 1/4", "1:10", "Normal", "Normal" },
        { "102", "Generic RGB:RGB", "Generic RGB:RGB 2/4", "1:13", "Normal", "Normal" },
        { "103", "Generic RGB:RGB", "Generic RGB:RGB 3/4", "1:16", "Normal", "Normal" },
        { "104", "Generic RGB:RGB", "Generic RGB:RGB 4/4", "1:19", "Normal", "Normal" },
    };
    EXPECT_EQ (tableRows(), expected);
    ASSERT_EQ (grid().getBlocks().size(), 4u);
    EXPECT_EQ (grid().getBlocks()[1].label, "102:Generic RGB:RGB 2/4");

    // The proxies and the engine's channel tables follow the new rows.
    auto& factory = *FixtureProxyFactory::getInstance();
    EXPECT_TRUE (factory.isLoaded());
    auto* fixture = factory.getFixtureProxy (table().getRowId (3));
    ASSERT_NE (fixture, nullptr);
    EXPECT_TRUE (fixture->valid);
    EXPECT_EQ (fixture->fixtureModeId, mode);
    auto& engine = *DmxEngine::getInstance();
    for (int c : { 9, 18, 20 })
        EXPECT_EQ (engine.getCategory (c), AttributeCategory::colour) << c;
    EXPECT_EQ (engine.getSubcategory (18), 1); // red of the fourth copy
    EXPECT_EQ (engine.getSubcategory (20), 3);
    EXPECT_EQ (engine.getCategory (21), AttributeCategory::none);

    // Pointing into the patched block offers the first free block after it.
    library().copies.setValue (1.0);
    grid().itemDragMove (dragAt (12));
    EXPECT_EQ (grid().getHoverStart(), 21);
    grid().itemDragExit (dragAt (12));
    EXPECT_EQ (grid().getHoverStart(), -1);
}

TEST_F (PatchWindowTest, theDeviceNumberBoxAndRefusedDrags)
{
    ASSERT_NE (select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" }), nullptr);
    struct Case
    {
        const char* typed;
        const char* box;
        int rows;
    } cases[] = { { "abc", "|Error", 0 }, { "12abc", "", 1 }, { "  -3", "|Error", 1 }, { "  +7", "", 2 } }; // the device number box has no title
    for (auto& c : cases)
    {
        dialogs->clear();
        drop (0, c.typed);
        EXPECT_EQ (table().getNumRows(), c.rows) << c.typed;
        EXPECT_EQ (titles().joinIntoString ("|"), c.box) << c.typed;
    }
    ASSERT_EQ (tableRows().size(), 2u); // a negative device number is refused, as on the command line
    EXPECT_EQ (tableRows()[0][0], "7");
    EXPECT_EQ (tableRows()[1][0], "12");
    EXPECT_EQ (tableRows()[0][3], "1:5");

    // Cancel patches nothing.
    const auto details = dragAt (100);
    grid().itemDragMove (details);
    dialogs->answer (0);
    grid().itemDropped (details);
    EXPECT_EQ (table().getNumRows(), 2);

    // A manufacturer or a fixture with several modes cannot be dropped.
    select ({ "Generic" });
    EXPECT_FALSE (grid().isInterestedInDragSource (dragAt (0, "AvailableDeviceTree")));
}

// Escape during a drag onto the grid, or a box that comes up during it (Ctrl+S asks to close
// the patch window first), ends the drag: the release drops nothing and asks nothing. The
// next drag drops as ever.
TEST_F (PatchWindowTest, escapeOrABoxDuringADragEndsItAndTheReleaseDropsNothing)
{
    auto* mode = select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" });
    ASSERT_NE (mode, nullptr);
    Mouse mouse (patch());
    Point<int> target;
    auto press = [&] (const char* key)
    {
        patch().getPeer()->handleKeyPress (KeyPress::createFromDescription (key));
        HalvixEventHandler::getInstance()->timerCallback(); // the handler's keys go on at its tick
    };
    struct Case
    {
        const char* what;
        std::function<void()> interrupt;
        const char* boxes;
    };
    const Case cases[] = {
        { "escape", [&] { press ("escape"); }, "" },
        // The operator lets go while the box is up.
        { "ctrl + S", [&] {
              dialogs->whileShown = [&] { mouse.release (target); };
              press ("ctrl + S");
              dialogs->whileShown = nullptr;
          }, "Close patch window first!" },
    };
    for (auto& c : cases)
    {
        dialogs->clear();
        dialogs->answerFields ({ "101" }); // what a device-number box would be given
        target = dragOnto (mouse, *mode, 40);
        ASSERT_EQ (grid().getHoverStart(), 40) << c.what;
        c.interrupt();
        EXPECT_EQ (grid().getHoverStart(), -1) << c.what;
        mouse.drag (target + Point<int> (0, 5));
        mouse.release (target);
        EXPECT_EQ (titles().joinIntoString ("|"), String (c.boxes)) << c.what;
        EXPECT_EQ (table().getNumRows(), 0) << c.what;
        EXPECT_EQ (grid().getHoverStart(), -1) << c.what;
    }

    dialogs->clear();
    dialogs->answerFields ({ "101" });
    mouse.release (dragOnto (mouse, *mode, 40));
    ASSERT_EQ (tableRows().size(), 1u);
    EXPECT_EQ (tableRows()[0][3], "1:41");
}

// A drag patches the mode its press took, though another mode is selected while the mouse is
// held. The tree rebuilt during a drag (the fixture library changed) ends the drag: the tree
// draws no row of a deleted item, and the release patches nothing.
TEST_F (PatchWindowTest, aDropPatchesTheModeItsPressTookAndATreeRebuildEndsTheDrag)
{
    auto* mode = select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" });
    ASSERT_NE (mode, nullptr);
    const int modeId = mode->fixtureModeId;
    Mouse mouse (patch());
    auto target = dragOnto (mouse, *mode, 40);
    ASSERT_EQ (grid().getHoverStart(), 40);

    auto* other = select ({ "Generic", "Generic RGBW", "RGBW" });
    ASSERT_NE (other, nullptr);
    ASSERT_NE (library().getSelectedModeId(), modeId);
    dialogs->answerFields ({ "101" });
    mouse.drag (target + Point<int> (2, 0));
    mouse.release (target + Point<int> (2, 0));
    ASSERT_EQ (tableRows().size(), 1u);
    EXPECT_EQ (tableRows()[0][3], "1:41");
    PatchedFixtureModel row;
    row.findByDeviceNumber (101);
    EXPECT_EQ (row.getFixtureModeId(), modeId);

    mode = select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" });
    target = dragOnto (mouse, *mode, 100);
    patch().rebuildLibraryViews();
    (void) patch().createComponentSnapshot (patch().getLocalBounds()); // the tree draws its rows
    dialogs->answerFields ({ "201" });
    mouse.drag (target + Point<int> (2, 0));
    mouse.release (target + Point<int> (2, 0));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return ! patch().isDragAndDropActive(); }));
    EXPECT_EQ (tableRows().size(), 1u);
    EXPECT_EQ (grid().getHoverStart(), -1);
}

TEST_F (PatchWindowTest, aDropPatchesIntoTheUniverseOfTheCurrentTab)
{
    patchGenericDimmer (1, 0, 0);
    auto& tabs = patch().getMainPanel().patchPanel;
    tabs.setCurrentTabIndex (2);
    EXPECT_EQ (grid().getUniverse(), 2);
    EXPECT_TRUE (grid().getBlocks().empty());

    ASSERT_NE (select ({ "Brightwater Lighting", "DP-4 Dimmer Pack" }), nullptr);
    drop (0, "7");
    PatchedFixtureModel row;
    row.findByDeviceNumber (7);
    EXPECT_EQ (row.getAddressText(), "3:1");
    EXPECT_EQ (grid().getBlocks().size(), 1u);

    tabs.setCurrentTabIndex (0);
    ASSERT_EQ (grid().getBlocks().size(), 1u);
    EXPECT_EQ (grid().getBlocks()[0].label, "1:Dim1");
}

TEST_F (PatchWindowTest, tableEditsApplyToEverySelectedRow)
{
    for (int device : { 1, 2, 3 })
        patchGenericDimmer (device, 0, (device - 1) * 16);
    ASSERT_EQ (table().getNumRows(), 3);
    auto& rows = table().getTable();
    rows.selectRangeOfRows (0, 2);

    dialogs->answerFields ({ "Wash" });
    clickTwice (0, PatchedFixturesTbl::customNameColumn);
    EXPECT_EQ (tableRows()[0][2], "Wash 1");
    EXPECT_EQ (tableRows()[2][2], "Wash 3");

    // Universe 2, channel 1 for the first: all three move together.
    dialogs->answerFields ({ "2", "1" });
    table().cellClicked (0, PatchedFixturesTbl::addressColumn, fakeClick());
    EXPECT_EQ (tableRows()[0][3], "2:1");
    EXPECT_EQ (tableRows()[1][3], "2:17");
    EXPECT_EQ (tableRows()[2][3], "2:33");

    dialogs->answer (1);
    table().cellClicked (0, PatchedFixturesTbl::panColumn, fakeClick());
    EXPECT_EQ (tableRows()[1][4], "Inverted");
    dialogs->answer (2);
    table().cellClicked (0, PatchedFixturesTbl::panColumn, fakeClick());
    EXPECT_EQ (tableRows()[1][4], "Normal");
    dialogs->answer (1);
    table().cellClicked (0, PatchedFixturesTbl::tiltColumn, fakeClick());
    EXPECT_EQ (tableRows()[2][5], "Inverted");
    // Closed without a choice: a cancel, not a "No".
    dialogs->answer (0);
    table().cellClicked (0, PatchedFixturesTbl::tiltColumn, fakeClick());
    EXPECT_EQ (tableRows()[2][5], "Inverted");

    // Renaming one row gives the text alone.
    rows.selectRow (1);
    dialogs->answerFields ({ "Front" });
    clickTwice (1, PatchedFixturesTbl::customNameColumn);
    EXPECT_EQ (tableRows()[1][2], "Front");
    EXPECT_EQ (tableRows()[0][2], "Wash 1");
}

// A universe typed or stored far outside the eight neither wraps into them (2^23 x 512 is
// 0 in 32 bits) nor keeps a damaged fixture from being moved back.
TEST_F (PatchWindowTest, anAddressFarOutsideTheUniversesNeitherWrapsNorSticks)
{
    patchGenericDimmer (1, 0, 0);
    patchGenericDimmer (2, 0, 16);
    PatchedFixtureModel().create (FdFixtureModeModel::genericDimmerId, 1 << 24, 0, 3, "Far");
    ASSERT_EQ (table().getNumRows(), 3);
    struct Case
    {
        const char *universe, *channel, *shown;
        bool refused;
    } cases[] = {
        { "8388609", "5", "1:1", true },
        { "-8388607", "9", "1:17", true },
        { "1", "9", "1:9", false },
    };
    for (int row = 0; row < 3; ++row)
    {
        const auto& c = cases[row];
        dialogs->clear();
        table().getTable().selectRow (row);
        dialogs->answerFields ({ c.universe, c.channel });
        clickTwice (row, PatchedFixturesTbl::addressColumn);
        EXPECT_EQ (tableRows()[(size_t) row][3], String (c.shown)) << c.universe;
        EXPECT_EQ (hasBox ("Error"), c.refused) << c.universe;
    }
}

// A custom name the full disk refused is asked again as it was typed, and no row
// of the selection takes it.
TEST_F (PatchWindowTest, aCustomNameThatCannotBeStoredIsAskedAgainAsTyped)
{
    for (int device : { 1, 2 })
        patchGenericDimmer (device, 0, (device - 1) * 16);
    table().getTable().selectRangeOfRows (0, 1);
    const auto name = [this] (int row) { return PatchedFixtureModel (table().getRowId (row)).getCustomName(); };
    const StringArray before { name (0), name (1) };
    fillUpDisk ({}); // a name this long needs pages of its own
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const auto typed = String::repeatedString ("Wash of the second act ", 400);
    dialogs->answerFields ({ typed });
    clickTwice (0, PatchedFixturesTbl::customNameColumn); // the second box is cancelled
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[1].text, "The custom name was not stored: the disk is full");
    EXPECT_EQ (boxes[2].text, "Enter a custom name:");
    EXPECT_EQ (dialogs->lastFields()[0].value, typed);
    EXPECT_EQ (name (0), before[0]);
    EXPECT_EQ (name (1), before[1]);
}

// A long custom name from the show file is shown cut in the table and on the grid; the
// name box starts from the stored name, so OK on it unchanged keeps the name whole,
// for one row and, numbered, for several.
TEST_F (PatchWindowTest, aLongCustomNameIsShownCutAndAnUnchangedEditKeepsItWhole)
{
    const auto longName = String::repeatedString ("L", 250);
    for (int device : { 1, 2 })
    {
        patchGenericDimmer (device, 0, (device - 1) * 16);
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        row.setStringColumn ("CustomName", longName, 1);
    }
    const auto stored = [this] (int row) { return PatchedFixtureModel (table().getRowId (row)).getStringColumn ("CustomName"); };
    ASSERT_EQ (table().getNumRows(), 2);
    EXPECT_EQ (tableRows()[0][2], shownOutsideText (longName));
    ASSERT_EQ (grid().getBlocks().size(), 2u);
    EXPECT_EQ (grid().getBlocks()[0].label, "1:" + shownOutsideText (longName));

    auto& rows = table().getTable();
    rows.selectRow (0);
    dialogs->answerFields ({});
    clickTwice (0, PatchedFixturesTbl::customNameColumn);
    EXPECT_EQ (dialogs->lastFields()[0].value, longName);
    EXPECT_EQ (stored (0), longName);

    rows.selectRangeOfRows (0, 1);
    dialogs->answerFields ({});
    clickTwice (1, PatchedFixturesTbl::customNameColumn);
    EXPECT_EQ (stored (0), longName + " 1");
    EXPECT_EQ (stored (1), longName + " 2");
}

TEST_F (PatchWindowTest, patchEditsGoStraightFromTheOldPatchToTheNewWithoutAsking)
{
    DmxEngine::setFrameRate (40.0);
    patchGenericDimmer (1, 0, 0);
    PatchedFixtureModel().create (900007, 0, 10, 2, "Head"); // pan 10, pan fine 11, dimmer 15
    patchGenericDimmer (3, 0, 40);
    PatchedFixtureModel().create (424242, 0, 100, 4, "Lost"); // a mode the library lacks
    ASSERT_EQ (table().getNumRows(), 4);
    dialogs->clear();

    // A look holding levels on every fixture.
    auto& engine = *DmxEngine::getInstance();
    DmxEngineLayer look (&engine);
    look.setStopped (false);
    const std::pair<int, int> levels[] = { { 0, 200 }, { 10, 100 }, { 11, 90 }, { 15, 180 }, { 40, 150 } };
    for (auto [channel, level] : levels)
        look.setValueAt (0, channel, level);
    look.setValueAt (1, 0, 150); // where device 3 moves to
    engine.addLayer (&look);

    ZeroLevelWatcher watcher (engine, { 0, 10, 11, 15, 512 });
    ASSERT_TRUE (watcher.waitForFrames());
    watcher.startCounting();
    auto& rows = table().getTable();

    rows.selectRow (0);
    dialogs->answerFields ({ "Front" });
    clickTwice (0, PatchedFixturesTbl::customNameColumn);
    ASSERT_TRUE (watcher.waitForFrames());

    rows.selectRow (1);
    dialogs->answer (1);
    clickTwice (1, PatchedFixturesTbl::panColumn);
    ASSERT_TRUE (watcher.waitForFrames());

    rows.selectRow (2);
    dialogs->answerFields ({ "2", "1" });
    clickTwice (2, PatchedFixturesTbl::addressColumn);
    ASSERT_TRUE (watcher.waitForFrames());

    EXPECT_EQ (tableRows()[0][2], "Front");
    EXPECT_EQ (tableRows()[1][4], "Inverted");
    EXPECT_EQ (tableRows()[2][3], "2:1");
    EXPECT_TRUE (watcher.zeroChannels().empty()) << *watcher.zeroChannels().begin();
    // The edits asked only their own fields: the unknown fixture is asked about at show open only.
    EXPECT_FALSE (hasBox ("Unknown fixtures"));
    EXPECT_FALSE (hasBox ("Error"));
    EXPECT_EQ (dialogs->count(), 3u);

    auto& factory = *FixtureProxyFactory::getInstance();
    EXPECT_TRUE (factory.isLoaded());
    EXPECT_EQ (factory.getFixtureProxy (table().getRowId (0))->customName, "Front");
    const auto output = engine.getOutput();
    EXPECT_EQ (output[10], 155); // the pan inverted whole, coarse and fine
    EXPECT_EQ (output[11], 165);
    EXPECT_EQ (engine.getCategory (512), AttributeCategory::dimmer);
    EXPECT_EQ (engine.getCategory (40), AttributeCategory::none);
    engine.removeLayer (&look);
}

TEST_F (PatchWindowTest, deleteAsksAndRemovesTheSelectedFixtures)
{
    for (int device : { 1, 2, 3 })
        patchGenericDimmer (device, 0, device);
    table().getDeleteButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (titles().joinIntoString ("|"), "Info");

    dialogs->clear();
    table().getTable().selectRangeOfRows (0, 1);
    table().cellClicked (0, PatchedFixturesTbl::deviceNumberColumn, fakeClick());
    dialogs->answer (1);
    table().getDeleteButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (titles().joinIntoString ("|"), "Delete patched fixtures");
    ASSERT_EQ (table().getNumRows(), 1);
    EXPECT_EQ (tableRows()[0][0], "3");
    EXPECT_EQ (grid().getBlocks().size(), 1u);
}

/* A manual scene for docs/patch-window.png: not run by ctest.
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=PatchWindowTest.DISABLED_Scene */
TEST_F (PatchWindowTest, DISABLED_Scene)
{
    const SceneLook look;
    const std::pair<StringArray, int> patches[] = {
        { { "Generic", "Generic RGB", "RGB" }, 4 },
        { { "Brightwater Lighting", "DP-4 Dimmer Pack" }, 2 },
        { { "Kestrel Stage Systems", "Spot 250 Moving Head" }, 2 },
    };
    int device = 1, channel = 0;
    for (auto& [path, copies] : patches)
    {
        select (path);
        library().copies.setValue (copies);
        drop (channel, String (device));
        device += copies;
        channel = grid().getBlocks().back().startChannel + grid().getBlocks().back().channelCount + 3;
    }
    library().copies.setValue (2);
    auto* shown = select ({ "Generic", "Generic RGBW", "RGBW" });
    for (auto* item = shown ? shown->getParentItem() : nullptr; item != nullptr; item = item->getParentItem())
        item->setOpen (true);
    patch().setBounds (40, 40, 1400, 860);
    JuceTestEnvironment::runFor (100);
    library().tree.scrollToKeepItemVisible (shown);
    grid().isInterestedInDragSource (dragAt (120));
    grid().itemDragMove (dragAt (120));
    JuceTestEnvironment::runFor (300);

    const auto image = patch().createComponentSnapshot (patch().getLocalBounds());
    File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                  .getChildFile ("patch-window.png"));
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace
