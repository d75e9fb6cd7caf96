/*
 * Drives DmxStroboxComms against simulated interfaces: serial matching, which message label
 * carries which universe, the replacement of frames not yet written, input handed to a sink, the
 * Gx2 memory commands and the lifetime of the driver library. The fixture installs a list of
 * simulated boxes, a test opens comms objects on them, and most checks look at the far end, at
 * what the simulator received. Sender and input threads run beside the test, so checks on them
 * wait with a time-out. Comms objects must go before the simulator is uninstalled, because their
 * threads still use it.
 */
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxInputSink.h"
#include "core/ConsoleLog.h"
#include "support/FakeSteadyClock.h"
#include "support/ScriptedDialogService.h"
#include "support/WaitFor.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <array>
#include <memory>
#include <mutex>

using Bytes = std::vector<uint8_t>;

namespace
{
// midi[i] arrived with stamps[i]. Whoever looks at the lists while events can still arrive has to
// hold the mutex, as the polling lambdas in the tests do.
struct RecordingSink final : StroboxInputSink
{
    void postMidiMessage (const juce::MidiMessage& m) override
    {
        std::lock_guard<std::mutex> l (mutex);
        // The raw pointer belongs to the message, so the bytes are copied before the call returns.
        midi.push_back (Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()));
        stamps.push_back (m.getTimeStamp());
    }
    void postCtrlFunctionKey (bool f2) override
    {
        std::lock_guard<std::mutex> l (mutex);
        keys.add (f2 ? "CTRL + F2" : "CTRL + F1");
    }
    std::mutex mutex;
    std::vector<Bytes> midi;
    std::vector<double> stamps;
    juce::StringArray keys;
};

// Neighbouring universes and different salts give different levels, so a frame taken from the
// wrong offset, or an older frame, cannot compare equal. The sum is cut to eight bits: with salt
// 3, universe 0 starts at level 3 and universe 1 at 31 + 512 + 3 = 546, stored as 34.
std::array<uint8_t, 4096> patternFrame (int salt)
{
    std::array<uint8_t, 4096> frame {};
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (uint8_t) ((i / 512) * 31 + i + (size_t) salt);
    return frame;
}

// The universe counts from 0 and has to stay below 4096 / 512 = 8, which is not checked here. For
// universe 2, levels 1024 to 1535 land in bytes 1 to 512.
Bytes universeMessage (const std::array<uint8_t, 4096>& frame, int universe)
{
    Bytes m (513, 0); // the start code, then the universe
    std::copy (frame.begin() + universe * 512, frame.begin() + universe * 512 + 512, m.begin() + 1);
    return m;
}

// Simulated interfaces with a fake clock, so connecting takes no real time.
struct StroboxComms : ::testing::Test
{
    // Returns void because the ASSERT macros need that. Emptying the log means that a later
    // takeLog() gives only lines written after the installation.
    void install (const char* list)
    {
        ASSERT_TRUE (SimulatedStrobox::install (list));
        takeLog();
    }

    // The order matters: destroying the comms objects ends their threads while the simulated back
    // end still exists. The sink is usually a local of the test body, so its pointer must not be
    // left for the next test.
    void TearDown() override
    {
        comms.clear();
        setStroboxInputSink (nullptr);
        SimulatedStrobox::uninstall();
    }

    // Bit 0 of the mask selects the first universe, bit 1 the second, bit 2 the third. Serial 0
    // accepts whichever box is found. The reference stays valid while the vector grows, since the
    // object lives behind a unique_ptr, but not after comms is cleared.
    DmxStroboxComms& add (int mask, int serial, bool midi)
    {
        comms.push_back (std::make_unique<DmxStroboxComms> (mask, serial, midi));
        return *comms.back();
    }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    std::vector<std::unique_ptr<DmxStroboxComms>> comms;
};
} // namespace

// One box with serial 987 is tried three ways: 0 accepts it, 987 matches it and 988 refuses it. A
// refused object still exists, but reports no connection and serial 0 instead of the serial it
// met.
TEST_F (StroboxComms, aWantedSerialIsAcceptedOnlyWhenItsBcdReplyMatches)
{
    install ("987:gx2");
    auto& any = add (1, 0, false);
    EXPECT_TRUE (any.isConnected());
    EXPECT_EQ (any.getSerialNumber(), 987);
    EXPECT_TRUE (any.isGx2Interface());
    comms.clear();

    EXPECT_TRUE (add (1, 987, false).isConnected());
    comms.clear();
    // Drops the lines of the two successful connections, so that startsWith below sees the third
    // attempt from its first line.
    takeLog();

    auto& other = add (1, 988, false);
    EXPECT_FALSE (other.isConnected());
    EXPECT_EQ (other.getSerialNumber(), 0);
    const auto log = takeLog();
    EXPECT_TRUE (log.startsWith ("Starting Brastel DMX USB interface comms\n")) << log;
    EXPECT_TRUE (log.contains ("Failed to connect to Brastel DMX USB interface\n")) << log;
    // The count covers the whole test, so it also shows that the two successful connections raised
    // no box.
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].kind, "notice");
    EXPECT_EQ (dialogs->boxes()[0].title, "Brastel hardware not found");
    EXPECT_EQ (dialogs->boxes()[0].text, "Failed to connect to DMX hardware.");
}

