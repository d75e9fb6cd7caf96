// The programmer's recorder over a real, patched show: the rows of the working
// look, recording it into new cues and palettes (rows that replay the same
// output), palettes dropped from the library window, deleting and moving
// rows, blind mode; and what the library window refuses while the programmer
// holds a look.
#include "LibraryRename.h"
#include "ProgrammerFixture.h"
#include "support/SceneLook.h"
#include "app/PopupMenuChooser.h"
#include "app/WindowedDialogService.h"
#include "support/BoxOperator.h"
#include "support/PeerMouse.h"
#include "core/OutsideText.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "editors/LibraryWindow.h"
#include "editors/RecorderComponent.h"
#include "editors/RightPanel.h"
#include "engine/EngineLocks.h"

namespace
{
struct Recorder : ProgrammerFixture
{
    Recorder() { registerLibraryWindow(); }
    ~Recorder() override { setPopupMenuChooser ({}); }

    RecorderComponent& recorder() { return panel().getRightPanel().getRecorder(); }

    // A tweak of look setting the dimmer of the group's devices; groupId -1: a private group of devices.
    static int addDimmerTweak (int lookId, int groupId, const std::vector<int>& devices, int level)
    {
        TweakModel tweak;
        tweak.create (lookId, groupId, -1);
        if (groupId == -1)
            tweak.addGroupDevices (devices);
        tweak.setAttributeValue (-1, level);
        return tweak.getId();
    }

    static int newLook (const String& name, bool isPalette)
    {
        LookModel look;
        look.create (name, {}, isPalette, -1);
        return look.getId();
    }

    static int libraryGroup (const String& name, const std::vector<int>& devices)
    {
        GroupModel group;
        group.create (true, name, {}, devices, -1);
        return group.getId();
    }

    // Device 1's dimmer (its first channel) through its editor, as a typed value would.
    void setDevice1Dimmer (int level)
    {
        select ({ 1 });
        dynamic_cast<SimpleEditor*> (panel().getAttributePanel().getEditors().front())->getSlider().setValue (level, sendNotificationSync);
    }

    void openLibrary()
    {
        if (libraryWindow != nullptr)
            return;
        window().getButton (ToolWindowKind::library).triggerClick();
        JuceTestEnvironment::runUntil ([] { return libraryWindow != nullptr; });
    }

    void chooseMenuItem (int id)
    {
        setPopupMenuChooser ([id] (const PopupMenu&) { return id; });
    }

    String rows()
    {
        String text;
        for (size_t i = 0; i < recorder().getSelectionTexts().size(); ++i)
            text << recorder().getSelectionTexts()[i] << " | " << recorder().getActionTexts()[i] << "\n";
        return text;
    }

    // Selects the palette in the library window and drops the library's drag on the recorder.
    void dropPalette (int paletteId)
    {
        openLibrary();
        getLibraryWindow()->getPanel().getTree().rebuild (0);
        selectPaletteInLibrary (paletteId);
        getLibraryWindow()->getPanel().getTree().takeDraggedItems(); // as the press on the palette does
        recorder().itemDropped ({ "Palette", nullptr, {} });
    }

    // Renames the row through the library window's edit dialog, as the user does.
    void renameInLibrary (int section, int id, const String& name) { renameInLibraryWindow (dialogs, section, id, name); }

    static void selectPaletteInLibrary (int paletteId)
    {
        auto& tree = getLibraryWindow()->getPanel().getTree();
        auto* section = tree.getSection (LibraryTreeItem::paletteSection);
        for (int i = 0; i < section->getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<LibraryTreeItem*> (section->getSubItem (i)); item->getId() == paletteId)
                item->setSelected (true, true);
    }
};
} // namespace

