// The device browser on a show of 48 patched fixtures: its tabs, the "List"
// tree and the "Grid" selecting devices with real mouse gestures, the views
// following each other and the programmer, and a patch change while open,
// which the selection and the highlight follow, as does a change of show.
#include "DeviceBrowserFixture.h"
#include "app/ShowFileCopy.h"
#include "support/SceneLook.h"
#include "database/GroupModel.h"
#include "database/LookModel.h"
#include "editors/DevicePhysical.h"
#include "editors/PatchWindow.h"
#include "editors/PatchedFixturesTbl.h"

TEST_F (DeviceBrowser, hasTheThreeTabsAndEveryViewListsEveryPatchedDevice)
{
    auto* tabs = dynamic_cast<TabbedComponent*> (getDevicesWindow()->getContentComponent());
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getTabNames(), (StringArray { "Grid", "Physical", "List" }));
    EXPECT_EQ (tree().getNumDevices(), 48);
    ASSERT_EQ (grid().getCells().size(), 48u);
    EXPECT_EQ (tree().findItem (7)->text, "7:Dim 7");
    for (size_t i = 1; i < grid().getCells().size(); ++i)
        EXPECT_LT (grid().getCells()[i - 1]->deviceNumber, grid().getCells()[i]->deviceNumber);
}

TEST_F (DeviceBrowser, gridGesturesSelectDevicesForEveryViewAndTheProgrammer)
{
    openProgrammer();
    showTab ("Grid");
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);

    gesture (grid(), { centreOfCell (3) });
    expectEverywhere ({ 3 });
    gesture (grid(), { centreOfCell (6) }, shift);
    expectEverywhere ({ 3, 4, 5, 6 });
    gesture (grid(), { centreOfCell (5) }, ctrl);
    expectEverywhere ({ 3, 4, 6 });
    gesture (grid(), { centreOfCell (20) });
    expectEverywhere ({ 20 });

    // A band from the empty margin across devices 1 and 2 (the first row's first two cells).
    const auto c1 = centreOfCell (1), c2 = centreOfCell (2);
    gesture (grid(), { { 2, 2 }, { c1.x, c1.y }, { c2.x, c2.y } });
    expectEverywhere ({ 1, 2 });
    EXPECT_EQ (getCurrentDeviceGroup(), -1);
}

// The programmer edits what the browser shows selected, across every opening and closing of
// either window: a browser closed or opened anew selects nothing, so a level then lights and
// records nothing, and a programmer opened again takes the browser's selection.
TEST_F (DeviceBrowser, theProgrammerEditsWhatTheBrowserShowsSelectedAcrossOpeningAndClosing)
{
    registerDevicesWindow();
    closeDevicesWindow();
    auto click = [this] (ToolWindowKind kind) {
        window().getButton (kind).triggerClick();
        JuceTestEnvironment::runFor (20);
    };
    auto programmerDevices = [this] {
        Numbers numbers;
        for (auto* fixture : panel().getAttributePanel().getFixtures())
            numbers.push_back (fixture->deviceNumber);
        return numbers;
    };
    auto tweaksOfNoDevice = [this] {
        return rowCount ("SELECT count(*) FROM Tweaks t WHERE LookID=" + String (panel().getWorkingLookId())
                         + " AND NOT EXISTS (SELECT 1 FROM GroupDevices d WHERE d.GroupID=t.GroupID)");
    };
    const int dimmers[] = { 0, 10, 25, 40 }; // devices 1 to 4

    click (ToolWindowKind::devices);
    click (ToolWindowKind::programmer);
    ASSERT_NE (getDevicesWindow(), nullptr);
    ASSERT_NE (getProgrammerWindow(), nullptr);
    typeCommand ("1/4 @ 60");
    expectEverywhere ({ 1, 2, 3, 4 });
    EXPECT_EQ (programmerDevices(), (Numbers { 1, 2, 3, 4 }));
    for (int c : dimmers)
        ASSERT_EQ (output (c), 153) << "channel " << c;

    click (ToolWindowKind::devices);
    ASSERT_EQ (getDevicesWindow(), nullptr);
    EXPECT_TRUE (programmerDevices().empty()) << "the browser closed";
    click (ToolWindowKind::devices);
    ASSERT_NE (getDevicesWindow(), nullptr);
    expectEverywhere ({});
    EXPECT_TRUE (programmerDevices().empty()) << "a new browser selects nothing";
    programmerSetDimmerLevel (true, false, false, 90);
    for (int c : dimmers)
        EXPECT_EQ (output (c), 153) << "channel " << c;
    EXPECT_EQ (tweaksOfNoDevice(), 0);

    // A selection in the new browser reaches the programmer, and a programmer opened again.
    getDevicesWindow()->setSize (700, 600);
    showTab ("List");
    clickRow (2);
    EXPECT_EQ (programmerDevices(), (Numbers { 2 }));
    dialogs->clear();
    dialogs->answer (3); // "Discard"
    click (ToolWindowKind::programmer);
    ASSERT_EQ (getProgrammerWindow(), nullptr);
    click (ToolWindowKind::programmer);
    ASSERT_NE (getProgrammerWindow(), nullptr);
    EXPECT_EQ (programmerDevices(), (Numbers { 2 }));

    // Closed by its own close button: the programmer lets go of device 2 as well.
    getDevicesWindow()->closeButtonPressed();
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (getDevicesWindow(), nullptr);
    EXPECT_TRUE (programmerDevices().empty());
    programmerSetDimmerLevel (true, false, false, 90);
    EXPECT_EQ (output (10), 0);
    EXPECT_EQ (tweaksOfNoDevice(), 0);
}

