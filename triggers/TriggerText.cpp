/*
 * Converts triggers between their stored number texts and keys, MIDI messages and surface events,
 * and words them for display. The number parsers share readNumbers, which splits and checks the
 * fields; each then applies its own ranges. A failed parse returns false and leaves an empty or
 * invalid result, so keyFromTriggerString and midiFromTriggerString can ignore the return value.
 * describeTrigger picks the parser by event source and shows a fixed text when it fails.
 */
#include "triggers/TriggerText.h"
#include "triggers/EventSource.h"

#include <array>

namespace
{
// Reads minCount..maxCount decimal numbers joined by ":" into numbers.
// Only digits are accepted in a field, and at most nine of them, so a
// number is never negative and never overflows.
bool readNumbers (const juce::String& text, int minCount, int maxCount, std::vector<int>& numbers)
{
    numbers.clear();
    const auto fields = juce::StringArray::fromTokens (text.trim(), ":", {});

    if (fields.size() < minCount || fields.size() > maxCount)
        return false;

    for (auto& field : fields)
    {
        // An empty field, as in "1::2", or a space beside a colon fails here; only the ends of the
        // whole text were trimmed.
        if (field.isEmpty() || field.length() > 9 || ! field.containsOnly ("0123456789"))
            return false;

        int value = 0;
        for (auto c : field)
            value = value * 10 + (int) (c - '0');
        numbers.push_back (value);
    }

    return true;
}

int midiChannel (int status)
{
    // Status bytes from 0xF0 up carry no channel and give 0; 0x90 gives 1 and 0x9F gives 16.
    return status >= 0xF0 ? 0 : (status & 15) + 1;
}

// The first three bytes of a message, 0 for missing ones.
std::array<int, 3> firstBytes (const juce::MidiMessage& message)
{
    // The zeros stay for bytes that a shorter message does not have, and the loop never reads past
    // the raw data.
    std::array<int, 3> bytes { 0, 0, 0 };
    const auto* raw = message.getRawData();
    for (int i = 0; i < juce::jmin (3, message.getRawDataSize()); ++i)
        bytes[(size_t) i] = raw[i];
    return bytes;
}

juce::String noTrigger()
{
    return juce::translate ("(no trigger)");
}

juce::String unknownMidi()
{
    return juce::translate ("(unknown MIDI event)");
}

// A note-on with velocity 0 means a release in MIDI, so it does not count.
bool isNoteOn (const std::array<int, 3>& b) { return (b[0] & 0xF0) == 0x90 && b[2] > 0; }
bool isController (const std::array<int, 3>& b) { return (b[0] & 0xF0) == 0xB0; }
} // namespace

bool TriggerText::parseKey (const juce::String& text, KeyStroke& key)
{
    key = {};
    std::vector<int> n;

    // Key code 0 and modifier bits outside the keyboard ones are refused. "65:1" reads as key code
    // 65 with modifier flags 1.
    if (! readNumbers (text, 2, 2, n) || n[0] == 0
        || (n[1] & ~KeyStroke::allKeyboardModifiers) != 0)
        return false;

    key = KeyStroke (n[0], n[1], 0);
    return true;
}

KeyStroke TriggerText::keyFromTriggerString (const juce::String& text)
{
    KeyStroke key;
    parseKey (text, key);
    return key;
}

juce::String TriggerText::printKey (const KeyStroke& key)
{
    // The form parseKey reads back. The text character is left out; parseKey sets it to 0.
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
    std::vector<int> n;

    // A status byte has its top bit set; data bytes are 0..255 as stored.
    if (! readNumbers (text, 3, 3, n) || n[0] < 0x80 || n[0] > 255 || n[1] > 255 || n[2] > 255)
    {
        // The caller's old message is replaced even on failure, so no earlier trigger lingers.
        message = MyMidiMessage();
        return false;
    }

    message = MyMidiMessage (n[0], n[1], n[2]);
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
    // Three fields even for a shorter message, as parseMidi demands exactly three.
    return juce::String (b[0]) + ":" + juce::String (b[1]) + ":" + juce::String (b[2]);
}

juce::String TriggerText::describeMidi (const juce::MidiMessage& message)
{
    const auto b = firstBytes (message);

    // 144:60:100 gives "Note 1/60"; a note-off gets the unknown text.
    if (isNoteOn (b))
        return "Note " + juce::String (midiChannel (b[0])) + "/" + juce::String (b[1]);
    if (isController (b))
        return "CC" + juce::String (midiChannel (b[0])) + "/" + juce::String (b[1]);

    return unknownMidi();
}

bool TriggerText::parsePendra (const juce::String& text, PendraEvent& event)
{
    event = {};
    std::vector<int> n;

    if (! readNumbers (text, 2, 4, n)
        || n[0] < EventSource::programPendra || n[0] > EventSource::shortcutPendra)
        return false;

    // Two fields pass the check above but fail below, since each known type needs at least three.
    const auto count = n.size();
    // Filled apart from event, so a type or field count refused below leaves event empty.
    PendraEvent read (n[0], n[1]);

    switch (n[1])
    {
        case PendraElementType::pageChange:
            if (count < 3)
                return false;
            read.page = n[2];
            break;

        case PendraElementType::key:
        case PendraElementType::fader:
        case PendraElementType::flash:
        {
            if (count < 4)
                return false;
            // A stored key or flash reads as a press, a fader as level 0.
            const bool fader = n[1] == PendraElementType::fader;
            auto& list = fader ? read.faders : (n[1] == PendraElementType::key ? read.keys : read.flashes);
            // n[2] is the page and n[3] the element, in the order the surface models fill these
            // entries.
            list.push_back ({ n[2], n[3], (juce::uint8) (fader ? 0 : 1) });
            break;
        }

        case PendraElementType::encoder:
            if (count < 3)
                return false;
            read.encoders.push_back ({ n[2], 0 });
            break;

        default:
            return false;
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
            // Shorter than describeMidi: 144:60:100 gives "N1.60" and 176:7:0 gives "CC1.7".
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
            // The parameters are shown as they are, unparsed, so a malformed text appears here
            // instead of the no-trigger text.
            return EventSource::getName (source) + " " + params;

        default:
            return noTrigger();
    }
}
