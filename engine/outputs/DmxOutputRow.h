/*
    One "DmxOutput" row of the show's Things table, read from the text that
    ThingModel::getValues gives for it: the row id, "|", then the Value, e.g.
    "12|ARTNET|1|6454|255.255.255.255|0|0", "7|STROBOX|1|987",
    "7|STROBOX2|3|0|1". This is the one place where those texts are parsed;
    a row that cannot be read completely is refused, never half-built.

    Pure functions: any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

struct DmxOutputRow
{
    enum class Kind { ignored, refused, artNet, strobox, stroboxGx2 };

    Kind kind = Kind::ignored;
    juce::String refusal;     // why a refused row was refused
    int rowId = 0;
    int universeMask = 0;
    // Art-Net
    int port = 0;
    juce::String nodeAddress; // dotted decimal, "255.255.255.255" for broadcast
    int physical = 0;         // the "First Sub-Net" field, sent as the Physical byte
    int firstUniverse = 0;    // the Port-Address of universe 1
    // Strobox and Gx2
    int serialNumber = 0;     // 0: any connected interface
    bool midiEnabled = false;

    // universes: the engine's output universe count (bits above it are ignored
    // and take no part in the Port-Address check).
    static DmxOutputRow parse (const juce::String& rowText, int universes = 8);

    // The log line for a refused row; names the row.
    juce::String refusalLogLine (const juce::String& rowText) const;

    // The field readers of the row format, for writers that check a field
    // before it is stored: a whole decimal number (optional leading minus,
    // nothing else) within the limits, and four numbers 0..255 joined with ".".
    static bool readWholeNumber (const juce::String& field, juce::int64 minValue, juce::int64 maxValue, int& value);
    static bool readNodeAddress (const juce::String& field, juce::String& dottedAddress);

    // A "DmxRefreshRate" row, "id|rate", read in the "C" locale; false when it is not a number.
    static bool parseRefreshRate (const juce::String& rowText, float& rate);
};
