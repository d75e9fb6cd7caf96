#include "database/CueModel.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <cstdio>

namespace
{
juce::String twoDecimals (float seconds)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.2f", (double) seconds);
    // The "C" form whatever the user's locale.
    return juce::String (text).replaceCharacter (',', '.');
}
} // namespace

const juce::StringArray& CueModel::overallTimeColumns()
{
    static const juce::StringArray columns { "FadeInTime", "HoldTime", "FadeOutTime" };
    return columns;
}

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
    const CueModel source (sourceCueId);
    for (auto* column : { "NumberMajor", "NumberMinor", "FinishAction" })
        setIntColumn (column, source.getIntColumn (column), 1);
    for (auto* column : { "Name", "Description", "FinishActionParam" })
        setStringColumn (column, source.getStringColumn (column), 1);

    auto timings = source.getTimings();
    for (auto& column : overallTimeColumns())
        setFloatColumn (column, timings[column], 1);
    for (auto& column : categoryTimeColumns())
        if (timings[column] != notSet)
            setFloatColumn (column, timings[column], 1);

    for (auto& trigger : source.getTriggers())
        addTrigger (trigger.getSource(), trigger.getParams());
}

void CueModel::deleteCue()
{
    deleteAllTriggers();
    database().execQuery ("DELETE FROM Cues WHERE CueID=" + juce::String (getId()));
}

LookModel CueModel::getLook() const
{
    return LookModel (getIntColumn ("LookID"));
}

std::map<juce::String, float> CueModel::getTimings() const
{
    std::map<juce::String, float> timings;
    auto q = database().execQuery ("SELECT * FROM Cues WHERE CueID=" + juce::String (getId()));
    const bool found = ! q.eof();
    for (auto& column : overallTimeColumns())
        timings[column] = found ? (float) q.getFloatField (column.toRawUTF8(), 0.0) : 0.0f;
    for (auto& column : categoryTimeColumns())
        timings[column] = found && ! q.fieldIsNull (column.toRawUTF8()) ? (float) q.getFloatField (column.toRawUTF8())
                                                                        : notSet;
    return timings;
}

//==============================================================================
void CueModel::loadAllTimings (CueData& cue) const
{
    // Category c (1..8) is the c-th in, hold, out triple of the category columns.
    const auto& overall = overallTimeColumns();
    const auto& categories = categoryTimeColumns();
    loadTiming (cue, AttributeCategory::none, overall[0], overall[1], overall[2]);
    for (int c = 1; c <= highestAttributeCategory; ++c)
        loadTiming (cue, categoryFromStored (c), categories[3 * c - 3], categories[3 * c - 2], categories[3 * c - 1]);
}

void CueModel::loadTiming (CueData& cue, AttributeCategory category, const juce::String& inColumn,
                           const juce::String& holdColumn, const juce::String& outColumn) const
{
    const int index = storedNumber (category);
    if (index < 0 || (size_t) index >= cue.timings.size())
        return;

    const auto overall = cue.timings[0];
    auto& entry = cue.timings[(size_t) index];
    if (category == AttributeCategory::position || category == AttributeCategory::colour
        || category == AttributeCategory::dimmer)
    {
        // Position, Colour and Dimmer start from the overall times.
        entry.fadeInMs = overall.fadeInMs;
        entry.holdMs = overall.holdMs;
        entry.fadeOutMs = overall.fadeOutMs;
        entry.isExplicit = 1;
    }
    else
    {
        // The others change at once and hold until the overall fade-in and hold have passed.
        entry.fadeInMs = 0;
        entry.holdMs = cue.timings[0].holdMs + cue.timings[0].fadeInMs;
        entry.fadeOutMs = 10;
        entry.isExplicit = 0;
    }

    // Column names reach the SQL unquoted: only the table's own names pass.
    for (auto* column : { &inColumn, &holdColumn, &outColumn })
        if (! checkColumn (*column))
            return;

    auto q = database().execQuery ("SELECT " + escapedForSql (inColumn) + "," + escapedForSql (holdColumn) + ","
                                   + escapedForSql (outColumn) + " FROM Cues WHERE CueID=" + juce::String (getId()));
    if (q.eof())
        return;

    int32_t* const targets[3] = { &entry.fadeInMs, &entry.holdMs, &entry.fadeOutMs };
    for (int i = 0; i < 3; ++i)
    {
        if (q.fieldIsNull (i))
            continue;
        // A show file may hold any number: In and Hold are kept within 0 to the
        // longest time, a negative Out stays "No Fade".
        double seconds = q.getFloatField (i);
        if (std::isnan (seconds))
            continue;
        seconds = i < 2 || seconds >= 0.0 ? juce::jlimit (0.0, (double) CueModel::maxTimeSeconds, seconds)
                                          : (double) CueModel::noFade;
        // Seconds to milliseconds, truncated toward zero.
        *targets[i] = (int32_t) (seconds * 1000.0);
        entry.isExplicit = 1;
    }
}

bool CueModel::isValidTime (float seconds)
{
    return std::isfinite (seconds) && seconds >= 0.0f && seconds <= maxTimeSeconds;
}

bool CueModel::parseNumberText (const juce::String& text, int& major, int& minor)
{
    // "%d.%d" as typed, but a number beyond int is refused instead of overflowing.
    enum class Read { none, number, outOfRange };
    auto readInt = [] (const char*& p, int& value)
    {
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll (p, &end, 10);
        if (end == p)
            return Read::none;
        p = end;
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
    major = first;
    minor = second;
    return true;
}

juce::String CueModel::getNumberText() const
{
    auto q = database().execQuery ("SELECT NumberMajor,NumberMinor FROM Cues WHERE CueID=" + juce::String (getId()));
    const int major = q.eof() ? 0 : q.getIntField (0, 0);
    const int minor = q.eof() ? 0 : q.getIntField (1, 0);
    return minor == 0 ? juce::String (major) : juce::String (major) + "." + juce::String (minor);
}

juce::String CueModel::getFinishActionText() const
{
    auto q = database().execQuery ("SELECT FinishAction,FinishActionParam FROM Cues WHERE CueID="
                                   + juce::String (getId()));
    const int action = q.eof() ? 0 : q.getIntField (0, 0);
    return action == 0 ? juce::translate ("Run next cue") : juce::translate ("Stop cuelist");
}

juce::String CueModel::getTriggerText() const
{
    juce::StringArray descriptions;
    for (auto& trigger : getTriggers())
        descriptions.add (trigger.getDescription());
    return descriptions.isEmpty() ? juce::translate ("none") : descriptions.joinIntoString (" | ");
}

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
    if (seconds == CueModel::noFade)
        return juce::translate ("No Fade");
    return formatFadeInTime (seconds);
}
