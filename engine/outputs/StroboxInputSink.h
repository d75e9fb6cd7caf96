/*
    Where a Gx2 interface's MIDI input and a Strobox's remote keys go: the
    event handler's queues. The event handler installs a sink when it is
    created: MIDI goes to its MIDI-input callback with no source device
    (HalvixEventHandler::handleIncomingMidiMessage (nullptr, message)), a
    remote key to HalvixEventHandler::postCtrlFunctionKey, which appends a
    key-down "CTRL + F1" or "CTRL + F2" under the event-queue lock.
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
    // A remote key press: Ctrl+F2 when f2, else Ctrl+F1.
    virtual void postCtrlFunctionKey (bool f2) = 0;
};

// Installs the sink (not owned); nullptr removes it.
void setStroboxInputSink (StroboxInputSink* sink);
StroboxInputSink* getStroboxInputSink();