// Mask 6 is binary 110, so the first universe is not sent at all. Label 6 then carries the second
// universe, and the third needs the Gx2's label 163; on the plain box it is left out.
TEST_F (StroboxComms, mask6SendsTheSecondUniverseOnLabel6AndTheThirdOnLabel163OfAGx2Only)
{
    install ("987:gx2,55");
    auto& gx2 = add (6, 987, false);
    auto& plain = add (6, 55, false);
    ASSERT_TRUE (gx2.isConnected());
    ASSERT_TRUE (plain.isConnected());
    EXPECT_FALSE (plain.isGx2Interface());
    EXPECT_EQ (SimulatedStrobox::find (987)->portSettingsMidi(), 1); // port settings 1, 1 without MIDI

    const auto frame = patternFrame (3);
    gx2.setFrame (frame.data(), 4096);
    plain.setFrame (frame.data(), 4096);
    auto* gx2Sim = SimulatedStrobox::find (987);
    auto* plainSim = SimulatedStrobox::find (55);
    // setFrame() only hands the levels over and the sender thread writes them later, so every look
    // at lastFrame() has to come after a wait.
    ASSERT_TRUE (gx2Sim->waitForFrames (6, 1, 5000));
    ASSERT_TRUE (gx2Sim->waitForFrames (163, 1, 5000));
    ASSERT_TRUE (plainSim->waitForFrames (6, 1, 5000));
    EXPECT_EQ (gx2Sim->lastFrame (6), universeMessage (frame, 1));
    EXPECT_EQ (gx2Sim->lastFrame (163), universeMessage (frame, 2));
    EXPECT_EQ (plainSim->lastFrame (6), universeMessage (frame, 1));
    for (auto& m : plainSim->received())
        EXPECT_NE (m.label, 163);
}

TEST_F (StroboxComms, aNewerFrameReplacesOneNotYetWritten)
{
    install ("55");
    auto& box = add (1, 55, false);
    auto* sim = SimulatedStrobox::find (55);
    {
        // While another thread keeps the driver busy the sender thread cannot
        // write; three frames arrive meanwhile. (This thread may not hold the
        // driver lock itself: setting a frame takes the interface lock, which
        // comes first.)
        juce::WaitableEvent held, release;
        std::thread busy ([&] {
            // The event is signalled only once the lock is taken, so the three frames below are
            // certain to meet a busy driver.
            const ScopedRankedLock sl (getDriverLock());
            held.signal();
            release.wait (30000);
        });
        ASSERT_TRUE (held.wait (30000));
        for (int i = 1; i <= 3; ++i)
        {
            const auto frame = patternFrame (i);
            // Has to return while the driver is held. The release comes after the loop, so a
            // setFrame() that waited for the driver would stall until the busy thread's 30-second
            // limit.
            box.setFrame (frame.data(), 4096);
        }
        release.signal();
        // The thread uses both events by reference, so it must end before they leave this scope.
        busy.join();
    }
    EXPECT_TRUE (sim->waitForLastFrame (6, universeMessage (patternFrame (3), 0), 5000));
    // At most the frame taken before the others arrived, then the newest.
    EXPECT_LE (sim->frameCount (6), 2);
}

// Two objects with nothing to send: mask 0 selects no universe although the serial matches, and
// serial 5 is not among the installed boxes. Both accept setFrame() all the same. Connecting may
// exchange messages of its own, so the check is on the two DMX labels and not on an empty list.
TEST_F (StroboxComms, anUnconnectedInterfaceAndMaskZeroWriteNoFrame)
{
    install ("987:gx2");
    auto& none = add (0, 987, false);
    const auto frame = patternFrame (0);
    none.setFrame (frame.data(), 4096);
    auto& unconnected = add (1, 5, false);
    unconnected.setFrame (frame.data(), 4096);
    comms.clear(); // the sender threads end
    for (auto& m : SimulatedStrobox::find (987)->received())
        EXPECT_TRUE (m.label != 6 && m.label != 163) << m.label;
}

