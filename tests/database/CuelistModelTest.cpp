// Cue lists and cues: numbering, placing, copying, texts.
#include "database/CuelistModel.h"
#include "database/ShowOpening.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace
{
// Gives each test a fresh show file and one look for its cues to use. The models work on the one
// shared database instance, so the file must be open before the first model is created.
class CuelistModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        look.create ("Warm front", "", false, -1);
    }
    void TearDown() override
    {
        HalvixDatabase::getInstance()->close();
        // A dialog that a test did not expect makes it fail here, which catches database errors
        // that were only shown to the user. A test that provokes a box must clear it first.
        for (auto& box : dialogs->boxes())
            ADD_FAILURE() << box.title << ": " << box.text;
    }

    // A cue list with cues of the given numbers.
    CuelistModel listWith (std::vector<std::pair<int, int>> numbers)
    {
        CuelistModel list;
        list.create ("List", "", -1);
        for (auto [major, minor] : numbers)
        {
            // The number is written straight into its columns without placeCueAt, so a test can
            // ask for duplicates or any order.
            CueModel cue;
            cue.create (list.getId(), look.getId());
            cue.setIntColumn ("NumberMajor", major, 1);
            cue.setIntColumn ("NumberMinor", minor, 1);
        }
        return list;
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    // Built from folder, so it must stay declared after it.
    juce::File show = folder.file ("cues.lsf");
    LookModel look;
};

using Number = CuelistModel::CueNumber;
} // namespace

TEST (CueNumbering, numbersBetweenNeighbours)
{
    struct Case
    {
        std::optional<Number> before, after;
        std::optional<Number> expected; // none: no room
    };
    // Within one major number the new minor is halfway, so 2.0 and 2.10 give 2.5, and 2.4 and 2.5
    // leave no room. Towards the next major number the rows fit a midpoint with 500: 0 gives 250,
    // 250 gives 375, 498 gives 499, and from 499 on there is no room. Where a whole number is free
    // between the neighbours it is taken, as 3 between 2 and 5. With nothing before, 3 gives 2,
    // but 1.0 has no room below it.
    const std::vector<Case> cases = {
        { {}, Number { 3, 0 }, Number { 2, 0 } },
        { {}, Number { 1, 0 }, {} },
        { {}, Number { 1, 8 }, Number { 1, 4 } },
        { {}, Number { 1, 1 }, {} },
        { {}, Number { 0, 6 }, Number { 0, 3 } },
        { Number { 2, 0 }, Number { 2, 10 }, Number { 2, 5 } },
        { Number { 2, 4 }, Number { 2, 5 }, {} },
        { Number { 2, 0 }, Number { 3, 0 }, Number { 2, 250 } },
        { Number { 2, 250 }, Number { 3, 0 }, Number { 2, 375 } },
        { Number { 2, 500 }, Number { 3, 0 }, {} },
        { Number { 2, 700 }, Number { 3, 0 }, {} },
        { Number { 2, 498 }, Number { 3, 0 }, Number { 2, 499 } },
        { Number { 2, 499 }, Number { 3, 0 }, {} },
        { Number { 2, 0 }, Number { 5, 0 }, Number { 3, 0 } },
        { Number { 4, 2 }, {}, Number { 5, 0 } },
        { {}, {}, Number { 1, 0 } },
    };
    for (auto& c : cases)
    {
        // No row expects these values, so a call that returns true without writing a result is
        // noticed.
        Number result { -7, -7 };
        // A null pointer says that there is no neighbour on that side.
        const bool ok = CuelistModel::numberBetween (c.before ? &*c.before : nullptr, c.after ? &*c.after : nullptr,
                                                     result);
        ASSERT_EQ (ok, c.expected.has_value());
        if (ok)
        {
            EXPECT_EQ (result.major, c.expected->major);
            EXPECT_EQ (result.minor, c.expected->minor);
            // Never out of order.
            if (c.before)
            {
                // Pairs compare the major number first and the minor only on a tie, which is the
                // order of the cues.
                EXPECT_TRUE (std::make_pair (c.before->major, c.before->minor) < std::make_pair (result.major, result.minor));
            }
            if (c.after)
            {
                EXPECT_TRUE (std::make_pair (result.major, result.minor) < std::make_pair (c.after->major, c.after->minor));
            }
        }
    }
}