TEST_F (DeviceBrowser, treeClicksFollowTheirModifierKeys)
{
    openProgrammer();
    showTab ("List");
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);

    clickRow (10);
    expectEverywhere ({ 10 });
    clickRow (7, shift);
    expectEverywhere ({ 10, 9, 8, 7 });
    clickRow (9, ctrl);
    expectEverywhere ({ 10, 8, 7 });
    clickRow (2);
    expectEverywhere ({ 2 });
}

TEST_F (DeviceBrowser, clearingTheSelectionForgetsTheShiftClickAnchorInEveryView)
{
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    auto& plan = devicesPhysicalPanel->getPlan();
    auto iconCentre = [&plan] (int device) {
        for (auto* icon : plan.getIcons())
            if (icon->deviceNumber == device)
                return icon->pixelBox().getCentre();
        return Point<int>();
    };

    struct View
    {
        const char* tab;
        std::function<void (int device, ModifierKeys)> click;
    };
    const View views[] = {
        { "List", [] (int device, ModifierKeys mods) { clickRow (device, mods); } },
        { "Grid", [] (int device, ModifierKeys mods) { gesture (grid(), { centreOfCell (device) }, mods); } },
        { "Physical", [&] (int device, ModifierKeys mods) { gesture (plan, { iconCentre (device) }, mods); } },
    };
    for (auto& view : views)
    {
        SCOPED_TRACE (view.tab);
        showTab (view.tab);
        view.click (10, {});
        expectEverywhere ({ 10 });
        clearDeviceSelection (false);
        expectEverywhere ({});
        // With no anchor a Shift-click selects only the device clicked.
        view.click (7, shift);
        expectEverywhere ({ 7 });
        view.click (5, shift);
        expectEverywhere ({ 7, 6, 5 });
        clearDeviceSelection (false);
    }
}

TEST_F (DeviceBrowser, aPatchChangeWhileOpenRebuildsTheViews)
{
    showTab ("Grid");
    gesture (grid(), { centreOfCell (4) });
    PatchedFixtureModel().create (genericDimmer, 0, 300, 50, "Late");
    FixtureProxyFactory::getInstance()->reload();
    JuceTestEnvironment::runFor (150); // a grid repaint from the timer

    EXPECT_EQ (tree().getNumDevices(), 49);
    EXPECT_EQ (grid().getCells().size(), 49u);
    getDevicesWindow()->setSelectedDeviceNumbers ({ 50, 4 }, false, false);
    expectEverywhere ({ 50, 4 });
}