TEST_F (Recorder, rowsShowPaletteReferencesFirstThenTweaksAndTheLastTweakIsShown)
{
    const int cue = newLook ("Scene", false);
    const int red = newLook ("Red", true);
    const int blue = newLook ("Blue", true);
    const int front = libraryGroup ("Front", { 2, 1 });
    LookModel (cue).addPaletteRef (red, 0, -1);
    LookModel (cue).addPaletteRef (blue, front, -1);
    addDimmerTweak (cue, -1, { 1, 2, 3, 5 }, 100);
    addDimmerTweak (cue, front, {}, 50);
    addDimmerTweak (cue, -1, { 6, 4 }, 255);

    openDevicesWindow();
    openProgrammer (cue);
    EXPECT_EQ (rows(), "Palette 'Red' | Apply entire palette\n"
                       "Palette 'Blue' | Only apply to devices 'Front'\n"
                       "1/3,5 | Dimmer=39% \n"
                       "Front | Dimmer=20% \n"
                       "6,4 | Dimmer=100% \n");
    EXPECT_EQ (recorder().getPaletteRowCount(), 2);
    EXPECT_EQ (recorder().getSelectedRow(), 4);
    EXPECT_EQ (getDevicesWindow()->getSelectedDeviceNumbers(), (std::vector<int> { 6, 4 }));

    // A library group's row makes that group current.
    recorder().selectRow (3);
    EXPECT_EQ (getDevicesWindow()->getSelectedDeviceNumbers(), (std::vector<int> { 2, 1 }));
    EXPECT_EQ (getDevicesWindow()->currentGroupId, front);

    // A look with only palette references selects no row.
    const int onlyPalettes = newLook ("Only palettes", false);
    LookModel (onlyPalettes).addPaletteRef (red, 0, -1);
    getProgrammerWindow()->loadLook (onlyPalettes, false);
    EXPECT_EQ (recorder().getTable().getNumSelectedRows(), 0);
}

// Palettes and library groups renamed in the library window are shown by their new
// names; a megabyte name is shown cut.
TEST_F (Recorder, rowsFollowRenamesInTheLibraryAndShowLongNamesCut)
{
    const int cue = newLook ("Scene", false);
    const int red = newLook ("Red", true);
    const int front = libraryGroup ("Front", { 2, 1 });
    LookModel (cue).addPaletteRef (red, front, -1);
    addDimmerTweak (cue, front, {}, 50);
    openDevicesWindow();
    openLibrary();
    openProgrammer (cue);
    ASSERT_EQ (rows(), "Palette 'Red' | Only apply to devices 'Front'\n"
                       "Front | Dimmer=20% \n");

    renameInLibrary (LibraryTreeItem::paletteSection, red, "Crimson");
    renameInLibrary (LibraryTreeItem::groupSection, front, "Stage");
    EXPECT_EQ (rows(), "Palette 'Crimson' | Only apply to devices 'Stage'\n"
                       "Stage | Dimmer=20% \n");

    const auto megabyte = String::repeatedString ("W", 1 << 20);
    const auto cut = shownOutsideText (megabyte);
    renameInLibrary (LibraryTreeItem::paletteSection, red, megabyte);
    renameInLibrary (LibraryTreeItem::groupSection, front, megabyte);
    EXPECT_EQ (rows(), "Palette '" + cut + "' | Only apply to devices '" + cut + "'\n" + cut + " | Dimmer=20% \n");
    EXPECT_EQ (LookModel (red).getStringColumn ("Name"), megabyte);
}

TEST_F (Recorder, savingAsANewCueOrPaletteStoresRowsThatReplayTheSameOutput)
{
    struct Case { bool palette; const char* number; int storedNumber; };
    for (auto c : { Case { false, "12abc", 12 }, Case { true, "", 0 } })
    {
        openProgrammer();
        setDevice1Dimmer (200);
        ASSERT_EQ (output (0), 200);

        dialogs->clear();
        dialogs->answerFields ({ "Recorded", c.number, "Saved" });
        EXPECT_TRUE (c.palette ? recorder().showSaveAsPaletteDialog() : recorder().showSaveAsCueDialog());
        ASSERT_EQ (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, c.palette ? "Save programmer as a new palette..." : "Save programmer as a new cue...");

        const int saved = panel().getEditedLookId(); // the programmer now edits the new look
        const LookModel look (saved);
        EXPECT_EQ (look.getStringColumn ("Name"), "Recorded");
        EXPECT_EQ (look.getIntColumn ("Number"), c.storedNumber);
        EXPECT_EQ (look.getStringColumn ("Folder"), "Saved");
        EXPECT_EQ (look.isPalette(), c.palette);
        EXPECT_EQ (output (0), 200); // its copy plays in the programmer

        // Played on a layer of its own, the stored look gives the same output.
        getProgrammerWindow()->closeButtonPressed();
        ASSERT_EQ (programmerWindow, nullptr);
        ASSERT_EQ (output (0), 0);
        DmxEngineLayer layer (&engine());
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            layer.setStopped (false);
        }
        engine().addLayer (&layer);
        LookModel (saved).loadIntoLayer (&layer, 0.0);
        EXPECT_EQ (output (0), 200);
        // Taken out as the windows take theirs, so the next case starts dark: a level left
        // held would show in the editor, and setting the same level changes nothing.
        layer.stop();
        engine().removeLayer (&layer);
    }
}