TEST_F (StroboxComms, midiInputAndRemoteKeysReachTheEventQueue)
{
    install ("987:gx2+keys");
    RecordingSink sink;
    setStroboxInputSink (&sink);
    auto& box = add (1, 0, true);
    ASSERT_TRUE (box.isConnected());
    ASSERT_TRUE (box.reportsRemoteKeys());
    EXPECT_EQ (SimulatedStrobox::find (987)->portSettingsMidi(), 2); // port settings 1, 2 with MIDI

    auto* sim = SimulatedStrobox::find (987);
    // From here the input thread reads the device. The two read calls below, made as the engine
    // would make them, pass on what it has collected.
    box.startInputReader();
    // The counts are totals since the start of the test, which is why the expected MIDI count goes
    // 1, 2, 2. The given time becomes the stamp of the messages passed on in that frame.
    const auto frames = [&] (uint32_t timeMicros, size_t midi, int keys) {
        // As the engine thread reads, every frame, until the input thread has handed it over.
        return waitFor ([&] {
            box.readMidiInput (timeMicros);
            box.readRemoteKeys();
            // Locked only after the two reads, because the sink's callbacks take the same
            // non-recursive mutex and may run on this thread.
            const std::lock_guard<std::mutex> l (sink.mutex);
            return sink.midi.size() == midi && sink.keys.size() == keys;
        });
    };
    sim->injectMidi ({ 0x90, 60, 100, 64 }); // a note-on and half of one in running status
    ASSERT_TRUE (frames (1'000'000, 1, 0)); // the frame time in microseconds
    // The missing velocity completes the second note. Status 0x90 carries over from the first,
    // giving 0x90, 64, 0, and the stamp is that of the completing frame: 2'500'000 microseconds,
    // or 2.5 seconds.
    sim->injectMidi ({ 0 });
    ASSERT_TRUE (frames (2'500'000, 2, 0));
    // 0xC000 gives CTRL + F1 and 0x8000 gives CTRL + F2. The 0x4000 between them posts nothing, so
    // three reports make two keys.
    sim->injectRemoteKey (0xC000);
    sim->injectRemoteKey (0x4000);
    sim->injectRemoteKey (0x8000);
    ASSERT_TRUE (frames (3'000'000, 2, 2));

    EXPECT_EQ (sink.midi, (std::vector<Bytes> { { 0x90, 60, 100 }, { 0x90, 64, 0 } }));
    EXPECT_EQ (sink.stamps, (std::vector<double> { 1.0, 2.5 })); // seconds
    EXPECT_EQ (sink.keys, juce::StringArray ({ "CTRL + F1", "CTRL + F2" }));
}

// With the libftdi back end an empty read waits for the chip's latency timer.
// The engine's frames never do: the interfaces' input threads read the devices.
TEST_F (StroboxComms, withTwoBlockingInterfacesTheEngineFramesNeverWaitForUsb)
{
    install ("901:gx2,902:keys");
    RecordingSink sink;
    setStroboxInputSink (&sink);
    auto* gx2 = SimulatedStrobox::find (901);
    auto* keys = SimulatedStrobox::find (902);
    {
        // The frames run on this thread through runFrame(), which gives the thread-id checks below
        // their meaning. The engine has its own scope so that its outputs are gone before the sink
        // is read without the mutex.
        DmxEngine engine { DmxEngine::StartMode::manualFrames };
        ASSERT_TRUE (buildDmxOutputs ({ "1|STROBOX2|1|901|1", "2|STROBOX|2|902" }, 8,
                                      [&] (std::unique_ptr<DmxOutput> output) { engine.addOutput (std::move (output)); }));
        ASSERT_EQ (engine.getOutputCount(), 2);
        // From now on each read with nothing to take blocks, as a chip's does by default.
        gx2->setReadLatency (16);
        keys->setReadLatency (16);
        // Waiting for two blocked reads on each box shows that the input threads are already
        // meeting the latency, again and again, before the first frame runs.
        ASSERT_TRUE (gx2->waitForBlockedReads (2, 30000));
        ASSERT_TRUE (keys->waitForBlockedReads (2, 30000));

        gx2->injectMidi ({ 0x90, 60, 100 });
        keys->injectRemoteKey (0xC000);
        int frameCount = 0;
        ASSERT_TRUE (waitFor ([&] {
            engine.runFrame(); // as the engine thread does
            ++frameCount;
            const std::lock_guard<std::mutex> l (sink.mutex);
            return sink.midi.size() == 1 && sink.keys.size() == 1;
        }));
        // This thread ran the frames, so a blocked read under its id would mean that a frame had
        // read the device itself.
        EXPECT_FALSE (gx2->hasBlockedIn (std::this_thread::get_id())) << "a frame waited for USB";
        EXPECT_FALSE (keys->hasBlockedIn (std::this_thread::get_id())) << "a frame waited for USB";
        EXPECT_TRUE (gx2->waitForFrames (6, 1, 30000));
        EXPECT_TRUE (keys->waitForFrames (6, 1, 30000));
        EXPECT_GE (frameCount, 1);
    }
    EXPECT_EQ (sink.midi, (std::vector<Bytes> { { 0x90, 60, 100 } }));
    EXPECT_EQ (sink.keys, juce::StringArray ({ "CTRL + F1" }));
}

