// Tool windows opened on a full disk: what they store as they open (their
// place, the show control's tempo) says in words what was not stored.
#include "app/MainWindowFixture.h"
#include "database/CuelistModel.h"
#include "database/ThingModel.h"
#include "editors/CuelistWindow.h"
#include "editors/Timeline.h"

namespace
{
struct FullDiskWindows : MainWindowFixture
{
    FullDiskWindows()
    {
        registerToolWindowMakers();
        createWindow();
    }

    void click (ToolWindowKind kind)
    {
        window().getButton (kind).triggerClick();
        JuceTestEnvironment::runFor (20);
    }

    // Every window on the desktop has stored its place in the show.
    bool placesStored()
    {
        auto& desktop = Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<SnapWindow*> (desktop.getComponent (i)); w != nullptr && w->isVisible())
                if (ThingModel::getStringValue (w->getPositionKey(), {}).isEmpty())
                    return false;
        return true;
    }

    bool shown (const StringArray& texts)
    {
        StringArray shownTexts;
        for (auto& box : dialogs->boxes())
            shownTexts.add (box.text);
        for (auto& text : texts)
            if (! shownTexts.contains (text))
                return false;
        return true;
    }
};
} // namespace

TEST_F (FullDiskWindows, whatAWindowStoresAsItOpensSaysWhatWasNotStored)
{
    const auto show = newShowFile ("Full.lsf");
    // A patched device: the patch window does not open with the show.
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 0, 0, 1)");
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    fillUpDisk ({ "INSERT INTO Things (Name) VALUES ('')" });

    struct Case { ToolWindowKind kind; StringArray texts; };
    const Case cases[] = {
        { ToolWindowKind::patch, { "The window position was not stored: the disk is full" } },
        { ToolWindowKind::showControl, { "The window position was not stored: the disk is full",
                                         "The tempo was not stored: the disk is full" } },
    };
    for (auto& c : cases)
    {
        const auto name = window().getButton (c.kind).getButtonText();
        dialogs->clear();
        click (c.kind);
        ASSERT_TRUE (window().getButton (c.kind).getToggleState()) << name;
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return shown (c.texts); })) << name << ": " << titles().joinIntoString (", ");
        for (auto& box : dialogs->boxes())
            EXPECT_EQ (box.title, "Not stored") << name << ": " << box.text;
        click (c.kind);
    }
    dialogs->clear();
}

// A window moved while "Really close Lumetra?" is up stores its place on a full disk: the quit
// keeps the failure's notice back, and tells it once the operator has answered No; a Yes drops it.
TEST_F (FullDiskWindows, aFailureToStoreDuringTheQuitQuestionIsToldAfterNoAndDroppedByYes)
{
    const auto show = newShowFile ("Full.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 0, 0, 1)");
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    // The main window's place is stored anew: the full disk refuses the new row.
    runSql (show, "DELETE FROM Things WHERE Name = '" + window().getPositionKey() + "'");
    fillUpDisk ({ "INSERT INTO Things (Name) VALUES ('')" });
    getShellServices().engineHasLayers = [] { return true; };

    // The console's lines of boxes a quit kept from the operator.
    const auto keptBack = [this] {
        int lines = 0;
        for (auto& line : StringArray::fromLines (consoleText()))
            lines += line.contains ("[Dialog] Not stored") ? 1 : 0;
        return lines;
    };

    // Yes last: the quit that goes ahead ends the message loop.
    for (const bool no : { true, false })
    {
        SCOPED_TRACE (no ? "No" : "Yes");
        dialogs->clear();
        dialogs->answer (no ? 2 : 1);
        const int keptBefore = keptBack();
        int moves = 0;
        dialogs->whileShown = [&] {
            if (moves++ > 0)
                return;
            auto& main = window();
            main.setTopLeftPosition (main.getX() + 40, main.getY() + 30);
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return keptBack() > keptBefore; }));
        };
        app.systemRequestedQuit();
        dialogs->whileShown = nullptr;

        ASSERT_GE (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, "Really close Lumetra?");
        if (no)
        {
            ASSERT_EQ (titles().joinIntoString (" | "), "Really close Lumetra? | Not stored");
            EXPECT_EQ (dialogs->boxes()[1].text, "The window position was not stored: the disk is full");
            EXPECT_EQ (dialogs->boxes()[1].othersUp, 0); // once the question is gone
            EXPECT_NE (mainWindow, nullptr);
        }
        else
        {
            EXPECT_EQ (titles().joinIntoString (" | "), "Really close Lumetra?");
            EXPECT_EQ (mainWindow, nullptr);
        }
    }
}

