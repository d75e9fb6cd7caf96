/*
 * Derives a feedback message from a stored trigger and delivers messages to the installed sink or,
 * when that is empty, to the default MIDI output.
 */
#include "showcontrol/MidiFeedback.h"
#include "engine/AudioDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
MidiFeedbackSink& sinkSlot()
{
    // Created on first use, so it is ready whenever a caller first needs it.
    static MidiFeedbackSink sink;
    return sink;
}
} // namespace

void setMidiFeedbackSink (MidiFeedbackSink sink)
{
    sinkSlot() = std::move (sink);
}

void sendMidiFeedback (const juce::MidiMessage& message)
{
    if (auto& sink = sinkSlot())
        return sink (message);
    if (auto* manager = getAudioDeviceManager())
        if (auto* output = manager->getDefaultMidiOutput())
            output->sendMessageNow (message);
}

bool makeMidiFeedback (const juce::MidiMessage& trigger, int value, juce::MidiMessage& feedback)
{
    if (trigger.getRawDataSize() < 2)
        return false;
    const auto* raw = trigger.getRawData();
    const int status = raw[0];
    // Covers note-off and note-on for all sixteen channels; the status byte is kept.
    if (status >= 0x80 && status <= 0x9F)
    {
        feedback = juce::MidiMessage (status, raw[1], value & 0x7F);
        return true;
    }
    if (status >= 0xB0 && status <= 0xBF)
    {
        // controllerEvent counts channels from 1, so status 0xB2 becomes channel 3.
        feedback = juce::MidiMessage::controllerEvent ((status & 0x0F) + 1, raw[1], value & 0x7F);
        return true;
    }
    return false;
}
