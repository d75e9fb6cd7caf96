/*
 * Keeps one process-wide port pointer, and implements the port over JUCE by passing each call
 * straight to the matching JUCE function. The manager is held by reference, so it must outlive the
 * port.
 */
#include "triggers/MidiInputPort.h"

namespace
{
// Not owned: replacing or clearing it deletes nothing, so a port must be uninstalled before it is
// destroyed.
MidiInputPort* installedPort = nullptr;
}

void MidiInputPort::install (MidiInputPort* port)
{
    installedPort = port;
}

MidiInputPort* MidiInputPort::getInstalled()
{
    return installedPort;
}

AudioDeviceMidiInputPort::AudioDeviceMidiInputPort (juce::AudioDeviceManager& m)
    : manager (m)
{
}

juce::Array<juce::MidiDeviceInfo> AudioDeviceMidiInputPort::getAvailableDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

bool AudioDeviceMidiInputPort::isEnabled (const juce::String& identifier)
{
    return manager.isMidiInputDeviceEnabled (identifier);
}

void AudioDeviceMidiInputPort::addCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    manager.addMidiInputDeviceCallback (identifier, callback);
}

void AudioDeviceMidiInputPort::removeCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    manager.removeMidiInputDeviceCallback (identifier, callback);
}