// A failure the quit keeps back leaves the next one to be told: the cue list editor's save that
// fails after Yes is told during the quit, and the window's place once the quit is refused.
TEST_F (FullDiskWindows, aFailureKeptBackByTheQuitLeavesTheQuitsOwnFailedSaveToBeTold)
{
    const auto show = newShowFile ("Full.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 0, 0, 1);"
                  "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Act one', 1);");
    ASSERT_TRUE (window().openShow (show));
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    editor->getComponent().addCueAtEnd (1);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    runSql (show, "DELETE FROM Things WHERE Name = '" + window().getPositionKey() + "'");
    fillUpDisk ({ "INSERT INTO Things (Name) VALUES ('')" });
    HalvixDatabase::getInstance()->execDML ("CREATE TEMP TRIGGER failing BEFORE INSERT ON Cues BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    getShellServices().engineHasLayers = [] { return true; };

    dialogs->clear();
    dialogs->answer (1); // Yes, close
    dialogs->answer (1); // Yes, save the cue list
    int moves = 0;
    dialogs->whileShown = [&] {
        if (moves++ > 0)
            return;
        auto& main = window();
        main.setTopLeftPosition (main.getX() + 40, main.getY() + 30);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return consoleText().contains ("[Dialog] Not stored"); }));
    };
    app.systemRequestedQuit();
    dialogs->whileShown = nullptr;

    ASSERT_NE (mainWindow, nullptr);
    EXPECT_TRUE (editor->getComponent().hasChanges());
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return titles().contains ("Not stored"); }));
    EXPECT_EQ (titles().joinIntoString (" | "), "Really close Lumetra? | Save cuelist | Not stored | Not stored");
    EXPECT_EQ (dialogs->boxes()[2].text, "The cuelist was not saved: SQLITE_CONSTRAINT[19]: disk full");
    EXPECT_EQ (dialogs->boxes().back().text, "The window position was not stored: the disk is full");
    HalvixDatabase::getInstance()->execDML ("DROP TRIGGER failing");
}

// The cue list editor on a full disk opens on no working copy the show could not store: one box
// says so in words, for the button and for `add cue` alike, and nothing is left behind. An open
// editor keeps its copy when another list cannot be copied, and a cue the disk refuses is told
// the same way.
TEST_F (FullDiskWindows, theCuelistEditorOpensOnNoCopyTheShowCouldNotStore)
{
    const auto show = newShowFile ("Full.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 0, 0, 1);"
                  "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Act one', 1);"
                  "UPDATE Looks SET Number = 5 WHERE LookID = 1;");
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    const auto rows = [] (const String& sql) { return HalvixDatabase::getInstance()->execQuery (sql).getIntField (0); };
    const int lists = rows ("SELECT count(*) FROM Cuelists");
    fillUpDisk ({ "INSERT INTO Cuelists (IsTemp) VALUES (0)" });
    const int filled = rows ("SELECT count(*) FROM Cuelists") - lists;

    // Each box the step brought up, "title: text", one a line; statements after a failure
    // join its box, as on screen.
    dialogs->holdNotices = true;
    const auto shown = [this] {
        dialogs->closeNotices();
        StringArray lines;
        for (auto& box : dialogs->boxes())
            lines.add (box.title + ": " + box.text);
        dialogs->clear();
        return lines.joinIntoString ("\n");
    };
    const auto addCue = [this] {
        auto& entry = window().getConsolePanel().getEntryField();
        entry.setText ("add cue 5", false);
        entry.returnPressed();
    };
    const String copyNotStored = "Not stored: The cuelist editor's working copy was not stored: the disk is full";

    dialogs->clear();
    click (ToolWindowKind::cuelist);
    EXPECT_EQ (shown(), copyNotStored);
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_FALSE (window().getButton (ToolWindowKind::cuelist).getToggleState());
    addCue(); // with no editor open, it opens one first
    EXPECT_EQ (shown(), copyNotStored);
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_EQ (rows ("SELECT count(*) FROM Cuelists"), lists + filled);
    EXPECT_EQ (rows ("SELECT count(*) FROM Cues"), 0);

    // Room for the editor on "Act one", then none for another copy or a cue.
    HalvixDatabase::getInstance()->execQuery ("PRAGMA max_page_count = 1000000");
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    const int copy = editor->getComponent().getWorkingCopyId();
    fillUpDisk ({ "INSERT INTO Cuelists (IsTemp) VALUES (0)", "INSERT INTO Cues (CuelistID, LookID) VALUES (-5, 0)" });
    dialogs->clear();
    window().openCuelistWindow (-1);
    EXPECT_EQ (shown(), copyNotStored);
    ASSERT_EQ (getCuelistWindow(), editor);
    EXPECT_EQ (editor->getComponent().getWorkingCopyId(), copy);
    EXPECT_EQ (editor->getComponent().getEditedCuelistId(), 1);
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act one'");

    addCue();
    EXPECT_EQ (shown(), "Not stored: The cue was not added to the cuelist: the disk is full");
    EXPECT_EQ (editor->getComponent().getNumRows(), 0);
    EXPECT_EQ (rows ("SELECT count(*) FROM Cues WHERE CuelistID = " + String (copy)), 0);

    // The copy that the editor leaves behind as it closes, or as it moves on to another list.
    auto* database = HalvixDatabase::getInstance();
    database->execDML ("CREATE TEMP TRIGGER fullDelete AFTER DELETE ON main.Cuelists "
                       "BEGIN INSERT INTO Things (Name) VALUES (zeroblob (100000)); END");
    const String copyNotDeleted = "Not stored: The cuelist editor's working copy was not deleted: the disk is full";
    // Room for a new copy of no cues, none for the trigger's row.
    database->execQuery ("PRAGMA max_page_count = " + String (rows ("PRAGMA page_count") + 8));
    window().openCuelistWindow (-1);
    EXPECT_EQ (shown(), copyNotDeleted);
    ASSERT_EQ (getCuelistWindow(), editor);
    EXPECT_EQ (editor->getComponent().getEditedCuelistId(), -1);
    click (ToolWindowKind::cuelist);
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_EQ (shown(), copyNotDeleted);
    database->execDML ("DROP TRIGGER fullDelete");
}