TEST_F (CuelistModelTest, placingANewCue)
{
    auto list = listWith ({ { 1, 0 }, { 2, 0 } });
    CueModel cue;
    cue.create (list.getId(), look.getId());
    // A new cue has no place in the list yet, and it takes its name from the look.
    EXPECT_EQ (cue.getIntColumn ("NumberMajor"), CueModel::unplacedNumber);
    EXPECT_EQ (cue.getStringColumn ("Name"), "Warm front");

    // A position far beyond the end means last, so the cue gets the next whole number after 2.
    EXPECT_TRUE (list.placeCueAt (cue.getId(), 9999999));
    EXPECT_EQ (cue.getNumberText(), "3");

    CueModel second;
    second.create (list.getId(), look.getId());
    // Position 1 lies between cues 1 and 2, and halfway towards 500 the minor number is 250.
    EXPECT_TRUE (list.placeCueAt (second.getId(), 1));
    EXPECT_EQ (second.getNumberText(), "1.250");
    EXPECT_TRUE (list.hasCueNumber (1, 250));

    CueModel third;
    third.create (list.getId(), look.getId());
    // No number fits before cue 1. The call returns false and leaves the cue unplaced instead of
    // renumbering the others.
    EXPECT_FALSE (list.placeCueAt (third.getId(), 0));
    EXPECT_EQ (third.getIntColumn ("NumberMajor"), CueModel::unplacedNumber);

    CuelistModel alone;
    alone.create ("Alone", "", -1);
    CueModel only;
    only.create (alone.getId(), look.getId());
    // Position 0 works here because the list has no other cue; the unplaced cue itself does not
    // count as a neighbour.
    EXPECT_TRUE (alone.placeCueAt (only.getId(), 0));
    EXPECT_EQ (only.getNumberText(), "1");
}

TEST_F (CuelistModelTest, cuelistNumbersAndLookups)
{
    CuelistModel a, b, c, temp;
    a.create ("A", "", -1);
    // With -1 the list picks its own number, starting at 0. After 0, 4 and 2 the next is 5: one
    // above the highest, not the first gap.
    EXPECT_EQ (a.getIntColumn ("Number"), 0);
    b.create ("B", "", 4);
    c.create ("It's C", "Folder", 2);
    temp.createTemporary();
    CuelistModel next;
    next.create ("Next", "", -1);
    EXPECT_EQ (next.getIntColumn ("Number"), 5);

    CuelistModel found;
    // The apostrophe would end an SQL string early if the name went into the query unescaped.
    EXPECT_TRUE (found.findByName ("It's C"));
    EXPECT_EQ (found.getId(), c.getId());
    EXPECT_TRUE (found.findByNumber (4));
    EXPECT_EQ (found.getId(), b.getId());
    EXPECT_FALSE (found.findByNumber (77));
    // A lookup that finds nothing leaves the model on the cue list it found before, so callers
    // must check the return value.
    EXPECT_EQ (found.getId(), b.getId());
    // The temporary list is left out here and comes only from getTemporaryCuelists.
    EXPECT_EQ (CuelistModel::getAll().size(), 4u);
    EXPECT_EQ (CuelistModel::getTemporaryCuelists().size(), 1u);
}

TEST_F (CuelistModelTest, copyingACuelistKeepsNullTimesAndTriggers)
{
    auto source = listWith ({ { 1, 0 }, { 2, 5 } });
    auto cues = source.getCues();
    // Zero is a real time and must not be confused with a column that was never set; the copy is
    // checked for both below.
    cues[0].setFloatColumn ("ColIn", 0.0f, 1);
    cues[0].setIntColumn ("FinishAction", 1, 1);
    cues[1].setFloatColumn ("FadeOutTime", CueModel::noFade, 1);
    cues[1].addTrigger (2, "144:60:100");
    cues[1].addTrigger (1, "65:0");
    AudioEventModel audio;
    audio.create (source.getId(), "/media/it's.wav", 0.5f, 10, 20, 1000, 5000);

    // The target starts with a cue and an audio event of its own. A copy that added instead of
    // replacing would end with three cues and two events.
    auto target = listWith ({ { 7, 0 } });
    AudioEventModel stale;
    stale.create (target.getId(), "/media/old.wav", 1.0f, 0, 0, 0, 0);
    target.copyFrom (source);

    EXPECT_EQ (target.getName(), "List");
    auto copied = target.getCues();
    ASSERT_EQ (copied.size(), 2u);
    auto t0 = copied[0].getTimings();
    EXPECT_EQ (t0["ColIn"], 0.0f);
    // PosIn was never written in the source, so its copy must still read as not set and not as 0.
    EXPECT_EQ (t0["PosIn"], CueModel::notSet);
    EXPECT_EQ (t0["FadeInTime"], 1.0f);
    EXPECT_EQ (copied[0].getFinishActionText(), "Stop cuelist");
    // The minor number is a whole number and not a decimal fraction: 2.5 means minor 5 and so
    // comes before 2.250.
    EXPECT_EQ (copied[1].getNumberText(), "2.5");
    EXPECT_EQ (formatFadeOutTime (copied[1].getTimings()["FadeOutTime"]), "No Fade");
    EXPECT_EQ (copied[1].getTriggerText(), "N1.60 | " + KeyStroke (65).getTextDescription());
    EXPECT_EQ (copied[0].getTriggerText(), "none");
    // The copied cues refer to the same look; the look itself is not duplicated.
    EXPECT_TRUE (copied[0].getIntColumn ("LookID") == look.getId());

    auto events = target.getAudioEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].getStringColumn ("Path"), "/media/it's.wav");
    EXPECT_EQ (events[0].getIntColumn ("LengthMs"), 5000);
    EXPECT_FLOAT_EQ (events[0].getFloatColumn ("Volume"), 0.5f);
    EXPECT_TRUE (target.usesLook (look.getId()));
}

