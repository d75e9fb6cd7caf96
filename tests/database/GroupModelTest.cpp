// Library and private groups: numbering, device lists, display names, announcements.
#include "database/GroupModel.h"
#include "database/ShowOpening.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

using GroupModelTest = ShowFileTest;

TEST (GroupDisplayName, runsAndGaps)
{
    struct Case
    {
        std::vector<int> devices;
        const char* text;
    };
    for (auto& c : { Case { { 1, 2, 3, 5, 7, 8 }, "1/3,5,7/8" }, Case { { 4, 3, 2 }, "4,3,2" },
                     Case { { 12 }, "12" }, Case { {}, "" }, Case { { 1, 2 }, "1/2" },
                     Case { { 5, 1, 2, 3, 9 }, "5,1/3,9" }, Case { { 2, 2, 3 }, "2,2/3" } })
        EXPECT_EQ (GroupModel::formatDeviceList (c.devices), juce::String (c.text));
}

TEST_F (GroupModelTest, automaticNumbersFollowTheLibraryGroups)
{
    GroupModel front, back, privateGroup;
    front.create (true, "Front wash", "Washes", { 1, 2, 3 }, -1);
    back.create (true, "Back's light", "", { 4 }, -1);
    privateGroup.create (false, "", "", { 7, 8 }, -1);

    EXPECT_EQ (front.getIntColumn ("Number"), 0);
    EXPECT_EQ (back.getIntColumn ("Number"), 1);
    EXPECT_EQ (privateGroup.getIntColumn ("Number"), 2);
    auto library = GroupModel::getLibraryGroups();
    ASSERT_EQ (library.size(), 2u);
    EXPECT_EQ (library[1].getName(), "Back's light");

    EXPECT_EQ (front.getDisplayName(), "Front wash");
    EXPECT_EQ (privateGroup.getDisplayName(), "7/8");
    EXPECT_EQ (front.getDeviceNumbers(), (std::vector<int> { 1, 2, 3 }));
    // Only library groups announce their creation.
    EXPECT_EQ (observer.tables, (std::vector<juce::String> { "Groups", "Groups" }));

    GroupModel found;
    EXPECT_TRUE (found.findLibraryGroupByNumber (1));
    EXPECT_EQ (found.getId(), back.getId());
    EXPECT_FALSE (found.findLibraryGroupByNumber (2));
    EXPECT_EQ (found.getId(), back.getId());
    EXPECT_TRUE (found.findByName (""));
    EXPECT_EQ (found.getId(), privateGroup.getId());
}

TEST_F (GroupModelTest, setDevicesReplacesTheListAndAnnouncesOnce)
{
    GroupModel group;
    group.create (false, "", "", { 1, 2 }, 0);
    observer.tables.clear();
    group.setDevices ({ 9, 3, 4, 5 });
    EXPECT_EQ (group.getDeviceNumbers(), (std::vector<int> { 9, 3, 4, 5 }));
    EXPECT_EQ (group.getDisplayName(), "9,3/5");
    group.setDevices ({});
    EXPECT_TRUE (group.getDeviceNumbers().empty());
    EXPECT_EQ (observer.tables.size(), 2u);
}

TEST_F (GroupModelTest, deleteAndTweakUse)
{
    GroupModel used, unused;
    used.create (true, "Used", "", { 1 }, 5);
    unused.create (true, "Unused", "", { 2 }, 6);
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO Looks (LookID) VALUES (1)");
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO Tweaks (LookID, GroupID) VALUES (1, "
                                              + juce::String (used.getId()) + ")");
    EXPECT_TRUE (used.isUsedByTweaks());
    EXPECT_FALSE (unused.isUsedByTweaks());

    EXPECT_EQ (unused.deleteGroup(), GroupModel::DeleteResult::deleted);
    EXPECT_EQ (GroupModel::getLibraryGroups().size(), 1u);

    // A group a look uses is kept whole, and no box comes from the model.
    EXPECT_EQ (used.deleteGroup(), GroupModel::DeleteResult::usedByLooks);
    EXPECT_EQ (used.getDeviceNumbers(), std::vector<int> { 1 });
    EXPECT_EQ (juce::String (GroupModel::deleteRefusedTitle), "Delete group");
    EXPECT_EQ (GroupModel::getDeleteRefusedText(), "The group is still used by looks and was not deleted.");
    EXPECT_EQ (unused.getName(), "");
    EXPECT_EQ (unused.isLibraryGroup(), 0);
    EXPECT_TRUE (GroupModel (0).getDeviceNumbers().empty());
}