// A look recorded from the command line or through "save as cue..." (its copy's rows
// written last) shows in the open library at once, in its section.
TEST_F (Recorder, aLookRecordedElsewhereShowsInTheOpenLibraryAtOnce)
{
    openLibrary();
    openProgrammer();
    setDevice1Dimmer (200);
    auto& tree = getLibraryWindow()->getPanel().getTree();
    const auto leaves = [&tree] (int section)
    {
        StringArray texts;
        auto* item = tree.getSection (section);
        for (int i = 0; i < item->getNumSubItems(); ++i)
            texts.add (dynamic_cast<LibraryTreeItem*> (item->getSubItem (i))->text);
        return texts;
    };
    const auto typeLine = [this] (const String& line)
    {
        auto& entry = window().getConsolePanel().getEntryField();
        entry.setText (line, false);
        entry.returnPressed();
    };
    const auto saveAsCue = [this]
    {
        dialogs->answerFields ({ "Warm", "7", "" });
        recorder().getButton ("save as cue...").triggerClick();
        JuceTestEnvironment::runUntil ([this] { return dialogs->count() > 0; });
    };
    struct Case { std::function<void()> record; int section; const char* leaf; };
    const Case cases[] = {
        { [&] { typeLine ("record cue 2"); }, LibraryTreeItem::cueSection, "2 : Cue 2" },
        { [&] { typeLine ("record palette 3"); }, LibraryTreeItem::paletteSection, "3 : Palette 3" },
        { saveAsCue, LibraryTreeItem::cueSection, "7 : Warm" },
    };
    for (auto& c : cases)
    {
        dialogs->clear();
        c.record();
        EXPECT_TRUE (leaves (c.section).contains (c.leaf)) << c.leaf << " in " << leaves (c.section).joinIntoString (", ");
    }
}

// On a full disk the recorder stores nothing and says what was not recorded, in
// its box and in the console, and asks again with what was typed; the programmer keeps its work.
TEST_F (Recorder, savingOnAFullDiskSaysWhatWasNotRecorded)
{
    openProgrammer();
    setDevice1Dimmer (200);
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    const int looks = rowCount ("SELECT count(*) FROM Looks");
    struct Case { bool palette; const char* text; };
    for (auto c : { Case { false, "The cue was not recorded: the disk is full" },
                    Case { true, "The palette was not recorded: the disk is full" } })
    {
        dialogs->clear();
        const StringArray typed { "Recorded", "7", "Second act" };
        dialogs->answerFields (typed);
        EXPECT_FALSE (c.palette ? recorder().showSaveAsPaletteDialog() : recorder().showSaveAsCueDialog()); // the second box is cancelled
        ASSERT_EQ (dialogs->count(), 3u);
        EXPECT_EQ (dialogs->boxes()[1].title, "Not stored");
        EXPECT_EQ (dialogs->boxes()[1].text, c.text);
        EXPECT_EQ (dialogs->boxes()[2].title, dialogs->boxes()[0].title);
        StringArray asked;
        for (auto& field : dialogs->lastFields())
            asked.add (field.value);
        EXPECT_EQ (asked, typed);
        const auto line = "[Show database] " + String (c.text) + " (SQLITE_FULL[13]: database or disk is full)";
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return consoleText().contains (line); }));
        EXPECT_EQ (rowCount ("SELECT count(*) FROM Looks"), looks);
        EXPECT_EQ (panel().getEditedLookId(), -1);
        EXPECT_EQ (output (0), 200);
    }
}