TEST_F (CuelistModelTest, deletingACuelistRemovesCuesTriggersAndAudio)
{
    auto list = listWith ({ { 1, 0 } });
    list.getCues()[0].addTrigger (1, "65:0");
    AudioEventModel audio;
    audio.create (list.getId(), "a.wav", 1.0f, 0, 0, 0, 0);
    list.deleteCuelist();
    auto* db = HalvixDatabase::getInstance();
    // The queries have no condition, so rows left behind without an owner would show up too.
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Cues").eof());
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Triggers").eof());
    EXPECT_TRUE (db->execQuery ("SELECT * FROM AudioEvents").eof());
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Cuelists").eof());
}

TEST_F (CuelistModelTest, copyingOntoItselfKeepsEverything)
{
    auto list = listWith ({ { 1, 0 }, { 2, 0 } });
    // A copy replaces the target's rows, so when source and target are the same list, its cues
    // could be deleted before they are read.
    list.copyFrom (list);
    EXPECT_EQ (list.getCues().size(), 2u);

    TweakModel tweak;
    tweak.create (look.getId(), -1, 0);
    tweak.setAttributeValue (0, 9);
    look.copyFrom (look);
    EXPECT_EQ (look.getTweaks().size(), 1u);
}

TEST (CueTexts, cellTexts)
{
    // Two negative values have a meaning of their own: -1 is shown as "No Fade" and -2 as an empty
    // cell. Other times are rounded to two places, so 0.126 reads 0.13.
    EXPECT_EQ (formatFadeOutTime (-1.0f), "No Fade");
    EXPECT_EQ (formatFadeOutTime (-2.0f), "");
    EXPECT_EQ (formatFadeOutTime (1.5f), "1.50");
    EXPECT_EQ (formatFadeInTime (-2.0f), "");
    EXPECT_EQ (formatHoldTime (0.126f), "0.13");
}

