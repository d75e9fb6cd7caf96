// The cue list editor as the main window opens it: from openCuelistWindow,
// once per program, asking to save before it switches to another cue list.
#include "app/MainWindowFixture.h"
#include "database/CuelistModel.h"
#include "editors/CuelistWindow.h"
#include "editors/LibraryWindow.h"

namespace
{
struct CuelistMainWindowTest : MainWindowFixture
{
    CuelistMainWindowTest()
    {
        registerCuelistWindow();
        createWindow();
        show = folder.file ("Cuelists.lsf");
        HalvixDatabase::getInstance()->create (show.getFullPathName());
        HalvixDatabase::getInstance()->close();
        runSql (show, "INSERT INTO Looks (LookID, Name, Number) VALUES (1, 'Warm', 1);"
                      "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Act one', 1), (2, 'Act two', 2);"
                      "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, Name) VALUES (1, 1, 1, 1, 'first'),"
                      " (2, 2, 1, 1, 'second');");
        EXPECT_TRUE (window().openShow (show));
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

    editor->getComponent().addCueAtEnd (1);
    ASSERT_TRUE (editor->getComponent().hasChanges());
    dialogs->answer (1); // save
    window().openCuelistWindow (2);
    EXPECT_EQ (getCuelistWindow(), editor);
    EXPECT_EQ (editor->getName(), "[Cuelist] 'Act two'");
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "Do you want to save changes made to this cuelist?");
    EXPECT_EQ (CuelistModel (1).getCues().size(), 2u);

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
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return libraryWindow != nullptr; }));
    window().openCuelistWindow (1);
    ASSERT_NE (getCuelistWindow(), nullptr);

    auto& tree = getLibraryWindow()->getPanel().getTree();
    tree.rebuild (0);
    auto* section = tree.getSection (LibraryTreeItem::cuelistSection);
    for (int i = 0; i < section->getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (section->getSubItem (i)); item->getId() == 1)
            item->setSelected (true, true);
    dialogs->clear();
    getLibraryWindow()->getPanel().deleteSelectedItems();
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Act one");
    EXPECT_EQ (dialogs->boxes()[0].text, "This cuelist is open in the cuelist editor, it cannot be deleted");
    EXPECT_EQ (CuelistModel (1).getCues().size(), 1u);
    EXPECT_TRUE (CuelistModel().findByNumber (1));
    dialogs->clear();
}
