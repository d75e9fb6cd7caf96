#include "app/AudioDevices.h"
#include "app/ShellServices.h"

namespace
{
AudioDeviceManager* audioDeviceManager = nullptr;
}

AudioDeviceManager* getAudioDeviceManager()
{
    if (audioDeviceManager == nullptr)
        audioDeviceManager = new AudioDeviceManager();
    return audioDeviceManager;
}

void initialiseAudioDevices (AudioDeviceManager* manager)
{
    if (manager == nullptr)
        return;

    // Empty or malformed text gives no saved state.
    auto saved = parseXML (getShowSetting ("AudioMidiSettings"));
    // No device at all is not an error here: the error text is ignored.
    (void) manager->initialise (2, 2, saved.get(), true, {}, nullptr);
}

void deleteAudioDeviceManager()
{
    delete audioDeviceManager;
    audioDeviceManager = nullptr;
}
