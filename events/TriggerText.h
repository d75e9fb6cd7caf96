/*
    The stored text forms of triggers and event mappings, read and written in
    one place: keys "keyCode:rawModifierFlags" (Triggers rows) or the key's
    description (EventMappings rows), MIDI "status:data1:data2" and Pendra
    "surface:type[:a[:b]]". Numbers are plain decimal in every locale.

    Stored texts are read as shows have always been read: numbers up to the
    first field that is not one, missing numbers 0, MIDI bytes their low byte,
    Pendra surface and element type numbers kept as stored. Only a text with
    no number at all reads as "no trigger": a key with code 0, the one-byte
    MIDI message 0xF0, a default Pendra event. Any thread may call these.
*/
#pragma once

#include "events/MyMidiMessage.h"
#include "events/PendraEvent.h"

#include "core/KeyStroke.h"

class TriggerText
{
public:
    // Keyboard triggers of Triggers rows; the text character is not kept.
    static bool parseKey (const juce::String& text, KeyStroke& key);
    static KeyStroke keyFromTriggerString (const juce::String& text);
    static juce::String printKey (const KeyStroke& key);

    // Keyboard events of EventMappings rows, e.g. "escape" or "ctrl + P".
    static bool parseKeyDescription (const juce::String& text, KeyStroke& key);

    // MIDI, in both tables: the first three bytes.
    static bool parseMidi (const juce::String& text, juce::MidiMessage& message);
    static MyMidiMessage midiFromTriggerString (const juce::String& text);
    static juce::String printMidi (const juce::MidiMessage& message);
    // "Note 1/60", "CC16/1" or the translated "(unknown MIDI event)".
    static juce::String describeMidi (const juce::MidiMessage& message);

    // Pendra, in both tables. The text of an event is PendraEvent::toTriggerString.
    static bool parsePendra (const juce::String& text, PendraEvent& event);

    // The text that describes a Triggers row in tables, by its source and
    // params; "(no trigger)" for source 0, unknown sources and unreadable params.
    static juce::String describeTrigger (int source, const juce::String& params);
};
