// The cue list editor as the main window opens it: from openCuelistWindow,
// once per program, asking to save before it switches to another cue list.
#include "app/MainWindowFixture.h"
#include "database/CuelistModel.h"
#include "editors/CuelistWindow.h"
#include "editors/LibraryWindow.h"
#include "LibraryRename.h"
#include "editors/ProgrammerWindow.h"

namespace
{
// Drives the cue list editor through the main window's own routes: its open call, its toolbar
// buttons and its ways of closing. The fixture writes a small show file and opens it, and every
// test then opens cue list 1 and edits it. Edits go into a temporary working copy, so the checks
// compare that copy with the stored list to see what a save, a refusal or a dismissed question
// did. Scripted dialog answers are queued before the action that raises the question.
struct CuelistMainWindowTest : MainWindowFixture
{
    CuelistMainWindowTest()
    {
        registerCuelistWindow();
        createWindow();
        show = folder.file ("Cuelists.lsf");
        HalvixDatabase::getInstance()->create (show.getFullPathName());
        // The database lets go of the new file, so that the rows can be added from outside and the
        // window can open it itself.
        HalvixDatabase::getInstance()->close();
        // The tests use these ids as literals. Each cue list starts with one cue, and both cues
        // show look 1, so a stored count of 2 means that one added cue was saved.
        runSql (show, "INSERT INTO Looks (LookID, Name, Number) VALUES (1, 'Warm', 1);"
                      "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Act one', 1), (2, 'Act two', 2);"
                      "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, Name) VALUES (1, 1, 1, 1, 'first'),"
                      " (2, 2, 1, 1, 'second');");
        EXPECT_TRUE (window().openShow (show));
        // Drops the boxes that opening the show may have raised, so that the tests count only
        // their own.
        dialogs->clear();
    }

    File show;
};
} // namespace

TEST_F (CuelistMainWindowTest, OpensOnceAndAsksBeforeSwitchingCuelists)
{
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window().getButton (ToolWindowKind::cuelist).getToggleState());
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act one'");

    // The argument is a look's id, and the new cue goes into the working copy, not into stored
    // list 1.
    editor->getComponent().addCueAtEnd (1);
    ASSERT_TRUE (editor->getComponent().hasChanges());
    dialogs->answer (1); // save
    window().openCuelistWindow (2);
    EXPECT_EQ (getCuelistWindow(), editor);
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act two'");
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "Do you want to save changes made to this cuelist?");
    // One stored cue plus the added one: the save reached list 1 before the editor moved on to
    // list 2.
    EXPECT_EQ (CuelistModel (1).getCues().size(), 2u);

    // List 2 was not edited, so this close needs no queued answer.
    editor->closeButtonPressed();
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_FALSE (window().getButton (ToolWindowKind::cuelist).getToggleState());
    EXPECT_EQ (CuelistModel::getTemporaryCuelists().size(), 0u);
}

// The editor's "save" would write its cues under a cue list that is gone.
TEST_F (CuelistMainWindowTest, TheLibraryRefusesToDeleteTheCuelistOpenInTheEditor)
{
    registerLibraryWindow();
    window().getButton (ToolWindowKind::library).triggerClick();
    // A triggered click is delivered by the message loop, so the window is not there until the
    // loop has run.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return libraryWindow != nullptr; }));
    window().openCuelistWindow (1);
    ASSERT_NE (getCuelistWindow(), nullptr);

    auto& tree = getLibraryWindow()->getPanel().getTree();
    tree.rebuild (0);
    auto* section = tree.getSection (LibraryTreeItem::cuelistSection);
    // Finds the row by id, not by position, and selects it alone, so that the deletion concerns
    // this cue list only.
    for (int i = 0; i < section->getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (section->getSubItem (i)); item->getId() == 1)
            item->setSelected (true, true);
    dialogs->clear();
    getLibraryWindow()->getPanel().deleteSelectedItems();
    // The refusal is the only box: no question about deleting comes before it.
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Act one");
    EXPECT_EQ (dialogs->boxes()[0].text, "This cuelist is open in the cuelist editor, it cannot be deleted");
    EXPECT_EQ (CuelistModel (1).getCues().size(), 1u);
    EXPECT_TRUE (CuelistModel().findByNumber (1));
    dialogs->clear();
}

// A rename in the library reaches the open editors that show the renamed row:
// the cue list editor's cue names and title, and the programmer's title.
TEST_F (CuelistMainWindowTest, OpenEditorsFollowRenamesInTheLibrary)
{
    registerLibraryWindow();
    registerProgrammerWindow();
    window().getButton (ToolWindowKind::library).triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return libraryWindow != nullptr; }));
    window().openCuelistWindow (1);
    window().openProgrammerWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (getProgrammerWindow(), nullptr);
    auto& component = editor->getComponent();

    auto rename = [this] (int section, int id, const String& name) { renameInLibraryWindow (dialogs, section, id, name); };

    ASSERT_EQ (component.getCellText (0, 2), "Warm");
    // The library's cue section lists looks: this renames look 1, shown in column 2, and not the
    // cue row named 'first'.
    rename (LibraryTreeItem::cueSection, 1, "Opening");
    EXPECT_EQ (component.getCellText (0, 2), "Opening");
    EXPECT_EQ (getProgrammerWindow()->getName(), "[Programmer] Cue 'Opening'");
    // Following a rename is not an edit, so there is nothing to save.
    EXPECT_FALSE (component.hasChanges());

    rename (LibraryTreeItem::cuelistSection, 1, "Prologue");
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Prologue'");

    // An edited working copy keeps its cues, and its save keeps the new name.
    component.addCueAtEnd (1);
    rename (LibraryTreeItem::cuelistSection, 1, "Act 1");
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act 1'");
    // Row 1 is the unsaved cue: the rename of the list did not reload the copy and lose it.
    EXPECT_EQ (component.getCellText (1, 2), "Opening");
    ASSERT_TRUE (component.hasChanges());
    dialogs->clear();
    dialogs->answer (1); // save
    dialogs->answer (1); // overwrite what changed elsewhere
    EXPECT_TRUE (component.askToSaveChanges (false));
    // The save does not put back "Prologue", the name from before the edit.
    EXPECT_EQ (CuelistModel (1).getName(), "Act 1");
    EXPECT_EQ (CuelistModel (1).getCues().size(), 2u);
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act 1'");
}

