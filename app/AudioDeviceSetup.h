/*
    Applies the show's device choice ("AudioMidiSettings") to the program's
    audio device manager each time a show opens. Message thread only.
*/
#pragma once

#include "engine/AudioDevices.h"

// Applies the show's saved device state; the default device when it cannot be opened.
void initialiseAudioDevices (juce::AudioDeviceManager* manager);
