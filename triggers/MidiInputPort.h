/*
    The MIDI input devices as the event handler sees them: which exist, which
    the audio/MIDI preferences enabled, and the callbacks on them. The program
    installs nothing and the handler uses the program's audio device manager;
    tests install a fake.
    Message thread only (the callbacks then run on the MIDI thread).
*/
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;
    virtual bool isEnabled (const juce::String& identifier) = 0;
    virtual void addCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual void removeCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;

    // nullptr removes the installed port.
    static void install (MidiInputPort* port);
    static MidiInputPort* getInstalled();
};

// The port over a JUCE audio device manager (ALSA MIDI on Linux).
class AudioDeviceMidiInputPort : public MidiInputPort
{
public:
    explicit AudioDeviceMidiInputPort (juce::AudioDeviceManager& manager);

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    bool isEnabled (const juce::String& identifier) override;
    void addCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void removeCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;

private:
    juce::AudioDeviceManager& manager;
};