// A save question dismissed without a choice (Escape, its own close button) never
// discards: whichever way the editor was to close, it stays open with its work.
TEST_F (CuelistMainWindowTest, ADismissedSaveQuestionKeepsTheEditorAndItsCues)
{
    getShellServices().engineHasLayers = [] { return false; }; // no "Really close" box before the quit
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    editor->getComponent().addCueAtEnd (1);
    editor->getComponent().addCueAtEnd (1);
    // Taken once, so that each round checks the same working copy and not a fresh one.
    const int workingCopy = editor->getComponent().getWorkingCopyId();

    const std::pair<const char*, std::function<void()>> ways[] = {
        { "its close button", [editor] { editor->closeButtonPressed(); } },
        { "the main window's button", [this] { window().getButton (ToolWindowKind::cuelist).triggerClick(); } },
        { "File > Exit", [this] { app.perform (ApplicationCommandTarget::InvocationInfo (exitCommand)); } },
        { "the main window's close button", [this] { window().closeButtonPressed(); } },
    };
    // All the ways run on one editor, so each round relies on the one before having left it open.
    for (auto& [way, close] : ways)
    {
        SCOPED_TRACE (way);
        dialogs->clear();
        dialogs->answer (0); // Escape
        close();
        // The main window's button is clicked through the message loop, so its question may come
        // late. If none comes, the check of the titles below fails.
        JuceTestEnvironment::runUntil ([this] { return dialogs->count() > 0; });
        // These two stop the test at once, because the later steps use the window and the editor
        // pointer.
        ASSERT_NE (mainWindow, nullptr);
        ASSERT_EQ (getCuelistWindow(), editor);
        EXPECT_EQ (titles(), StringArray ({ "Save cuelist" }));
        EXPECT_TRUE (window().getButton (ToolWindowKind::cuelist).getToggleState());
        EXPECT_TRUE (editor->getComponent().hasChanges());
        // One original cue and the two added: 3 in the copy, while the stored list still has 1.
        EXPECT_EQ (CuelistModel (workingCopy).getCues().size(), 3u);
    }

    dialogs->clear();
    dialogs->answer (2); // No: the changes go
    editor->closeButtonPressed();
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (CuelistModel (1).getCues().size(), 1u);
    EXPECT_EQ (CuelistModel::getTemporaryCuelists().size(), 0u);
}

// A save that fails keeps the work and asks again; a failed "save as" leaves no empty cue list.
TEST_F (CuelistMainWindowTest, AFailedSaveKeepsTheWorkAndLeavesTheLibraryAsItWas)
{
    window().openCuelistWindow (1);
    auto* editor = getCuelistWindow();
    ASSERT_NE (editor, nullptr);
    auto& component = editor->getComponent();
    component.addCueAtEnd (1);
    auto* db = HalvixDatabase::getInstance();
    // Working copies are rows of the same table, marked by IsTemp, and must not be counted.
    const auto cuelists = [db] { return db->execQuery ("SELECT count(*) FROM Cuelists WHERE IsTemp=0").getIntField (0); };
    // Makes each insert into Cues on this connection fail, while other statements still work. It
    // has to come after addCueAtEnd, which inserts a cue itself.
    db->execDML ("CREATE TEMP TRIGGER failing BEFORE INSERT ON Cues BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    dialogs->clear();
    dialogs->answer (1); // save
    editor->closeButtonPressed();
    JuceTestEnvironment::runFor (10);
    ASSERT_EQ (getCuelistWindow(), editor);
    EXPECT_TRUE (component.hasChanges());
    // The failed save left the stored list with its one cue, neither emptied nor half written.
    EXPECT_EQ (CuelistModel (1).getCues().size(), 1u);
    EXPECT_TRUE (hasBox ("Not stored"));

    dialogs->clear();
    EXPECT_FALSE (component.saveAsNewCuelistByName ("Encore"));
    // The trigger stops cues but not cue lists, so a new Cuelists row could have been left without
    // cues. The count staying at 2 shows that none was.
    EXPECT_EQ (cuelists(), 2);
    EXPECT_EQ (component.getEditedCuelistId(), 1);
    EXPECT_TRUE (component.hasChanges());
    EXPECT_EQ (CuelistModel (component.getWorkingCopyId()).getCues().size(), 2u);

    // With inserts working again, the same unsaved work can be stored, so the two failures cost
    // nothing.
    db->execDML ("DROP TRIGGER failing");
    dialogs->clear();
    dialogs->answer (1);
    editor->closeButtonPressed();
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (cuelistWindow, nullptr);
    EXPECT_EQ (CuelistModel (1).getCues().size(), 2u);
}
