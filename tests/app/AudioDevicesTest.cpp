#include "app/AudioDeviceSetup.h"
#include "app/ShellServices.h"
#include "support/JuceTestEnvironment.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>

// The test machines have no sound card and no MIDI devices: every saved state,
// good, foreign or malformed, must leave a working manager and no box.
TEST (AudioDevices, anySavedStateInitialisesWithoutComplaint)
{
    JuceTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    String saved;
    getShellServices().getShowSetting = [&] (const String& name, const String& def) {
        return name == "AudioMidiSettings" ? saved : def;
    };

    auto* manager = getAudioDeviceManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (getAudioDeviceManager(), manager);

    for (auto text : { String(), String ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Missing card\"/>"),
                       String ("<DEVICESETUP"), String ("not xml at all") })
    {
        saved = text;
        initialiseAudioDevices (manager);
    }
    EXPECT_EQ (dialogs->count(), 0u);

    deleteAudioDeviceManager();
    getShellServices() = {};
}