TEST_F (StroboxComms, gx2MemoryCommands)
{
    install ("987:gx2");
    auto& box = add (1, 0, false);
    auto* sim = SimulatedStrobox::find (987);
    sim->setBusyReplies (3);

    // Both start at 9, so a call that succeeds without filling them in cannot pass for version
    // 5.2.
    juce::uint8 major = 9, minor = 9;
    EXPECT_TRUE (box.getFirmwareVersion (major, minor));
    EXPECT_EQ (major, 5);
    EXPECT_EQ (minor, 2);
    int blocks = 0;
    EXPECT_TRUE (box.getMemoryBlockCount (blocks));
    EXPECT_EQ (blocks, 16);

    // Fills two blocks of 0x10000 bytes. Erasing block 1 covers 0x10000 to 0x1FFFF: the byte just
    // before it keeps 0x11 and its first byte becomes 0xFF, the erased value.
    sim->setMemory (0, Bytes (0x20000, 0x11));
    EXPECT_TRUE (box.eraseMemoryBlock (1)); // waits through the busy replies
    EXPECT_EQ (sim->memory()[0xFFFF], 0x11);
    EXPECT_EQ (sim->memory()[0x10000], 0xFF);

    // 300 bytes make one full page of 256 and a rest of 44, so both the plain and the padded write
    // are met.
    juce::MemoryBlock image (300);
    for (int i = 0; i < 300; ++i)
        static_cast<uint8_t*> (image.getData())[i] = (uint8_t) (i * 7);
    // The position is input and output. At 0 the call writes bytes 0 to 255 and moves it to 256;
    // the next call writes the remaining 44 and sets -1, which tells the caller that the image is
    // complete.
    int position = 0;
    EXPECT_TRUE (box.writeMemoryBlock (position, image));
    EXPECT_EQ (position, 256);
    EXPECT_TRUE (box.writeMemoryBlock (position, image));
    EXPECT_EQ (position, -1);

    std::vector<SimulatedStrobox::Message> writes;
    // The simulator keeps other messages too, the erase among them. The size is tested first so
    // that an empty payload is not indexed.
    for (auto& m : sim->received())
        if (m.label == 138 && m.payload.size() > 4 && m.payload[0] == 'W')
            writes.push_back (m);
    ASSERT_EQ (writes.size(), 2u);
    const Bytes second = writes[1].payload;
    // Four command letters, four address bytes and a 256-byte page make 264. The address 00 01 00
    // 00 is 256 with the low byte first, and past the 44 remaining image bytes the page is filled
    // with 0xFF.
    ASSERT_EQ (second.size(), 264u);
    EXPECT_EQ (Bytes (second.begin(), second.begin() + 8), (Bytes { 'W', 'R', 'I', 'T', 0x00, 0x01, 0x00, 0x00 }));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (second[8 + (size_t) i], i < 44 ? (uint8_t) ((256 + i) * 7) : 0xFF) << i;

    Bytes readBack (512, 0);
    EXPECT_TRUE (box.readMemory (readBack.data(), 512));
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (readBack[(size_t) i], i < 300 ? (uint8_t) (i * 7) : 0xFF) << i;

    // The fill value shows how far the call writes. Byte 141 holds 141 * 7 = 987, cut to 0xDB, so
    // it cannot be mistaken for the 0xAA beside it.
    Bytes header (256, 0xAA);
    EXPECT_TRUE (box.readShowHeader (header.data()));
    EXPECT_EQ (header[141], (uint8_t) (141 * 7));
    EXPECT_EQ (header[142], 0xAA); // the caller's bytes after 142 stay

    EXPECT_TRUE (box.startShow());
    EXPECT_TRUE (sim->isShowRunning());
    EXPECT_TRUE (box.stopShow());
    EXPECT_FALSE (sim->isShowRunning());
}

// The box is connected, so these refusals come from its kind and not from a missing connection.
TEST_F (StroboxComms, memoryCommandsNeedAGx2)
{
    install ("55");
    auto& plain = add (1, 0, false);
    ASSERT_TRUE (plain.isConnected());
    juce::uint8 major, minor;
    int blocks = 0, position = 0;
    EXPECT_FALSE (plain.getFirmwareVersion (major, minor));
    EXPECT_FALSE (plain.getMemoryBlockCount (blocks));
    EXPECT_FALSE (plain.eraseMemoryBlock (0));
    EXPECT_FALSE (plain.writeMemoryBlock (position, juce::MemoryBlock (10)));
}

TEST_F (StroboxComms, theDriverLibraryIsLoadedWithTheFirstInterfaceAndUnloadedWithTheLast)
{
    install ("987:gx2,55");
    // The count is compared with its value at the start, because other tests in the same process
    // load the library as well. Two interfaces raise it by one, since the second shares what the
    // first loaded.
    const int loadsBefore = getD2xxLibraryLoadCount();
    EXPECT_FALSE (isD2xxLibraryLoaded());
    add (1, 987, false);
    add (1, 55, false);
    EXPECT_TRUE (isD2xxLibraryLoaded());
    EXPECT_EQ (getD2xxBackendName(), "simulated");
    EXPECT_EQ (DmxStroboxComms::getInstanceCount(), 2);

    // Removes the object that caused the load, which shows that the library depends on the number
    // of interfaces left and not on the one that came first.
    comms.erase (comms.begin());
    EXPECT_TRUE (isD2xxLibraryLoaded());
    comms.clear();
    EXPECT_FALSE (isD2xxLibraryLoaded());
    EXPECT_EQ (DmxStroboxComms::getInstanceCount(), 0);
    EXPECT_EQ (getD2xxLibraryLoadCount(), loadsBefore + 1);
}

TEST_F (StroboxComms, anUnpluggedInterfaceIsLoggedOnceAndTheOtherKeepsReceiving)
{
    install ("987:gx2,55");
    auto& first = add (1, 987, false);
    auto& second = add (1, 55, false);
    auto* firstSim = SimulatedStrobox::find (987);
    auto* secondSim = SimulatedStrobox::find (55);
    takeLog();

    firstSim->setUnplugged (true);
    for (int i = 1; i <= 3; ++i)
    {
        const auto frame = patternFrame (i);
        first.setFrame (frame.data(), 4096);
        second.setFrame (frame.data(), 4096);
        // Waiting in each round makes the sender try all three frames. Without it a newer frame
        // could replace an unwritten one, and fewer refusals would put the single log line to the
        // test.
        ASSERT_TRUE (firstSim->waitForRefusedWrites (i, 5000));
        ASSERT_TRUE (secondSim->waitForFrames (6, i, 5000));
        first.readMidiInput (0);
        first.readRemoteKeys();
    }
    comms.clear(); // the sender threads have ended: every line they logged is in
    // The whole log is compared, so a second line from a later write, or from the reads of the
    // unplugged box, would fail here.
    EXPECT_EQ (takeLog(), "Brastel DMX USB interface 987 stopped responding; "
                          "DMX output to it has stopped until the outputs are reconnected\n");
    EXPECT_EQ (secondSim->lastFrame (6), universeMessage (patternFrame (3), 0));
    EXPECT_EQ (firstSim->frameCount (6), 0);
}

TEST_F (StroboxComms, withoutSimulatedInterfacesRealOnesAreLookedForThroughLibftdi)
{
    // Without an interface plugged in, the search ends after five seconds (of the fake clock).
    ASSERT_TRUE (loadD2xxLibrary());
    // A real device would make the outcome depend on the machine, so the test goes on only when
    // none is listed.
    uint32_t devices = 0;
    if (ftListDevices (devices) == ftOk && devices > 0)
    {
        // GTEST_SKIP returns from the test, so the library loaded above has to be released first.
        unloadD2xxLibrary();
        GTEST_SKIP() << "FTDI devices are plugged into this machine";
    }
    takeLog();
    auto& box = add (1, 0, false);
    EXPECT_EQ (getD2xxBackendName(), "libftdi1");
    EXPECT_FALSE (box.isConnected());
    EXPECT_TRUE (takeLog().contains ("Failed to connect to Brastel DMX USB interface"));
    EXPECT_EQ (dialogs->count(), 1u);
}
