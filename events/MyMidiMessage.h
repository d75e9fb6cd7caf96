/*
    A MIDI message as a cue trigger keeps it. The default value, the one-byte
    message 0xF0, stands for "no MIDI trigger". A plain value: any thread may
    use its own copy.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MyMidiMessage : public juce::MidiMessage
{
public:
    MyMidiMessage();
    // A three-byte message with time stamp 0; each value is cut to its low 8 bits.
    MyMidiMessage (int status, int data1, int data2);
    explicit MyMidiMessage (const juce::MidiMessage& other);
    MyMidiMessage (const MyMidiMessage&) = default;
    MyMidiMessage& operator= (const MyMidiMessage&) = default;
    virtual ~MyMidiMessage() = default;

    // False for the default message that stands for no trigger.
    bool isTrigger() const;
};
