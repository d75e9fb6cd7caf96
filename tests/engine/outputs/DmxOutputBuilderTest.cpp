/*
 * Follows output rows until their bytes arrive at a device, first through buildDmxOutputs and then
 * through DmxEngine::configureOutputs with rows stored in a show database. Simulated Strobox
 * interfaces and a loopback receiver stand at the far end, while scripted dialogs record what the
 * operator is told. The progress window, the simulated interfaces, the database and the frame rate
 * are shared by the whole process, so the fixtures put them back when a test ends. Outputs are
 * cleared before the simulated interfaces are uninstalled.
 */
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/ArtNetOutput.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxConnectTask.h"
#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"
#include "engine/PatchLoadedFlag.h"
#include "core/ConsoleLog.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "database/ShowFileHelpers.h"
#include "support/FakeSteadyClock.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <thread>

using namespace juce;

namespace
{
// Stands in for the progress window and notes whether another thread could take
// the output lock while the interface was being connected.
struct LockProbeWindow final : ConnectProgressWindow
{
    // The task connects on its own thread while a third thread tries the lock, because the
    // question is whether a thread other than the builder's could get it. The builder's thread
    // stays in this call until both have finished.
    void runModally (StroboxConnectTask& task, const String&) override
    {
        task.startThread();
        std::thread other ([this] {
            if (getOutputLock().tryEnter())
            {
                lockFreeWhileConnecting = true;
                getOutputLock().exit();
            }
        });
        // Joining first orders the other thread's write to the plain bool before the test reads
        // it. The wait that follows has no time limit, as -1 means forever in JUCE.
        other.join();
        task.waitForThreadToExit (-1);
        ++runs;
    }

    // Stays true once one probe has got the lock, also when the window runs several times.
    bool lockFreeWhileConnecting = false;
    int runs = 0;
};

struct OutputBuilderFixture : ::testing::Test
{
    ~OutputBuilderFixture() override
    {
        // The outputs go while the simulated interfaces they talk to are still installed. The
        // window pointer is reset because the window is a local of the test body and has already
        // been destroyed here.
        outputs.clear();
        setConnectProgressWindow (nullptr);
        SimulatedStrobox::uninstall();
    }

    bool build (const StringArray& rows)
    {
        // The callback takes the output lock just to append the finished output. Holding it around
        // the whole build would make LockProbeWindow report a blocked lock.
        return buildDmxOutputs (rows, 8, [this] (std::unique_ptr<DmxOutput> o) {
            const ScopedRankedLock sl (getOutputLock());
            outputs.push_back (std::move (o));
        });
    }

    // Gives null for an index past the end as well as for an output of another type, so one check
    // against null covers both position and kind.
    template <typename Output>
    Output* outputAt (size_t i) { return i < outputs.size() ? dynamic_cast<Output*> (outputs[i].get()) : nullptr; }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    std::vector<std::unique_ptr<DmxOutput>> outputs;
};
} // namespace

