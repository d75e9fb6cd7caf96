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