// The program's own boxes: the refused cue's error comes first and alone, and the
// name box comes back, holding what was typed, only once the error is dismissed.
TEST_F (Recorder, aRefusedCueShowsItsErrorAloneAndAsksAgainOnceItIsDismissed)
{
    openProgrammer();
    setDevice1Dimmer (200);
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    setDialogService (createWindowedDialogService());
    const String typed ("Second act, house lights out");
    String askedAgain;
    BoxOperator boxes (BoxOperator::refusedThenAskedAgain ("Save programmer as a new cue...", "Cue name", typed, askedAgain));
    EXPECT_FALSE (recorder().showSaveAsCueDialog());
    dialogs.reinstall();

    EXPECT_EQ (boxes.seen, StringArray ({ "Save programmer as a new cue...", "Not stored", "Save programmer as a new cue..." }));
    EXPECT_EQ (askedAgain, typed);
    EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// Saving to the edited cue deletes its rows before it writes the working copy's:
// when the copy needs more room than the delete freed, the full disk refuses it,
// the box says so and the stored cue stays whole.
TEST_F (Recorder, savingToTheEditedCueOnAFullDiskKeepsTheStoredCue)
{
    const int cue = newLook ("Scene", false);
    addDimmerTweak (cue, -1, { 1 }, 100);
    openProgrammer (cue);
    ASSERT_EQ (panel().getEditedLookId(), cue);
    select ({ 2, 3, 4, 5, 6 }); // the working copy grows by a tweak of five devices
    dynamic_cast<SimpleEditor*> (panel().getAttributePanel().getEditors().front())->getSlider().setValue (50, sendNotificationSync);
    const auto stored = [cue] {
        return rowCount ("SELECT count(*) FROM Tweaks WHERE LookID=" + String (cue)) * 1000
               + rowCount ("SELECT count(*) FROM AttributeValues JOIN Tweaks USING (TweakID) WHERE LookID=" + String (cue)
                           + " AND Value=100");
    };
    ASSERT_EQ (stored(), 1001);
    fillUpDisk ({ "INSERT INTO Tweaks (LookID, GroupID, SortOrder) VALUES (0, 0, 0)",
                  "INSERT INTO Groups (IsLibraryGroup) VALUES (0)",
                  "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (0, 0, 0)",
                  "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (0, 0, 0)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    EXPECT_FALSE (panel().askToSaveChanges (true));
    dialogs->closeNotices();

    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "The cue was not saved: the disk is full");
    EXPECT_EQ (stored(), 1001);
}

TEST_F (Recorder, aLookWithPalettesIsNotSavedAsAPalette)
{
    const int cue = newLook ("Scene", false);
    LookModel (cue).addPaletteRef (newLook ("Red", true), 0, -1);
    openProgrammer (cue);
    const int looks = rowCount ("SELECT count(*) FROM Looks");
    EXPECT_FALSE (recorder().showSaveAsPaletteDialog());
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "This cue contains palettes - it cannot be saved as a palette.");
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Looks"), looks);
}

TEST_F (Recorder, aPaletteDroppedFromTheLibraryAppliesToTheSelectionItWasDroppedFor)
{
    const int red = newLook ("Red", true);
    addDimmerTweak (red, -1, { 1, 2 }, 90);
    const int front = libraryGroup ("Front", { 2 });

    struct Case { const char* name; std::vector<int> devices; int group; const char* action; int device1, device2; };
    const Case cases[] = {
        { "nothing selected", {}, -1, "Apply entire palette", 90, 90 },
        { "free selection", { 1 }, -1, "Only apply to devices '1'", 90, 0 },
        { "library group", { 2 }, front, "Only apply to devices 'Front'", 0, 90 },
    };
    for (auto& c : cases)
    {
        openProgrammer();
        auto& devices = openDevicesWindow();
        if (c.group != -1)
            selectDeviceGroup (c.group);
        else if (c.devices.empty())
            clearDeviceSelection (true);
        else
        {
            devices.setSelectedDeviceNumbers (c.devices, false, true);
            devices.currentGroupId = -1;
        }
        dropPalette (red);
        EXPECT_EQ (rows(), String ("Palette 'Red' | ") + c.action + "\n") << c.name;
        EXPECT_EQ (output (0), c.device1) << c.name;
        EXPECT_EQ (output (10), c.device2) << c.name;
        getProgrammerWindow()->loadLook (-1, false);
    }
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Groups WHERE Name='Palette filter' AND IsLibraryGroup=0"), 1);

    // A palette never takes palettes.
    openProgrammer (red);
    dialogs->clear();
    const int references = rowCount ("SELECT count(*) FROM CuesHavePalettes");
    dropPalette (red);
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "You cannot add palettes to a palette!");
    EXPECT_EQ (rowCount ("SELECT count(*) FROM CuesHavePalettes"), references);
}