TEST_F (OutputBuilderFixture, rowsBecomeOutputsInRowOrderAndMalformedRowsAreRefused)
{
    ASSERT_TRUE (SimulatedStrobox::install ("987:gx2"));
    LoopbackReceiver receiver;
    const String artNetRow = "3|ARTNET|6|" + String (receiver.port()) + "|127.0.0.1|9|16";
    takeLog();

    // Two of the four rows yield outputs: the first is refused for the address part 300, and
    // DMXUSB is skipped without a box. The two that remain keep their order, so Art-Net is at
    // index 0 and the Strobox at index 1.
    ASSERT_TRUE (build ({ "1|ARTNET|1|6454|10.0.0.300|0|0", artNetRow, "2|DMXUSB|1", "4|STROBOX2|3|987|0" }));
    ASSERT_EQ (outputs.size(), 2u);
    ASSERT_NE (outputAt<ArtNetOutput> (0), nullptr);
    ASSERT_NE (outputAt<DmxStroboxComms> (1), nullptr);
    EXPECT_TRUE (outputAt<DmxStroboxComms> (1)->isConnected());
    const auto log = takeLog();
    EXPECT_TRUE (log.startsWith ("DMX output row \"1|ARTNET|1|6454|10.0.0.300|0|0\" refused: ")) << log;
    // Mask 6 has bits 1 and 2 set, hence universes 2 and 3.
    EXPECT_TRUE (log.contains ("Starting Art-Net (unicast universe 2,3 to node 127.0.0.1 port ")) << log;
    // The operator is told in a box that does not wait, naming the row.
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].kind, "notice");
    EXPECT_EQ (dialogs->boxes()[0].title, "DMX output not started");
    EXPECT_TRUE (dialogs->boxes()[0].text.contains ("\"1|ARTNET|1|6454|10.0.0.300|0|0\" refused")) << dialogs->boxes()[0].text;

    std::array<uint8, 4096> frame {};
    // Each channel holds the 1-based number of its universe, so a received byte tells where it
    // came from: channels 0 to 511 hold 1, 512 to 1023 hold 2.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (uint8) (i / 512 + 1);
    for (auto& o : outputs)
        o->sendFrame (frame.data(), 4096);

    // First universe 16 plus the 0-based universes 1 and 2 gives 17 and 18.
    for (int expectedPortAddress : { 17, 18 })
    {
        const auto packet = receiver.receive();
        ASSERT_EQ (packet.size(), 530u);
        EXPECT_EQ (packet[13], 9);
        EXPECT_EQ (packet[14] | (packet[15] << 8), expectedPortAddress);
        EXPECT_EQ (packet[18], expectedPortAddress - 15); // universe 2 holds 2s, universe 3 holds 3s
    }
    auto* sim = SimulatedStrobox::find (987);
    // Waits for the 163 frame before either frame is read. Index 0 is the start code, so index 1
    // is channel 1: universe 1 is expected under 6 and universe 2 under 163.
    ASSERT_TRUE (sim->waitForFrames (163, 1, 5000));
    EXPECT_EQ (sim->lastFrame (6)[1], 1);
    EXPECT_EQ (sim->lastFrame (163)[1], 2);
}

TEST_F (OutputBuilderFixture, withoutRowsTheUserIsToldThatNothingWillBeTransmitted)
{
    EXPECT_FALSE (build ({}));
    EXPECT_TRUE (outputs.empty());
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].kind, "notice") << "the player's unattended start does not wait for a click";
    EXPECT_EQ (dialogs->boxes()[0].title, "No hardware configured");
    EXPECT_TRUE (dialogs->boxes()[0].text.startsWith ("No DMX output connections are defined for this show"));
}

TEST_F (OutputBuilderFixture, theOutputLockIsFreeWhileAnInterfaceConnects)
{
    ASSERT_TRUE (SimulatedStrobox::install ("987:gx2,55"));
    LockProbeWindow window;
    setConnectProgressWindow (&window);
    LoopbackReceiver receiver; // never the Art-Net port: tests run in parallel
    ASSERT_TRUE (build ({ "1|ARTNET|1|" + String (receiver.port()) + "|127.0.0.1|0|0", "2|STROBOX|1|55",
                          "3|STROBOX2|2|987|1" }));
    // Two of the three rows are Strobox rows; the Art-Net row opens no progress window.
    EXPECT_EQ (window.runs, 2);
    EXPECT_TRUE (window.lockFreeWhileConnecting);
    ASSERT_EQ (outputs.size(), 3u);
    // The interfaces were installed as 987, 55, but the outputs follow the rows, so 55 comes
    // first.
    EXPECT_EQ (outputAt<DmxStroboxComms> (1)->getSerialNumber(), 55);
    EXPECT_EQ (outputAt<DmxStroboxComms> (2)->getSerialNumber(), 987);
}

// The engine with a show: its rows become the engine's outputs, which follow the engine's frames.
struct EngineOutputsFixture : ::testing::Test
{
    EngineOutputsFixture()
    {
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow. The engine member is already constructed when the show is
        // created here.
        EXPECT_TRUE (HalvixDatabase::getInstance()->create (folder.file ("show.lsf").getFullPathName()));
        DmxEngine::setFrameRate (24.0);
        setPatchLoaded (true);
    }

