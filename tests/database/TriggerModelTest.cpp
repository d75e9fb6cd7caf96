// Triggers of cues, show-control elements and snapshots, and the event mappings.
#include "database/CueModel.h"
#include "database/EventMappingModel.h"
#include "database/ShowControlModel.h"
#include "database/ShowOpening.h"
#include "database/SnapshotModel.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Lists the announced changes in order as table and id. Tests clear it just before the step whose
// announcements they count.
struct OwnerObserver : DbObserver
{
    std::vector<std::pair<juce::String, int>> changes;
    void dbChanged (const char* table, int id, int) override { changes.emplace_back (table, id); }
};

class TriggerModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        // Owners with the same id number in all three tables.
        auto* db = HalvixDatabase::getInstance();
        // The cue refers to cuelist 1 and look 1, so those rows go in before it.
        db->execQuery ("INSERT INTO Looks (LookID) VALUES (1)");
        db->execQuery ("INSERT INTO Cuelists (CuelistID) VALUES (1)");
        db->execQuery ("INSERT INTO Cues (CueID, CuelistID, LookID) VALUES (4, 1, 1)");
        db->execQuery ("INSERT INTO ShowControls (ShowControlID) VALUES (4)");
        db->execQuery ("INSERT INTO Snapshots (SnapshotID, Name) VALUES (4, 'Snap')");
        // Registered once the owners are in, so nothing from the setup gets into its list.
        db->addObserver (&observer);
    }
    void TearDown() override
    {
        // The database instance outlives the fixture and would keep a pointer to a destroyed
        // observer.
        HalvixDatabase::getInstance()->removeObserver (&observer);
        HalvixDatabase::getInstance()->close();
        // A test that provokes a box on purpose has to clear it before it ends.
        EXPECT_TRUE (dialogs->boxes().empty());
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    juce::File show = folder.file ("triggers.lsf");
    OwnerObserver observer;
};
} // namespace

TEST_F (TriggerModelTest, ownersKeepTheirOwnTriggers)
{
    CueModel cue (4);
    ShowControlModel element (4);
    SnapshotModel snapshot (4);
    cue.addTrigger (2, "144:60:100");
    cue.addTrigger (2, "144:61:100");
    cue.addTrigger (1, "65:1");
    element.addTrigger (2, "176:7:127");
    snapshot.addTrigger (6, "8:1:1:3");
    // The announcement names the owner's table and id, not the trigger's.
    EXPECT_EQ (observer.changes.back(), std::make_pair (juce::String ("Snapshots"), 4));

    EXPECT_EQ (cue.getTriggers().size(), 3u);
    // Two triggers have source 2; findTrigger returns the first in getTriggers order. With no
    // match, as for source 5 below, it returns a model with id 0.
    EXPECT_EQ (cue.findTrigger (2).getId(), cue.getTriggers()[0].getId());
    EXPECT_EQ (cue.findTrigger (5).getId(), 0);

    // Both source 2 triggers go, which leaves "65:1" of the three.
    cue.deleteTriggersBySource (2);
    EXPECT_EQ (cue.getTriggers().size(), 1u);

    observer.changes.clear();
    cue.addTrigger (3, "track 1");
    observer.changes.clear();
    cue.deleteAllTriggers();
    EXPECT_TRUE (cue.getTriggers().empty());
    // Outside a transaction each deleted trigger is announced by itself: the key trigger that was
    // left and "track 1" make two entries for the same cue.
    EXPECT_EQ (observer.changes, (std::vector<std::pair<juce::String, int>> { { "Cues", 4 }, { "Cues", 4 } }));

    // The element and the snapshot also have id 4, so a deletion that matched on the id alone
    // would have emptied these as well.
    EXPECT_EQ (element.getTriggers().size(), 1u);
    EXPECT_EQ (snapshot.getTriggers().size(), 1u);
    EXPECT_EQ (snapshot.findTrigger (6).getPendraEvent().event.keys.size(), 1u);
}

TEST_F (TriggerModelTest, deletingAllInsideATransactionAnnouncesOnce)
{
    CueModel cue (4);
    for (auto* params : { "1:0", "2:0", "3:0" })
        cue.addTrigger (1, params);
    observer.changes.clear();

    // Within a transaction the three deletions, all for cue 4, end up as one announcement by the
    // time the commit returns.
    HalvixDatabase::getInstance()->beginTransaction();
    cue.deleteAllTriggers();
    HalvixDatabase::getInstance()->commitTransaction();
    EXPECT_EQ (observer.changes.size(), 1u);
}