TEST_F (Recorder, deletingRowsRemovesWhatTheRowHoldsAndRendersAgain)
{
    const int cue = newLook ("Scene", false);
    const int red = newLook ("Red", true);
    addDimmerTweak (red, -1, { 2 }, 80);
    LookModel (cue).addPaletteRef (red, 0, -1);
    addDimmerTweak (cue, -1, { 1 }, 150);
    openDevicesWindow();
    openProgrammer (cue);
    ASSERT_EQ (output (0), 150);
    ASSERT_EQ (output (10), 80);
    const int groups = rowCount ("SELECT count(*) FROM Groups");

    // The palette row: only the reference goes.
    recorder().selectRow (0);
    chooseMenuItem (1);
    recorder().getButton ("delete").triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (rows(), "1 | Dimmer=59% \n");
    EXPECT_EQ (output (10), 0);
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Looks WHERE LookID=" + String (red)), 1);

    // The tweak row: its private group goes with it.
    recorder().selectRow (0);
    recorder().deleteSelectedRow();
    EXPECT_EQ (rows(), "");
    EXPECT_EQ (output (0), 0);
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Groups"), groups - 1);

    // No row selected: a box, nothing deleted.
    dialogs->clear();
    recorder().deleteSelectedRow();
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Info");
    EXPECT_EQ (dialogs->boxes()[0].text, "Select a row first");
}

TEST_F (Recorder, allRowsAreClearedOnlyOnYes)
{
    const int cue = newLook ("Scene", false);
    LookModel (cue).addPaletteRef (newLook ("Red", true), 0, -1);
    addDimmerTweak (cue, -1, { 1 }, 150);
    openProgrammer (cue);
    const int working = panel().getWorkingLookId();
    auto rowsOfWorkingCopy = [working]
    {
        return rowCount ("SELECT count(*) FROM Tweaks WHERE LookID=" + String (working))
               + rowCount ("SELECT count(*) FROM CuesHavePalettes WHERE CueLookID=" + String (working));
    };
    dialogs->answer (0);
    recorder().deleteAllRows();
    EXPECT_EQ (rowsOfWorkingCopy(), 2);
    dialogs->answer (1);
    recorder().deleteAllRows();
    EXPECT_EQ (rowsOfWorkingCopy(), 0);
    EXPECT_EQ (output (0), 0);
    EXPECT_EQ (dialogs->boxes()[0].title, "Clear programmer");
}

TEST_F (Recorder, rowsMoveWithinTheirOwnKind)
{
    const int cue = newLook ("Scene", false);
    const int a = addDimmerTweak (cue, -1, { 1 }, 10);
    const int b = addDimmerTweak (cue, -1, { 2 }, 20);
    const int c = addDimmerTweak (cue, -1, { 3 }, 30);
    LookModel (cue).addPaletteRef (newLook ("Red", true), 0, -1);
    openProgrammer (cue);
    EXPECT_EQ (rows(), "Palette 'Red' | Apply entire palette\n1 | Dimmer=4% \n2 | Dimmer=8% \n3 | Dimmer=12% \n");

    recorder().moveRow (1, 4); // the first tweak below the last
    EXPECT_EQ (rows(), "Palette 'Red' | Apply entire palette\n2 | Dimmer=8% \n3 | Dimmer=12% \n1 | Dimmer=4% \n");
    recorder().moveRow (3, 0); // a tweak cannot go above the palettes
    EXPECT_EQ (rows(), "Palette 'Red' | Apply entire palette\n1 | Dimmer=4% \n2 | Dimmer=8% \n3 | Dimmer=12% \n");
    recorder().moveRow (0, 4); // nor a palette among the tweaks
    EXPECT_EQ (recorder().getSelectionTexts()[0], "Palette 'Red'");
    ignoreUnused (a, b, c);
    EXPECT_TRUE (panel().hasChanges());
}

