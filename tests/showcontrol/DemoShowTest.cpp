// The demo show generated beside the programs opens in show control and plays:
// its wash button brings the pars up on Art-Net to 127.0.0.1.
#include "ShowControlFixture.h"
#include "support/SceneLook.h"
#include "app/LoopbackReceiver.h"

TEST_F (ShowControlFixture, theDemoShowPlaysItsWashOnArtNet)
{
    const auto demo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Demo.lsf");
    ASSERT_TRUE (demo.existsAsFile());
    const auto show = folder.file ("Demo.lsf");
    ASSERT_TRUE (demo.copyFileTo (show));
    LoopbackReceiver node;
    runSql (show, "UPDATE Things SET Value = 'ARTNET|1|" + juce::String (node.port()) + "|127.0.0.1|0|0' WHERE Name = 'DmxOutput'");

    createWindow();
    ASSERT_TRUE (window().openShow (show));
    openWindow();
    EXPECT_EQ (grid().getTabNames()[0], "Demo");
    EXPECT_EQ (button (0).getButtonText(), "F1\nWarm wash");

    click (button (0));
    // Par 1: dimmer, red, green, blue, white.
    const auto packet = node.receiveUntil ([] (auto& p)
                                           { return p.size() == 530 && p[18] == 255 && p[19] == 255 && p[20] == 140; });
    ASSERT_EQ (packet.size(), 530u);
    EXPECT_EQ (packet[21], 0);
}

/* A manual scene for docs/show-control.png and docs/show-control-edit-mode.png: not run by ctest.
     LUMETRA_SCENE_OUT=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=ShowControlFixture.DISABLED_Scene
*/
TEST_F (ShowControlFixture, DISABLED_Scene)
{
    const SceneLook look;
    const auto show = folder.file ("Demo.lsf");
    ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Demo.lsf").copyFileTo (show));
    createWindow();
    ASSERT_TRUE (window().openShow (show));
    auto& sc = openWindow();
    sc.setBounds (0, 0, 1400, 900);
    sc.getVertPanel().bottomTabs->setCurrentTabIndex (1);
    click (button (0));
    click (button (5));
    const juce::File out (juce::SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "."));

    auto write = [&] (const char* name)
    {
        JuceTestEnvironment::runFor (1500);
        auto image = sc.createComponentSnapshot (sc.getLocalBounds());
        auto file = out.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };
    write ("show-control.png");

    setEditMode (true);
    click (button (2));
    click (button (6), juce::ModifierKeys::shiftModifier);
    write ("show-control-edit-mode.png");
}
