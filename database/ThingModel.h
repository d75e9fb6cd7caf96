/*
    Rows of the Things table, where every show-wide setting lives: a row
    handle with its own writes, and the static key/value operations that the
    rest of the program reads and writes settings with ("id|value" entries,
    numbers in the "C" locale). None of them announces a change.
    Used on the thread that made it (normally the message thread).
*/
#pragma once

#include "database/DbModel.h"

class ThingModel : public DbModel
{
public:
    explicit ThingModel (int rowId = 0) : DbModel ("Things", "ThingID", rowId) {}

    void setValue (const juce::String& value);
    void deleteThing();

    // "ThingID|Value" per row of the name; empty while no show is open.
    static juce::StringArray getValues (const juce::String& name);
    static juce::String getStringValue (const juce::String& name, const juce::String& defaultValue);
    static int getIntValue (const juce::String& name, int defaultValue);
    static float getFloatValue (const juce::String& name, float defaultValue);

    // Replaces every row of the name by one row per value.
    static void setValues (const juce::String& name, const juce::StringArray& values);
    static void setStringValue (const juce::String& name, const juce::String& value);
    static void setIntValue (const juce::String& name, int value);
    static void setFloatValue (const juce::String& name, float value);
    // Adds a row, keeping the name's other rows.
    static void addValue (const juce::String& name, const juce::String& value);

    // Keyed settings: one row per (name, identifier).
    static juce::String getValueForIdentifier (const juce::String& name, int identifier);
    static void setValueForIdentifier (const juce::String& name, int identifier, const juce::String& value);
};
