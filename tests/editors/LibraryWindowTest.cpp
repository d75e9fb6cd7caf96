// The "Library" window over a real show file: the tree of cue lists, cues,
// palettes and groups in folders, its toolbar commands checked in SQLite, the
// refused deletes, the drops between folders and the main window's button.
#include "app/MainWindowFixture.h"
#include "support/SceneLook.h"
#include "app/PopupMenuChooser.h"
#include "app/WindowedDialogService.h"
#include "support/BoxOperator.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchWindow.h"

namespace
{
// Rows of the show: every kind, in and out of folders, plus rows the library never shows.
const char* const libraryRows =
    "INSERT INTO Cuelists (CuelistID, Name, Number, Folder) VALUES (1, 'Intro', -3, ''), (2, 'Act B', 5, 'B'),"
    " (3, 'Act a', 4, 'a'), (4, 'Finale', 9, NULL);"
    "INSERT INTO Cuelists (CuelistID, Name, Number, IsTemp) VALUES (5, 'TEMP FOR EDITING', 0, 1);"
    "INSERT INTO Looks (LookID, Name, Number, IsPalette, Folder) VALUES (1, 'Warm', 1, 0, 'Wash'), (2, 'Cold', 2, 0, ''),"
    " (3, 'Red', 1, 1, ''), (4, 'Blue', 2, 1, 'Colours'), (5, 'Spare', 3, 0, 'Wash');"
    "INSERT INTO Looks (LookID, Name, IsTemp) VALUES (6, 'TEMP FOR EDITING', 1);"
    "INSERT INTO Groups (GroupID, IsLibraryGroup, Name, Number, Folder) VALUES (1, 1, 'Front', 1, 'Stage'),"
    " (2, 0, '', 0, ''), (3, 1, 'Back', 2, '');"
    "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (1, 1, 0), (1, 2, 1), (2, 3, 0);";

// Gives each test a fresh show file filled with libraryRows and opened through the main window,
// with the library window on screen. Actions go through the panel, the tree or real mouse events.
// Results are read back either as the text of dump() or straight from SQLite with count() and
// text(). Boxes and menus are answered by scripts, which have to be queued before the call that
// shows them.
struct LibraryWindowTest : MainWindowFixture
{
    LibraryWindowTest()
    {
        registerLibraryWindow();
        // Both makers only note what was asked for, such as "cuelist 1", and return no window. A
        // double-click can therefore be checked from the text in opened without building a real
        // editor.
        setToolWindowMaker (ToolWindowKind::cuelist, { [this] (int id) -> SnapWindow* { opened.add ("cuelist " + String (id)); return nullptr; }, {}, {} });
        setToolWindowMaker (ToolWindowKind::programmer, { [this] (int id) -> SnapWindow* { opened.add ("programmer " + String (id)); return nullptr; }, {}, {} });
        createWindow();
        show = folder.file ("Library.lsf");
        // Creating and closing the database first leaves a show file with its tables on disk. The
        // rows are then inserted into that closed file, so openShow meets them as it would any
        // saved show.
        HalvixDatabase::getInstance()->create (show.getFullPathName());
        HalvixDatabase::getInstance()->close();
        runSql (show, libraryRows);
        EXPECT_TRUE (window().openShow (show)); // opens the library window
        dialogs->clear(); // the show has no DMX outputs: a box says so
    }

    // The chooser set by chooseMenuItem() captures this fixture, so it is taken away before the
    // fixture's members go.
    ~LibraryWindowTest() override { setPopupMenuChooser ({}); }

    LibraryPanel& panel() { return getLibraryWindow()->getPanel(); }
    LibraryTree& tree() { return panel().getTree(); }

    // The tree as indented lines: "+" open, "-" closed, "*" selected.
    String dump()
    {
        // The root itself is not printed, so the sections stand at depth 0. Rows in closed folders
        // are listed as well, because the walk does not look at openness. A leaf gets a blank in
        // place of the sign: Warm in Wash is at depth 2, so its line starts with four blanks plus
        // one, "     1 : Warm".
        String text;
        std::function<void (TreeViewItem&, int)> add = [&] (TreeViewItem& parent, int depth)
        {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                // The cast is to a reference, so an item of another type under the root throws
                // instead of being skipped.
                auto& item = *dynamic_cast<LibraryTreeItem*> (parent.getSubItem (i));
                text << String::repeatedString ("  ", depth) << (item.isLeaf() ? " " : item.isOpen() ? "+" : "-")
                     << item.text << (item.isSelected() ? "*" : "") << "\n";
                add (item, depth + 1);
            }
        };
        add (tree().getRoot(), 0);
        return text;
    }

    // Finds an item by its exact shown text, number included for rows ("2 : Cold") and the bare
    // name for sections and folders. The search goes depth first and the first match wins, so a
    // text used here should occur once in the tree. Closed folders are searched too.
    LibraryTreeItem& item (const String& text)
    {
        LibraryTreeItem* found = nullptr;
        std::function<void (TreeViewItem&)> search = [&] (TreeViewItem& parent)
        {
            // Testing found in the loop condition ends the loops of all outer levels too, so a
            // later item with the same text cannot replace the first match.
            for (int i = 0; i < parent.getNumSubItems() && found == nullptr; ++i)
            {
                auto* child = dynamic_cast<LibraryTreeItem*> (parent.getSubItem (i));
                if (child->text == text)
                    found = child;
                else
                    search (*child);
            }
        };
        search (tree().getRoot());
        if (found == nullptr)
            ADD_FAILURE() << "no item " << text << " in\n" << dump();
        return *found;
    }

