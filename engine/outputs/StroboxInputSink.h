/*
    Where a Gx2 interface's MIDI input and a Strobox's remote keys go: the
    event handler's queues. The event handler installs a sink when it is
    created (it posts MIDI through its MIDI-input callback with no source
    device, and appends key-down events built from the key description, e.g.
    "CTRL + F1", to its pending keys under the event-queue lock).
    Without a sink the input is dropped.

    Threads: post* are called by the engine thread while it holds the output
    lock, never inside the driver lock; set/get from any thread.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

class StroboxInputSink
{
public:
    virtual ~StroboxInputSink() = default;
    virtual void postMidiMessage (const juce::MidiMessage& message) = 0;
    virtual void postKeyDown (const juce::String& keyDescription) = 0;
};

// Installs the sink (not owned); nullptr removes it.
void setStroboxInputSink (StroboxInputSink* sink);
StroboxInputSink* getStroboxInputSink();
