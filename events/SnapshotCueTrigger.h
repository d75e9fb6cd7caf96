/*
    One start trigger of a cue (or snapshot) as the playback engine receives
    it from the cue loader: a key, a MIDI message or a Pendra surface event.
    Built on the message thread and copied into the engine with its cue.
*/
#pragma once

#include "events/EventSource.h"
#include "events/HalvixEvent.h"
#include "events/MyMidiMessage.h"

#include <memory>

struct SnapshotCueTrigger
{
    virtual ~SnapshotCueTrigger() = default;

    int source = EventSource::undefined; // 1 keyboard, 2 MIDI, 6 Pendra
    KeyStroke key;                  // keyboard: code and flags, no text character
    MyMidiMessage midi;                  // MIDI; the default 0xF0 for other sources
    // Pendra; null for other sources. Copies of a trigger share the one event,
    // which goes with the last copy.
    std::shared_ptr<HalvixEventPendra> pendra;
};