// A row dragged with the mouse below the last tweak. The left press on tweak "1" is dragged while
// device 2 is selected elsewhere (the command line), which moves the recorder's selection to
// tweak "2": the drop moves "1", the row the press took. A right-button press, or one Escape
// ended before it moved, moves no row.
TEST_F (Recorder, aRowDragMovesTheRowItsPressTookAndOnlyWithTheLeftButton)
{
    const int cue = newLook ("Scene", false);
    for (int device : { 1, 2, 3 })
        addDimmerTweak (cue, -1, { device }, 10 * device);
    openDevicesWindow();
    openProgrammer (cue);
    auto& table = recorder().getTable();
    auto names = [this]
    {
        String text;
        for (auto& row : recorder().getSelectionTexts())
            text << row << " ";
        return text.trimEnd();
    };
    ASSERT_EQ (names(), "1 2 3");

    // Each drag starts on the first row and ends below the last, from the rows the one before left.
    struct Case { const char* name; int button; bool selectMeanwhile, escapeFirst; const char* rows; };
    const Case cases[] = {
        { "the selection moved to another tweak meanwhile", ModifierKeys::leftButtonModifier, true, false, "2 3 1" },
        { "the right button", ModifierKeys::rightButtonModifier, false, false, "2 3 1" },
        { "Escape before the drag started", ModifierKeys::leftButtonModifier, false, true, "2 3 1" },
        { "the selection unchanged", ModifierKeys::leftButtonModifier, false, false, "3 1 2" },
    };
    Mouse mouse (*getProgrammerWindow());
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = table.getRowPosition (0, true);
        const auto last = table.getRowPosition (2, true);
        auto at = mouse.at (table, first.getCentre());
        mouse.sendButtons (at, 0);
        mouse.sendButtons (at, c.button);
        if (c.escapeFirst)
            getProgrammerWindow()->getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey));
        for (int step = 1; step <= 3; ++step)
            mouse.sendButtons (mouse.at (table, first.getCentre() + Point<int> (0, step * 5)), c.button);
        if (c.selectMeanwhile)
        {
            select ({ 2 });
            EXPECT_EQ (recorder().getSelectionTexts()[(size_t) recorder().getSelectedRow()], "2") << "the tweak of device 2 is selected";
        }
        at = mouse.at (table, { last.getCentreX(), last.getBottom() - 2 });
        mouse.sendButtons (at, c.button);
        mouse.sendButtons (at, 0);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return ! recorder().isDragAndDropActive()
                                                                   && ! Desktop::getInstance().getAnimator().isAnimating(); }));
        EXPECT_EQ (names(), String (c.rows));
    }
}

TEST_F (Recorder, blindModeKeepsTheProgrammerOffTheOutputButNotOffItsLayer)
{
    openProgrammer();
    setDevice1Dimmer (120);
    auto& blind = recorder().getButton ("blind mode");
    blind.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (output (0), 0);
    EXPECT_EQ (getProgrammerWindow()->getLayer()->getStaticValueAt (0, 0), 120);
    blind.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (output (0), 120);
}

// Blind over a head a released look left at pan 30: the head stays where it stands frame by frame,
// and device 1's dimmer, which only the programmer drove, goes back to its default.
TEST_F (Recorder, blindModeLeavesTheStageBelowTheProgrammerAsItStands)
{
    openProgrammer();
    constexpr int headPan = 20; // device 3's pan
    {
        DmxEngineLayer look (&engine());
        look.setStopped (false);
        engine().addLayer (&look);
        look.setChannelValue (headPan, 30);
        engine().mergeLayers();
        engine().removeLayer (&look);
    }
    setDevice1Dimmer (120);
    ASSERT_EQ (output (headPan), 30);
    ASSERT_NE (engine().getDefaultLevel (headPan), 30);

    auto& blind = recorder().getButton ("blind mode");
    blind.triggerClick();
    JuceTestEnvironment::runFor (20);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ (output (headPan), 30) << frame;
        EXPECT_EQ (output (0), 0) << frame;
    }
    blind.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (output (0), 120);
    EXPECT_EQ (output (headPan), 30);
}

