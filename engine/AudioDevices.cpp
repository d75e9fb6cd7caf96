/*
 * Creates the device manager lazily and keeps it in a plain, unlocked pointer until it is deleted.
 */
#include "engine/AudioDevices.h"

namespace
{
juce::AudioDeviceManager* audioDeviceManager = nullptr;
}

juce::AudioDeviceManager* getAudioDeviceManager()
{
    if (audioDeviceManager == nullptr)
        audioDeviceManager = new juce::AudioDeviceManager();
    return audioDeviceManager;
}

juce::AudioDeviceManager* getAudioDeviceManagerWithoutCreating()
{
    return audioDeviceManager;
}

void deleteAudioDeviceManager()
{
    delete audioDeviceManager;
    // Null again, so a repeated call does nothing and getAudioDeviceManager() would create a new
    // manager.
    audioDeviceManager = nullptr;
}
