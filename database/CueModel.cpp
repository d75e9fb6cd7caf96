/*
 * Creates, copies, deletes and reads cue rows and turns their values into the texts of the cue
 * table. The getters for one cue fill a CueRow and pass it to the static functions ending in Of,
 * which also serve rows that readRows fetched in bulk, so both ways give the same result. The time
 * columns have one fixed order, the overall ones and then the category ones, shared by the select
 * list, CueRow::times and timingsOf; a change to it must reach all three. A category time that is
 * NULL in the database is an empty optional in a CueRow and notSet in a timings map.
 */
#include "database/CueModel.h"

#include "core/OutsideText.h"
#include "events/TriggerText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <cstdio>

namespace
{
// Gives "2.50" for 2.5. The buffer holds even the largest float, which has 39 digits before the
// point.
juce::String twoDecimals (float seconds)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.2f", (double) seconds);
    // The "C" form whatever the user's locale.
    return juce::String (text).replaceCharacter (',', '.');
}

// The 27 time columns as a select list, in the order of CueRow::times.
const juce::String& timeColumnList()
{
    static const juce::String list = []
    {
        juce::StringArray columns (CueModel::overallTimeColumns());
        columns.addArray (CueModel::categoryTimeColumns());
        return columns.joinIntoString (",");
    }();
    return list;
}

// Expects the time columns side by side from firstField on: 0 in getTimings, 6 in readRows. A NULL
// leaves its entry empty, so it stays distinct from a stored 0.
void readTimes (CppSQLite3Query& q, int firstField, CueRow& row)
{
    for (size_t i = 0; i < row.times.size(); ++i)
        if (const int field = firstField + (int) i; ! q.fieldIsNull (field))
            row.times[i] = q.getFloatField (field);
}
} // namespace

const juce::StringArray& CueModel::overallTimeColumns()
{
    static const juce::StringArray columns { "FadeInTime", "HoldTime", "FadeOutTime" };
    return columns;
}

// Eight categories by three parts give 24 names: PosIn, PosHold, PosOut, ColIn and so on. With the
// three overall times they fill the 27 entries of CueRow::times; GoboHold, for one, is entry 3 + 2
// * 3 + 1 = 10.
const juce::StringArray& CueModel::categoryTimeColumns()
{
    static const juce::StringArray columns = []
    {
        juce::StringArray c;
        for (auto* category : { "Pos", "Col", "Gobo", "Focus", "Shape", "Beam", "Dim", "Ctrl" })
            for (auto* part : { "In", "Hold", "Out" })
                c.add (juce::String (category) + part);
        return c;
    }();
    return columns;
}

// Takes the look's name as the cue's first name. The unplaced number makes the cue sort last,
// which CuelistModel::placeCueAt counts on when it looks for the neighbours of a new cue.
void CueModel::create (int cuelistId, int lookId)
{
    const LookModel look (lookId);
    setId (database().execInsert ("INSERT INTO Cues(CuelistID, LookID, Name, NumberMajor) VALUES("
                                  + juce::String (cuelistId) + ", " + juce::String (lookId) + ", '"
                                  + escapedForSql (look.getStringColumn ("Name")) + "', "
                                  + juce::String (unplacedNumber) + ")"));
    announce();
}

void CueModel::copyFrom (int sourceCueId)
{
    // Only what differs is written: a kept row that the save leaves as it was announces nothing.
    const CueModel source (sourceCueId);
    for (auto* column : { "LookID", "NumberMajor", "NumberMinor", "FinishAction" })
        if (const int value = source.getIntColumn (column); value != getIntColumn (column))
            setIntColumn (column, value, 1);
    for (auto* column : { "Name", "Description", "FinishActionParam" })
        if (const auto value = source.getStringColumn (column); value != getStringColumn (column))
            setStringColumn (column, value, 1);

    // Both sides go through the same conversion, so equal stored values compare equal. An overall
    // time that is NULL reads as 0 and therefore counts as equal to a stored 0.
    const auto timings = source.getTimings();
    const auto own = getTimings();
    for (auto& column : overallTimeColumns())
        if (timings.at (column) != own.at (column))
            setFloatColumn (column, timings.at (column), 1);
    for (auto& column : categoryTimeColumns())
    {
        const float value = timings.at (column);
        if (value == own.at (column))
            continue;
        // notSet exists only in memory and has to go back as NULL. If the source's PosIn is NULL
        // and this cue has 1.5, then -2 differs from 1.5 and the column is set to NULL; noFade is
        // written as the number it is.
        if (value == notSet)
            setColumnNull (column, 1);
        else
            setFloatColumn (column, value, 1);
    }

    // Reduces triggers to source and parameter text, leaving out their row ids, which differ
    // between two cues even when the triggers are alike.
    auto triggerTexts = [] (const CueModel& cue)
    {
        std::vector<std::pair<int, juce::String>> texts;
        for (auto& trigger : cue.getTriggers())
            texts.emplace_back (trigger.getSource(), trigger.getParams());
        return texts;
    };
    const auto triggers = triggerTexts (source);
    if (triggers == triggerTexts (*this))
        return;
    // Triggers are replaced as a whole: one added, changed or reordered entry is enough to delete
    // all of them and add the source's in its order.
    deleteAllTriggers();
    for (auto& [triggerSource, params] : triggers)
        addTrigger (triggerSource, params);
}

// Opens no transaction itself. A caller who needs both deletes or neither puts one around the
// call, as CuelistModel::deleteAllCues does.
void CueModel::deleteCue()
{
    deleteAllTriggers();
    database().execQuery ("DELETE FROM Cues WHERE CueID=" + juce::String (getId()));
}

LookModel CueModel::getLook() const
{
    return LookModel (getIntColumn ("LookID"));
}

// If the cue has no row, the CueRow stays empty and the map still holds all columns: 0 for the
// overall times and notSet for the categories.
std::map<juce::String, float> CueModel::getTimings() const
{
    CueRow row;
    auto q = database().execQuery ("SELECT " + timeColumnList() + " FROM Cues WHERE CueID=" + juce::String (getId()));
    if (! q.eof())
        readTimes (q, 0, row);
    return timingsOf (row);
}

// The index runs through both column lists in the order in which readTimes filled the array. NULL
// means 0 for an overall time but notSet for a category, where 0 is a real time.
std::map<juce::String, float> CueModel::timingsOf (const CueRow& row)
{
    std::map<juce::String, float> timings;
    size_t i = 0;
    for (auto& column : overallTimeColumns())
        timings[column] = (float) row.times[i++].value_or (0.0);
    for (auto& column : categoryTimeColumns())
    {
        const auto& time = row.times[i++];
        timings[column] = time ? (float) *time : notSet;
    }
    return timings;
}

// Major and minor sort as integers, so 2.9 comes before 2.10. The condition goes into the SQL as
// it stands; text values in it must be escaped by the caller.
std::vector<int> CueModel::idsInNumberOrder (const juce::String& condition)
{
    return queryIds ("SELECT CueID FROM Cues WHERE " + condition + " ORDER BY NumberMajor, NumberMinor");
}

std::vector<CueRow> CueModel::readRows (const juce::String& condition)
{
    // The order as getCues gives it, then the rows, their looks' names and their triggers
    // in one query each: none of these tables has an index to find one cue's rows by.
    auto& db = database();
    // Keyed by cue id so that triggers find their cue quickly. The map sorts by id, not by cue
    // number, which is why the order is fetched separately below.
    std::map<int, CueRow> byId;
    for (auto q = db.execQuery ("SELECT CueID, LookID, NumberMajor, NumberMinor, FinishAction, Name, "
                                + timeColumnList() + " FROM Cues WHERE " + condition);
         ! q.eof(); q.nextRow())
    {
        CueRow row;
        row.id = q.getIntField (0, 0);
        row.lookId = q.getIntField (1, 0);
        row.numberMajor = q.getIntField (2, 0);
        row.numberMinor = q.getIntField (3, 0);
        row.finishAction = q.getIntField (4, 0);
        row.name = textFromOutsideBytes (q.getStringField (5, ""));
        // Six columns precede the times in the select above; adding one there moves this start.
        readTimes (q, 6, row);
        byId[row.id] = std::move (row);
    }
    // Cues may share a look, so names are collected once per look and given to each cue at the
    // end. A cue whose look has no row keeps an empty lookName.
    std::map<int, juce::String> lookNames;
    for (auto q = db.execQuery ("SELECT LookID, Name FROM Looks WHERE LookID IN (SELECT LookID FROM Cues WHERE "
                                + condition + ")");
         ! q.eof(); q.nextRow())
        lookNames[q.getIntField (0, 0)] = textFromOutsideBytes (q.getStringField (1, ""));
    // Rows of different cues may alternate here; sorting by TriggerID keeps each cue's own
    // triggers in row order.
    for (auto q = db.execQuery ("SELECT CueID, Source, Params FROM Triggers WHERE CueID IN (SELECT CueID FROM Cues "
                                "WHERE " + condition + ") ORDER BY TriggerID");
         ! q.eof(); q.nextRow())
        if (auto owner = byId.find (q.getIntField (0, 0)); owner != byId.end())
            owner->second.triggers.emplace_back (q.getIntField (1, 0), textFromOutsideBytes (q.getStringField (2, "")));

    std::vector<CueRow> rows;
    for (int id : idsInNumberOrder (condition))
        if (auto found = byId.find (id); found != byId.end())
        {
            if (auto name = lookNames.find (found->second.lookId); name != lookNames.end())
                found->second.lookName = name->second;
            // Moved because the map is not needed afterwards; each id is taken once.
            rows.push_back (std::move (found->second));
        }
    return rows;
}

// Refuses NaN, infinities and negative numbers, which includes notSet and noFade: those markers
// cannot pass as typed times.
bool CueModel::isValidTime (float seconds)
{
    return std::isfinite (seconds) && seconds >= 0.0f && seconds <= maxTimeSeconds;
}

// The minor part is an integer, not a fraction: "2.250" gives 2 and 250, and "2.05" gives 2 and 5,
// the same as "2.5". "2" and "2." give minor 0, while ".5" fails for want of a major number.
bool CueModel::parseNumberText (const juce::String& text, int& major, int& minor)
{
    // "%d.%d" as typed, but a number beyond int is refused instead of overflowing.
    enum class Read { none, number, outOfRange };
    auto readInt = [] (const char*& p, int& value)
    {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so an old ERANGE would otherwise
        // make a good number look out of range.
        errno = 0;
        const long long parsed = std::strtoll (p, &end, 10);
        if (end == p)
            return Read::none;
        p = end;
        // Two limits are checked: errno catches what exceeds long long, the comparisons what
        // exceeds only int, such as 3000000000.
        if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
            return Read::outOfRange;
        value = (int) parsed;
        return Read::number;
    };
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    int first = 0, second = 0;
    if (readInt (p, first) != Read::number)
        return false;
    if (*p == '.')
    {
        ++p;
        if (readInt (p, second) == Read::outOfRange)
            return false;
    }
    // Written only on success, so the caller's values stay as they were when the text is refused.
    major = first;
    minor = second;
    return true;
}

// A cue without a row reads as "0".
juce::String CueModel::getNumberText() const
{
    CueRow row;
    auto q = database().execQuery ("SELECT NumberMajor,NumberMinor FROM Cues WHERE CueID=" + juce::String (getId()));
    row.numberMajor = q.eof() ? 0 : q.getIntField (0, 0);
    row.numberMinor = q.eof() ? 0 : q.getIntField (1, 0);
    return numberTextOf (row);
}

// The minor number is printed without padding: 5 gives "2.5" and 50 gives "2.50", which are two
// different cue numbers.
juce::String CueModel::numberTextOf (const CueRow& row)
{
    const juce::String major (row.numberMajor);
    return row.numberMinor == 0 ? major : major + "." + juce::String (row.numberMinor);
}

juce::String CueModel::getFinishActionText() const
{
    CueRow row;
    row.finishAction = getIntColumn ("FinishAction");
    return finishActionTextOf (row);
}

// Only 0 means going on to the next cue; any other stored value reads as stopping.
juce::String CueModel::finishActionTextOf (const CueRow& row)
{
    return row.finishAction == 0 ? juce::translate ("Run next cue") : juce::translate ("Stop cuelist");
}

juce::String CueModel::getTriggerText() const
{
    CueRow row;
    for (auto& trigger : getTriggers())
        row.triggers.emplace_back (trigger.getSource(), trigger.getParams());
    return triggerTextOf (row);
}

juce::String CueModel::triggerTextOf (const CueRow& row)
{
    juce::StringArray descriptions;
    for (auto& [source, params] : row.triggers)
        descriptions.add (TriggerText::describeTrigger (source, params));
    return descriptions.isEmpty() ? juce::translate ("none") : descriptions.joinIntoString (" | ");
}

// An unset time gives an empty cell, while a time of 0 shows "0.00". Comparing floats exactly
// works because the marker is assigned as a constant, not calculated.
juce::String formatFadeInTime (float seconds)
{
    return seconds == CueModel::notSet ? juce::String() : twoDecimals (seconds);
}

juce::String formatHoldTime (float seconds)
{
    return formatFadeInTime (seconds);
}

juce::String formatFadeOutTime (float seconds)
{
    // Tested first, since the marker would otherwise appear as "-1.00".
    if (seconds == CueModel::noFade)
        return juce::translate ("No Fade");
    return formatFadeInTime (seconds);
}
