// The demo show generated beside the programs opens in show control and plays:
// its wash button brings the pars up on Art-Net to 127.0.0.1.
#include "ShowControlFixture.h"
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