namespace
{
// What the stored rows say: a group's devices by OrderInGroup, read for it alone.
std::vector<int> storedDevices (const GroupModel& group)
{
    std::vector<int> devices;
    for (auto q = HalvixDatabase::getInstance()->execQuery ("SELECT DeviceNumber FROM GroupDevices WHERE GroupID="
                                                             + juce::String (group.getId()) + " ORDER BY OrderInGroup");
         ! q.eof(); q.nextRow())
        devices.push_back (q.getIntField (0, 0));
    return devices;
}
} // namespace

TEST_F (GroupModelTest, deviceListsFollowEveryChangeOfTheRowsAnnouncedOrNot)
{
    auto* db = HalvixDatabase::getInstance();
    GroupModel first, second;
    first.create (false, "", "", { 3, 1, 2 }, 0);
    second.create (true, "Second", "", { 5 }, -1);
    const std::vector<GroupModel> groups { first, second, GroupModel (0), GroupModel (9999) };
    auto expectStored = [&] (const char* after) {
        SCOPED_TRACE (after);
        for (auto& group : groups)
            EXPECT_EQ (group.getDeviceNumbers(), storedDevices (group)) << "group " << group.getId();
    };
    expectStored ("created");
    EXPECT_EQ (first.getDeviceNumbers(), (std::vector<int> { 3, 1, 2 }));

    // Silent: appended with numbers from 0 again, the ties stay in row order.
    second.insertDevices ({ 7, 6 });
    expectStored ("silently appended");
    EXPECT_EQ (second.getDeviceNumbers(), (std::vector<int> { 5, 7, 6 }));

    db->execQuery ("UPDATE GroupDevices SET OrderInGroup=10-OrderInGroup WHERE GroupID=" + juce::String (first.getId()));
    expectStored ("reordered by a statement of its own");
    EXPECT_EQ (first.getDeviceNumbers(), (std::vector<int> { 2, 1, 3 }));

    // A change inside a transaction shows at once, and goes again with its rollback.
    {
        juce::String failure;
        ScopedTransaction transaction ("Not stored", &failure);
        first.setDevices ({ 8 });
        expectStored ("inside the transaction");
        EXPECT_EQ (first.getDeviceNumbers(), std::vector<int> { 8 });
        db->execQuery ("INSERT INTO NoSuchTable VALUES (1)");
        EXPECT_FALSE (transaction.commit());
        EXPECT_TRUE (failure.isNotEmpty());
    }
    expectStored ("rolled back");
    EXPECT_EQ (first.getDeviceNumbers(), (std::vector<int> { 2, 1, 3 }));

    // A write that stores only part of its rows: until the rollback the group holds that part.
    db->execQuery ("CREATE TEMP TRIGGER refused BEFORE INSERT ON GroupDevices WHEN new.DeviceNumber=99"
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        juce::String failure;
        ScopedTransaction transaction ("Not stored", &failure);
        first.setDevices ({ 8, 99, 9 });
        expectStored ("part of a write stored");
        GroupModel third;
        third.create (false, "", "", { 4, 99 }, 0);
        expectStored ("part of a new group stored");
        EXPECT_FALSE (transaction.commit());
    }
    db->execQuery ("DROP TRIGGER refused");
    expectStored ("the partial writes rolled back");
    EXPECT_EQ (first.getDeviceNumbers(), (std::vector<int> { 2, 1, 3 }));

    const auto firstId = first.getId();
    EXPECT_EQ (first.deleteGroup(), GroupModel::DeleteResult::deleted);
    expectStored ("deleted silently");
    EXPECT_TRUE (GroupModel (firstId).getDeviceNumbers().empty());

    // Another show with a group of the same number.
    const auto otherShow = folder.file ("other.lsf");
    ASSERT_TRUE (createShowDatabase (otherShow.getFullPathName()));
    GroupModel other;
    other.create (true, "Other", "", { 40, 41 }, -1);
    ASSERT_EQ (other.getId(), first.getId());
    expectStored ("another show");
    EXPECT_EQ (first.getDeviceNumbers(), (std::vector<int> { 40, 41 }));
    EXPECT_TRUE (second.getDeviceNumbers().empty());
}

