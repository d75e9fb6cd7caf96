// Upgrading show files of older schema versions, and refusing the ones that cannot be.
#include "core/ConsoleLog.h"
#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Opens show files of other schema versions and checks what becomes of the file, its backup, the
// dialogs and the log. A test builds the old file, queues the answer to the upgrade question and
// then calls openShowDatabase, which asks, backs up and upgrades, or refuses. The answer has to be
// queued before the call because the question comes up inside it. File contents are then read
// through separate connections, mostly after the show has been closed.
class ShowUpgradeTest : public ::testing::Test
{
protected:
    // Also runs when an ASSERT ends a test early, so no show stays open for the next one. Tests
    // that were refused or have already closed the show get here too.
    void TearDown() override { HalvixDatabase::getInstance()->close(); }

    // Tests call this and drop the result just before the step they check, so that messages from
    // the setup do not count.
    juce::String takeLog()
    {
        juce::String text;
        takeStartupText (text);
        return text;
    }

    // Reads any show file by its path, the backups included, without the show database. The stored
    // text comes back as a number; if the query fails, scalarOf reports it and returns -999.
    int versionOf (const juce::File& file)
    {
        return scalarOf (file, "SELECT Value FROM Things WHERE Name='SchemaVersion'");
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    juce::File show = folder.file ("old.lsf");
};
} // namespace

