/*
    One event mapping of the open show in memory: the input event it waits
    for and the remote action it runs. The event handler keeps the list and
    touches it on the message thread only.
*/
#pragma once

#include "events/EventSource.h"
#include "events/HalvixEvent.h"

// One EventMappings row as read from the show.
struct EventMappingRecord
{
    int source = EventSource::undefined;
    juce::String event;
    int action = RemoteAction::undefined;
    juce::String actionParam;
};

struct HalvixActionMapping
{
    HalvixActionMapping() = default;
    HalvixActionMapping (const HalvixActionMapping&) = default;
    HalvixActionMapping& operator= (const HalvixActionMapping&) = default;
    virtual ~HalvixActionMapping() = default;

    // The mapping of a row; false for a source other than keyboard, MIDI or Pendra.
    static bool fromRecord (const EventMappingRecord& row, HalvixActionMapping& mapping);

    int source = EventSource::undefined; // 1 keyboard, 2 MIDI, 6 Pendra
    HalvixEventMidi midi;
    HalvixEventKbd key;
    HalvixEventPendra pendra;
    int action = RemoteAction::undefined;
    juce::String actionParam;
};
