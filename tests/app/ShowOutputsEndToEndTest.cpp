// A show opened through the main window drives its DMX outputs: the engine's
// own thread sends frames to a simulated Strobox and Art-Net to 127.0.0.1.
#include "LoopbackReceiver.h"
#include "MainWindowFixture.h"
#include "app/ConnectProgressDialog.h"
#include "core/ModalLoops.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/SimulatedStrobox.h"

#include <cstdlib>

namespace
{
struct ShowOutputs : MainWindowFixture
{
    ~ShowOutputs() override
    {
        deleteWindow(); // the engine and its outputs go before the simulated interfaces
        SimulatedStrobox::uninstall();
        unsetenv ("LUMETRA_SIMULATED_STROBOX");
    }

    juce::File showWithOutput (const juce::String& row)
    {
        auto file = newShowFile ("Outputs.lsf");
        runSql (file, "INSERT INTO Things (Name, Value) VALUES ('DmxOutput', '" + row + "')");
        return file;
    }
};
} // namespace

TEST_F (ShowOutputs, aStroboxRowMakesTheEngineSendFramesToTheInterface)
{
    // The driver layer finds the simulated interface through the environment, as a demo run of the program does.
    setenv ("LUMETRA_SIMULATED_STROBOX", "987", 1);
    const auto show = showWithOutput ("STROBOX|1|987");
    createWindow();
    ASSERT_TRUE (window().openShow (show));
    EXPECT_EQ (window().getConnectProgress().getLastTitle(), "Connecting to Brastel DMX hardware");
    EXPECT_FALSE (hasBox ("No hardware configured"));

    auto* engine = DmxEngine::getInstanceWithoutCreating();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->getOutputCount(), 1);
    engine->setDirectOverride (0, 123); // universe 1, channel 1
    std::vector<juce::uint8> expected (513, 0);
    expected[1] = 123;
    auto* strobox = SimulatedStrobox::find (987);
    ASSERT_NE (strobox, nullptr);
    EXPECT_TRUE (strobox->waitForLastFrame (6, expected, 5000));
}

TEST_F (ShowOutputs, anArtNetRowMakesTheEngineSendPacketsToTheNode)
{
    LoopbackReceiver receiver;
    const auto show = showWithOutput ("ARTNET|1|" + juce::String (receiver.port()) + "|127.0.0.1|0|0");
    createWindow();
    ASSERT_TRUE (window().openShow (show));

    DmxEngine::getInstanceWithoutCreating()->setDirectOverride (4, 77); // universe 1, channel 5
    const auto packet = receiver.receiveUntil ([] (auto& p) { return p.size() == 530 && p[18 + 4] == 77; });
    ASSERT_EQ (packet.size(), 530u);
    EXPECT_EQ (juce::String ((const char*) packet.data(), 7), "Art-Net");
    EXPECT_EQ (packet[14] | (packet[15] << 8), 0); // universe 1
}

// A quit while the show's interface is looked for (the show opening at start-up
// or handed over) cancels the search: the loop counts as modal, so nothing is
// deleted under it, the task stops at once, and no box says the interface is missing.
TEST_F (ShowOutputs, aQuitWhileTheInterfaceIsLookedForStopsTheSearchAndSaysNothingMissing)
{
    setenv ("LUMETRA_SIMULATED_STROBOX", "987", 1);
    const auto show = showWithOutput ("STROBOX|1|55"); // not the interface there is: five seconds of searching
    createWindow();
    struct QuitWhenConnecting final : juce::Timer
    {
        explicit QuitWhenConnecting (const ConnectProgressDialog& d) : dialog (d) { startTimer (5); }
        void timerCallback() override
        {
            if (dialog.getLastTitle().isEmpty())
                return;
            stopTimer();
            loopCounted = isModalLoopRunning();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            cancelModalLoops();
        }
        const ConnectProgressDialog& dialog;
        bool loopCounted = false;
    } quit (window().getConnectProgress());

    ASSERT_TRUE (window().openShow (show));
    EXPECT_TRUE (quit.loopCounted);
    EXPECT_FALSE (hasBox ("Brastel hardware not found"));
    EXPECT_FALSE (consoleText().contains ("Failed to connect")) << consoleText();
    EXPECT_FALSE (SimulatedStrobox::find (987)->isOpen());
}

// A quit while a box of the opening is up (the unknown-fixtures question, the first device without
// fixture data) ends the opening there: no box comes after it, the show is neither recorded nor
// left half open, and its outputs are not built.
TEST_F (ShowOutputs, aQuitDuringTheOpeningsBoxesEndsTheOpeningBeforeItsOutputs)
{
    LoopbackReceiver node;
    const auto show = showWithOutput ("ARTNET|1|" + juce::String (node.port()) + "|127.0.0.1|0|0");
    for (int device : { 1, 2, 3 })
        runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                      "VALUES (" + juce::String (987650 + device) + ", 'Unknown spot', 0, " + juce::String (device * 20)
                          + ", " + juce::String (device) + ")");
    createWindow();
    const std::pair<size_t, juce::String> cases[] = {
        { 1, "Unknown fixtures" },
        { 2, "Unknown fixtures | Error" },
    };
    for (auto& [quitAtBox, boxes] : cases)
    {
        SCOPED_TRACE ("quit at box " + juce::String ((int) quitAtBox));
        dialogs->clear();
        size_t asked = 0;
        dialogs->whileShown = [&, at = quitAtBox] {
            if (++asked != at)
                return;
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            cancelModalLoops();
        };
        EXPECT_FALSE (window().openShow (show));
        dialogs->whileShown = nullptr;

        EXPECT_EQ (titles().joinIntoString (" | "), boxes);
        EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
        EXPECT_EQ (getAppSetting ("lastShow"), juce::String());
        auto* engine = DmxEngine::getInstanceWithoutCreating();
        EXPECT_EQ (engine != nullptr ? engine->getOutputCount() : 0, 0);
        quitDecided (true); // refused: the next case starts without a quit pending
    }
}