// Every edit of the cue list editor that the full disk refuses says in words what was not
// stored, in one box, and leaves the working copy's rows as they were.
TEST_F (FullDiskWindows, aCueListEditTheShowCouldNotStoreSaysWhatWasNotStored)
{
    const auto show = newShowFile ("Full.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 0, 0, 1);"
                  "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Act one', 1);"
                  "INSERT INTO Looks (LookID, Name, Number) VALUES (50, 'Blue', 6);"
                  "INSERT INTO Cues (CuelistID, LookID, NumberMajor, Name) VALUES (1, 1, 1, 'cue 1'), (1, 1, 2, 'cue 2');");
    ASSERT_TRUE (window().openShow (show));
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    auto& cues = editor->getComponent();
    ASSERT_EQ (cues.getNumRows(), 2);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return placesStored(); }));
    // A save writes only what differs: the working copy differs from the saved list in a column
    // no cell shows, written past the editor (no notice), so saving it has something to store.
    HalvixDatabase::getInstance()->execDML ("UPDATE Cues SET FinishActionParam='unsaved' WHERE CuelistID="
                                            + String (cues.getWorkingCopyId()) + " AND NumberMajor=1");
    // The cues of the list and of its working copy.
    const String rowsOfCopy = "SELECT * FROM Cues WHERE CuelistID IN (1, " + String (cues.getWorkingCopyId()) + ") ORDER BY CueID";
    const auto stored = [&] {
        String text;
        for (auto q = HalvixDatabase::getInstance()->execQuery (rowsOfCopy); ! q.eof(); q.nextRow())
            for (int i = 0; i < q.numFields(); ++i)
                text << (q.fieldIsNull (i) ? "NULL" : q.fieldValue (i)) << (i + 1 < q.numFields() ? "|" : "\n");
        return text;
    };
    const auto before = stored();
    const auto shownTexts = [&] {
        StringArray texts;
        for (int row = 0; row < cues.getNumRows(); ++row)
            for (int column = 1; column <= CuelistComponent::columnCount; ++column)
                texts.add (cues.getCellText (row, column));
        return texts;
    };
    const auto shownBefore = shownTexts();
    fillUpDisk ({ "INSERT INTO Cues (CuelistID, LookID) VALUES (-5, 0)" });
    // A full disk refuses a change that needs no new page too: its journal finds no room. Here
    // each change of a cue writes a row the full file cannot take.
    for (auto* change : { "UPDATE", "DELETE" })
        HalvixDatabase::getInstance()->execDML (String ("CREATE TEMP TRIGGER full") + change + " AFTER " + change
                                                + " ON main.Cues BEGIN INSERT INTO Things (Name) VALUES (zeroblob (100000)); END");

    // Both rows selected on the column, as a click on it leaves them.
    const auto select = [&] (int column) {
        auto& table = cues.getTable();
        table.selectRow (0, false, true);
        table.selectRow (1, false, false);
        cues.clickCell (0, column);
    };
    const auto cellEdit = [&] (int column, StringArray typed, int button = 1) {
        return [&cues, &select, column, typed, button, this] {
            select (column);
            dialogs->answerForm (button, typed);
            cues.doubleClickCell (0, column);
        };
    };
    // Another window renames the edited list (and, with back, names it back): the working
    // copy's row alone has no room.
    const auto renameElsewhere = [&] (StringArray names) {
        return [&cues, names] {
            auto* database = HalvixDatabase::getInstance();
            database->execDML ("CREATE TEMP TRIGGER fullName AFTER UPDATE ON main.Cuelists WHEN OLD.CuelistID <> 1 "
                               "BEGIN INSERT INTO Things (Name) VALUES (zeroblob (100000)); END");
            for (auto& name : names)
            {
                CuelistModel (1).setStringColumn ("Name", name, 1);
                cues.timerCallback(); // the editor's next look at the edited list
            }
            database->execDML ("DROP TRIGGER fullName");
        };
    };
    // edited: the editor holds unsaved work before the edit (those cases come last).
    struct Case { const char* edit; std::function<void()> perform; String text; bool edited = false; };
    const Case cases[] = {
        { "the cue chosen", cellEdit (2, { "Blue" }), "The chosen cue was not stored" },
        { "the action when done", cellEdit (5, { "Stop cuelist" }), "The action when done was not stored" },
        { "a fade in time", cellEdit (6, { "12.5" }), "The cue times were not stored" },
        { "a hold time", cellEdit (7, { "12.5" }), "The cue times were not stored" },
        { "no fade out", cellEdit (8, {}, 2), "The cue times were not stored" },
        { "a position fade in time", cellEdit (9, { "12.5" }), "The cue times were not stored" },
        { "a cleared position hold time", cellEdit (10, { "" }), "The cue times were not stored" },
        { "a fade in time turned by the wheel",
          [&] {
              select (6);
              auto& table = cues.getTable();
              MouseWheelDetails wheel {};
              wheel.deltaY = 0.5f;
              const auto where = editor->getLocalPoint (&table, table.getCellPosition (6, 0, true).getCentre());
              editor->getPeer()->handleMouseWheel (MouseInputSource::InputSourceType::mouse, where.toFloat(),
                                                   Time::currentTimeMillis(), wheel);
              ASSERT_TRUE (cues.isWheelEditPending());
              ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! cues.isWheelEditPending(); }));
          },
          "The cue times were not stored" },
        { "a fade in time dragged on the timeline",
          [&] {
              select (6);
              auto& timeline = *editor->getPanel().timeline;
              (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
              const auto handle = editor->getLocalPoint (&timeline, timeline.getHandle (0).getCentre()).toFloat();
              auto t = Time::currentTimeMillis();
              const auto send = [&] (Point<float> at, bool down) {
                  ModifierKeys::currentModifiers = down ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys();
                  editor->getPeer()->handleMouseEvent (MouseInputSource::InputSourceType::mouse, at, ModifierKeys::currentModifiers,
                                                       MouseInputSource::defaultPressure,
                                                       MouseInputSource::defaultOrientation, t += 16);
              };
              send (handle, false);
              send (handle, true);
              for (float dx = 1; dx <= 5; ++dx)
                  send (handle + Point<float> (dx, 0.0f), true);
              send (handle + Point<float> (5.0f, 0.0f), false);
          },
          "The cue times were not stored" },
        { "a new cue number", cellEdit (1, { "7.5" }), "The cue number was not stored" },
        { "deleting the cues",
          [&] {
              select (1);
              dialogs->answer (1);
              deleteButton->triggerClick();
              // The question, then what became of the answer.
              EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return dialogs->count() >= 2; }));
          },
          "The cues were not deleted" },
        { "a cue dropped from the library", [&] { cues.insertCues ({ 50 }, 0); }, "The cues were not added to the cuelist" },
        // An unchanged editor follows the renamed list with a new working copy.
        { "a rename elsewhere of the unchanged list", renameElsewhere ({ "Act two", "Act one" }),
          "The cuelist editor's working copy was not stored" },
        { "saving the cuelist",
          [&] {
              dialogs->answer (1); // Yes, save
              saveButton->triggerClick();
              EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return dialogs->count() >= 2; }));
          },
          "The cuelist was not saved", true },
        { "a rename elsewhere of the edited list", renameElsewhere ({ "Act six" }),
          "The new cuelist name was not stored in the editor", true },
    };
    dialogs->holdNotices = true;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.edit);
        if (c.edited)
            cues.markChanged();
        dialogs->clear();
        c.perform();
        dialogs->closeNotices();
        StringArray shown;
        for (auto& box : dialogs->boxes())
            if (box.kind == "notice" || box.kind == "message")
                shown.add (box.title + ": " + box.text);
        EXPECT_EQ (shown.joinIntoString ("\n"), "Not stored: " + c.text + ": the disk is full");
        EXPECT_EQ (stored(), before);
        EXPECT_EQ (shownTexts().joinIntoString ("|"), shownBefore.joinIntoString ("|"));
        // Nothing stored marks nothing to save; unsaved work stays to be saved.
        EXPECT_EQ (cues.hasChanges(), c.edited);
    }
    dialogs->clear();
    for (auto* change : { "UPDATE", "DELETE" })
        HalvixDatabase::getInstance()->execDML (String ("DROP TRIGGER full") + change);
}
