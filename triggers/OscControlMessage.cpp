/*
 * Turns one OSC message into a kind, a position and a float by matching its address parts against
 * two tables, masters first, then elements. A message that fails a check or matches no row keeps
 * Kind::none. Positions come out as written in the address, counted from 1; gridIndex and
 * faderIndex check them against the sizes the caller passes and make them indices from 0.
 */
#include "triggers/OscControlMessage.h"

#include <cmath>

namespace
{
// Low enough that the next digit still fits an int: 1000000 * 10 + 9 is computed before std::min
// cuts it back.
constexpr int numberCeiling = 1000000;

struct Address
{
    const char* name;
    // The least number of parts, counting the empty one before the first "/". Longer addresses
    // match too: "/sc/gm/x" reads as grandMaster.
    int parts;
    OscControlMessage::Kind kind;
};

// Second part "sc", third part the name; buttons, faders and snapshots add a fourth.
const Address masterAddresses[] = {
    { "gm",    3, OscControlMessage::Kind::grandMaster },
    { "speed", 3, OscControlMessage::Kind::speed },
    { "tempo", 3, OscControlMessage::Kind::tempo },
    { "tap",   3, OscControlMessage::Kind::tap },
    { "sync",  3, OscControlMessage::Kind::sync },
    { "reset", 3, OscControlMessage::Kind::reset },
};

struct ElementAddress
{
    const char* element;
    const char* what;
    // 7 for page, row and column after the name, 6 for page and column; parse also uses it to tell
    // the two layouts apart.
    int parts;
    OscControlMessage::Kind kind;
};

const ElementAddress elementAddresses[] = {
    { "btn",  "run",   7, OscControlMessage::Kind::buttonRun },
    { "btn",  "speed", 7, OscControlMessage::Kind::buttonSpeed },
    { "btn",  "phase", 7, OscControlMessage::Kind::buttonPhase },
    { "fade", "run",   6, OscControlMessage::Kind::faderRun },
    { "fade", "speed", 6, OscControlMessage::Kind::faderSpeed },
    { "fade", "phase", 6, OscControlMessage::Kind::faderPhase },
    { "snap", "run",   7, OscControlMessage::Kind::snapshotRun },
};
} // namespace

juce::StringArray OscControlMessage::splitAddress (const juce::String& address)
{
    juce::StringArray parts;
    int start = 0;
    for (;;)
    {
        const int slash = address.indexOfChar (start, '/');
        if (slash < 0)
        {
            parts.add (address.substring (start));
            return parts;
        }
        parts.add (address.substring (start, slash));
        start = slash + 1;
    }
}

int OscControlMessage::readNumber (const juce::String& text)
{
    // "12a" reads as 12, while "-3" stops at the sign and reads as 0, which the index functions
    // refuse.
    int n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        n = std::min (numberCeiling, n * 10 + (int) (c - '0'));
    }
    return n;
}

OscControlMessage OscControlMessage::parse (const juce::OSCMessage& message)
{
    OscControlMessage result;

    const auto parts = splitAddress (message.getAddressPattern().toString());
    if (parts.size() < 3 || parts[1] != "sc")
        return result;

    // The argument must be a float32; an int32 is ignored, not converted.
    if (message.size() != 1 || ! message[0].isFloat32())
        return result;

    const float v = message[0].getFloat32();
    // A NaN or infinity would reach the faders and the engine as it is.
    if (! std::isfinite (v))
        return result;

    for (const auto& a : masterAddresses)
        if (parts[2] == a.name && parts.size() >= a.parts)
        {
            result.kind = a.kind;
            result.value = v;
            return result;
        }

    for (const auto& a : elementAddresses)
        if (parts[2] == a.element && parts.size() >= a.parts && parts[3] == a.what)
        {
            result.kind = a.kind;
            result.value = v;
            result.page = readNumber (parts[4]);
            if (a.parts == 7)
            {
                result.row = readNumber (parts[5]);
                result.column = readNumber (parts[6]);
            }
            else
            {
                result.column = readNumber (parts[5]);
            }
            return result;
        }

    return result;
}

int OscControlMessage::gridIndex (int page, int row, int column, int pages, int rows, int columns)
{
    if (page < 1 || row < 1 || column < 1 || page > pages || row > rows || column > columns)
        return -1;
    // With 4 rows and 8 columns, page 2, row 1, column 3 gives (1 * 4 + 0) * 8 + 2 = 34.
    return ((page - 1) * rows + (row - 1)) * columns + (column - 1);
}

int OscControlMessage::faderIndex (int page, int fader, int pages, int fadersPerPage)
{
    if (page < 1 || fader < 1 || page > pages || fader > fadersPerPage)
        return -1;
    return (page - 1) * fadersPerPage + (fader - 1);
}
