#include "events/TriggerText.h"
#include "events/EventSource.h"

#include <array>
#include <climits>

namespace
{
int midiChannel (int status)
{
    return status >= 0xF0 ? 0 : (status & 15) + 1;
}

// The first three bytes of a message, 0 for missing ones.
std::array<int, 3> firstBytes (const juce::MidiMessage& message)
{
    std::array<int, 3> bytes { 0, 0, 0 };
    const auto* raw = message.getRawData();
    for (int i = 0; i < juce::jmin (3, message.getRawDataSize()); ++i)
        bytes[(size_t) i] = raw[i];
    return bytes;
}

// Reads "n1:n2:…" the way stored shows were written and have always been
// read: decimal numbers with an optional sign, joined by ":", up to maxCount
// of them; reading stops at the first field that is not a number and the rest
// is ignored. Numbers beyond the int range are held at its ends.
std::vector<int> scanNumbers (const juce::String& text, int maxCount)
{
    std::vector<int> numbers;
    auto p = text.getCharPointer();

    while ((int) numbers.size() < maxCount)
    {
        if (! numbers.empty())
        {
            if (*p != ':')
                break;
            ++p;
        }

        while (numbers.empty() && p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        if (! p.isDigit())
            break;

        juce::int64 value = 0;
        for (; p.isDigit(); ++p)
            value = juce::jmin (value * 10 + (*p - '0'), (juce::int64) INT_MAX + 1);

        numbers.push_back ((int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, negative ? -value : value));
    }

    return numbers;
}

juce::String noTrigger()
{
    return juce::translate ("(no trigger)");
}

juce::String unknownMidi()
{
    return juce::translate ("(unknown MIDI event)");
}

bool isNoteOn (const std::array<int, 3>& b) { return (b[0] & 0xF0) == 0x90 && b[2] > 0; }
bool isController (const std::array<int, 3>& b) { return (b[0] & 0xF0) == 0xB0; }
} // namespace

bool TriggerText::parseKey (const juce::String& text, KeyStroke& key)
{
    // Key code and raw modifier flags; a missing flag field reads as 0.
    auto n = scanNumbers (text, 2);
    n.resize (2, 0);
    key = KeyStroke (n[0], n[1], 0);
    return key.isValid();
}

KeyStroke TriggerText::keyFromTriggerString (const juce::String& text)
{
    KeyStroke key;
    parseKey (text, key);
    return key;
}

juce::String TriggerText::printKey (const KeyStroke& key)
{
    return juce::String (key.getKeyCode()) + ":" + juce::String (key.getModifierFlags());
}

bool TriggerText::parseKeyDescription (const juce::String& text, KeyStroke& key)
{
    key = {};

    if (text.trim().isEmpty())
        return false;

    key = KeyStroke::fromDescription (text.trim());
    return key.isValid();
}

bool TriggerText::parseMidi (const juce::String& text, juce::MidiMessage& message)
{
    // Three numbers, each kept as its low byte; missing ones read as 0.
    auto n = scanNumbers (text, 3);
    if (n.empty())
    {
        message = MyMidiMessage();
        return false;
    }

    n.resize (3, 0);
    message = MyMidiMessage (n[0] & 0xFF, n[1] & 0xFF, n[2] & 0xFF);
    return true;
}

MyMidiMessage TriggerText::midiFromTriggerString (const juce::String& text)
{
    juce::MidiMessage message;
    parseMidi (text, message);
    return MyMidiMessage (message);
}

juce::String TriggerText::printMidi (const juce::MidiMessage& message)
{
    const auto b = firstBytes (message);
    return juce::String (b[0]) + ":" + juce::String (b[1]) + ":" + juce::String (b[2]);
}

juce::String TriggerText::describeMidi (const juce::MidiMessage& message)
{
    const auto b = firstBytes (message);

    if (isNoteOn (b))
        return "Note " + juce::String (midiChannel (b[0])) + "/" + juce::String (b[1]);
    if (isController (b))
        return "CC" + juce::String (midiChannel (b[0])) + "/" + juce::String (b[1]);

    return unknownMidi();
}

bool TriggerText::parsePendra (const juce::String& text, PendraEvent& event)
{
    event = {};
    const auto n = scanNumbers (text, 4);
    if (n.empty())
        return false;

    // Missing numbers keep the default event's values: no element type, 0.
    auto at = [&n] (size_t i, int missing) { return i < n.size() ? n[i] : missing; };
    PendraEvent read (n[0], at (1, PendraElementType::none));
    const int a = at (2, 0), b = at (3, 0);

    // A stored key or flash reads as a press, a fader as level 0; any other
    // element type is an event without an element.
    switch (read.elementType)
    {
        case PendraElementType::pageChange: read.page = a; break;
        case PendraElementType::key:        read.keys.push_back ({ a, b, 1 }); break;
        case PendraElementType::fader:      read.faders.push_back ({ a, b, 0 }); break;
        case PendraElementType::flash:      read.flashes.push_back ({ a, b, 1 }); break;
        case PendraElementType::encoder:    read.encoders.push_back ({ a, 0 }); break;
        default: break;
    }

    event = read;
    return true;
}

juce::String TriggerText::describeTrigger (int source, const juce::String& params)
{
    switch (source)
    {
        case EventSource::keyboard:
        {
            KeyStroke key;
            return parseKey (params, key) ? key.getTextDescription() : noTrigger();
        }

        case EventSource::midi:
        {
            juce::MidiMessage message;
            if (! parseMidi (params, message))
                return noTrigger();

            const auto b = firstBytes (message);
            if (isNoteOn (b))
                return "N" + juce::String (midiChannel (b[0])) + "." + juce::String (b[1]);
            if (isController (b))
                return "CC" + juce::String (midiChannel (b[0])) + "." + juce::String (b[1]);
            return unknownMidi();
        }

        case EventSource::audio: return juce::translate ("Audio") + " " + params;
        case EventSource::delay: return juce::translate ("DELAY") + " " + params;
        case EventSource::clock: return juce::translate ("Date/Time") + " " + params;

        case EventSource::pendra:
        {
            PendraEvent event;
            return parsePendra (params, event) ? event.getDescription() : noTrigger();
        }

        case EventSource::programPendra:
        case EventSource::playbackPendra:
        case EventSource::shortcutPendra:
            return EventSource::getName (source) + " " + params;

        default:
            return noTrigger();
    }
}
