/*
    The process's one audio and MIDI device manager. The device choice belongs
    to the show ("AudioMidiSettings") and is applied each time a show opens.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

// The manager, created (not yet initialised) on first use.
AudioDeviceManager* getAudioDeviceManager();

// Applies the show's saved device state; the default device when it cannot be opened.
void initialiseAudioDevices (AudioDeviceManager* manager);

// The main window's destructor: deletes the manager.
void deleteAudioDeviceManager();
