/*
    Where show-control elements send their MIDI feedback: the default MIDI
    output of the application's audio device manager, sent at once; nothing
    without one. Tests put a recorder in its place. Message thread only.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

using MidiFeedbackSink = std::function<void (const juce::MidiMessage&)>;

// Replaces the default output; an empty function restores it.
void setMidiFeedbackSink (MidiFeedbackSink sink);

void sendMidiFeedback (const juce::MidiMessage& message);

// The feedback for one stored MIDI trigger and a value 0..127: a note with its
// velocity set to value, a controller on the same channel and number with value;
// nothing (false) for any other message.
bool makeMidiFeedback (const juce::MidiMessage& trigger, int value, juce::MidiMessage& feedback);
