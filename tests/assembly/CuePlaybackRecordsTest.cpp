// The playback records of cue lists: the timing rule, numbers, finish
// actions, triggers, the handle's cache and new timings for a loaded layer.
#include "database/CuelistModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "support/ScriptedDialogService.h"
#include "database/ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Each test gets a new show file holding one look and one empty cue list. The tests fill in cue
// rows and then read them back, either as a single record with recordOf or as a whole list through
// the handle, and compare the times, triggers and levels that come out.
class CuePlaybackRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The show must be open before the look and the list can store their rows. If this
        // assertion fails, the rest of SetUp and the test body are skipped, but TearDown still
        // runs.
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        look.create ("Warm front", "", false, -1);
        list.create ("List", "", -1);
    }
    void TearDown() override
    {
        HalvixDatabase::getInstance()->close();
        DmxEngine::deleteInstance();
        // A message box does not stop a test on its own, so each one that was shown is turned into
        // a failure with its title and text.
        for (auto& box : dialogs->boxes())
            ADD_FAILURE() << box.title << ": " << box.text;
    }

    // The number is written after create, so the cue has the number the test asks for. All cues
    // made here share the fixture's look.
    CueModel addCue (int major, int minor = 0)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", major, 1);
        cue.setIntColumn ("NumberMinor", minor, 1);
        return cue;
    }

    // Reads the cue's rows into a new record on every call, so unlike the list handle's
    // getCuelistData it sees changes at once.
    static CueData recordOf (const CueModel& cue)
    {
        CueData data;
        cue.loadCueData (data);
        return data;
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    // Members are built in the order of declaration, so folder must stay above show, which takes
    // its path from it.
    juce::File show = folder.file ("records.lsf");
    LookModel look;
    CuelistModel list;
};

