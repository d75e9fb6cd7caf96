/* Manual scenes for the screenshots under docs/: not run by ctest.
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1280x900x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter='PreferencesScene.DISABLED_*'
*/
#include "PreferencesTestSupport.h"
#include "support/SceneLook.h"

namespace
{
using PreferencesScene = PreferencesFixture;

// Saves what the component paints as a PNG. The folder in LUMETRA_SCENE_DIR is resolved against
// the working directory, so "docs" means docs/ below it, and without the variable the picture
// lands in the working directory itself.
void writeSnapshot (Component& c, const String& name)
{
    // Lets pending layout and repaint messages run before the picture is taken.
    JuceTestEnvironment::runFor (300);
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                  .getChildFile (name));
    // FileOutputStream appends to an existing file, so an old picture left in place would keep its
    // bytes in front of the new ones.
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}

TEST_F (PreferencesScene, DISABLED_fourPagesAndTheConnectionDialog)
{
    const SceneLook look;
    // The outputs and the mapping are stored before open() builds the pages that are to show them.
    ThingModel::addValue ("DmxOutput", "ARTNET|3|6454|192.168.1.20|0|0");
    ThingModel::addValue ("DmxOutput", "ARTNET|4|6454|255.255.255.255|0|2");
    ThingModel::addValue ("DmxOutput", "STROBOX2|48|987|0");
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO EventMappings (Source, Event, Action, ActionParam) VALUES (2, '144:60:100', 1, 'GO')");
    auto& w = open();
    const char* names[] = { "preferences-general.png", "preferences-dmx-outputs.png", "preferences-audio-midi.png", "preferences-remote-control.png" };
    for (int tab = 0; tab < 4; ++tab)
    {
        panel().setCurrentTabIndex (tab);
        writeSnapshot (w, names[tab]);
    }

    // Repeats the values of the first ARTNET row above.
    HwEditWindow dialog (engine, 0, HwEditWindow::artNet, 3, 6454, 0, 0, false, "192.168.1.20", {}, false);
    dialog.setSize (420, 480);
    dialog.setVisible (true);
    writeSnapshot (dialog, "preferences-connection-properties.png");
}
} // namespace