// A statement can fail after its rows changed (a full disk, an I/O error; here a trigger after
// the row): its undo is no rollback of the transaction, so the changes counted for it were never
// made. Inside the transaction the device lists still say what the rows say.
TEST_F (GroupModelTest, aStatementUndoneAfterItsRowsChangedLeavesTheListsAsTheRows)
{
    auto* db = HalvixDatabase::getInstance();
    struct Case
    {
        const char* name;
        const char* trigger;
        std::vector<int> before, written;
        bool deleteGroup;
    };
    for (auto& c : { Case { "an insert", "AFTER INSERT ON GroupDevices WHEN new.DeviceNumber=99", { 3, 1 }, { 8, 99, 9 }, false },
                     Case { "the delete of the old rows", "AFTER DELETE ON GroupDevices WHEN old.DeviceNumber=5", { 5 }, { 6 }, false },
                     Case { "the delete of a deleted group", "AFTER DELETE ON GroupDevices WHEN old.DeviceNumber=5", { 5 }, {}, true } })
    {
        SCOPED_TRACE (c.name);
        GroupModel group;
        group.create (false, "", "", c.before, 0);
        EXPECT_EQ (group.getDeviceNumbers(), c.before);
        db->execQuery (juce::String ("CREATE TEMP TRIGGER refused ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        {
            juce::String failure;
            ScopedTransaction transaction ("Not stored", &failure);
            if (c.deleteGroup)
                (void) group.deleteGroup();
            else
                group.setDevices (c.written);
            EXPECT_EQ (group.getDeviceNumbers(), storedDevices (group));
            EXPECT_FALSE (transaction.commit());
        }
        db->execQuery ("DROP TRIGGER refused");
        EXPECT_EQ (group.getDeviceNumbers(), storedDevices (group));
        EXPECT_EQ (group.getDeviceNumbers(), c.before);
    }
}

// SQL finds a table whatever the case of its name: a show file whose schema spells the devices'
// table otherwise opens and plays, and its groups follow every write of their rows.
TEST_F (GroupModelTest, deviceListsFollowTheRowsWhateverTheCaseOfTheTablesName)
{
    auto* db = HalvixDatabase::getInstance();
    for (const char* spelling : { "groupdevices", "GROUPDEVICES", "GroupDevices" })
    {
        SCOPED_TRACE (spelling);
        db->close();
        // Two steps: SQLite refuses a rename to the same name in another case.
        runSql (show, juce::String ("ALTER TABLE GroupDevices RENAME TO Spelled;"
                                    "ALTER TABLE Spelled RENAME TO ") + spelling + ";"
                      "DELETE FROM GroupDevices; DELETE FROM Groups;");
        ASSERT_EQ (scalarOf (show, juce::String ("SELECT count(*) FROM sqlite_master WHERE name='") + spelling + "'"), 1);
        ASSERT_TRUE (openShowDatabase (show.getFullPathName()));

        GroupModel group;
        group.create (false, "", "", { 1, 2 }, 0);
        EXPECT_EQ (group.getDeviceNumbers(), (std::vector<int> { 1, 2 }));
        group.setDevices ({ 1, 3, 2 });
        EXPECT_EQ (group.getDeviceNumbers(), (std::vector<int> { 1, 3, 2 }));
        db->execQuery ("UPDATE GroupDevices SET DeviceNumber=9 WHERE DeviceNumber=3");
        db->execQuery ("DELETE FROM GroupDevices WHERE DeviceNumber<>9");
        EXPECT_EQ (group.getDeviceNumbers(), storedDevices (group));
        EXPECT_EQ (group.getDeviceNumbers(), std::vector<int> { 9 });
    }
}