TEST_F (ShowUpgradeTest, versionsSixNineAndTenUpgradeWithABackup)
{
    for (int version : { 6, 9, 10 })
    {
        SCOPED_TRACE (version);
        show.deleteFile();
        // The passes share one path. A backup left from the pass before would push the new one to
        // another name, and the check below would then read the old version.
        folder.file ("old.lsf.backup").deleteFile();
        makeShowOfVersion (show, version);
        dialogs->clear();
        dialogs->answer (1); // "Upgrade show": yes
        takeLog();

        ASSERT_TRUE (openShowDatabase (show.getFullPathName()));
        // Asked while the show is still open; the checks after close() read the file itself.
        EXPECT_EQ (ThingModel::getIntValue ("SchemaVersion", -1), 11);
        ASSERT_EQ (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, "Upgrade show");
        HalvixDatabase::getInstance()->close();

        auto backup = folder.file ("old.lsf.backup");
        ASSERT_TRUE (backup.existsAsFile());
        EXPECT_EQ (versionOf (backup), version);
        const auto log = takeLog();
        EXPECT_TRUE (log.contains ("Backing up original show file to '" + backup.getFullPathName() + "'"));
        EXPECT_TRUE (log.contains ("Upgraded show file '" + show.getFullPathName()
                                   + "' to work with this release of Lumetra"));

        EXPECT_EQ (versionOf (show), 11);
        EXPECT_TRUE (hasColumn (show, "ShowControls", "Momentary"));
        EXPECT_TRUE (hasColumn (show, "ShowControls", "Override"));
        // Row 1 is older than both columns, so it shows the value the upgrade gives to existing
        // rows.
        EXPECT_EQ (scalarOf (show, "SELECT Momentary + Override FROM ShowControls WHERE ShowControlID=1"), 0);
        EXPECT_TRUE (hasColumn (show, "Snapshots", "PositionInGrid"));
        EXPECT_TRUE (hasColumn (show, "Triggers", "SnapshotID"));
        EXPECT_TRUE (hasTable (show, "SnapshotElements"));
        EXPECT_TRUE (hasColumn (show, "Tweaks", "SortOrder"));
        // Version 6 has a Things table without the newer constraints; this row must come through
        // with its id and identifier.
        EXPECT_EQ (scalarOf (show, "SELECT count(*) FROM Things WHERE ThingID=20000 AND Identifier=3"), 1);
        EXPECT_EQ (scalarOf (show, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
    }
}

TEST_F (ShowUpgradeTest, versionSixRunsEveryStep)
{
    makeShowOfVersion (show, 6);
    // Makes sure the built file really lacks the column, or the test would not cover the step that
    // adds it.
    ASSERT_FALSE (hasColumn (show, "CuesHavePalettes", "GroupID"));
    dialogs->answer (1);
    ASSERT_TRUE (openShowDatabase (show.getFullPathName()));
    HalvixDatabase::getInstance()->close();

    // The helper's row had group 1 and sort order 4, but a version-6 table holds neither. After
    // the upgrade the row therefore has no group and the default order of -1.
    EXPECT_EQ (scalarOf (show, "SELECT count(*) FROM CuesHavePalettes WHERE CueLookID=1 AND PaletteLookID=2 "
                               "AND GroupID IS NULL AND SortOrder=-1"), 1);
    EXPECT_EQ (scalarOf (show, "SELECT SortOrder FROM Tweaks WHERE TweakID=1"), 0);
    EXPECT_EQ (scalarOf (show, "SELECT SnapshotID FROM Triggers"), 0);
    EXPECT_EQ (scalarOf (show, "SELECT dflt_value FROM pragma_table_info('Things') WHERE name='Identifier'"), -1);
    EXPECT_FALSE (hasTable (show, "CuesHavePalettesV7"));
    EXPECT_FALSE (hasTable (show, "ThingsV7"));
}

TEST_F (ShowUpgradeTest, temporaryRowsOfAnOldFileGoQuietlyAfterTheUpgrade)
{
    makeShowOfVersion (show, 6);
    // The look is written to the old file, so it is there before the upgrade starts.
    runSql (show, "INSERT INTO Looks (Name, IsTemp) VALUES ('Working copy', 1)");
    dialogs->answer (1);
    ASSERT_TRUE (openShowDatabase (show.getFullPathName()));
    HalvixDatabase::getInstance()->close();

    // Only the question: no database alert about columns the old tables lack.
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Upgrade show");
    EXPECT_EQ (scalarOf (show, "SELECT count(*) FROM Looks WHERE IsTemp = 1"), 0);
}

TEST_F (ShowUpgradeTest, versionsOutsideSixToTenAreRefusedUntouched)
{
    struct Case
    {
        int version;
        const char* title;
        size_t boxes; // a beta show is refused after the upgrade question was answered
    };
    // Version -1 stands for a file without a SchemaVersion row. The other two differ from a new
    // show just in the number, so the refusal rests on that alone.
    for (auto c : { Case { 5, "Cannot upgrade beta show", 2 }, Case { 12, "Incompatible show file", 1 },
                    Case { -1, "Invalid show file", 1 } })
    {
        SCOPED_TRACE (c.version);
        makeNewShow (show);
        if (c.version == -1)
            runSql (show, "DELETE FROM Things WHERE Name='SchemaVersion'");
        else
            runSql (show, "UPDATE Things SET Value='" + juce::String (c.version) + "' WHERE Name='SchemaVersion'");
        // The file is compared byte by byte, which also catches a write that leaves all rows as
        // they were.
        juce::MemoryBlock before;
        show.loadFileAsData (before);
        dialogs->clear();
        dialogs->answer (1);

        EXPECT_FALSE (openShowDatabase (show.getFullPathName()));
        EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
        ASSERT_EQ (dialogs->count(), c.boxes);
        // The refusal is the last box: the second for version 5, the only one for the others.
        EXPECT_EQ (dialogs->boxes().back().title, c.title);
        EXPECT_FALSE (folder.file ("old.lsf.backup").exists());
        // upgrade() must refuse these versions when called directly as well. It runs before the
        // second read of the file, so the comparison covers it too.
        EXPECT_FALSE (HalvixDatabase::getInstance()->upgrade (show.getFullPathName(), c.version));

        juce::MemoryBlock after;
        show.loadFileAsData (after);
        EXPECT_EQ (after, before);
        show.deleteFile();
    }
}

TEST_F (ShowUpgradeTest, decliningTheUpgradeLeavesTheFileAlone)
{
    makeShowOfVersion (show, 9);
    // 2 declines the question, where 1 accepts it.
    dialogs->answer (2);
    EXPECT_FALSE (openShowDatabase (show.getFullPathName()));
    EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
    EXPECT_EQ (versionOf (show), 9);
    EXPECT_FALSE (folder.file ("old.lsf.backup").exists());
}

TEST_F (ShowUpgradeTest, anExistingBackupIsKept)
{
    makeShowOfVersion (show, 10);
    auto oldBackup = folder.file ("old.lsf.backup");
    // Not even a database: whatever has the backup's name is kept, and the new copy goes to
    // "old.lsf.backup2".
    oldBackup.replaceWithText ("an older copy");
    dialogs->answer (1);
    ASSERT_TRUE (openShowDatabase (show.getFullPathName()));
    HalvixDatabase::getInstance()->close();

    EXPECT_EQ (oldBackup.loadFileAsString(), "an older copy");
    EXPECT_EQ (versionOf (folder.file ("old.lsf.backup2")), 10);
}

TEST_F (ShowUpgradeTest, aFailingStepChangesNothingAndSaysSo)
{
    // A version-8 file that already has a Snapshots table: creating it fails.
    makeShowOfVersion (show, 8);
    // Going from version 8 has to create this table, so the statement fails partway through the
    // upgrade.
    runSql (show, "CREATE TABLE Snapshots (SnapshotID integer PRIMARY KEY, Name text)");
    takeLog();
    dialogs->answer (1);

    EXPECT_FALSE (openShowDatabase (show.getFullPathName()));
    EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
    ASSERT_EQ (dialogs->count(), 3u); // the question, the failed statement, the upgrade failure
    EXPECT_EQ (dialogs->boxes()[1].title, "SQLITE_ERROR");
    EXPECT_EQ (dialogs->boxes()[2].title, "Upgrade show");

    // The version in the file is still 8, so the failed upgrade can be tried again from the same
    // start.
    EXPECT_EQ (versionOf (show), 8);
    EXPECT_FALSE (hasColumn (show, "Tweaks", "SortOrder") && hasColumn (show, "ShowControls", "Momentary"));
    EXPECT_FALSE (hasColumn (show, "ShowControls", "Momentary"));
    // The backup is made before the steps run, so it exists although the upgrade failed.
    EXPECT_EQ (versionOf (folder.file ("old.lsf.backup")), 8);
    const auto log = takeLog();
    // The success message must not appear when a step has failed.
    EXPECT_FALSE (log.contains ("Upgraded show file"));
    EXPECT_TRUE (log.contains ("failed"));
}