    // A real click on an item's row through the window's peer.
    void click (LibraryTreeItem& target, ModifierKeys mods = {}, int clicks = 1)
    {
        // Without this wait a row just revealed by setOpen() could still have its old position,
        // and the click would land elsewhere.
        JuceTestEnvironment::runFor (20); // the tree lays its rows out asynchronously
        auto* top = tree().getTopLevelComponent();
        const auto row = target.getItemPosition (true);
        // The position is relative to the tree's visible top left, while the peer expects window
        // coordinates, hence the conversion. The point is 10 pixels into the row at half its
        // height. It is worked out before any event is sent, so the target is not touched again if
        // a click changes the tree.
        const auto at = top->getLocalPoint (&tree(), Point<int> (row.getX() + 10, row.getY() + target.getItemHeight() / 2));
        // The framework reads the keyboard modifiers of a mouse event from the current modifiers.
        ModifierKeys::currentModifiers = mods;
        // The events carry their own times, 10 ms apart: a slow machine still makes a double click.
        const auto start = Time::currentTimeMillis();
        // Each click is a press and a release 5 ms later. Two clicks carry the times 0, 5, 10 and
        // 15 ms after start, close enough to count as a double click however long the handling
        // takes.
        for (int c = 0; c < clicks; ++c)
            for (bool down : { true, false })
            {
                // The left button flag is set only on the press; the event without it is what the
                // framework takes as the release.
                top->getPeer()->handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                                  down ? mods.withFlags (ModifierKeys::leftButtonModifier) : mods,
                                                  MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                                  start + c * 10 + (down ? 0 : 5));
                JuceTestEnvironment::runFor (5);
            }
        // Modifiers are global state, so a Ctrl left set here would turn the next plain click into
        // one that adds to the selection.
        ModifierKeys::currentModifiers = {};
    }

    // Stands in for the popup menu until it is set again: each menu shown adds its item texts to
    // menuTexts and is answered with the given id. An id of 0 means the menu was dismissed. The
    // texts pile up over a whole test, in the order the menus were shown.
    void chooseMenuItem (int id)
    {
        setPopupMenuChooser ([id, this] (const PopupMenu& menu)
        {
            for (PopupMenu::MenuItemIterator it (menu); it.next();)
                menuTexts.add (it.getItem().text);
            return id;
        });
    }

    // Reads the first column of the first row, so it serves for a Number column as well as for
    // count(*). The fallback of -1 differs from a real count of 0.
    static int count (const String& sql) { return HalvixDatabase::getInstance()->execQuery (sql).getIntField (0, -1); }
    static String text (const String& sql) { return String::fromUTF8 (HalvixDatabase::getInstance()->execQuery (sql).getStringField (0, "")); }

    // Every row of the tables a delete may touch, as one text.
    static String allRows()
    {
        // Holds the number of rows per table, not their contents. Two equal texts show that
        // nothing was added or removed; a test that cares about changed columns has to read those
        // columns itself.
        String rows;
        for (auto* table : { "Cuelists", "Cues", "Looks", "Groups", "GroupDevices", "Tweaks", "CuesHavePalettes", "ShowControls" })
            rows << table << ":" << count (String ("SELECT count(*) FROM ") + table) << " ";
        return rows;
    }

    juce::File show;
    StringArray opened, menuTexts;
};

TEST_F (LibraryWindowTest, TreeShowsEveryKindInItsSectionAndFolder)
{
    ASSERT_NE (getLibraryWindow(), nullptr);
    EXPECT_TRUE (window().getButton (ToolWindowKind::library).getToggleState());
    EXPECT_EQ (getLibraryWindow()->getName(), "Library");
    EXPECT_EQ (getLibraryWindow()->getWindowKind(), 1);
    // Rows outside folders come first, then the folders. Rows go by number, so Intro at -3
    // precedes Finale at 9, and folder "B" precedes "a" because capitals sort before small letters
    // here. An empty Folder and a NULL one both put the row directly under its section. The
    // temporary rows and group 2, which is no library group, must not appear.
    EXPECT_EQ (dump(), "+Cue Lists\n"
                       "   -3 : Intro\n"
                       "   9 : Finale\n"
                       "  -B\n"
                       "     5 : Act B\n"
                       "  -a\n"
                       "     4 : Act a\n"
                       "+Cues\n"
                       "   2 : Cold\n"
                       "  -Wash\n"
                       "     1 : Warm\n"
                       "     3 : Spare\n"
                       "+Palettes\n"
                       "   1 : Red\n"
                       "  -Colours\n"
                       "     2 : Blue\n"
                       "+Groups\n"
                       "   2 : Back\n"
                       "  -Stage\n"
                       "     1 : Front\n");

    // The description of a dragged item is what a drop target gets to judge it by. Rows name their
    // kind, while sections and folders share one text that the drop test below expects to be
    // refused.
    struct Case { const char* text; const char* description; };
    const Case kinds[] = { { "-3 : Intro", "Cuelist" }, { "2 : Cold", "Cue" }, { "1 : Red", "Palette" },
                           { "1 : Front", "Group" }, { "Cues", "LibraryWindowTree" }, { "Wash", "LibraryWindowTree" } };
    for (auto& c : kinds)
        EXPECT_EQ (item (c.text).getDragSourceDescription().toString(), c.description) << c.text;
}