// Highlighted devices deleted or moved in the patch window's table: nothing of
// the highlight stays where they were, the other selected device stays lit, and
// a moved device is lit where it is now.
TEST_F (DeviceBrowser, theHighlightFollowsADeleteAndAMoveInThePatchWindow)
{
    setToolWindowMaker (ToolWindowKind::patch, makePatchWindowMaker());
    window().openPatchWindow();
    ASSERT_NE (patchWindow, nullptr);
    auto& patched = dynamic_cast<PatchWindow*> (patchWindow)->getPatchedFixtures();
    auto& rows = patched.getTable();
    auto rowOf = [&] (int device) {
        for (int r = 0; r < patched.getNumRows(); ++r)
            if (patched.getCellText (r, PatchedFixturesTbl::deviceNumberColumn) == String (device))
                return r;
        return -1;
    };
    // A click on a cell of a device's row, as the operator's mouse gives it: the window comes to the front first.
    auto clickDevice = [&] (int device, int column) {
        const int r = rowOf (device);
        ASSERT_GE (r, 0) << device;
        patchWindow->toFront (true);
        rows.scrollToEnsureRowIsOnscreen (r);
        rows.scrollToEnsureColumnIsOnscreen (column);
        JuceTestEnvironment::runFor (10);
        gesture (rows, { rows.getCellPosition (column, r, true).getCentre() });
    };
    auto lit = [] (std::vector<int> channels, int level) {
        return std::all_of (channels.begin(), channels.end(), [level] (int c) { return output (c) == level; });
    };

    getDevicesWindow()->toFront (true);
    showTab ("List");
    clickRow (2); // a par: its dimmer, red, green and blue on channels 11 to 14 (10 to 13 counted from 0)
    clickRow (9, ModifierKeys (ModifierKeys::ctrlModifier)); // a dimmer on channel 110
    auto& highlight = *devicesTreePanel->highlightButton;
    gesture (highlight, { highlight.getLocalBounds().getCentre() });
    ASSERT_TRUE (highlightMode);
    ASSERT_TRUE (lit ({ 10, 11, 12, 13, 109 }, 255));

    clickDevice (2, PatchedFixturesTbl::deviceNumberColumn);
    dialogs->answer (1); // "Yes"
    gesture (patched.getDeleteButton(), { patched.getDeleteButton().getLocalBounds().getCentre() });
    EXPECT_EQ (titles().joinIntoString ("|"), "Delete patched fixtures");
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return lit ({ 10, 11, 12, 13 }, 0); }, 30000));
    EXPECT_EQ (output (109), 255);
    expectEverywhere ({ 9 });

    // The dimmer moves from 1:110 to 1:300.
    clickDevice (9, PatchedFixturesTbl::addressColumn);
    dialogs->answerFields ({ "1", "300" });
    clickDevice (9, PatchedFixturesTbl::addressColumn);
    EXPECT_EQ (patched.getCellText (rowOf (9), PatchedFixturesTbl::addressColumn), "1:300");
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return lit ({ 109 }, 0) && lit ({ 299 }, 255); }, 30000));
    expectEverywhere ({ 9 });

    getDevicesWindow()->toFront (true);
    JuceTestEnvironment::runFor (10);
    gesture (highlight, { highlight.getLocalBounds().getCentre() });
    EXPECT_TRUE (lit ({ 299 }, 0));
}