// A save that fails part way (a full disk, a locked file) leaves the stored cue
// list, look or group exactly as it was: the deletes share the copy's transaction.
TEST_F (CuelistModelTest, aFailedSaveLeavesWhatItSaves)
{
    auto* db = HalvixDatabase::getInstance();
    auto failInsertsInto = [db] (const juce::String& table)
    {
        // A temporary trigger belongs to this connection and is not stored in the show file. ABORT
        // undoes only the failing statement and leaves the transaction open, so bringing back the
        // rows deleted before it is up to the code that saves.
        db->execDML ("CREATE TEMP TRIGGER failing BEFORE INSERT ON " + table
                     + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    };
    // Each failed save shows one box, however many of its statements failed.
    dialogs->holdNotices = true;
    // Must run before the next failInsertsInto, as the trigger's name is used again. It checks for
    // exactly one box and then clears it, so that TearDown does not count it as unexpected.
    auto stopFailing = [this, db]
    {
        db->execDML ("DROP TRIGGER temp.failing");
        EXPECT_EQ (dialogs->count(), 1u);
        dialogs->closeNotices();
        dialogs->clear();
    };

    auto stored = listWith ({ { 1, 0 }, { 2, 0 } });
    AudioEventModel audio;
    audio.create (stored.getId(), "a.wav", 1.0f, 0, 0, 0, 0);
    auto edited = listWith ({ { 5, 0 } });
    failInsertsInto ("Cues");
    stored.copyFrom (edited);
    stopFailing();
    // Both cues and the audio event are back, although the copy had to remove them before its
    // insert failed.
    EXPECT_EQ (stored.getCues().size(), 2u);
    EXPECT_EQ (stored.getAudioEvents().size(), 1u);

    TweakModel tweak;
    tweak.create (look.getId(), -1, 0);
    // The tweak's recorded group has rows in another table, so this checks that the rollback
    // reaches the devices as well as the tweak.
    GroupModel (tweak.getRecordedGroupId()).setDevices ({ 1, 2 });
    LookModel other;
    other.create ("Cold back", "", false, -1);
    TweakModel otherTweak;
    otherTweak.create (other.getId(), -1, 0);
    failInsertsInto ("Tweaks");
    look.copyFrom (other);
    stopFailing();
    ASSERT_EQ (look.getTweaks().size(), 1u);
    EXPECT_EQ (look.getTweaks()[0].getGroup().getDeviceNumbers(), (std::vector<int> { 1, 2 }));

    GroupModel group;
    group.create (true, "Front", "", { 3, 4 }, -1);
    failInsertsInto ("GroupDevices");
    group.setDevices ({ 7, 8, 9 });
    stopFailing();
    EXPECT_EQ (group.getDeviceNumbers(), (std::vector<int> { 3, 4 }));
}

// The rows the cue list editor shows come from one read of the list: each cue as its own
// reads give it, in the same order, with no row or trigger of another list.
TEST_F (CuelistModelTest, aListsRowsReadAtOnceAreEachCueReadAlone)
{
    LookModel shared;
    shared.create ("It's \"shared\"", "", false, -1);
    // The numbers are out of order and 2.0 comes twice, so both ways of reading must also agree on
    // how they sort and how they settle a tie.
    auto list = listWith ({ { 3, 0 }, { 1, 5 }, { 2, 0 }, { 2, 0 }, { 1, 0 } });
    auto other = listWith ({ { 1, 0 }, { 9, 0 } });
    auto cues = list.getCues();
    ASSERT_EQ (cues.size(), 5u);
    cues[1].setIntColumn ("LookID", shared.getId(), 1);
    cues[3].setIntColumn ("LookID", shared.getId(), 1);
    cues[2].setStringColumn ("Name", "Blackout", 1);
    cues[2].setIntColumn ("FinishAction", 1, 1);
    // A NULL action differs from a stored one: its text below is "Run next cue".
    cues[4].setColumnNull ("FinishAction", 1);
    cues[0].setFloatColumn ("FadeInTime", 2.5f, 1);
    cues[0].setFloatColumn ("GoboHold", 4.0f, 1);
    cues[3].setFloatColumn ("DimOut", -1.0f, 1);
    // Triggers of several cues, and of the other list, interleaved.
    cues[2].addTrigger (1, "65:1");
    other.getCues()[1].addTrigger (1, "66:0");
    cues[0].addTrigger (2, "144:60:127");
    cues[2].addTrigger (7, "audio");
    cues[2].addTrigger (6, "1:2:3");

    const auto rows = list.getCueRows();
    // Stops the test before the loop could index past the end of the shorter list.
    ASSERT_EQ (rows.size(), cues.size());
    std::set<int> lookIds;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE ("row " + std::to_string (i));
        const auto& cue = cues[i];
        const auto& row = rows[i];
        EXPECT_EQ (row.id, cue.getId());
        EXPECT_EQ (row.lookId, cue.getIntColumn ("LookID"));
        EXPECT_EQ (row.lookName, cue.getLook().getStringColumn ("Name"));
        EXPECT_EQ (row.name, cue.getStringColumn ("Name"));
        EXPECT_EQ (CueModel::numberTextOf (row), cue.getNumberText());
        EXPECT_EQ (CueModel::finishActionTextOf (row), cue.getFinishActionText());
        EXPECT_EQ (CueModel::triggerTextOf (row), cue.getTriggerText());
        EXPECT_EQ (CueModel::timingsOf (row), cue.getTimings());
        lookIds.insert (row.lookId);
    }
    // The fixture's look and the shared one both occur, so the look names were compared for more
    // than one look.
    EXPECT_EQ (lookIds.size(), 2u);
    // What the reads alone give, so the comparison above compares something.
    EXPECT_EQ (CueModel::numberTextOf (rows[1]), "1.5");
    EXPECT_EQ (rows[1].lookName, "It's \"shared\"");
    EXPECT_EQ (CueModel::finishActionTextOf (rows[2]), "Stop cuelist");
    EXPECT_EQ (CueModel::finishActionTextOf (rows[4]), "Run next cue");
    // Exactly the three triggers added to this cue, though those of another cue and another list
    // were stored in between.
    EXPECT_EQ (rows[2].triggers.size(), 3u);
    EXPECT_EQ (rows[0].triggers.size(), 1u);
    EXPECT_EQ (CueModel::timingsOf (rows[0]).at ("GoboHold"), 4.0f);
    EXPECT_EQ (CueModel::timingsOf (rows[0]).at ("FadeInTime"), 2.5f);
    EXPECT_EQ (CueModel::timingsOf (rows[3]).at ("DimOut"), -1.0f);
    EXPECT_EQ (CueModel::timingsOf (rows[3]).at ("PosIn"), CueModel::notSet);
}