TEST_F (LibraryWindowTest, RebuildKeepsOpennessAndRevealsTheChangedRow)
{
    // Folders start closed, so an open B after the rebuild can only come from its remembered
    // state. Folder a was not touched and shows that closed ones stay closed.
    item ("B").setOpen (true);
    CuelistModel (4).setStringColumn ("Name", "Last", 1); // announced: the tree is rebuilt
    EXPECT_TRUE (dump().contains ("+B\n     5 : Act B\n  -a\n"));
    EXPECT_TRUE (dump().contains ("   9 : Last\n"));

    // A renamed folder comes back closed; a change names the row whose folder opens.
    CuelistModel (2).setStringColumn ("Folder", "C", 1);
    // Act B was the only row in B, so B disappears and C is a new folder to the tree. It does not
    // inherit the open state of B.
    EXPECT_TRUE (dump().contains ("  -C\n"));
    // Spare lies in Wash, which is closed at this point. The expected text has the new name under
    // a folder still marked "-", so the change updates the row without opening its folder.
    LookModel (5).setStringColumn ("Name", "Extra", 1);
    EXPECT_TRUE (dump().contains ("  -Wash\n     1 : Warm\n     3 : Extra\n")) << dump();

    // A folder without rows is gone.
    LookModel (4).setStringColumn ("Folder", "", 1);
    // Folders exist only as text in the rows' Folder column. Blue was the only row naming Colours,
    // so clearing its column is enough to remove the folder from the tree.
    EXPECT_FALSE (dump().contains ("Colours"));
}

// Names and folders come from the show file: a megabyte is shown cut, and a drop
// still writes the folder's whole name.
TEST_F (LibraryWindowTest, AMegabyteNameOrFolderIsShownCutAndDropsKeepTheWholeFolder)
{
    // 1 << 20 is 1048576 characters for the name and again for the folder, both on the same cue.
    const auto longName = String::repeatedString ("N", 1 << 20);
    const auto longFolder = String::repeatedString ("F", 1 << 20);
    LookModel (1).setStringColumn ("Name", longName, 1);
    LookModel (1).setStringColumn ("Folder", longFolder, 1);
    for (auto line : StringArray::fromLines (dump()))
        EXPECT_LE (line.length(), maxShownOutsideChars + 20) << line.substring (0, 40);
    EXPECT_TRUE (dump().contains (" : NNN")) << dump().substring (0, 2000);

    // item() needs the exact shown text, and the folder is shown cut, so it is looked for by its
    // first letters among the direct children of Cues.
    LibraryTreeItem* folderItem = nullptr;
    for (int i = 0; i < item ("Cues").getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<LibraryTreeItem*> (item ("Cues").getSubItem (i)); child->text.startsWith ("FFF"))
            folderItem = child;
    ASSERT_NE (folderItem, nullptr) << dump().substring (0, 2000);
    EXPECT_TRUE (folderItem->isFolder() && folderItem->text.endsWith ("..."));
    // The order matters: the selection is made, then taken as the dragged rows, then dropped. The
    // drop moves what takeDraggedItems() took, not what happens to be selected when it arrives.
    item ("2 : Cold").setSelected (true, true);
    tree().takeDraggedItems(); // as the press on the selection does
    folderItem->itemDropped ({ "Cue", nullptr, {} }, 0);
    // The folder's shown text ends in "...". Finding the full million characters in Cold's column
    // proves that the drop did not write that shown text.
    EXPECT_EQ (text ("SELECT Folder FROM Looks WHERE LookID=2"), longFolder);
    EXPECT_EQ (text ("SELECT Name FROM Looks WHERE LookID=1"), longName);
}

TEST_F (LibraryWindowTest, NewCreatesRowsWithTheTypedOrNextNumber)
{
    // The next number is counted per kind. Saved cue lists go up to 9, so an empty number gives
    // 10; cues go up to 3 (Spare), so -1 gives 4. Otherwise the leading digits count: "12abc"
    // gives 12 and "abc" gives 0.
    struct Case { int menuItem; const char* number; const char* table; const char* where; int expectedNumber; };
    const Case cases[] = {
        { 1, "", "Cuelists", "IsTemp=0", 10 },            // one above the highest saved cue list
        { 2, "-1", "Looks", "IsPalette=0 AND IsTemp=0", 4 }, // a typed -1 does the same
        { 3, "abc", "Looks", "IsPalette=1", 0 },           // no leading digits
        { 2, "12abc", "Looks", "IsPalette=0 AND IsTemp=0", 12 },
    };
    for (auto& c : cases)
    {
        chooseMenuItem (c.menuItem);
        dialogs->answerFields ({ "New one", c.number, "Fresh" });
        panel().newItem();
        const String where = String (c.where) + " AND Name='New one'";
        EXPECT_EQ (count ("SELECT Number FROM " + String (c.table) + " WHERE " + where + " ORDER BY rowid DESC"), c.expectedNumber) << c.number;
        EXPECT_EQ (text ("SELECT Folder FROM " + String (c.table) + " WHERE " + where), "Fresh");
        // Removing the row keeps the cases independent. The queries find rows by the name "New
        // one", which two of the cases give to a cue, and a cue left at 12 would raise the next
        // free number used further down.
        runSql (show, "DELETE FROM " + String (c.table) + " WHERE Name='New one'");
    }
    EXPECT_EQ (menuTexts.joinIntoString ("|"), "New cuelist...|New cue...|New palette...|New cuelist...|New cue...|New palette...|New cuelist...|New cue...|New palette...|New cuelist...|New cue...|New palette...");

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 4u);
    EXPECT_EQ (boxes[0].title, "Creating a cuelist...");
    EXPECT_EQ (boxes[1].title, "Create a cue...");
    EXPECT_EQ (boxes[2].title, "Create a palette...");
    EXPECT_EQ (boxes[2].text, "Enter the new palette details:");
    // lastFields() belongs to the last box, which was the fourth case, a cue; hence the labels
    // "Cue name" and so on.
    const auto fields = dialogs->lastFields();
    ASSERT_EQ (fields.size(), 3u);
    EXPECT_EQ (fields[0].name + "/" + fields[1].name + "/" + fields[2].name, "Cue name/Cue number/Cue folder");
    EXPECT_EQ (fields[1].label, "Number (optional)");

    // The tree shows a new row at once; a dismissed menu or a cancelled box creates nothing.
    chooseMenuItem (2);
    dialogs->answerFields ({ "Shown", "", "" });
    panel().newItem();
    // The cue numbered 12 is deleted again, so Spare at 3 is the highest once more and an empty
    // number gives 4.
    EXPECT_TRUE (dump().contains ("   4 : Shown\n"));
    const auto before = allRows();
    chooseMenuItem (0);
    panel().newItem();
    chooseMenuItem (1);
    dialogs->answer (0);
    panel().newItem();
    EXPECT_EQ (allRows(), before);
}

