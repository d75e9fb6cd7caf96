#include "app/AudioDeviceSetup.h"
#include "app/ShellServices.h"
#include "core/OutsideText.h"

void initialiseAudioDevices (juce::AudioDeviceManager* manager)
{
    if (manager == nullptr)
        return;

    // Empty, malformed, huge or deeply nested text gives no saved state.
    auto saved = parseOutsideXml (getShowSetting ("AudioMidiSettings"));
    // No device at all is not an error here: the error text is ignored.
    (void) manager->initialise (2, 2, saved.get(), true, {}, nullptr);
}