// Highlighted devices of a show that is then closed and another opened, at once
// or after "Close show...": nothing of the old highlight is lit in the new show,
// whose own dimmer sits on one of the old channels. Highlight mode ends with the show,
// so a device selected in the new show is lit only once highlight is turned on there.
TEST_F (DeviceBrowser, theHighlightOfAClosedShowLightsNothingInTheNextOne)
{
    registerDevicesWindow();
    const auto other = folder.file ("Other.lsf");
    ASSERT_TRUE (copyShowFile (show, other));
    // Device 1 dims channel 12, the red of device 2 here; device 2 dims channel 201.
    runSql (other, "DELETE FROM PatchedFixtures;"
                   "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber)"
                   " VALUES (-1, 'Red dim', 0, 11, 1), (-1, 'Far dim', 0, 200, 2);");
    auto lit = [] (std::vector<int> channels, int level) {
        return std::all_of (channels.begin(), channels.end(), [level] (int c) { return output (c) == level; });
    };

    for (const bool closeFirst : { false, true })
    {
        SCOPED_TRACE (closeFirst ? "\"Close show...\" first" : "the other show opened at once");
        const auto from = closeFirst ? other : show;
        const auto to = closeFirst ? show : other;
        if (! closeFirst)
        {
            showTab ("List");
            clickRow (2); // a par: dimmer, red, green and blue on channels 11 to 14 (10 to 13 counted from 0)
            clickRow (9, ModifierKeys (ModifierKeys::ctrlModifier)); // a dimmer on channel 110
            auto& highlight = *devicesTreePanel->highlightButton;
            gesture (highlight, { highlight.getLocalBounds().getCentre() });
            ASSERT_TRUE (highlightMode);
            ASSERT_TRUE (lit ({ 10, 11, 12, 13, 109 }, 255));
        }
        else
        {
            clickRow (2); // the dimmer on channel 201
            ASSERT_TRUE (lit ({ 200 }, 255));
        }

        dialogs->clear();
        dialogs->answer (1); // "Yes": close the show
        if (closeFirst)
        {
            ASSERT_TRUE (window().closeShowCommand());
        }
        ASSERT_TRUE (window().openShow (to));
        ASSERT_EQ (HalvixDatabase::getInstance()->getShowPath(), to.getFullPathName());
        ASSERT_NE (getDevicesWindow(), nullptr);
        std::vector<int> levels;
        for (int c : { 10, 11, 12, 13, 109, 200 })
            levels.push_back (output (c));
        EXPECT_EQ (levels, std::vector<int> (6, 0)) << "channels 11 to 14, 110 and 201 after " << from.getFileName();
        EXPECT_FALSE (highlightMode) << "the highlight ends with its show";
        if (! closeFirst)
        {
            // Selecting in the next show lights nothing until highlight is turned on there.
            clickRow (2);
            EXPECT_TRUE (lit ({ 200 }, 0));
            auto& highlight = *devicesTreePanel->highlightButton;
            gesture (highlight, { highlight.getLocalBounds().getCentre() });
            ASSERT_TRUE (highlightMode);
        }
    }

    // Back in the first show: a device selected there is lit once highlight is on, and only it.
    showTab ("List");
    clickRow (4); // the generic dimmer on channel 41
    EXPECT_TRUE (lit ({ 40 }, 0));
    auto& highlight = *devicesTreePanel->highlightButton;
    gesture (highlight, { highlight.getLocalBounds().getCentre() });
    EXPECT_TRUE (lit ({ 40 }, 255));
    EXPECT_TRUE (lit ({ 10, 11, 12, 13, 109, 200 }, 0));
}

TEST_F (DeviceBrowser, aGridStoredWithZeroDevicesPerRowLaysOutWithoutDividingByZero)
{
    ThingModel::setIntValue ("DevicesGrid", 0);
    grid().rebuild();
    for (auto* cell : grid().getCells())
        EXPECT_GE (cell->width, 0);
    grid().setSize (0, 0);
    grid().repaint();
    JuceTestEnvironment::runFor (10);
}

TEST_F (DeviceBrowser, gridCellsKeepAUsableShapeInATallPanel)
{
    ThingModel::setIntValue ("DevicesGrid", 12);
    grid().setSize (476, 900);
    grid().rebuild();
    for (auto* cell : grid().getCells())
        EXPECT_LE (cell->height, cell->width) << cell->deviceNumber;
}

/* A manual scene for docs/device-browser-grid.png and docs/device-browser-list.png: not run by ctest.
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=DeviceBrowser.DISABLED_Scene */
TEST_F (DeviceBrowser, DISABLED_Scene)
{
    const SceneLook look;
    openProgrammer();
    getDevicesWindow()->setSelectedDeviceNumbers ({ 3, 4, 5, 12 }, false, false);
    for (auto [tab, file] : { std::pair { "Grid", "device-browser-grid.png" }, std::pair { "List", "device-browser-list.png" } })
    {
        showTab (tab);
        JuceTestEnvironment::runFor (200);
        auto& content = *getDevicesWindow()->getContentComponent();
        const auto image = content.createComponentSnapshot (content.getLocalBounds());
        File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                      .getChildFile (file));
        out.deleteFile();
        FileOutputStream stream (out);
        PNGImageFormat().writeImageToStream (image, stream);
    }
}