// The times are in milliseconds. isExplicit is 1 for the overall, position, colour and dimmer
// times; for the other categories it becomes 1 once the cue has a time of its own for them. The
// defaulted comparison lets one EXPECT_EQ check all four values.
struct Timing
{
    int fadeIn, hold, fadeOut, isExplicit;
    bool operator== (const Timing&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Timing.
void PrintTo (const Timing& t, std::ostream* os)
{
    *os << "{" << t.fadeIn << ", " << t.hold << ", " << t.fadeOut << ", explicit " << t.isExplicit << "}";
}

// The timings are indexed by the category's stored number. The check on group proves that the slot
// really belongs to that category, and at() throws if the slot is missing.
Timing timingOf (const CueData& cue, AttributeCategory category)
{
    const auto& t = cue.timings.at ((size_t) storedNumber (category));
    EXPECT_EQ (t.group, storedNumber (category));
    return { t.fadeInMs, t.holdMs, t.fadeOutMs, t.isExplicit };
}
} // namespace

// Position, colour and dimmer follow the cue's own times. Gobo, focus, shape, beam and control
// instead start at once, hold for the cue's fade-in plus its hold, and fade out in 10 ms. With a
// fade-in of 2 s and a hold of 3 s, gobo therefore holds 5000 ms. A category's own column replaces
// just that one time.
TEST_F (CuePlaybackRecordsTest, timingRule)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, double>> columns; // set; -99 stores NULL
        // Only the categories listed in a case are compared; the rest are not checked.
        std::vector<std::pair<AttributeCategory, Timing>> expected;
    };
    constexpr auto overall = AttributeCategory::none, position = AttributeCategory::position,
                   colour = AttributeCategory::colour, gobo = AttributeCategory::gobo,
                   focus = AttributeCategory::focus, shape = AttributeCategory::shape, beam = AttributeCategory::beam,
                   dimmer = AttributeCategory::dimmer, control = AttributeCategory::control;
    // The cap for a single time, in milliseconds. A sum is capped too: in the last case gobo's
    // hold is 0 plus the longest time and stays at the longest.
    constexpr int longest = (int) CueModel::maxTimeSeconds * 1000;
    // Seconds are cut to whole milliseconds, not rounded: 1.005 has no exact binary form and lies
    // just below, so it gives 1004. Control then holds 1004 + 1000 = 2004, and its own fade-in of
    // 0 still counts as explicit. A negative DimOut is a value of its own, stored as -1000 whether
    // the column holds -1 or -7, while a negative fade-in or hold becomes 0.
    const std::vector<Case> cases = {
        { "a new cue", {},
          { { overall, { 1000, 1000, 1000, 1 } }, { position, { 1000, 1000, 1000, 1 } },
            { colour, { 1000, 1000, 1000, 1 } }, { dimmer, { 1000, 1000, 1000, 1 } }, { gobo, { 0, 2000, 10, 0 } },
            { focus, { 0, 2000, 10, 0 } }, { shape, { 0, 2000, 10, 0 } }, { beam, { 0, 2000, 10, 0 } },
            { control, { 0, 2000, 10, 0 } } } },
        { "own gobo fade-in", { { "FadeInTime", 2.0 }, { "HoldTime", 3.0 }, { "GoboIn", 0.5 } },
          { { gobo, { 500, 5000, 10, 1 } }, { focus, { 0, 5000, 10, 0 } } } },
        { "own position hold", { { "FadeInTime", 2.0 }, { "FadeOutTime", 4.0 }, { "PosHold", 7.25 } },
          { { position, { 2000, 7250, 4000, 1 } }, { colour, { 2000, 1000, 4000, 1 } } } },
        { "truncated, no fade", { { "FadeInTime", 1.005 }, { "DimOut", -1.0 }, { "CtrlIn", 0.0 } },
          { { overall, { 1004, 1000, 1000, 1 } }, { dimmer, { 1004, 1000, -1000, 1 } },
            { control, { 0, 2004, 10, 1 } } } },
        // A show file may hold what nobody could type: negative times start at once,
        // times beyond any cue's (infinity among them) last the longest time.
        { "stored nonsense", { { "FadeInTime", -5.0 }, { "HoldTime", 1e30 }, { "FadeOutTime", std::numeric_limits<double>::infinity() }, { "DimIn", -3.0 },
                               { "DimHold", -std::numeric_limits<double>::infinity() }, { "DimOut", -7.0 } },
          { { overall, { 0, longest, longest, 1 } }, { dimmer, { 0, 0, -1000, 1 } }, { gobo, { 0, longest, 10, 0 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto cue = addCue (1);
        for (auto& [column, seconds] : c.columns)
        {
            // std::to_string would write infinity as a word, which is no SQL number. A literal too
            // large for a double is read as infinity instead.
            const auto literal = std::isinf (seconds) ? juce::String (seconds < 0 ? "-1e999" : "1e999")
                                                      : juce::String (std::to_string (seconds));
            // Direct SQL puts the value into the row as it is, so the nonsense reaches loadCueData
            // unchanged.
            HalvixDatabase::getInstance()->execDML ("UPDATE Cues SET " + juce::String (column) + "=" + literal
                                                    + " WHERE CueID=" + juce::String (cue.getId()));
        }
        const auto data = recordOf (cue);
        // One entry for the overall time and one for each of the eight categories.
        ASSERT_EQ (data.timings.size(), 9u);
        for (auto& [category, expected] : c.expected)
            EXPECT_EQ (timingOf (data, category), expected) << "category " << storedNumber (category);
        // The next case adds its own cue 1, so no columns carry over from this one.
        cue.deleteCue();
    }
}

TEST_F (CuePlaybackRecordsTest, numbersNamesFinishActionsAndTriggers)
{
    auto plain = addCue (3);
    auto nullFinish = addCue (4);
    // Created after cue 4 but numbered 3.5, so that number order and creation order differ when
    // the list is read below.
    auto withMinor = addCue (3, 5);
    withMinor.setStringColumn ("Name", "Blackout", 1);
    withMinor.setIntColumn ("FinishAction", 1, 1);
    // A NULL finish action must read as 0.
    nullFinish.setColumnNull ("FinishAction", 1);

    withMinor.addTrigger (1, "65:1");
    withMinor.addTrigger (2, "144:60:127");
    // Source 7 gives no playback trigger: four are added and three come out. It stands before the
    // last one to show that reading goes on after it.
    withMinor.addTrigger (7, "audio");
    withMinor.addTrigger (6, "1:2:3");

    auto data = recordOf (withMinor);
    EXPECT_EQ (data.cueId, withMinor.getId());
    EXPECT_EQ (data.name, "Blackout");
    EXPECT_EQ (data.numberText, "3.5");
    EXPECT_EQ (data.finishAction, 1);
    ASSERT_EQ (data.triggers.size(), 3u);
    EXPECT_EQ (data.triggers[0].source, 1);
    // The first number of the stored text is the key code. A key trigger leaves the MIDI message
    // and the Pendra event unset.
    EXPECT_EQ (data.triggers[0].key.getKeyCode(), 65);
    EXPECT_FALSE (data.triggers[0].midi.isTrigger());
    EXPECT_EQ (data.triggers[0].pendra, nullptr);
    EXPECT_EQ (data.triggers[1].source, 2);
    // The three numbers of "144:60:127" become the three raw bytes of the message, so byte 1 is
    // 60.
    EXPECT_EQ (data.triggers[1].midi.getRawDataSize(), 3);
    EXPECT_EQ (data.triggers[1].midi.getRawData()[1], 60);
    EXPECT_EQ (data.triggers[2].source, 6);
    ASSERT_NE (data.triggers[2].pendra, nullptr);
    EXPECT_EQ (data.triggers[2].pendra->toTriggerString(), withMinor.findTrigger (6).getPendraEvent().toTriggerString());
    // A copy shares the Pendra event.
    const auto copy = data;
    EXPECT_EQ (copy.triggers[2].pendra, data.triggers[2].pendra);

    // A minor number of 0 is left out of the text: "3", not "3.0".
    EXPECT_EQ (recordOf (plain).numberText, "3");
    EXPECT_EQ (recordOf (nullFinish).numberText, "4");
    EXPECT_EQ (recordOf (nullFinish).finishAction, 0);
    EXPECT_TRUE (recordOf (plain).triggers.empty());

    // The list in number order, with its name.
    const auto records = list.getCuelistData();
    EXPECT_EQ (records.name, "List");
    ASSERT_EQ (records.cues.size(), 3u);
    EXPECT_EQ (records.cues[0].cueId, plain.getId());
    EXPECT_EQ (records.cues[1].cueId, withMinor.getId());
    EXPECT_EQ (records.cues[2].cueId, nullFinish.getId());
}

TEST_F (CuePlaybackRecordsTest, cueLooksAreRenderedIntoEveryCue)
{
    PatchedFixtureModel fixture;
    fixture.create (-1, 0, 9, 1, "");
    TweakModel tweak;
    tweak.create (look.getId(), -1, 0);
    tweak.addGroupDevices ({ 1 });
    // Attribute 0 of a fixture patched at channel 9 lands on channel 9, which is the level
    // expected below.
    tweak.setAttributeValue (0, 200);
    addCue (1);
    addCue (2);

    const auto records = list.getCuelistData();
    ASSERT_EQ (records.cues.size(), 2u);
    for (auto& cue : records.cues)
    {
        // Both cues use the same look, yet each record carries the rendered level itself.
        ASSERT_EQ (cue.levels.size(), 1u);
        EXPECT_EQ (cue.levels[0].channel, 9);
        EXPECT_EQ (cue.levels[0].level, 200);
    }
}

TEST_F (CuePlaybackRecordsTest, theHandleCachesItsRecordsUntilLoadedAgain)
{
    auto cue = addCue (1);
    // This first call builds the cache. It must come before the changes, or there would be nothing
    // stale to see.
    EXPECT_EQ (list.getCuelistData().cues.size(), 1u);
    addCue (2);
    cue.setFloatColumn ("FadeInTime", 3.0f, 1);

    // The cache does not follow the database...
    EXPECT_EQ (list.getCuelistData().cues.size(), 1u);
    EXPECT_EQ (list.getCuelistData().cues[0].timings[0].fadeInMs, 1000);
    // ...until it is loaded again; a new handle builds its own.
    EXPECT_EQ (CuelistModel (list.getId()).getCuelistData().cues.size(), 2u);
    list.loadCuelistData();
    EXPECT_EQ (list.getCuelistData().cues.size(), 2u);
    EXPECT_EQ (list.getCuelistData().cues[0].timings[0].fadeInMs, 3000);
}

TEST_F (CuePlaybackRecordsTest, aCopyOfAHandleBuildsItsOwnRecords)
{
    auto cue = addCue (1);
    // Fills the original's cache before the change, so that a copy which took the cache along
    // would show 1000 and fail.
    EXPECT_EQ (list.getCuelistData().cues[0].timings[0].fadeInMs, 1000);
    cue.setFloatColumn ("FadeInTime", 3.0f, 1);

    // The cache belongs to the handle that built it: copies and assigned handles read the rows again.
    CuelistModel copy (list);
    EXPECT_EQ (copy.getCuelistData().cues[0].timings[0].fadeInMs, 3000);
    CuelistModel assigned;
    // Gives the target a cache of its own first; the assignment must drop it, or the old records
    // would be returned.
    assigned.getCuelistData();
    assigned = list;
    EXPECT_EQ (assigned.getCuelistData().cues[0].timings[0].fadeInMs, 3000);
    EXPECT_EQ (list.getCuelistData().cues[0].timings[0].fadeInMs, 1000);

    // A move hands the records over.
    CuelistModel moved (std::move (copy));
    // The row now says 4 s, so 3000 can only come from the records that were moved, not from a new
    // read.
    cue.setFloatColumn ("FadeInTime", 4.0f, 1);
    EXPECT_EQ (moved.getCuelistData().cues[0].timings[0].fadeInMs, 3000);
}

TEST_F (CuePlaybackRecordsTest, refreshedTimingsReachOnlyTheCuesTheLayerHolds)
{
    // The layer keeps a pointer to the engine, so the engine is declared first and destroyed last.
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    DmxEngineLayer layer (&engine);

    auto first = addCue (1);
    first.setStringColumn ("Name", "first", 1);
    list.loadIntoLayer (layer);
    ASSERT_EQ (layer.getCuelistData().cues.size(), 1u);

    // Added after the layer was loaded, so the refresh must not bring this cue in.
    auto second = addCue (2);
    first.setFloatColumn ("FadeInTime", 2.5f, 1);
    first.setFloatColumn ("GoboHold", 4.0f, 1);
    first.setStringColumn ("Name", "renamed", 1);

    list.refreshLayerTimings (layer);
    const auto& loaded = layer.getCuelistData();
    ASSERT_EQ (loaded.cues.size(), 1u);
    // A refresh replaces times only; the new name stays out until the list is loaded again.
    EXPECT_EQ (loaded.cues[0].name, "first");
    EXPECT_EQ (timingOf (loaded.cues[0], AttributeCategory::none), (Timing { 2500, 1000, 1000, 1 }));
    // The gobo hold is the cue's own 4 s, not the sum of fade-in and hold, while its fade-in stays
    // at the default of 0.
    EXPECT_EQ (timingOf (loaded.cues[0], AttributeCategory::gobo), (Timing { 0, 4000, 10, 1 }));
    EXPECT_EQ (timingOf (loaded.cues[0], AttributeCategory::dimmer), (Timing { 2500, 1000, 1000, 1 }));
    // The cache now holds the layer's copy with the new timings.
    EXPECT_EQ (list.getCuelistData().cues.size(), 1u);
}

// A list's records come from one read of its cues: each as the cue's record built alone.
TEST_F (CuePlaybackRecordsTest, aListsRecordsAreEachCuesRecordBuiltAlone)
{
    LookModel other;
    other.create ("Cold back", "", false, -1);
    // The cues are created out of number order, and two share number 4, so both ways of reading
    // must also agree on how a tie is ordered.
    auto last = addCue (7);
    auto first = addCue (1, 5);
    auto tied = addCue (4);
    auto tiedToo = addCue (4);
    tied.setIntColumn ("LookID", other.getId(), 1);
    first.setStringColumn ("Name", "Intro", 1);
    first.setFloatColumn ("FadeInTime", 2.0f, 1);
    first.setFloatColumn ("ShapeIn", 0.25f, 1);
    tiedToo.setFloatColumn ("PosOut", -1.0f, 1);
    last.setIntColumn ("FinishAction", 1, 1);
    CuelistModel elsewhere;
    elsewhere.create ("Elsewhere", "", -1);
    // A cue of another list with a trigger of its own: neither may turn up in this list's records.
    CueModel stranger;
    stranger.create (elsewhere.getId(), look.getId());
    // Triggers of several cues, interleaved.
    last.addTrigger (1, "65:1");
    stranger.addTrigger (1, "66:0");
    first.addTrigger (2, "144:60:127");
    last.addTrigger (6, "1:2:3");
    last.addTrigger (2, "128:61:0");

    const auto records = list.getCuelistData();
    const auto cues = list.getCues();
    ASSERT_EQ (records.cues.size(), 4u);
    // The loop pairs records and cues by index, so both sizes are checked before it.
    ASSERT_EQ (cues.size(), 4u);
    EXPECT_EQ (records.cues[0].cueId, first.getId());
    EXPECT_EQ (records.cues[3].cueId, last.getId());
    for (size_t i = 0; i < cues.size(); ++i)
    {
        SCOPED_TRACE ("cue " + std::to_string (i));
        const auto& got = records.cues[i];
        const auto alone = recordOf (cues[i]);
        EXPECT_EQ (got.cueId, alone.cueId);
        EXPECT_EQ (got.name, alone.name);
        EXPECT_EQ (got.numberText, alone.numberText);
        EXPECT_EQ (got.finishAction, alone.finishAction);
        ASSERT_EQ (got.timings.size(), alone.timings.size());
        for (int c = 0; c <= highestAttributeCategory; ++c)
            EXPECT_EQ (timingOf (got, categoryFromStored (c)), timingOf (alone, categoryFromStored (c))) << c;
        ASSERT_EQ (got.triggers.size(), alone.triggers.size());
        for (size_t t = 0; t < got.triggers.size(); ++t)
        {
            EXPECT_EQ (got.triggers[t].source, alone.triggers[t].source);
            EXPECT_EQ (got.triggers[t].key, alone.triggers[t].key);
            // Messages are compared by their raw bytes, which also covers triggers that carry no
            // MIDI data.
            auto bytes = [] (const MyMidiMessage& m) {
                return std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize());
            };
            EXPECT_EQ (bytes (got.triggers[t].midi), bytes (alone.triggers[t].midi));
            // Each build makes its own event, so the texts are compared and not the pointers.
            auto pendra = [] (const SnapshotCueTrigger& trigger) {
                return trigger.pendra == nullptr ? juce::String ("none") : trigger.pendra->toTriggerString();
            };
            EXPECT_EQ (pendra (got.triggers[t]), pendra (alone.triggers[t]));
        }
    }
    // What the cues alone give, so the comparison above compares something.
    EXPECT_EQ (records.cues[0].name, "Intro");
    EXPECT_EQ (records.cues[0].numberText, "1.5");
    // ShapeIn 0.25 s gives 250 ms, and the hold is the fade-in of 2 s plus the default hold of 1
    // s.
    EXPECT_EQ (timingOf (records.cues[0], AttributeCategory::shape), (Timing { 250, 3000, 10, 1 }));
    ASSERT_EQ (records.cues[3].triggers.size(), 3u);
    EXPECT_EQ (records.cues[3].triggers[0].key.getKeyCode(), 65);
    // Triggers keep the order in which they were added to the cue, here sources 1, 6 and 2, not
    // the order of their source numbers.
    EXPECT_EQ (records.cues[3].triggers[1].source, 6);
    EXPECT_EQ (records.cues[3].triggers[2].midi.getRawData()[1], 61);
    EXPECT_EQ (records.cues[3].finishAction, 1);
    ASSERT_EQ (records.cues[0].triggers.size(), 1u);
}
