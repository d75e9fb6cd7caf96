/*
 * Builds trigger messages and tells them from the one-byte default.
 */
#include "events/MyMidiMessage.h"

namespace
{
const juce::uint8 noTriggerByte = 0xF0;

juce::MidiMessage threeBytes (int status, int data1, int data2)
{
    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
    return juce::MidiMessage (bytes, 3, 0.0);
}
} // namespace

MyMidiMessage::MyMidiMessage()
    : juce::MidiMessage (&noTriggerByte, 1, 0.0)
{
}

MyMidiMessage::MyMidiMessage (int status, int data1, int data2)
    : juce::MidiMessage (threeBytes (status, data1, data2))
{
}

MyMidiMessage::MyMidiMessage (const juce::MidiMessage& other)
    : juce::MidiMessage (other)
{
}

bool MyMidiMessage::isTrigger() const
{
    // Length and byte are both tested, so a three-byte message with status 0xF0 still counts as a
    // trigger.
    return ! (getRawDataSize() == 1 && getRawData()[0] == noTriggerByte);
}