TEST_F (TriggerModelTest, decodersAndDescriptions)
{
    struct Case
    {
        int source;
        const char* params;
        const char* description;
    };
    // The status byte holds the kind of message and the channel from 0: 144 is note on for channel
    // 1, and 191 is 176 + 15, a controller on channel 16. A note on with velocity 0 means note off
    // in MIDI, and it gets no note name here.
    for (auto c : { Case { 2, "144:60:0", "(unknown MIDI event)" }, Case { 2, "144:60:100", "N1.60" },
                    Case { 2, "176:7:127", "CC1.7" }, Case { 2, "191:1:0", "CC16.1" },
                    Case { 4, "00:00:05", "DELAY 00:00:05" }, Case { 0, "", "(no trigger)" } })
    {
        ShowControlModel owner (4);
        // Clears the trigger of the previous case, so that findTrigger can only return the one
        // just added.
        owner.deleteAllTriggers();
        owner.addTrigger (c.source, c.params);
        EXPECT_EQ (owner.findTrigger (c.source).getDescription(), juce::String (c.description)) << c.params;
    }

    CueModel cue (4);
    cue.addTrigger (2, "176:7:127");
    auto midi = cue.findTrigger (2).getMidiMessage();
    // Fatal, because the next lines index into the raw bytes.
    ASSERT_EQ (midi.getRawDataSize(), 3);
    EXPECT_EQ (midi.getRawData()[0], 176);
    EXPECT_EQ (midi.getRawData()[1], 7);
    EXPECT_EQ (midi.getRawData()[2], 127);
    // Stored texts keep the low byte of each number, missing ones read as 0;
    // only a text without a number is no trigger.
    const struct { const char* params; bool trigger; int status, data1, data2; } stored[] = {
        { "400:60:0", true, 144, 60, 0 }, { "144:60", true, 144, 60, 0 }, { "x:y:z", false, 0xF0, 0, 0 },
    };
    // 400 is 256 + 144, so its low byte is 144, and "144:60" lacks a velocity, which reads as 0.
    for (auto& c : stored)
    {
        // findTrigger returns the first match, so the MIDI trigger left from before has to go
        // first.
        cue.deleteTriggersBySource (2);
        cue.addTrigger (2, c.params);
        const auto m = cue.findTrigger (2).getMidiMessage();
        EXPECT_EQ (m.isTrigger(), c.trigger) << c.params;
        EXPECT_EQ (m.getRawData()[0], c.status) << c.params;
        // For the text without numbers only the status is compared; the zeros in its table row are
        // not checked.
        if (c.trigger)
        {
            EXPECT_EQ (std::vector<int> (m.getRawData() + 1, m.getRawData() + 3), (std::vector<int> { c.data1, c.data2 }));
        }
    }

    // The cue still has a MIDI trigger from the loop; looking up by source keeps the two apart.
    // The text is key code, then modifier flags.
    cue.addTrigger (1, "65:2");
    auto key = cue.findTrigger (1).getKeyPress();
    EXPECT_EQ (key.getKeyCode(), 65);
    EXPECT_EQ (key.getModifierFlags(), 2);

    // The four numbers are surface, element type, page and index; the last two make up the single
    // key.
    cue.addTrigger (6, "7:1:0:51");
    auto pendra = cue.findTrigger (6).getPendraEvent().event;
    EXPECT_EQ (pendra.surface, 7);
    EXPECT_EQ (pendra.elementType, 1);
    ASSERT_EQ (pendra.keys.size(), 1u);
    EXPECT_EQ (pendra.keys[0].page, 0);
    EXPECT_EQ (pendra.keys[0].index, 51);

    // A model without a row decodes to empty values instead of failing.
    TriggerModel none;
    EXPECT_EQ (none.getKeyPress().getKeyCode(), 0);
    EXPECT_EQ (none.getDescription(), "(no trigger)");
}

TEST_F (TriggerModelTest, eventMappings)
{
    auto all = EventMappingModel::getAll();
    // Fatal, because fixed positions are read next: 0 to 7 are the keyboard entries, 8 is the
    // first from Pendra.
    ASSERT_EQ (all.size(), 63u);
    // Keyboard (1) before Pendra (6), each ordered by the event text.
    EXPECT_EQ (all[0].getStringColumn ("Event"), "ctrl + C");
    EXPECT_EQ (all[7].getStringColumn ("Event"), "escape");
    EXPECT_EQ (all[8].getIntColumn ("Source"), 6);

    EventMappingModel mapping;
    // create also points the model at the new row, so its id and columns can be read at once. The
    // apostrophe must survive the insert.
    mapping.create (2, "144:60:127", 10, "it's 3");
    EXPECT_EQ (mapping.getId(), 111);
    EXPECT_EQ (mapping.getStringColumn ("ActionParam"), "it's 3");
    mapping.deleteMapping();
    EXPECT_EQ (mapping.getId(), 0);
    EXPECT_EQ (EventMappingModel::getAll().size(), 63u);
    // A mapping belongs to no cue, element or snapshot, and neither its creation nor its deletion
    // is announced.
    EXPECT_TRUE (observer.changes.empty());
}

TEST_F (TriggerModelTest, anOwnerCanBeDeletedOnceItsTriggersAreGone)
{
    ShowControlModel element (4);
    element.addTrigger (1, "65:0");
    auto* db = HalvixDatabase::getInstance();
    // The trigger still refers to the element, so the constraint stops the delete and one box
    // reports it.
    db->execQuery ("DELETE FROM ShowControls WHERE ShowControlID=4");
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_CONSTRAINT");
    // The box was expected; left in place it would fail the check in TearDown.
    dialogs->clear();

    // With the triggers gone nothing refers to the element, and the same statement now removes the
    // row.
    element.deleteAllTriggers();
    db->execQuery ("DELETE FROM ShowControls WHERE ShowControlID=4");
    EXPECT_TRUE (db->execQuery ("SELECT * FROM ShowControls WHERE ShowControlID=4").eof());
}