TEST_F (LibraryWindowTest, EditChangesNameNumberAndFolderOfTheOneSelectedRow)
{
    // One case per kind of row. Cues and palettes share the table Looks, and only cue lists have a
    // number label without "(optional)".
    struct Case { const char* item; const char* numberLabel; const char* table; const char* idColumn; int id; };
    const Case cases[] = {
        { "-3 : Intro", "Number", "Cuelists", "CuelistID", 1 },
        { "2 : Cold", "Number (optional)", "Looks", "LookID", 2 },
        { "1 : Red", "Number (optional)", "Looks", "LookID", 3 },
        { "2 : Back", "Number (optional)", "Groups", "GroupID", 3 },
    };
    for (auto& c : cases)
    {
        const auto row = String (" FROM ") + c.table + " WHERE " + c.idColumn + "=" + String (c.id);
        const int oldNumber = count ("SELECT Number" + row);
        // The second argument clears the rest of the selection first. Editing needs exactly one
        // selected item, so rows left over from an earlier case must not stay selected.
        item (c.item).setSelected (true, true);
        dialogs->answerFields ({ "Renamed", "", "Moved" }); // an empty number keeps the old one
        panel().editSelectedItem();
        EXPECT_EQ (dialogs->lastFields()[1].label, c.numberLabel);
        // The box was filled with the stored number before the script's empty answer was given, so
        // the old value is seen here although nothing was typed.
        EXPECT_EQ (dialogs->lastFields()[1].value, String (oldNumber));
        EXPECT_EQ (text ("SELECT Name" + row) + "/" + text ("SELECT Folder" + row), "Renamed/Moved") << c.item;
        EXPECT_EQ (count ("SELECT Number" + row), oldNumber);

        // The edit changed the row's text, so it is found again by its new one, such as "-3 :
        // Renamed". Each case ends with its row at 77, which keeps these texts unique: when Back
        // becomes "2 : Renamed", the earlier Cold already reads "77 : Renamed".
        item (String (oldNumber) + " : Renamed").setSelected (true, true);
        // Of "77x" the leading 77 counts. An empty folder is a real value that takes the row out
        // of its folder, unlike an empty number, which means no change.
        dialogs->answerFields ({ "Renamed", "77x", "" });
        panel().editSelectedItem();
        EXPECT_EQ (count ("SELECT Number" + row), 77) << c.item;
        EXPECT_EQ (text ("SELECT Folder" + row), "");
    }

    // Not exactly one item selected: an error box, nothing changes.
    const auto before = allRows();
    // Covers both sides of "exactly one": first nothing selected, then two rows, the second added
    // by passing false so that the first stays selected.
    tree().clearSelectedItems();
    panel().editSelectedItem();
    item ("1 : Warm").setSelected (true, false);
    item ("3 : Spare").setSelected (true, false);
    panel().editSelectedItem();
    const auto boxes = dialogs->boxes();
    ASSERT_GE (boxes.size(), 2u);
    EXPECT_EQ (boxes[boxes.size() - 1].title, "Error");
    EXPECT_EQ (boxes[boxes.size() - 1].text, "Select a single item in the tree to edit!");
    EXPECT_EQ (allRows(), before);
}

// An edit the full disk refused is asked again with what was typed, so the
// operator can try once more; nothing of it is stored meanwhile.
TEST_F (LibraryWindowTest, EditThatCannotBeStoredIsAskedAgainWithWhatWasTyped)
{
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    item ("2 : Cold").setSelected (true, true);
    const StringArray typed { "Cold wash for the second act", "7", "Blue hour" };
    dialogs->answerFields (typed);
    String storedMeanwhile;
    // Runs while a box is up and acts on just one of them. The stored row is read before room is
    // made, so it shows the state between the failed save and the second try. Then the page limit
    // is raised, which ends the simulated full disk, and the same answers are given again so that
    // this save succeeds.
    dialogs->whileShown = [&]
    {
        // The box asked again: the operator has made room meanwhile and takes what it shows.
        if (dialogs->count() != 2)
            return;
        storedMeanwhile = text ("SELECT Name || '/' || Number || '/' || Folder FROM Looks WHERE LookID=2");
        HalvixDatabase::getInstance()->execQuery ("PRAGMA max_page_count = 1000000");
        dialogs->answerFields (typed);
    };
    panel().editSelectedItem();
    // The callback refers to local variables of this test, so it is removed before they go out of
    // scope.
    dialogs->whileShown = nullptr;
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[1].title, "Not stored");
    EXPECT_EQ (boxes[1].text, "The changed details were not stored: the disk is full");
    EXPECT_EQ (boxes[2].title, "Editing cue...");
    // Cold had number 2 and an empty folder, so "Cold/2/" is the untouched row: neither name nor
    // number nor folder had been written by the failed save.
    EXPECT_EQ (storedMeanwhile, "Cold/2/");
    // The second box has to be filled from what was typed, not from the row, which still held the
    // old values when the box came up.
    StringArray asked;
    for (auto& field : dialogs->lastFields())
        asked.add (field.value);
    EXPECT_EQ (asked, typed);
    EXPECT_EQ (text ("SELECT Name || '/' || Number || '/' || Folder FROM Looks WHERE LookID=2"),
               "Cold wash for the second act/7/Blue hour");
}