// "save group" with a name of no library group makes a new library group; a
// look's own unnamed group is never overwritten with the selection.
TEST_F (DeviceBrowser, savingAGroupReplacesOnlyALibraryGroupOfThatName)
{
    LookModel look;
    look.create ("Stored cue", "", false, -1);
    TweakModel tweak;
    tweak.create (look.getId(), -1, 0);
    GroupModel privateGroup (tweak.getRecordedGroupId());
    privateGroup.setDevices ({ 1, 2 });
    GroupModel front;
    front.create (true, "Front", "", { 9 }, -1);

    getDevicesWindow()->setSelectedDeviceNumbers ({ 3, 4 }, false, false);
    dialogs->answerFields ({ "", "", "" });
    dialogs->answer (1); // "Yes" if asked to overwrite
    devicesTreePanel->saveGroupButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (privateGroup.getDeviceNumbers(), (Numbers { 1, 2 }));
    EXPECT_EQ (privateGroup.isLibraryGroup(), 0);
    GroupModel saved;
    ASSERT_TRUE (saved.findLibraryGroupByName (""));
    EXPECT_EQ (saved.getDeviceNumbers(), (Numbers { 3, 4 }));

    dialogs->clear();
    dialogs->answerFields ({ "Front", "", "" });
    dialogs->answer (1);
    devicesTreePanel->saveGroupButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (front.getDeviceNumbers(), (Numbers { 3, 4 }));
    EXPECT_EQ (privateGroup.getDeviceNumbers(), (Numbers { 1, 2 }));

    // The overwrite question closed without a choice is a cancel, not a "No": nothing is stored.
    const int number = front.getIntColumn ("Number");
    dialogs->clear();
    getDevicesWindow()->setSelectedDeviceNumbers ({ 5 }, false, false);
    dialogs->answerFields ({ "Front", "12", "Act two" });
    dialogs->answer (0);
    devicesTreePanel->saveGroupButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[1].title, "Save group");
    EXPECT_EQ (front.getDeviceNumbers(), (Numbers { 3, 4 }));
    EXPECT_EQ (front.getIntColumn ("Number"), number);
    EXPECT_EQ (front.getStringColumn ("Folder"), "");
}

// Replacing a group on a full disk keeps the group whole and asks again with
// what was typed; once there is room the answer replaces it.
TEST_F (DeviceBrowser, aGroupReplaceThatCannotBeStoredIsAskedAgainWithWhatWasTyped)
{
    GroupModel front;
    front.create (true, "Front", "", { 9 }, -1);
    getDevicesWindow()->setSelectedDeviceNumbers ({ 3, 4 }, false, false);
    fillUpDisk ({ "INSERT INTO Groups (IsLibraryGroup) VALUES (0)",
                  "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (0, 0, 0)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const StringArray typed { "Front", "12", "Washes of the second act" };
    dialogs->answerFields (typed);
    dialogs->answer (1); // overwrite
    Numbers devicesMeanwhile;
    dialogs->whileShown = [&]
    {
        // Asked again: the operator has made room meanwhile and takes what the box holds.
        if (dialogs->count() != 3)
            return;
        devicesMeanwhile = front.getDeviceNumbers();
        HalvixDatabase::getInstance()->execQuery ("PRAGMA max_page_count = 1000000");
        StringArray shown;
        for (auto& field : dialogs->lastFields())
            shown.add (field.value);
        dialogs->answerFields (shown);
        dialogs->answer (1);
    };
    devicesTreePanel->saveGroupButton->triggerClick();
    JuceTestEnvironment::runUntil ([&] { return dialogs->count() >= 5; });
    dialogs->whileShown = nullptr;
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 5u);
    EXPECT_EQ (boxes[2].text, "The group was not stored: the disk is full");
    StringArray asked;
    for (auto& field : dialogs->lastFields())
        asked.add (field.value);
    EXPECT_EQ (asked, typed);
    EXPECT_EQ (devicesMeanwhile, (Numbers { 9 }));
    EXPECT_EQ (front.getDeviceNumbers(), (Numbers { 3, 4 }));
    EXPECT_EQ (front.getStringColumn ("Folder"), "Washes of the second act");
    EXPECT_EQ (front.getIntColumn ("Number"), 12);
}
