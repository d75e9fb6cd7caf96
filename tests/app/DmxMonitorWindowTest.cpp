// The "DMX Output" window: opened and closed by the main window's button, fed
// by the engine's frames, one universe per tab.
#include "MainWindowFixture.h"
#include "support/SceneLook.h"
#include "app/DmxMonitorWindow.h"
#include "app/GuiPalette.h"
#include "engine/DmxEngine.h"
#include "engine/PatchLoadedFlag.h"

namespace
{
// Drives the window with an engine in manual mode, where a frame runs when the test calls
// runFrame, so the levels to expect after each step are known. The window maker holds a pointer to
// this engine, so the window must be gone before the engine is destroyed.
struct DmxMonitorWindowTest : MainWindowFixture
{
    DmxMonitorWindowTest()
    {
        setToolWindowMaker (ToolWindowKind::dmxOutput, makeDmxMonitorWindowMaker (&engine));
        createWindow();
        EXPECT_TRUE (window().openShow (newShowFile ("Show.lsf"))); // the buttons need a show
        setPatchLoaded (true);
    }

    ~DmxMonitorWindowTest() override
    {
        deleteWindow(); // the window lets go of the engine before it goes
        // The flag outlives the fixture, so it is put back for the tests that run afterwards.
        setPatchLoaded (false);
    }

    // triggerClick only posts the click; the message loop has to run for a moment before the
    // window is there or gone.
    void click() { window().getButton (ToolWindowKind::dmxOutput).triggerClick(); JuceTestEnvironment::runFor (20); }
    bool buttonOn() { return window().getButton (ToolWindowKind::dmxOutput).getToggleState(); }
    // Gives null while the window is closed, since the cast of a null pointer is null. Fetch it
    // again after each click, because closing deletes the window.
    DmxMonitorWindow* monitor() { return dynamic_cast<DmxMonitorWindow*> (dmxMonitorWindow); }