// The program's own boxes: the error of a refused edit comes first and alone, and
// the box asks again, holding what was typed, only once the error is dismissed.
TEST_F (LibraryWindowTest, ARefusedEditShowsItsErrorAloneAndAsksAgainOnceItIsDismissed)
{
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    item ("2 : Cold").setSelected (true, true);
    // From here the program shows real windows instead of scripted answers, so the operator has to
    // exist before editSelectedItem() is called. The scripted service is put back right after,
    // before the checks.
    setDialogService (createWindowedDialogService());
    const String typed ("Cold wash for the second act");
    String askedAgain;
    BoxOperator boxes (BoxOperator::refusedThenAskedAgain ("Editing cue...", "Cue name", typed, askedAgain));
    panel().editSelectedItem();
    dialogs.reinstall();

    EXPECT_EQ (boxes.seen, StringArray ({ "Editing cue...", "Not stored", "Editing cue..." }));
    EXPECT_EQ (askedAgain, typed);
    EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // No room is made in this test, so even after the second box the row must still hold its old
    // values.
    EXPECT_EQ (text ("SELECT Name || '/' || Number || '/' || Folder FROM Looks WHERE LookID=2"), "Cold/2/");
}

// A stored name far longer than a box can lay out at once is shown cut in the
// program's own edit box: OK unchanged keeps it whole, a changed one stores what was typed.
TEST_F (LibraryWindowTest, ALongStoredNameIsShownCutAndKeptWholeByAnUnchangedOk)
{
    const auto longName = String::repeatedString ("L", 102400);
    const auto shown = shownOutsideText (longName);
    struct Case { const char* appended; String stored; };
    // With nothing appended the whole stored name of 102400 characters must survive. With " and
    // more" appended, the box's content is what counts, so the cut text plus the addition is
    // stored and the hidden rest is gone.
    const Case cases[] = { { "", longName }, { " and more", shown + " and more" } };
    setDialogService (createWindowedDialogService());
    for (auto& c : cases)
    {
        // Each round starts from the full name, since a round that changes the text leaves a
        // shorter one behind.
        CuelistModel (1).setStringColumn ("Name", longName, 1);
        // The row's text is cut, so the row is found by its id instead of through item().
        for (int i = 0; i < item ("Cue Lists").getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<LibraryTreeItem*> (item ("Cue Lists").getSubItem (i)); row->getId() == 1)
                row->setSelected (true, true);
        String inBox;
        // The callback works on the open box, then Return confirms it. In the first case it sets
        // the text to exactly what was there, which must still count as unchanged.
        BoxOperator boxes ({ { "Editing cuelist...", KeyPress::returnKey, [&] (AlertWindow& box) {
            inBox = box.getTextEditorContents ("Cuelist name");
            box.getTextEditor ("Cuelist name")->setText (inBox + c.appended);
        } } });
        panel().editSelectedItem();
        EXPECT_TRUE (boxes.done()) << boxes.seen.joinIntoString ("\n");
        // Compared inside EXPECT_TRUE so that a failure prints a length and not two texts of many
        // thousand characters.
        EXPECT_TRUE (inBox == shown) << inBox.length() << " characters in the box";
        EXPECT_TRUE (text ("SELECT Name FROM Cuelists WHERE CuelistID=1") == c.stored) << c.appended;
    }
    dialogs.reinstall();
}

// A new row the full disk refused is asked again with what was typed; nothing is created.
TEST_F (LibraryWindowTest, NewThatCannotBeStoredIsAskedAgainWithWhatWasTyped)
{
    // Cue lists go into one table, cues and palettes into another, so the full disk is prepared
    // with an insert for each.
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)", "INSERT INTO Cuelists (IsTemp) VALUES (1)" });
    // Counted after the disk was filled, so that any rows left by the filling belong to the
    // baseline.
    const auto before = allRows();
    struct Case { int menuItem; const char* title; const char* text; };
    const Case cases[] = {
        { 1, "Creating a cuelist...", "The cuelist was not created: the disk is full" },
        { 2, "Create a cue...", "The cue was not created: the disk is full" },
        { 3, "Create a palette...", "The palette was not created: the disk is full" },
    };
    const StringArray typed { "Opening of the second act, house lights out", "7", "Second act" };
    for (auto& c : cases)
    {
        dialogs->clear();
        dialogs->holdNotices = true; // the failure's box stays up while the save goes on
        chooseMenuItem (c.menuItem);
        dialogs->answerFields (typed);
        panel().newItem(); // the second box is cancelled
        dialogs->closeNotices();

        const auto boxes = dialogs->boxes();
        // The three boxes are the first question, the failure and the question again. Only the
        // first was given an answer, so the last one ends without creating a row.
        ASSERT_EQ (boxes.size(), 3u) << c.title;
        EXPECT_EQ (boxes[1].text, c.text);
        EXPECT_EQ (boxes[2].title, c.title);
        StringArray asked;
        for (auto& field : dialogs->lastFields())
            asked.add (field.value);
        EXPECT_EQ (asked, typed) << c.title;
        EXPECT_EQ (allRows(), before) << c.title;
    }
}

TEST_F (LibraryWindowTest, DeleteAsksForEachItemAndRefusesRowsInUse)
{
    // A row in Cues puts look 5 into cue list 4, and that reference alone is what makes Spare
    // undeletable.
    runSql (show, "INSERT INTO Cues (CuelistID, LookID) VALUES (4, 5);"); // Spare plays in Finale
    item ("Wash").setOpen (true);
    for (auto* name : { "2 : Cold", "1 : Warm", "3 : Spare" })
        item (name).setSelected (true, false);
    // Two answers are enough for three items: Spare is refused without a question, so its only box
    // is the refusal. The refusal does not undo the two confirmed deletes either.
    dialogs->answer (1);
    dialogs->answer (1);
    panel().deleteSelectedItems();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[0].title, "Delete cue Cold");
    EXPECT_EQ (boxes[0].text, "Do you want to delete the selected cue?");
    EXPECT_EQ (boxes[1].title, "Delete cue Warm");
    EXPECT_EQ (boxes[2].title, "Spare");
    EXPECT_EQ (boxes[2].text, "This cue is being used in one or more cuelists or the show control window, it cannot be deleted");
    EXPECT_EQ (count ("SELECT count(*) FROM Looks WHERE LookID IN (1, 2)"), 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Looks WHERE LookID=5"), 1);
    // Wash was opened above and still holds Spare, so it must remain, and remain open, after the
    // tree has changed.
    EXPECT_TRUE (dump().contains ("+Cues\n  +Wash\n     3 : Spare\n+Palettes"));
}

TEST_F (LibraryWindowTest, DeleteOfARowInUseIsRefusedAndChangesNothing)
{
    // Sets up one use for each refused row: a show control with cue list 4 and no look, palette 3
    // used by look 7, a tweak of look 7 on group 3, and a show control holding palette 4.
    runSql (show, "INSERT INTO ShowControls (LookID, CuelistID) VALUES (-1, 4);"
                  "INSERT INTO Looks (LookID, Name, Number) VALUES (7, 'Uses red', 8);"
                  "INSERT INTO CuesHavePalettes (CueLookID, PaletteLookID) VALUES (7, 3);"
                  "INSERT INTO Tweaks (LookID, GroupID) VALUES (7, 3);"
                  "INSERT INTO ShowControls (LookID) VALUES (4);");
    struct Case { const char* item; const char* title; const char* text; };
    const Case cases[] = {
        { "9 : Finale", "Finale", "This cuelist is being used in the show control window, it cannot be deleted" },
        { "1 : Red", "Red", "This palette is being used in one or more cues, it cannot be deleted" },
        { "2 : Blue", "Blue", "This palette is being used in one or more cuelists or the show control window, it cannot be deleted" },
        { "2 : Back", "Back", "This group is being used in one or more cues, it cannot be deleted" },
    };
    // Rows written by plain SQL are not announced to the window, so the tree is rebuilt by hand.
    tree().rebuild (0);
    const auto before = allRows();
    for (auto& c : cases)
    {
        dialogs->clear();
        item (c.item).setSelected (true, true);
        panel().deleteSelectedItems();
        const auto boxes = dialogs->boxes();
        // Exactly one box means the refusal came without a preceding question. No answer was
        // scripted, so a question would show up here as well.
        ASSERT_EQ (boxes.size(), 1u) << c.item;
        EXPECT_EQ (boxes[0].title, c.title);
        EXPECT_EQ (boxes[0].text, c.text);
        EXPECT_EQ (allRows(), before);
    }

    // "No" keeps the row; nothing selected is an error.
    dialogs->clear();
    item ("-3 : Intro").setSelected (true, true);
    dialogs->answer (0);
    panel().deleteSelectedItems();
    tree().clearSelectedItems();
    panel().deleteSelectedItems();
    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].title, "Delete cuelist Intro");
    EXPECT_EQ (boxes[1].text, "Select at least one item in the tree to delete!");
    EXPECT_EQ (allRows(), before);
    dialogs->clear();
}

TEST_F (LibraryWindowTest, DeletesRemoveTheRowWithWhatBelongsToIt)
{
    // Looks holds the cues themselves and Cues their places in a cue list. Intro plays look 2
    // twice, so its delete must remove two rows of Cues and the audio event but leave the look
    // alone.
    runSql (show, "INSERT INTO Cues (CueID, CuelistID, LookID) VALUES (1, 1, 2), (2, 1, 2);"
                  "INSERT INTO AudioEvents (CuelistID, Path) VALUES (1, 'a.wav');");
    for (auto* name : { "-3 : Intro", "2 : Back" })
    {
        item (name).setSelected (true, true);
        dialogs->answer (1);
        panel().deleteSelectedItems();
    }
    EXPECT_EQ (count ("SELECT count(*) FROM Cuelists WHERE CuelistID=1"), 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Cues WHERE CuelistID=1"), 0);
    EXPECT_EQ (count ("SELECT count(*) FROM AudioEvents"), 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Groups WHERE GroupID=3"), 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Looks WHERE LookID=2"), 1); // the cue itself stays
    dialogs->clear();
}

TEST_F (LibraryWindowTest, AFailureInsideADeleteOrAMoveLeavesTheShowAsItWas)
{
    // Through the show's own connection: a schema change from another would fail its next statement.
    HalvixDatabase::getInstance()->execDML ("INSERT INTO Cues (CueID, CuelistID, LookID) VALUES (1, 1, 2);"
                  "CREATE TRIGGER KeepIntro BEFORE DELETE ON Cuelists WHEN old.Name='Intro' BEGIN SELECT RAISE(ABORT, 'kept'); END;"
                  "CREATE TRIGGER KeepSpare BEFORE UPDATE OF Folder ON Looks WHEN old.Name='Spare' BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    // The trigger aborts the delete of the cue list itself. If its cues were removed in a step of
    // their own, they would be lost here while the list remained; the counts below require both to
    // stay.
    item ("-3 : Intro").setSelected (true, true);
    dialogs->answer (1);
    panel().deleteSelectedItems();
    EXPECT_EQ (count ("SELECT count(*) FROM Cues WHERE CuelistID=1"), 1); // its cues were not lost
    EXPECT_EQ (count ("SELECT count(*) FROM Cuelists WHERE CuelistID=1"), 1);

    item ("Wash").setOpen (true);
    item ("1 : Warm").setSelected (true, true);
    item ("3 : Spare").setSelected (true, false);
    DragAndDropTarget::SourceDetails drop ("Cue", nullptr, {});
    // Both rows of Wash are taken. Warm can be updated, but the trigger aborts the update of
    // Spare, and the move has to be undone for Warm as well.
    tree().takeDraggedItems(); // as the press on the selection does
    item ("Cues").itemDropped (drop, 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Looks WHERE Folder='Wash'"), 2); // Warm kept its folder too

    // SQLite passes on the trigger's message "kept", which marks the boxes that report a failure.
    // The question before the delete does not contain it, so one box for the delete and one for
    // the move make 2.
    int failures = 0;
    for (auto& box : dialogs->boxes())
        failures += box.text.contains ("kept") ? 1 : 0;
    EXPECT_EQ (failures, 2);
    dialogs->clear();
}

// A drag out of the tree drops the rows its press took: the selection changed elsewhere
// while the mouse is held (the cue list editor selects its cue's look) is not what moves.
TEST_F (LibraryWindowTest, ADropMovesTheRowsItsPressTookThoughTheSelectionChangesMeanwhile)
{
    item ("Wash").setOpen (true);
    click (item ("2 : Cold")); // the press takes Cold
    ASSERT_TRUE (item ("2 : Cold").isSelected());
    // Replaces the selection between press and drop, as another window could. If the drop used the
    // selection, it would move Warm, which is in Wash already, and Cold would stay outside.
    selectCueInLibrary (1);
    ASSERT_TRUE (item ("1 : Warm").isSelected() && ! item ("2 : Cold").isSelected());
    item ("Wash").itemDropped ({ "Cue", &tree(), {} }, 0);
    EXPECT_EQ (text ("SELECT Folder FROM Looks WHERE LookID=2"), "Wash") << "the pressed cue moved";
    EXPECT_EQ (text ("SELECT Folder FROM Looks WHERE LookID=1"), "Wash");
}

TEST_F (LibraryWindowTest, DropsMoveTheSelectedRowsBetweenFoldersOfTheirSection)
{
    // A target accepts a drag only if it is a section or folder of the dragged kind's own section.
    // Palettes are refused by Cues although both live in Looks, and a row such as "2 : Cold" is no
    // target even for its own kind.
    struct Case { const char* description; const char* target; bool accepted; };
    const Case cases[] = {
        { "Palette", "Cues", false }, { "Palette", "Wash", false }, { "Palette", "Palettes", true },
        { "Palette", "Colours", true }, { "Cue", "Wash", true }, { "Cuelist", "B", true }, { "Group", "Stage", true },
        { "Cue", "2 : Cold", false }, { "LibraryWindowTree", "Cues", false }, { "Cuelist", "Groups", false },
    };
    for (auto& c : cases)
        EXPECT_EQ (item (c.target).isInterestedInDragSource ({ c.description, nullptr, {} }), c.accepted)
            << c.description << " on " << c.target;

    item ("Wash").setOpen (true);
    item ("1 : Warm").setSelected (true, true);
    item ("3 : Spare").setSelected (true, false);
    tree().takeDraggedItems(); // as the press on the selection does
    item ("Cues").itemDropped ({ "Cue", nullptr, {} }, 0);
    EXPECT_EQ (count ("SELECT count(*) FROM Looks WHERE Folder=''"), 4); // Cold, Red and the two moved
    EXPECT_FALSE (dump().contains ("Wash")); // the emptied folder is gone

    item ("2 : Cold").setSelected (true, true);
    tree().takeDraggedItems(); // as the press on the selection does
    // Calls the drop directly, without the question whether the target is interested, so a cue can
    // reach a cue list folder here. The name B must end up in Looks for id 2, while cue list 2
    // keeps its own folder.
    item ("B").itemDropped ({ "Cue", nullptr, {} }, 0); // the description names the rows' table
    EXPECT_EQ (text ("SELECT Folder FROM Looks WHERE LookID=2"), "B");
    EXPECT_EQ (text ("SELECT Folder FROM Cuelists WHERE CuelistID=2"), "B");
}

TEST_F (LibraryWindowTest, ClicksKeepTheSelectionToOneKindAndDoubleClicksOpenEditors)
{
    click (item ("2 : Cold"));
    // Warm's row must be visible to be clicked, since click() aims at its place on the screen.
    item ("Wash").setOpen (true);
    click (item ("1 : Warm"), ModifierKeys::ctrlModifier);
    EXPECT_EQ (getLibrarySelectedItemCount(), 2);
    // Ctrl adds a row only while the kind stays the same. Clicking a palette after two cues drops
    // both and leaves Red, id 3, alone; asking for a second selected item then gives -1.
    click (item ("1 : Red"), ModifierKeys::ctrlModifier);
    EXPECT_EQ (getLibrarySelectedItemCount(), 1);
    EXPECT_EQ (getLibrarySelectedItemId (0), 3);
    EXPECT_EQ (getLibrarySelectedItemId (1), -1);

    // Six double-clicks give three entries: the cue list opens its editor, the palette and the cue
    // open the programmer with their look's id, and the group, the section and the folder open
    // nothing.
    for (auto* name : { "-3 : Intro", "1 : Red", "2 : Cold", "2 : Back", "Cues", "Wash" })
        click (item (name), {}, 2);
    EXPECT_EQ (opened.joinIntoString (","), "cuelist 1,programmer 3,programmer 2");
}

// A double-click opens its editor as the editor's button would: never beside the patch
// window, whose edits would leave a deleted device's levels in the open look.
TEST_F (LibraryWindowTest, DoubleClicksOpenNoEditorBesideThePatchWindow)
{
    // The fixture registers only the library window, so the patch window is made available for
    // this test alone.
    registerPatchWindow();
    window().getButton (ToolWindowKind::patch).triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return patchWindow != nullptr; }));
    dialogs->clear();

    item ("Wash").setOpen (true);
    for (auto* name : { "-3 : Intro", "1 : Red", "1 : Warm" })
        click (item (name), {}, 2);
    // The makers would have noted any request, so an empty list shows that the refusal comes
    // before an editor is asked for.
    EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (",");
    StringArray titles;
    for (auto& box : dialogs->boxes())
        titles.add (box.title);
    EXPECT_EQ (titles, StringArray ({ "Close patch window first!", "Close patch window first!", "Close patch window first!" }));
    EXPECT_EQ (dialogs->boxes()[0].text, "Please close the patch window before opening the cuelist editor.");
    EXPECT_EQ (dialogs->boxes()[1].text, "Please close the patch window before opening the programmer.");
    dialogs->clear();

    window().getButton (ToolWindowKind::patch).triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return patchWindow == nullptr; }));
    // The same double-click that was refused before now gets through, which ties the refusal to
    // the open patch window and not to the row.
    click (item ("1 : Red"), {}, 2);
    EXPECT_EQ (opened.joinIntoString (","), "programmer 3");
}

TEST_F (LibraryWindowTest, OtherWindowsSelectCueListsAndCuesInTheTree)
{
    // Selecting from outside also opens the folder that holds the row, as the "+" before Wash
    // shows, so that the user can see it.
    selectCueInLibrary (5);
    EXPECT_TRUE (dump().contains ("  +Wash\n     1 : Warm\n     3 : Spare*\n"));
    selectCuelistInLibrary (1);
    EXPECT_EQ (getLibrarySelectedItemCount(), 1);
    EXPECT_EQ (getLibrarySelectedItemId (0), 1);
    // There is no cue 99; an unknown id must leave the current selection as it is.
    selectCueInLibrary (99);
    EXPECT_EQ (getLibrarySelectedItemId (0), 1);

    // Written past the window's notifications, so the row appears only after the explicit refresh.
    runSql (show, "INSERT INTO Looks (Name, Number) VALUES ('Outside', 6);");
    refreshLibraryTree();
    EXPECT_TRUE (dump().contains ("6 : Outside"));
}

TEST_F (LibraryWindowTest, TheMainWindowsButtonClosesAndOpensTheWindow)
{
    auto& button = window().getButton (ToolWindowKind::library);
    // The window is open at the start, so the first click closes it. triggerClick() only posts the
    // click, and the message loop has to run before the result can be seen.
    button.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (libraryWindow, nullptr);
    // Other windows may ask for the selection at any time, so with the window closed these calls
    // must answer "nothing selected" instead of needing a tree.
    EXPECT_EQ (getLibrarySelectedItemCount(), 0);
    EXPECT_EQ (getLibrarySelectedItemId (0), -1);
    button.triggerClick();
    JuceTestEnvironment::runFor (20);
    ASSERT_NE (getLibraryWindow(), nullptr);
    // Closing the window by its own button must also switch off the toggle in the main window, or
    // the next click there would go the wrong way.
    getLibraryWindow()->closeButtonPressed();
    EXPECT_EQ (libraryWindow, nullptr);
    EXPECT_FALSE (button.getToggleState());
}

/* The screenshot under docs/ (not run by ctest):
     LUMETRA_SCENE_DIR=$PWD/docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests
         --gtest_also_run_disabled_tests --gtest_filter='LibraryWindowTest.DISABLED_*'
*/
TEST_F (LibraryWindowTest, DISABLED_SceneLibraryWindow)
{
    const SceneLook look;
    item ("Wash").setOpen (true);
    item ("Stage").setOpen (true);
    click (item ("1 : Warm"));
    auto& w = *getLibraryWindow();
    w.setSize (300, 520);
    // Gives the new size and the opened folders time to be laid out before the picture is taken.
    JuceTestEnvironment::runFor (300);
    const auto image = w.createComponentSnapshot (w.getLocalBounds());
    // Without the environment variable the picture goes to the current directory.
    File out (File (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", File::getCurrentWorkingDirectory().getFullPathName()))
                  .getChildFile ("library-window.png"));
    // FileOutputStream appends to an existing file, so an old picture has to be deleted first or
    // its bytes would stay in front of the new ones.
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace
