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
    // Only what differs is written: a kept row that the save leaves as it was announces nothing.
    const CueModel source (sourceCueId);
    for (auto* column : { "LookID", "NumberMajor", "NumberMinor", "FinishAction" })
        if (const int value = source.getIntColumn (column); value != getIntColumn (column))
            setIntColumn (column, value, 1);
    for (auto* column : { "Name", "Description", "FinishActionParam" })
        if (const auto value = source.getStringColumn (column); value != getStringColumn (column))
            setStringColumn (column, value, 1);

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
        if (value == notSet)
            setColumnNull (column, 1);
        else
            setFloatColumn (column, value, 1);
    }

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
    deleteAllTriggers();
    for (auto& [triggerSource, params] : triggers)
        addTrigger (triggerSource, params);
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
