/* The programmer's screenshots under docs/ (not run by ctest):
     LUMETRA_SCENE_DIR=$PWD/docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests
         --gtest_also_run_disabled_tests --gtest_filter='ProgrammerScene.DISABLED_*'
*/
#include "ProgrammerFixture.h"
#include "support/SceneLook.h"
#include "editors/AttributeEditors.h"
#include "editors/LeftTabbedArea.h"

namespace
{
// Renders the programmer window to PNG files, one per scene. Each test sets values through the
// real editor widgets on the fixture's patched show, then calls shoot, which selects the devices
// again, lets the window settle and writes the snapshot.
struct ProgrammerScene : ProgrammerFixture
{
    void shoot (const juce::String& fileName, std::vector<int> devices, int leftWidth = 300)
    {
        // An already open window is reused, so what the test set up in it stays in the picture.
        auto& w = getProgrammerWindow() != nullptr ? *getProgrammerWindow() : openProgrammer();
        select (devices);
        // leftWidth is three tenths of the window: 300 gives 1000 pixels, 420 gives 1400.
        w.setSize (leftWidth * 10 / 3, 760);
        JuceTestEnvironment::runFor (300);
        const auto image = w.createComponentSnapshot (w.getLocalBounds());
        juce::File out (juce::File (juce::SystemStats::getEnvironmentVariable (
                                        "LUMETRA_SCENE_DIR", juce::File::getCurrentWorkingDirectory().getFullPathName()))
                            .getChildFile (fileName));
        // FileOutputStream appends to an existing file, so without the delete a second run would
        // put the new image after the old one.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
};
} // namespace

TEST_F (ProgrammerScene, DISABLED_ParWithDimmerColourAndStrobe)
{
    const SceneLook look;
    openProgrammer();
    select ({ 1, 2 });
    auto& editors = panel().getAttributePanel().getEditors();
    // Relies on the par's editor order: a SimpleEditor first, a ColourEditor second.
    dynamic_cast<SimpleEditor*> (editors[0])->getSlider().setValue (200, juce::sendNotificationSync);
    auto& selector = dynamic_cast<ColourEditor*> (editors[1])->getSelector();
    // The values are set silently, then announced once and synchronously, so listeners have run
    // before the snapshot.
    selector.setColourValues (255, 90, 0, 0, 0, 0, 0, 0, juce::dontSendNotification);
    selector.sendSynchronousChangeMessage();
    shoot ("programmer-par.png", { 1, 2 });
}

TEST_F (ProgrammerScene, DISABLED_MovingHeadWithPanTiltAndSteppedChannels)
{
    const SceneLook look;
    openProgrammer();
    select ({ 3 });
    // Finds the editor by type, so its position in the list doesn't matter.
    for (auto* e : panel().getAttributePanel().getEditors())
        if (auto* position = dynamic_cast<PanTiltEditor*> (e))
        {
            position->getCanvas().setPanTilt16 (0xA000, 0x5800, true);
            position->refreshFromLayer();
        }
    shoot ("programmer-moving-head.png", { 3 }, 420);
}

TEST_F (ProgrammerScene, DISABLED_CmyWash)
{
    const SceneLook look;
    openProgrammer();
    select ({ 5 });
    for (auto* e : panel().getAttributePanel().getEditors())
        if (auto* colour = dynamic_cast<ColourEditor*> (e))
        {
            colour->getSelector().setColourValues (0, 0, 0, 0, 0, 40, 180, 220, juce::dontSendNotification);
            colour->getSelector().sendSynchronousChangeMessage();
        }
    shoot ("programmer-cmy-wash.png", { 5 });
}

TEST_F (ProgrammerScene, DISABLED_EffectParameters)
{
    const SceneLook look;
    openProgrammer();
    select ({ 1, 2, 6 });
    // A failed creation ends the test here, before any image is written.
    ASSERT_TRUE (panel().createEffect ("DimmerChase", { 2.0f, 80.0f }));
    shoot ("programmer-effect-parameters.png", { 1, 2, 6 });
}
