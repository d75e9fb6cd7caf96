/*
 * Reads one row's text into a DmxOutputRow, or into a refusal that carries its reason. parse picks
 * the kind from the type word, splits the text at the bars and checks the fields from left to
 * right, so the first bad field decides the reason. Numbers go through readWholeNumber, which
 * takes nothing but digits and a leading minus. The functions share no state.
 */
#include "engine/outputs/DmxOutputRow.h"
#include "core/OutsideText.h"

#include <cmath>
#include <cstdint>

using namespace juce;

// value is written only on success. An empty field, a lone "-", a "+" or a space is refused;
// leading zeros are accepted, so "007" gives 7. The limits must fit an int, or the final cast
// would change the number.
bool DmxOutputRow::readWholeNumber (const String& field, int64 minValue, int64 maxValue, int& value)
{
    auto text = field.getCharPointer();
    bool negative = false;
    if (*text == '-')
    {
        negative = true;
        ++text;
    }
    if (text.isEmpty())
        return false;

    int64_t v = 0;
    for (; ! text.isEmpty(); ++text)
    {
        const auto c = *text;
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stops long digit strings early: v is at most 2^32 before the next multiplication by 10,
        // so the 64-bit sum cannot overflow.
        if (v > (int64_t) 1 << 32)
            return false;
    }
    if (negative)
        v = -v;
    if (v < minValue || v > maxValue)
        return false;
    value = (int) v;
    return true;
}

bool DmxOutputRow::readNodeAddress (const String& field, String& address)
{
    StringArray parts;
    parts.addTokens (field, ".", {});
    if (parts.size() != 4)
        return false;
    int bytes[4];
    for (int i = 0; i < 4; ++i)
        if (! readWholeNumber (parts[i], 0, 255, bytes[i]))
            return false;
    address = String (bytes[0]) + "." + String (bytes[1]) + "." + String (bytes[2]) + "." + String (bytes[3]);
    return true;
}

namespace
{
DmxOutputRow refuse (const String& why)
{
    DmxOutputRow row;
    row.kind = DmxOutputRow::Kind::refused;
    row.refusal = why;
    return row;
}

constexpr int64_t intMax = 0x7FFFFFFF;
} // namespace

DmxOutputRow DmxOutputRow::parse (const String& rowText, int universes)
{
    // The device type is found by searching, as the preferences page does.
    Kind kind;
    // The bars in the Strobox patterns keep "STROBOX" from matching a "STROBOX2" row. A text with
    // none of the three words comes back as ignored, not refused.
    if (rowText.contains ("ARTNET"))
        kind = Kind::artNet;
    else if (rowText.contains ("|STROBOX|"))
        kind = Kind::strobox;
    else if (rowText.contains ("|STROBOX2|"))
        kind = Kind::stroboxGx2;
    else
        return {};

    StringArray fields;
    fields.addTokens (rowText, "|", {});

    const char* typeWord = kind == Kind::artNet ? "ARTNET" : kind == Kind::strobox ? "STROBOX" : "STROBOX2";
    // The search above finds the word anywhere in the text; here it must be the whole second
    // field, so a row with the word elsewhere is refused.
    if (fields.size() < 3 || fields[1] != typeWord)
        return refuse (TRANS ("the device type is not the second field"));

    DmxOutputRow row;
    row.kind = kind;
    if (! readWholeNumber (fields[0], -intMax, intMax, row.rowId))
        return refuse (TRANS ("the row id is not a number"));
    if (! readWholeNumber (fields[2], 0, intMax, row.universeMask))
        return refuse (TRANS ("the universe mask is not a number of 0 or more"));

    if (kind == Kind::artNet)
    {
        // Rows written before the last two fields existed have five fields.
        if (fields.size() != 5 && fields.size() != 7)
            return refuse (TRANS ("an Art-Net row has 5 or 7 fields, this one has $1").replace ("$1", String (fields.size())));
        if (! readWholeNumber (fields[3], 1, 65535, row.port))
            return refuse (TRANS ("the port is not a number from 1 to 65535"));
        if (! readNodeAddress (fields[4], row.nodeAddress))
            return refuse (TRANS ("the node address is not four numbers from 0 to 255"));
        if (fields.size() == 7)
        {
            if (! readWholeNumber (fields[5], -intMax, intMax, row.physical))
                return refuse (TRANS ("the first sub-net is not a number"));
            if (! readWholeNumber (fields[6], 0, 0x7FFF, row.firstUniverse))
                return refuse (TRANS ("the first universe is not a number from 0 to 32767"));
        }
        // Checks selected universes only. With firstUniverse 32767, mask 1 passes, but mask 2
        // selects universe 2, which would get 32768, and the row is refused.
        for (int u = 0; u < jmin (universes, 16); ++u)
            if ((row.universeMask & (1 << u)) != 0 && row.firstUniverse + u >= 0x8000)
                return refuse (TRANS ("universe $1 would have a Port-Address above 32767").replace ("$1", String (u + 1)));
        return row;
    }

    // Only a Gx2 row may have the fifth field, the MIDI flag.
    const int maxFields = kind == Kind::strobox ? 4 : 5;
    if (fields.size() > maxFields)
        return refuse (TRANS ("too many fields"));
    // A missing serial number means any interface; a missing MIDI flag means off.
    if (fields.size() > 3 && ! readWholeNumber (fields[3], 0, intMax, row.serialNumber))
        return refuse (TRANS ("the serial number is not a number of 0 or more"));
    int midi = 0;
    if (fields.size() > 4 && ! readWholeNumber (fields[4], -intMax, intMax, midi))
        return refuse (TRANS ("the MIDI flag is not a number"));
    // Just the value 1 switches MIDI on; another number is accepted but means off.
    row.midiEnabled = midi == 1;
    return row;
}

String DmxOutputRow::refusalLogLine (const String& rowText) const
{
    // The row text goes in last: a "$2" inside it would otherwise be replaced by the reason.
    return TRANS ("DMX output row \"$1\" refused: $2").replace ("$2", refusal).replace ("$1", shownOutsideText (rowText));
}

bool DmxOutputRow::parseRefreshRate (const String& rowText, float& rate)
{
    const auto valueText = rowText.fromFirstOccurrenceOf ("|", false, false).trim();
    if (valueText.isEmpty())
        return false;
    // Read in the "C" locale whatever the user's locale is.
    auto text = valueText.getCharPointer();
    const double value = CharacterFunctions::readDoubleValue (text);
    // Text left after the number, as in "30,5" or "30 Hz", makes the row unreadable, and so does
    // an infinite or not-a-number value. rate then keeps its old value.
    if (! text.isEmpty() || ! std::isfinite (value))
        return false;
    rate = (float) value;
    return true;
}