    ~EngineOutputsFixture() override
    {
        // The engine is destroyed only after this body, so its outputs are cleared by hand while
        // the simulated interfaces still exist.
        engine.clearOutputs();
        setPatchLoaded (false);
        DmxEngine::setFrameRate (24.0);
        HalvixDatabase::deleteInstance();
        SimulatedStrobox::uninstall();
    }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    TempFolder folder;
    // Frames run when the test calls runFrame, so each frame can be matched with the packet it
    // caused. Being declared last, the engine is destroyed before the folder.
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
};

TEST_F (EngineOutputsFixture, artNetAndStroboxOutputsFollowTheEnginesFrames)
{
    ASSERT_TRUE (SimulatedStrobox::install ("987"));
    LoopbackReceiver receiver;
    // Stored without the leading row id that the rows given to buildDmxOutputs carry.
    ThingModel::addValue ("DmxOutput", "ARTNET|2|" + String (receiver.port()) + "|127.0.0.1|0|7");
    ThingModel::addValue ("DmxOutput", "STROBOX|1|987");
    ThingModel::setStringValue ("DmxRefreshRate", "30.0");
    engine.configureOutputs();
    EXPECT_EQ (engine.getOutputCount(), 2);
    EXPECT_EQ (DmxEngine::getFrameRate(), 30.0);

    // Two different levels show that the second frame carries new values and does not repeat the
    // first.
    for (int level : { 10, 200 })
    {
        engine.setDirectOverride (0, level);           // universe 1, channel 1
        // Channels are numbered from 0 across universes, so this is 1023, the last channel of
        // universe 2.
        engine.setDirectOverride (512 + 511, level + 1); // universe 2, channel 512
        engine.runFrame();

        const auto packet = receiver.receive();
        ASSERT_EQ (packet.size(), 530u);
        EXPECT_EQ (packet[14] | (packet[15] << 8), 8); // first universe 7 + universe 2
        // Mask 2 sends universe 2 alone, and its data starts after the 18 header bytes. The other
        // channels must be 0, so universe 1's level must not turn up here.
        std::vector<uint8> expected (512, 0);
        expected[511] = (uint8) (level + 1);
        EXPECT_EQ (std::vector<uint8> (packet.begin() + 18, packet.end()), expected);

        std::vector<uint8> strobox (513, 0); // start code, then universe 1
        strobox[1] = (uint8) level;
        EXPECT_TRUE (SimulatedStrobox::find (987)->waitForLastFrame (6, strobox, 5000));
    }
}

TEST_F (EngineOutputsFixture, aShowWithoutOutputRowsKeepsItsRateAndHasNoOutputs)
{
    ThingModel::setStringValue ("DmxRefreshRate", "30.0");
    engine.configureOutputs();
    EXPECT_EQ (engine.getOutputCount(), 0);
    // The stored 30.0 is not applied when there are no output rows.
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);
    EXPECT_EQ (dialogs->count(), 1u);
}

// A show's rows of any length: the log and the box quote them cut short (the
// console and the box lay out a long text for minutes), and are read as before.
TEST_F (EngineOutputsFixture, rowsOfAnyLengthAreQuotedShort)
{
    LoopbackReceiver receiver;
    LogCapture log;
    ThingModel::addValue ("DmxOutput", "ARTNET|1|" + String (receiver.port()) + "|127.0.0.1|0|0");
    ThingModel::addValue ("DmxOutput", "ARTNET|" + String::repeatedString ("9", 100000));
    // Makes 80000 characters with many separators, which cannot be read as a rate.
    ThingModel::setStringValue ("DmxRefreshRate", String::repeatedString ("1|", 40000));
    engine.configureOutputs();

    // The short row still becomes an output although the row after it is refused; that refusal
    // accounts for the single box.
    EXPECT_EQ (engine.getOutputCount(), 1);
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0); // not a number: the rate stays
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_LT (dialogs->boxes()[0].text.length(), 1000);
    const auto lines = log.lines();
    for (const char* quoted : { "DMX output row \"", "DMX refresh rate row \"" })
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [quoted] (const String& l) { return l.startsWith (quoted); }))
            << quoted;
    // Checks all captured lines, so a long row quoted in some other message would fail too.
    for (auto& line : lines)
        EXPECT_LT (line.length(), 400) << line.substring (0, 80);
}