    DmxEngine engine { DmxEngine::StartMode::manualFrames };
};

TEST_F (DmxMonitorWindowTest, ButtonOpensAndClosesTheWindow)
{
    click();
    ASSERT_NE (monitor(), nullptr);
    EXPECT_TRUE (buttonOn());
    EXPECT_TRUE (monitor()->isVisible());
    EXPECT_EQ (monitor()->getWindowKind(), 6);
    EXPECT_EQ (monitor()->getName(), "DMX Output");

    click();
    EXPECT_EQ (dmxMonitorWindow, nullptr);
    EXPECT_FALSE (buttonOn());
    engine.runFrame(); // no window receives it

    click();
    ASSERT_NE (monitor(), nullptr);
    // Closing from the window itself takes another path than the main window's button, yet it must
    // also clear the global pointer and switch the button off.
    monitor()->closeButtonPressed();
    EXPECT_EQ (dmxMonitorWindow, nullptr);
    EXPECT_FALSE (buttonOn());
    engine.runFrame();
}

TEST_F (DmxMonitorWindowTest, GridShowsTheLevelsOfTheLastFrame)
{
    click();
    ASSERT_NE (monitor(), nullptr);
    auto& grid = monitor()->getPanel().grid;
    engine.setDirectOverride (4, 255); // channel 5, under direct control
    engine.runFrame();

    const auto levels = grid.getLevels();
    EXPECT_EQ (levels[4], 255);
    EXPECT_EQ (levels[5], 0);

    auto image = grid.createComponentSnapshot (grid.getLocalBounds());
    // Samples one pixel inside the cell's left edge at half height, where a full level paints the
    // highlight and a zero level leaves the darker background. Channels count from 1 here but from
    // 0 in getLevels, so channel 5 is levels[4]. Alpha is forced to opaque to match the palette
    // colours.
    auto pixelAtLeftEdge = [&] (int channel) {
        auto cell = grid.getCellBounds (channel);
        return image.getPixelAt ((int) cell.getX() + 1, (int) cell.getCentreY()).withAlpha ((uint8) 255);
    };
    EXPECT_EQ (pixelAtLeftEdge (5), GuiPalette::highlightColour);
    EXPECT_EQ (pixelAtLeftEdge (6), GuiPalette::darkerColour);

    engine.clearDirectOverride (4);
    engine.runFrame();
    EXPECT_EQ (grid.getLevels()[4], 0);
}

TEST_F (DmxMonitorWindowTest, EachTabWatchesItsUniverse)
{
    click();
    ASSERT_NE (monitor(), nullptr);
    auto& panel = monitor()->getPanel();
    ASSERT_EQ (panel.getNumTabs(), universeCount);
    for (int u = 0; u < universeCount; ++u)
        EXPECT_EQ (panel.getTabNames()[u], "Univ " + String (u + 1));
    EXPECT_EQ (panel.grid.getUniverse(), 0);

    engine.setDirectOverride (7, 11);          // universe 1, channel 8
    // Universes have 512 channels, so index 1031 is 2 * 512 + 7, the eighth channel of the third.
    // Both overrides sit on channel 8, so the selected tab alone decides whether 11 or 128 is
    // shown.
    engine.setDirectOverride (1024 + 7, 128);  // universe 3, channel 8
    engine.runFrame();
    EXPECT_EQ (panel.grid.getLevels()[7], 11);

    panel.setCurrentTabIndex (2);
    EXPECT_EQ (panel.grid.getUniverse(), 2);
    engine.runFrame();
    EXPECT_EQ (panel.grid.getLevels()[7], 128);

    // Reopening starts on the first universe again.
    click();
    click();
    ASSERT_NE (monitor(), nullptr);
    EXPECT_EQ (monitor()->getPanel().grid.getUniverse(), 0);
}

TEST_F (DmxMonitorWindowTest, FramesFromTheEngineThreadReachTheGridUntilItCloses)
{
    // This engine runs frames on its own thread and replaces the fixture's in the window maker. It
    // is local to the test, so each round closes the window before the engine can go out of scope.
    DmxEngine running { DmxEngine::StartMode::startThread };
    setToolWindowMaker (ToolWindowKind::dmxOutput, makeDmxMonitorWindowMaker (&running));
    running.setDirectOverride (0, 99);
    for (int round = 0; round < 3; ++round)
    {
        click();
        ASSERT_NE (monitor(), nullptr);
        auto& grid = monitor()->getPanel().grid;
        // The frame comes from another thread at its own time, so the level is polled for up to
        // five seconds.
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return grid.getLevels()[0] == 99; }, 5000));
        monitor()->closeButtonPressed(); // while frames keep arriving
        EXPECT_EQ (dmxMonitorWindow, nullptr);
    }
}

/* A manual scene for docs/dmx-output-window.png: not run by ctest.
     LUMETRA_SCENE_OUT=docs/dmx-output-window.png xvfb-run -a build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=DmxMonitorWindowTest.DISABLED_Scene */
TEST_F (DmxMonitorWindowTest, DISABLED_Scene)
{
    const SceneLook look;
    click();
    ASSERT_NE (monitor(), nullptr);
    monitor()->setSize (720, 700);
    // Gives neighbouring channels clearly different levels: 0, 37, 74 and so on, wrapping at 256,
    // so channel 8 gets 259 % 256 = 3.
    for (int c = 0; c < 96; ++c)
        engine.setDirectOverride (c, (c * 37) % 256);
    engine.runFrame();
    // Releases channels 1, 6, 11 and so on after the frame. No further frame is run, so the
    // picture is taken with the levels of the frame above.
    for (int c = 0; c < 96; c += 5)
        engine.clearDirectOverride (c);
    JuceTestEnvironment::runFor (200);
    auto image = monitor()->createComponentSnapshot (monitor()->getLocalBounds());
    File out (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "dmx-output-window.png"));
    // FileOutputStream appends to an existing file, so an old picture is removed first.
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace
