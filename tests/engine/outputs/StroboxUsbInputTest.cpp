// Interface input (a Gx2's MIDI) is read from the device while the engine's
// frames are written to it and to other interfaces: a read that waits on its
// chip must never hold up a write, and a reconnect or a quit must never wait
// for such a read. The simulated chips keep real time: a read with nothing to
// take waits for the chip's latency timer, a write for its bytes at 250 kbaud.
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxInputSink.h"
#include "support/FakeSteadyClock.h"
#include "support/ScriptedDialogService.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
struct CountingSink final : StroboxInputSink
{
    void postMidiMessage (const juce::MidiMessage&) override { ++midi; }
    void postCtrlFunctionKey (bool) override {}
    std::atomic<int> midi { 0 };
};

// A plain interface with output only (55) and a Gx2 with MIDI input (901),
// both keeping a real chip's time, as engine outputs; a thread runs frames as
// the engine thread does. The connection's pauses take no time (fake clock).
struct StroboxUsbInput : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (SimulatedStrobox::install ("55:latency,901:gx2+latency"));
        plain = SimulatedStrobox::find (55);
        gx2 = SimulatedStrobox::find (901);
        setStroboxInputSink (&sink);
        connect();
        frames = std::thread ([this] {
            while (! stop)
            {
                engine.runFrame();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    void TearDown() override
    {
        stop = true;
        if (frames.joinable())
            frames.join();
        engine.clearOutputs();
        setStroboxInputSink (nullptr);
        SimulatedStrobox::uninstall();
    }

    void connect()
    {
        ASSERT_TRUE (buildDmxOutputs ({ "1|STROBOX|1|55", "2|STROBOX2|1|901|1" }, 8,
                                      [this] (std::unique_ptr<DmxOutput> o) { engine.addOutput (std::move (o)); }));
        ASSERT_EQ (engine.getOutputCount(), 2);
    }

    // Removes the outputs on another thread, as a reconnect or a quit does; a
    // removal that never ends leaves no way to go on.
    void removeOutputs()
    {
        std::atomic<bool> removed { false };
        std::thread remover ([&] {
            engine.clearOutputs();
            removed = true;
        });
        if (! waitFor ([&] { return removed.load(); }))
        {
            std::fprintf (stderr, "The outputs were not removed within 30 s: the program hangs\n");
            std::fflush (stderr);
            std::_Exit (1);
        }
        remover.join();
    }

    // Frames written to both interfaces and MIDI handed over, from now on.
    bool outputAndInputFlow (int newFrames, int newMidi)
    {
        const int plainFrames = plain->frameCount (6), gx2Frames = gx2->frameCount (6), midi = sink.midi;
        return waitFor ([&] {
            return plain->frameCount (6) >= plainFrames + newFrames && gx2->frameCount (6) >= gx2Frames + newFrames
                && sink.midi >= midi + newMidi;
        });
    }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    CountingSink sink;
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    SimulatedStrobox* plain = nullptr;
    SimulatedStrobox* gx2 = nullptr;
    std::atomic<bool> stop { false };
    std::thread frames;
};
} // namespace

TEST_F (StroboxUsbInput, aReadWaitingOnItsChipHoldsUpNoWriteToThatOrAnotherInterface)
{
    // The Gx2's input is idle: each of its reads waits for the chip's latency timer.
    ASSERT_TRUE (gx2->waitForBlockedReads (gx2->blockedReadCount() + 2, 30000));
    EXPECT_TRUE (waitFor ([&] {
        return plain->writesDuringReadLatencyOf (*gx2) > 0 && gx2->writesDuringReadLatencyOf (*gx2) > 0;
    })) << "writes to the plain interface during the Gx2's reads: " << plain->writesDuringReadLatencyOf (*gx2)
        << ", to the Gx2 itself: " << gx2->writesDuringReadLatencyOf (*gx2);
}

TEST_F (StroboxUsbInput, steadyMidiInputStarvesNoOutput)
{
    gx2->streamMidi (100); // as MIDI timecode does
    EXPECT_TRUE (outputAndInputFlow (20, 50)) << "frames: plain " << plain->frameCount (6) << ", Gx2 "
                                              << gx2->frameCount (6) << "; MIDI handed over: " << sink.midi;
}

TEST_F (StroboxUsbInput, aReconnectAndAQuitDuringInputEndAndOutputGoesOn)
{
    gx2->streamMidi (100);
    ASSERT_TRUE (waitFor ([&] { return gx2->streamedMidiCount() >= 20; })); // the input is being read
    removeOutputs(); // the reconnect's first half
    connect();
    EXPECT_TRUE (outputAndInputFlow (20, 50)) << "frames: plain " << plain->frameCount (6) << ", Gx2 "
                                              << gx2->frameCount (6) << "; MIDI handed over: " << sink.midi;
    removeOutputs(); // the quit
    EXPECT_FALSE (plain->isOpen());
    EXPECT_FALSE (gx2->isOpen());
}
