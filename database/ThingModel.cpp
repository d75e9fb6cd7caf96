/*
 * Reads and writes settings kept as text rows under a name, either through a handle for one row or
 * by name through static calls. Reads by name alone go through getValues, whose entries carry the
 * row id before the value, and the typed getters take the first entry. The typed setters funnel
 * into setValues, which replaces the name's rows, while addValue and the identifier pair run their
 * own SQL.
 */
#include "database/ThingModel.h"

namespace
{
// The leading number of the first row's value (after the first "|" of "ThingID|Value"), or the default.
template <typename Number>
Number readNumber (const juce::String& name, Number defaultValue, bool (*parse) (const char*, Number&))
{
    const auto values = ThingModel::getValues (name);
    Number value = defaultValue;
    // A failed parse returns defaultValue, not value, so whatever the parser left there is
    // dropped. An entry "12|0.5" hands "0.5" to the parser.
    if (values.isEmpty() || ! parse (values[0].fromFirstOccurrenceOf ("|", false, false).toRawUTF8(), value))
        return defaultValue;
    return value;
}
} // namespace

void ThingModel::setValue (const juce::String& value)
{
    database().execQuery ("UPDATE Things SET Value='" + escapedForSql (value) + "' WHERE ThingID="
                          + juce::String (getId()));
}

void ThingModel::deleteThing()
{
    database().execQuery ("DELETE FROM Things WHERE ThingID=" + juce::String (getId()));
    // The statement above needs the id, so it is cleared last; the handle then names no row.
    setId (0);
}

juce::StringArray ThingModel::getValues (const juce::String& name)
{
    juce::StringArray values;
    if (! database().isOpen())
        return values;
    // A NULL Value reads as empty text, giving an entry such as "5|". The query sets no order, so
    // which row comes first is left to SQLite.
    for (auto q = database().execQuery ("SELECT ThingID,Value FROM Things WHERE Name='" + escapedForSql (name) + "'");
         ! q.eof(); q.nextRow())
        values.add (juce::String (q.getIntField (0, 0)) + "|" + juce::String::fromUTF8 (q.getStringField (1, "")));
    return values;
}

juce::String ThingModel::getStringValue (const juce::String& name, const juce::String& defaultValue)
{
    auto values = getValues (name);
    if (values.isEmpty())
        return defaultValue;
    return values[0].fromLastOccurrenceOf ("|", false, false);
}

int ThingModel::getIntValue (const juce::String& name, int defaultValue)
{
    return readNumber (name, defaultValue, parseLeadingInt);
}

float ThingModel::getFloatValue (const juce::String& name, float defaultValue)
{
    return readNumber (name, defaultValue, parseLeadingFloat);
}

void ThingModel::setValues (const juce::String& name, const juce::StringArray& values)
{
    const auto escapedName = escapedForSql (name);
    // The delete matches the name alone, so rows of that name with an Identifier go too. An empty
    // list leaves no row, and later reads by name then return their default.
    database().execQuery ("DELETE FROM Things WHERE Name='" + escapedName + "'");
    for (auto& value : values)
        database().execQuery ("INSERT INTO Things(Name,Value) VALUES('" + escapedName + "', '"
                              + escapedForSql (value) + "')");
}

void ThingModel::setStringValue (const juce::String& name, const juce::String& value)
{
    // Checked before setValues, so a refused write leaves the old rows in place.
    if (database().acceptsWrites())
        setValues (name, juce::StringArray (value));
}

void ThingModel::setIntValue (const juce::String& name, int value)
{
    setValues (name, juce::StringArray (juce::String (value)));
}

void ThingModel::setFloatValue (const juce::String& name, float value)
{
    setValues (name, juce::StringArray (formatGeneralFloat (value)));
}

void ThingModel::addValue (const juce::String& name, const juce::String& value)
{
    database().execQuery ("INSERT INTO Things(Name,Value) VALUES('" + escapedForSql (name) + "', '"
                          + escapedForSql (value) + "')");
}

juce::String ThingModel::getValueForIdentifier (const juce::String& name, int identifier)
{
    auto q = database().execQuery ("SELECT Value FROM Things WHERE Name='" + escapedForSql (name)
                                   + "' AND Identifier=" + juce::String (identifier));
    return q.eof() ? juce::String() : juce::String::fromUTF8 (q.getStringField (0, ""));
}

void ThingModel::setValueForIdentifier (const juce::String& name, int identifier, const juce::String& value)
{
    const auto escapedName = escapedForSql (name);
    // Deleting first keeps one row per name and identifier, whether or not one existed.
    database().execQuery ("DELETE FROM Things WHERE Name='" + escapedName + "' AND Identifier="
                          + juce::String (identifier));
    database().execQuery ("INSERT INTO Things(Name,Identifier,Value) VALUES('" + escapedName + "', "
                          + juce::String (identifier) + ", '" + escapedForSql (value) + "')");
}
