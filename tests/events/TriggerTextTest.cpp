/*
 * Checks the text forms in which triggers are stored and shown: MIDI messages, surface events and
 * key presses are parsed from colon-separated numbers, printed back and described for the user.
 * Most cases are tables run through both the parser, which reports whether the text was readable,
 * and the event constructor, which always yields an event. Unreadable text therefore still has an
 * expected printout and description. The last tests cover trigger rows, number-to-name lookup and
 * copying of cue triggers.
 */
#include "events/EventSource.h"
#include "events/HalvixEvent.h"
#include "events/SnapshotCueTrigger.h"
#include "events/TriggerText.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    const char* text;
    bool readable;
    const char* printed;     // what the read value prints back as
    const char* description;
};

// Widened to int so that the bytes compare with plain number lists and show as numbers in failure
// messages.
std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}
} // namespace

TEST (TriggerTextTest, midiTextsParsePrintAndDescribe)
{
    // The first number is the MIDI status byte, which includes the channel: 144 is a note on for
    // channel 1, and 191 is 176 + 15, a controller on channel 16. A note on with velocity 0 counts
    // as a note off in MIDI, so it is not described as a note. Only the low byte of each number
    // survives: 400 - 256 gives 144, 256 gives 0, -1 gives 255, and 99999999999 also ends in 255.
    const TextCase cases[] = {
        { "144:60:100", true, "144:60:100", "Note 1/60" },
        { "176:7:0", true, "176:7:0", "CC1/7" },
        { "191:1:5", true, "191:1:5", "CC16/1" },
        { "128:60:0", true, "128:60:0", "(unknown MIDI event)" },
        { "144:60:0", true, "144:60:0", "(unknown MIDI event)" },
        { " 144:60:100 ", true, "144:60:100", "Note 1/60" },
        // Stored texts read leniently: low bytes, missing numbers 0, extra fields ignored.
        { "144:60", true, "144:60:0", "(unknown MIDI event)" },
        { "144:60:100:5", true, "144:60:100", "Note 1/60" },
        { "144:x:100", true, "144:0:0", "(unknown MIDI event)" },
        { "144::100", true, "144:0:0", "(unknown MIDI event)" },
        { "144:-1:100", true, "144:255:100", "Note 1/255" },
        { "400:60:100", true, "144:60:100", "Note 1/60" },
        { "144:256:100", true, "144:0:100", "Note 1/0" },
        { "60:60:100", true, "60:60:100", "(unknown MIDI event)" },
        { "99999999999:1:1", true, "255:1:1", "(unknown MIDI event)" },
        // No number at all: no trigger, the one-byte 0xF0 message.
        { "", false, "240:0:0", "(unknown MIDI event)" },
        { "x:60:100", false, "240:0:0", "(unknown MIDI event)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MidiMessage m;
        EXPECT_EQ (TriggerText::parseMidi (c.text, m), c.readable);
        EXPECT_EQ (TriggerText::midiFromTriggerString (c.text).isTrigger(), c.readable);

        const HalvixEventMidi event { juce::String (c.text) };
        EXPECT_EQ (event.toTriggerString(), c.printed);
        EXPECT_EQ (event.getDescription(), c.description);
        EXPECT_EQ (event.getMessage().getTimeStamp(), 0.0);
        if (! c.readable)
        {
            // The printout shows three numbers for this message, but it holds a single byte; the
            // zeros exist only in the text.
            EXPECT_EQ (bytesOf (event.message), std::vector<int> { 0xF0 });
        }
    }
}

TEST (TriggerTextTest, midiMessageShorterThanThreeBytesPrintsZeros)
{
    // Channel 2 makes the status 192 + 1 = 193. A program change has two bytes, so the third
    // number is filled with 0.
    EXPECT_EQ (HalvixEventMidi (juce::MidiMessage::programChange (2, 5)).toTriggerString(), "193:5:0");
    EXPECT_EQ (HalvixEventMidi (MyMidiMessage()).toTriggerString(), "240:0:0");
    // Numbers above one byte are cut here too: 0x190 becomes 0x90 and 0x13C becomes 0x3C.
    EXPECT_EQ (bytesOf (MyMidiMessage (0x190, 0x13C, 100)), (std::vector<int> { 0x90, 0x3C, 100 }));
}

TEST (TriggerTextTest, pendraTextsParsePrintAndDescribe)
{
    // Key indexes count from 0 in the text and from 1 in the description, so 51 reads as "Key 52";
    // sliders, flashes and encoders are shown with their stored number. Whether the page is
    // mentioned depends on surface and element: surface 9 shows it for keys but not for flashes,
    // and surface 7 does not show it for keys. With type 5 only surface and type survive, so
    // "8:5:1:1" prints as "8:5". Surface 12 has no name, which leaves the leading blank in " Key
    // 5".
    const TextCase cases[] = {
        { "8:0:5", true, "8:0:5", "Playback Pendra" },
        { "7:1:0:51", true, "7:1:0:51", "Program Pendra Key 52" },
        { "8:1:1:10", true, "8:1:1:10", "Playback Pendra Page 1 Key 11" },
        { "9:1:2:0", true, "9:1:2:0", "Shortcut Pendra Page 2 Key 1" },
        { "8:2:3:4", true, "8:2:3:4", "Playback Pendra Slider 4" },
        { "8:3:1:9", true, "8:3:1:9", "Playback Pendra Page 1 Flash 9" },
        { "9:3:1:9", true, "9:3:1:9", "Shortcut Pendra Flash 9" },
        { "7:7:2", true, "7:7:2", "Program Pendra Encoder 2" },
        // An encoder text with a second value (written by older shows) keeps the number only.
        { "7:7:2:5", true, "7:7:2", "Program Pendra Encoder 2" },
        // Surface and element type numbers are kept as stored; missing numbers
        // take the default event's values (no element type, 0); extra fields are ignored.
        { "8", true, "8:8", "Playback Pendra" },
        { "8:1", true, "8:1:0:0", "Playback Pendra Page 0 Key 1" },
        { "8:1:1", true, "8:1:1:0", "Playback Pendra Page 1 Key 1" },
        { "8:0", true, "8:0:0", "Playback Pendra" },
        { "8:5:1:1", true, "8:5", "Playback Pendra" },
        { "6:1:1:1", true, "6:1:1:1", "Pendra Key 2" },
        { "12:1:0:4", true, "12:1:0:4", " Key 5" },
        { "8:1:a:1", true, "8:1:0:0", "Playback Pendra Page 0 Key 1" },
        { "8:1:1:1:1", true, "8:1:1:1", "Playback Pendra Page 1 Key 2" },
        { "8:1:-1:1", true, "8:1:-1:1", "Playback Pendra Page -1 Key 2" },
        // No number at all: a default event, which prints as surface 0, type 8.
        { "", false, "0:8", "Source undefined" },
        { "x:1:1:1", false, "0:8", "Source undefined" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        PendraEvent parsed;
        // The parser and the constructor are checked side by side, since only the parser tells
        // unreadable text from a default event.
        EXPECT_EQ (TriggerText::parsePendra (c.text, parsed), c.readable);

        const HalvixEventPendra event { juce::String (c.text) };
        EXPECT_EQ (event.toTriggerString(), c.printed);
        EXPECT_EQ (event.event.getDescription(), c.description);
    }
}

TEST (TriggerTextTest, pendraTextReadsStoredKeysAsPressesAndFadersAtZero)
{
    const HalvixEventPendra key (juce::String ("7:1:0:51"));
    // Stops the test before keys[0] is read from an empty list.
    ASSERT_EQ (key.event.keys.size(), 1u);
    EXPECT_EQ (key.event.keys[0].page, 0);
    EXPECT_EQ (key.event.keys[0].index, 51);
    // The text has no field for the value, so a key is read as pressed. Matching ignores it, so
    // the release still equals this event.
    EXPECT_EQ (key.event.keys[0].value, 1);
    EXPECT_TRUE (key.event.faders.empty() && key.event.flashes.empty() && key.event.encoders.empty());

    const HalvixEventPendra fader (juce::String ("8:2:3:4"));
    ASSERT_EQ (fader.event.faders.size(), 1u);
    EXPECT_EQ (fader.event.faders[0].value, 0);

    const HalvixEventPendra page (juce::String ("8:0:5"));
    // For a page change the number goes into the event's own page field, not into a key or fader
    // entry.
    EXPECT_TRUE (page.event.isPageChange());
    EXPECT_EQ (page.event.page, 5);
    EXPECT_EQ (page.event.surface, EventSource::playbackPendra);
}

TEST (TriggerTextTest, pendraEventsWithoutElementOrOddSurfacePrintAndDescribe)
{
    // The type says key but the key list is empty, so only surface and type are printed and the
    // description stops at the surface name.
    EXPECT_EQ (PendraEvent (8, PendraElementType::key).toTriggerString(), "8:1");
    EXPECT_EQ (PendraEvent (8, PendraElementType::key).getDescription(), "Playback Pendra");

    PendraEvent odd (12, PendraElementType::key);
    odd.keys.push_back ({ 0, 4, 1 });
    EXPECT_EQ (odd.getDescription(), " Key 5");
}

TEST (TriggerTextTest, keyTextsParseAndPrint)
{
    const auto ctrl = KeyStroke::ctrlModifier;
    const auto shift = KeyStroke::shiftModifier;

    struct KeyCase { const char* text; bool readable; int code; int flags; };
    // Key code first, then the modifier flags added together: 1 is shift and 2 is ctrl, so "65:3"
    // is ctrl + shift + A. Code 0 means no key, which makes "0:2" unreadable although its flags
    // are still stored.
    const KeyCase cases[] = {
        { "80:2", true, 'P', ctrl },
        { "27:0", true, KeyStroke::escapeKey, 0 },
        { "65:3", true, 'A', ctrl | shift },
        { "80", true, 'P', 0 },
        { "80:2:1", true, 'P', ctrl },
        { "80:16", true, 'P', 16 }, // kept as stored, though no key press carries it
        { "", false, 0, 0 },
        { "0:2", false, 0, 2 },
        { "P:2", false, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KeyStroke key;
        EXPECT_EQ (TriggerText::parseKey (c.text, key), c.readable);
        EXPECT_EQ (key.getKeyCode(), c.code);
        EXPECT_EQ (key.getModifierFlags(), c.flags);
        // The text holds no typed character, so it stays 0, which lets the stored key match
        // whatever character a real key press carries.
        EXPECT_EQ (key.getTextCharacter(), 0);
    }

    // Parsing and printing must round-trip, or saved shortcuts would change with each save.
    EXPECT_EQ (TriggerText::printKey (TriggerText::keyFromTriggerString ("80:2")), "80:2");
    EXPECT_EQ (TriggerText::printKey (KeyStroke (KeyStroke::F2Key, ctrl, 0)),
               juce::String (KeyStroke::F2Key) + ":2");
}

TEST (TriggerTextTest, mappingKeyDescriptionMatchesByKeyPressEquality)
{
    KeyStroke stored;
    ASSERT_TRUE (TriggerText::parseKeyDescription ("ctrl + P", stored));
    EXPECT_EQ (stored.getKeyCode(), 'P');
    EXPECT_EQ (stored.getModifierFlags(), KeyStroke::ctrlModifier);
    EXPECT_EQ (stored.getTextCharacter(), 0);

    // Letter case and the typed character do not matter when comparing with a stored key, whose
    // own character is 0, but the modifiers must agree.
    EXPECT_TRUE (stored == KeyStroke ('p', KeyStroke::ctrlModifier, 'p'));
    EXPECT_TRUE (stored == KeyStroke ('P', KeyStroke::ctrlModifier, 'x'));
    EXPECT_FALSE (stored == KeyStroke ('P', 0, 0));

    ASSERT_TRUE (TriggerText::parseKeyDescription ("escape", stored));
    EXPECT_EQ (stored.getKeyCode(), KeyStroke::escapeKey);

    // Empty and blank descriptions are refused and do not count as a key.
    EXPECT_FALSE (TriggerText::parseKeyDescription ("", stored));
    EXPECT_FALSE (TriggerText::parseKeyDescription ("   ", stored));
}

TEST (TriggerTextTest, triggerRowDescriptions)
{
    struct DescriptionCase { int source; const char* params; const char* description; };
    // The source number decides how the parameters are read. Keyboard, MIDI and pendra texts are
    // parsed, and unreadable ones give "(no trigger)"; audio, delay, clock and the three
    // single-surface sources put the text unparsed behind a prefix. MIDI rows use a shorter form
    // than the event description, "N1.60" instead of "Note 1/60", but cut numbers the same way:
    // 999 - 768 gives 231. A missing key index counts as 0, so "7:1" reads as "Key 1".
    const DescriptionCase cases[] = {
        { EventSource::keyboard, "80:2", "ctrl + P" },
        { EventSource::keyboard, "junk", "(no trigger)" },
        { EventSource::midi, "144:60:100", "N1.60" },
        { EventSource::midi, "176:7:127", "CC1.7" },
        { EventSource::midi, "191:1:0", "CC16.1" },
        { EventSource::midi, "144:60:0", "(unknown MIDI event)" },
        { EventSource::midi, "144:60", "(unknown MIDI event)" },
        { EventSource::midi, "144:999:1", "N1.231" },
        { EventSource::midi, "junk", "(no trigger)" },
        { EventSource::audio, "song.wav", "Audio song.wav" },
        { EventSource::delay, "2.5", "DELAY 2.5" },
        { EventSource::clock, "20:00", "Date/Time 20:00" },
        { EventSource::pendra, "7:1:0:51", "Program Pendra Key 52" },
        { EventSource::pendra, "7:1", "Program Pendra Key 1" },
        { EventSource::pendra, "8:5", "Playback Pendra" },
        { EventSource::pendra, "junk", "(no trigger)" },
        { EventSource::programPendra, "x", "Program Pendra x" },
        { EventSource::playbackPendra, "x", "Playback Pendra x" },
        { EventSource::shortcutPendra, "x", "Shortcut Pendra x" },
        { EventSource::undefined, "80:2", "(no trigger)" },
        { 42, "80:2", "(no trigger)" },
        { -1, "", "(no trigger)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        EXPECT_EQ (TriggerText::describeTrigger (c.source, c.params), c.description);
    }
}

TEST (TriggerTextTest, sourceAndActionNamesByNumber)
{
    EXPECT_EQ (EventSource::getName (0), "Source undefined");
    EXPECT_EQ (EventSource::getName (9), "Shortcut Pendra");
    // Numbers just past either end give an empty name, so callers can pass a stored number without
    // a range check.
    EXPECT_EQ (EventSource::getName (10), "");
    EXPECT_EQ (EventSource::getName (-1), "");
    EXPECT_EQ (RemoteAction::getName (0), "Action undefined");
    EXPECT_EQ (RemoteAction::getName (17), "Show Control: SET TEMPO (60-187 BPM)");
    EXPECT_EQ (RemoteAction::getName (20), "DMX Output: CANCEL DIRECT CONTROL");
    EXPECT_EQ (RemoteAction::getName (21), "");
}

TEST (TriggerTextTest, copiesOfACueTriggerShareItsPendraEvent)
{
    SnapshotCueTrigger trigger;
    // A new trigger has no MIDI message and no key, so it cannot fire by accident.
    EXPECT_FALSE (trigger.midi.isTrigger());
    EXPECT_EQ (trigger.key.getKeyCode(), 0);

    trigger.source = EventSource::pendra;
    trigger.pendra = std::make_shared<HalvixEventPendra> (juce::String ("8:1:1:10"));
    const auto copy = trigger;
    // The copy is shallow here, unlike assigning a PendraEvent: both triggers point to one event,
    // so a change made through one shows in the other.
    EXPECT_EQ (copy.pendra.get(), trigger.pendra.get());
}
