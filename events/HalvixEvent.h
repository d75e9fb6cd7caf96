/*
    Input events: a key, a MIDI message or a Pendra surface event. They are
    created on any input thread, copied into the event handler's queues and
    read on the message thread during a dispatch; receivers tell the kinds
    apart by the dynamic type and never keep a reference.
*/
#pragma once

#include "events/PendraEvent.h"

#include "core/KeyStroke.h"

#include <juce_audio_basics/juce_audio_basics.h>

class HalvixEvent
{
public:
    virtual ~HalvixEvent() = default;
};

class HalvixEventKbd : public HalvixEvent
{
public:
    HalvixEventKbd() = default;
    HalvixEventKbd (const KeyStroke& key, bool isDown);

    KeyStroke key;  // key code, modifier flags, text character (0 when none)
    bool isDown = true;  // false for a release
    // Typed into the command line: it comes back to the command line even when another
    // window took the keyboard between the key and its dispatch.
    bool typedIntoCommandLine = false;
};

class HalvixEventMidi : public HalvixEvent
{
public:
    HalvixEventMidi() = default;
    explicit HalvixEventMidi (const juce::MidiMessage& message);
    // From a stored "status:data1:data2"; an unreadable text gives the empty message.
    explicit HalvixEventMidi (const juce::String& storedText);

    juce::MidiMessage getMessage() const { return message; }

    // "status:data1:data2"; missing bytes are written as 0.
    juce::String toTriggerString() const;
    // "Note 1/60", "CC16/1" or "(unknown MIDI event)".
    juce::String getDescription() const;

    juce::MidiMessage message;
};

class HalvixEventPendra : public HalvixEvent
{
public:
    HalvixEventPendra() = default;
    explicit HalvixEventPendra (const PendraEvent& event);
    // From a stored "surface:type[:a[:b]]"; an unreadable text gives a default event.
    explicit HalvixEventPendra (const juce::String& storedText);

    juce::String toTriggerString() const { return event.toTriggerString(); }

    PendraEvent event;
};