TEST_F (Recorder, toolbarButtonsKeepTheirCommandsAfterTheLanguageChanged)
{
    openProgrammer();
    setDevice1Dimmer (120);
    std::map<String, Button*> buttons;
    for (auto* command : { "reset...", "delete", "add effect", "blind mode", "save as cue...", "save as palette..." })
        buttons[command] = &recorder().getButton (command);

    // The labels were made in English; now every one of them has a translation.
    struct EnglishAfterwards { ~EnglishAfterwards() { LocalisedStrings::setCurrentMappings (nullptr); } } english;
    LocalisedStrings::setCurrentMappings (new LocalisedStrings ("language: Test\n"
                                                                "\"reset...\" = \"neu...\"\n"
                                                                "\"delete\" = \"entfernen\"\n"
                                                                "\"add effect\" = \"Effekt\"\n"
                                                                "\"blind mode\" = \"blind\"\n"
                                                                "\"save as cue...\" = \"als Cue...\"\n"
                                                                "\"save as palette...\" = \"als Palette...\"\n",
                                                                false));
    ASSERT_EQ (TRANS ("delete"), "entfernen");

    // What a click shows: the title of its box, or the items of its menu.
    String shown;
    setPopupMenuChooser ([&shown] (const PopupMenu& menu)
    {
        StringArray items;
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text);
        shown = "menu: " + items.joinIntoString (" | ");
        return 0;
    });
    struct Case { const char* command; const char* shows; };
    for (auto c : { Case { "reset...", "Reset the programmer window?" },
                    Case { "delete", "menu: Selected row... | All rows..." },
                    Case { "add effect", "menu: " },
                    Case { "save as cue...", "Save programmer as a new cue..." },
                    Case { "save as palette...", "Save programmer as a new palette..." } })
    {
        shown = {};
        dialogs->clear();
        dialogs->answer (0);
        buttons[c.command]->triggerClick();
        JuceTestEnvironment::runFor (20);
        if (dialogs->count() > 0)
            shown = dialogs->boxes()[0].title;
        EXPECT_TRUE (shown.startsWith (c.shows)) << c.command << ": " << shown;
    }

    buttons["blind mode"]->triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (output (0), 0);
}

TEST_F (Recorder, theLibraryRefusesToDeleteTheLookOpenInTheProgrammer)
{
    const int cue = newLook ("Scene", false);
    addDimmerTweak (cue, -1, { 1 }, 150);
    openLibrary();
    openProgrammer (cue);
    auto& tree = getLibraryWindow()->getPanel().getTree();
    tree.rebuild (0);
    auto* section = tree.getSection (LibraryTreeItem::cueSection);
    for (int i = 0; i < section->getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (section->getSubItem (i)); item->getId() == cue)
            item->setSelected (true, true);
    dialogs->clear();
    getLibraryWindow()->getPanel().deleteSelectedItems();
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Scene");
    EXPECT_EQ (dialogs->boxes()[0].text, "This cue is open in the programmer, it cannot be deleted");
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Looks WHERE LookID=" + String (cue)), 1);
}

TEST_F (Recorder, aLibraryGroupClickSelectsItsDevices)
{
    const int front = libraryGroup ("Front", { 5, 3 });
    openDevicesWindow();
    openLibrary();
    auto& tree = getLibraryWindow()->getPanel().getTree();
    auto* group = dynamic_cast<LibraryTreeItem*> (tree.getSection (LibraryTreeItem::groupSection)->getSubItem (0));
    group->setSelected (true, true);
    group->itemClicked (MouseEvent (Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &tree, &tree, Time::getCurrentTime(), {}, Time::getCurrentTime(), 1, false));
    EXPECT_EQ (getDevicesWindow()->getSelectedDeviceNumbers(), (std::vector<int> { 5, 3 }));
    EXPECT_EQ (getDevicesWindow()->currentGroupId, front);
}

/* The screenshot under docs/ (not run by ctest):
     LUMETRA_SCENE_DIR=$PWD/docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests
         --gtest_also_run_disabled_tests --gtest_filter='Recorder.DISABLED_*'
*/
TEST_F (Recorder, DISABLED_SceneRecorder)
{
    const SceneLook look;
    const int cue = newLook ("Scene", false);
    const int front = libraryGroup ("Front", { 1, 2 });
    LookModel (cue).addPaletteRef (newLook ("Red", true), 0, -1);
    LookModel (cue).addPaletteRef (newLook ("Blue", true), front, -1);
    addDimmerTweak (cue, -1, { 1, 2, 3, 5 }, 200);
    addDimmerTweak (cue, front, {}, 128);
    addDimmerTweak (cue, -1, { 6, 4 }, 255);
    openDevicesWindow();
    auto& w = openProgrammer (cue);
    w.setBounds (0, 0, 900, 420);
    JuceTestEnvironment::runFor (300);
    auto& right = panel().getRightPanel();
    const auto image = right.createComponentSnapshot (right.getLocalBounds());
    File out (File (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", File::getCurrentWorkingDirectory().getFullPathName()))
                  .getChildFile ("programmer-recorder.png"));
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}
