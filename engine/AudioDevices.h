/*
    The process's one audio and MIDI device manager: the timeline plays through
    it and the event handler listens to its MIDI inputs. Message thread only.
*/
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The manager, created (not yet initialised) on first use.
juce::AudioDeviceManager* getAudioDeviceManager();
// The manager when it exists; nullptr otherwise.
juce::AudioDeviceManager* getAudioDeviceManagerWithoutCreating();

// The main window's destructor: deletes the manager.
void deleteAudioDeviceManager();
