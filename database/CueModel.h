/*
    One row of Cues: a step of a cue list that plays a look, with its number
    (NumberMajor.NumberMinor, ordered as a pair of integers), timings in
    seconds (category times NULL when not set), finish action and the trigger
    operations that start it. Message thread.
*/
#pragma once

#include "core/AttributeCategory.h"
#include "database/LookModel.h"
#include "database/TriggerOwnerModel.h"

#include <array>
#include <map>
#include <optional>

class CppSQLite3Query;
struct CueData;
struct LookContent;

// A cue as one read of many cues gives it: its row, its look's name and its triggers.
struct CueRow
{
    int id = 0, lookId = 0, numberMajor = 0, numberMinor = 0, finishAction = 0;
    juce::String name, lookName;
    // The 27 time columns (overall, then per category) as stored; none for NULL.
    std::array<std::optional<double>, 27> times;
    // Source and parameter text of each trigger, in the order of their rows.
    std::vector<std::pair<int, juce::String>> triggers;
};

class CueModel : public TriggerOwnerModel
{
public:
    // A new cue sorts last with this number until it is placed.
    static constexpr int unplacedNumber = 9999999;
    // In memory: a category time that is not set, and "No Fade".
    static constexpr float notSet = -2.0f;
    static constexpr float noFade = -1.0f;
    // The longest time a cue accepts (a week): a cue's three times in
    // milliseconds still add up within the engine's counters.
    static constexpr float maxTimeSeconds = 604800.0f;
    // A time an operator may store: a number from 0 to maxTimeSeconds.
    static bool isValidTime (float seconds);
    // Reads "major" or "major.minor" as typed; false when it is no number or out of range.
    static bool parseNumberText (const juce::String& text, int& major, int& minor);

    explicit CueModel (int rowId = 0) : TriggerOwnerModel ("Cues", "CueID", rowId) {}

    void create (int cuelistId, int lookId);
    // Writes the source's look, numbers, texts, timings and triggers into this cue, where they differ.
    void copyFrom (int sourceCueId);
    // Its triggers first (one announcement each), then the row; the look stays.
    void deleteCue();

    LookModel getLook() const;
    // The 27 time columns by name; category times not set read as -2.
    std::map<juce::String, float> getTimings() const;
    // "2" for 2.0, "2.250" for 2.250.
    juce::String getNumberText() const;
    juce::String getFinishActionText() const;
    // The trigger descriptions joined by " | ", or "none".
    juce::String getTriggerText() const;

    // The ids of the cues whose row meets the SQL condition, in cue-number order.
    static std::vector<int> idsInNumberOrder (const juce::String& condition);
    // Those cues' rows in that order, in four queries.
    static std::vector<CueRow> readRows (const juce::String& condition);
    // The same texts and times from a row read already.
    static std::map<juce::String, float> timingsOf (const CueRow& row);
    static juce::String numberTextOf (const CueRow& row);
    static juce::String finishActionTextOf (const CueRow& row);
    static juce::String triggerTextOf (const CueRow& row);

    // Fills out with everything the engine needs of this cue; renders its look.
    void loadCueData (CueData& out) const;
    // The same from the cue's look rendered already.
    void loadCueData (CueData& out, const LookContent& look) const;
    // The same from the cue's row read already.
    static void loadCueData (CueData& out, const CueRow& row, const LookContent& look);
    // Sets timing entry category of the cue from three time columns of this row;
    // entry 0 must be final before entries 1 to 8 are set.
    void loadTiming (CueData& cue, AttributeCategory category, const juce::String& inColumn,
                     const juce::String& holdColumn, const juce::String& outColumn) const;
    // Runs loadTiming for categories 0 to 8 in order.
    void loadAllTimings (CueData& cue) const;
    // The same from the row's times read already.
    static void loadAllTimings (CueData& cue, const CueRow& row);

    // The three overall and the 24 per-category time columns.
    static const juce::StringArray& overallTimeColumns();
    static const juce::StringArray& categoryTimeColumns();
};

// Cells of the cue table, from a time in seconds.
juce::String formatFadeInTime (float seconds);
juce::String formatHoldTime (float seconds);
juce::String formatFadeOutTime (float seconds);
