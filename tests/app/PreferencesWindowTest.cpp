// The preferences window: opened by the "Preferences..." command, four pages
// in tabs; its close button keeps its placement and the Audio/MIDI choice.
#include "PreferencesTestSupport.h"
#include "app/AudioDeviceSetup.h"
#include "app/DesktopOpener.h"
#include "app/Languages.h"
#include "engine/AudioDevices.h"
#include "support/RecordingOpener.h"

#include <cstdlib>

namespace
{
using PreferencesCommand = PreferencesFixture;

// Searches the open snap windows by type. Null means that no preferences window is open, which the
// test below uses to prove that the close button worked.
PreferencesWindow* openPreferences()
{
    for (auto* w : snapWindows)
        if (auto* p = dynamic_cast<PreferencesWindow*> (w))
            return p;
    return nullptr;
}

TEST_F (PreferencesCommand, opensOneWindowWithFourPagesAndItsCloseButtonKeepsPlacementAndDevices)
{
    // A device choice made explicitly (as a show's saved choice is).
    auto saved = parseXML ("<DEVICESETUP deviceType=\"none\"/>");
    // The device manager returns state XML only after an explicit setup. Without this step
    // createStateXml() would give null and the comparison at the end would dereference it.
    getAudioDeviceManager()->initialise (0, 0, saved.get(), false);
    // Empties the stored choice, so that whatever is read back after closing was written by the
    // close button.
    ThingModel::setValues ("AudioMidiSettings", {});

    EXPECT_TRUE (commandManager->invokeDirectly (AppCommandIds::preferencesCommand, false));
    // The second call must succeed too, but without adding a window: the loop below still counts
    // one.
    EXPECT_TRUE (commandManager->invokeDirectly (AppCommandIds::preferencesCommand, false));
    int windows = 0;
    for (auto* w : snapWindows)
        windows += w->getWindowKind() == 10 ? 1 : 0;
    EXPECT_EQ (windows, 1);
    EXPECT_FALSE (hasBox ("Not available"));

    auto* window = openPreferences();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Preferences");
    EXPECT_EQ (window->getPanel().getTabNames(), StringArray ({ "General", "DMX Outputs", "Audio/MIDI", "Remote Control" }));
    EXPECT_EQ (window->getPanel().getTabbedButtonBar().getThickness(), 25);

    // The pointer is not used after this call, as the window is expected to be gone from
    // snapWindows.
    window->closeButtonPressed();
    EXPECT_EQ (openPreferences(), nullptr);
    EXPECT_TRUE (getAppSetting ("preferencesWindowPos").isNotEmpty());
    // The manager's explicitly chosen state, as one line of XML without a header.
    const auto stored = thing ("AudioMidiSettings");
    EXPECT_TRUE (stored.startsWith ("<DEVICESETUP ")) << stored;
    EXPECT_FALSE (stored.containsAnyOf ("\r\n"));
    // Both sides are parsed XML printed the same way, so the single-line layout of the stored text
    // makes no difference.
    EXPECT_EQ (parseXML (stored)->toString(), getAudioDeviceManager()->createStateXml()->toString());

    // Closed with its own button, it opens anew.
    EXPECT_TRUE (commandManager->invokeDirectly (AppCommandIds::preferencesCommand, false));
    EXPECT_NE (openPreferences(), nullptr);
}

TEST (SavedLanguage, namesOnlyAFileDirectlyInTheLanguagesFolder)
{
    const File folder (getLanguagesFolder());
    EXPECT_EQ (getSavedLanguageFile ("German"), folder.getChildFile ("German.language"));
    // An empty name, a parent or subfolder, an absolute path and a backslash each give the null
    // File, not a path outside the folder.
    for (auto* name : { "", "../German", "sub/German", "/etc/passwd", "..", "..\\German" })
        EXPECT_EQ (getSavedLanguageFile (name), File()) << name;
}

TEST (DesktopOpener, handsThePathOverAsOneArgumentWithoutAShell)
{
    TempFolder folder;
    const RecordingOpener opener (folder.get());
    const auto marker = folder.file ("touched");
    // A shell would end its quoted string at the embedded quote and run one of the two touch
    // commands, creating the marker. Handed over directly, the path arrives unchanged as the
    // single argument.
    const String path = "/tmp/a b\"; touch " + marker.getFullPathName() + "; echo \"$(touch " + marker.getFullPathName() + ").pdf";
    EXPECT_TRUE (openWithDesktop (path));
    EXPECT_EQ (opener.waitForArguments(), "1\n" + path + "\n");
    EXPECT_FALSE (marker.exists());
}
} // namespace
