/*
 * Runs output rows through DmxOutputList, which sorts the resulting outputs into one list for
 * Art-Net and one for Strobox, and checks what is sent, refused and reported. The fixture owns the
 * lock that the list is given, and the probe window tries that same lock while an interface
 * connects. Rows come straight from the test or, in the last test, from a show database through
 * configureFromShow. The received bytes show which universe reached which device.
 */
#include "engine/outputs/DmxOutputList.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxConnectTask.h"
#include "app/ConsoleLog.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "database/ShowFileHelpers.h"
#include "support/FakeSteadyClock.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <array>
#include <thread>

using namespace juce;

namespace
{
class LoopbackReceiver
{
public:
    // Port 0 lets the system pick a free port, so tests running in parallel do not compete for
    // one.
    LoopbackReceiver() { EXPECT_TRUE (socket.bindToPort (0, "127.0.0.1")); }
    int port() const { return socket.getBoundPort(); }

    // Returns an empty vector after 2 seconds without a datagram or on a socket error, so the
    // caller's size check fails and the test does not hang.
    std::vector<uint8> receive()
    {
        if (socket.waitUntilReady (true, 2000) != 1)
            return {};
        std::vector<uint8> data (2048);
        // A failed read returns a negative number; without jmax the cast to size_t would turn it
        // into a huge size. The 2048 bytes leave ample room for a 530-byte packet.
        data.resize ((size_t) jmax (0, socket.read (data.data(), (int) data.size(), false)));
        return data;
    }

private:
    DatagramSocket socket { false };
};

String takeLog()
{
    String text;
    takeStartupText (text);
    return text;
}

// Stands in for the progress window and notes whether another thread could take
// the output lock while the interface was being connected.
struct LockProbeWindow final : ConnectProgressWindow
{
    explicit LockProbeWindow (CriticalSection& l) : lock (l) {}

    void runModally (StroboxConnectTask& task, const String&) override
    {
        task.startThread();
        // JUCE's CriticalSection is re-entrant: tryEnter on the calling thread would succeed even
        // if that thread held the lock, so another thread has to try.
        std::thread other ([this] {
            if (lock.tryEnter())
            {
                lockFreeWhileConnecting = true;
                lock.exit();
            }
        });
        other.join();
        task.waitForThreadToExit (-1);
        ++runs;
    }

    // Must be the very lock the output list was given, otherwise the probe says nothing about it.
    CriticalSection& lock;
    bool lockFreeWhileConnecting = false;
    int runs = 0;
};

struct OutputListFixture : ::testing::Test
{
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the list is emptied here while the
        // simulated interfaces still exist. A window set by the test body is gone by now, hence
        // the null.
        outputs.clear();
        setConnectProgressWindow (nullptr);
        SimulatedStrobox::uninstall();
    }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    // Declared before outputs, which is constructed with it, and so destroyed after it.
    CriticalSection outputLock;
    DmxOutputList outputs { outputLock };
};
} // namespace

TEST_F (OutputListFixture, rowsBecomeOutputsInRowOrderAndMalformedRowsAreRefused)
{
    ASSERT_TRUE (SimulatedStrobox::install ("987:gx2"));
    LoopbackReceiver receiver;
    const String artNetRow = "3|ARTNET|6|" + String (receiver.port()) + "|127.0.0.1|9|16";
    // Drops older text, as the check below expects the refusal to be the first line.
    takeLog();

    ASSERT_TRUE (outputs.configure ({ "1|ARTNET|1|6454|10.0.0.300|0|0", artNetRow, "2|DMXUSB|1",
                                      "4|STROBOX2|3|987|0" }));
    ASSERT_EQ (outputs.artNetOutputs.size(), 1u);
    ASSERT_EQ (outputs.stroboxOutputs.size(), 1u);
    EXPECT_TRUE (outputs.stroboxOutputs[0]->isConnected());
    const auto log = takeLog();
    EXPECT_TRUE (log.startsWith ("DMX output row \"1|ARTNET|1|6454|10.0.0.300|0|0\" refused: ")) << log;
    EXPECT_TRUE (log.contains ("Starting Art-Net (unicast universe 2,3 to node 127.0.0.1 port ")) << log;

    std::array<uint8, 4096> frame {};
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (uint8) (i / 512 + 1);
    {
        // The caller holds the output lock across both calls, so reading and sending form one step
        // for other threads that take it.
        const ScopedLock sl (outputLock);
        outputs.readInput (0);
        outputs.sendFrame (frame.data());
    }
    for (int expectedPortAddress : { 17, 18 })
    {
        const auto packet = receiver.receive();
        ASSERT_EQ (packet.size(), 530u);
        EXPECT_EQ (packet[13], 9);
        // The Port-Address is put together low byte first: 17 arrives as 17, 0. The loop starts at
        // 17 because mask 6 begins with 0-based universe 1, added to first universe 16.
        EXPECT_EQ (packet[14] | (packet[15] << 8), expectedPortAddress);
        EXPECT_EQ (packet[18], expectedPortAddress - 15); // universe 2 holds 2s, universe 3 holds 3s
    }
    auto* sim = SimulatedStrobox::find (987);
    ASSERT_TRUE (sim->waitForFrames (163, 1, 5000));
    EXPECT_EQ (sim->lastFrame (6)[1], 1);
    EXPECT_EQ (sim->lastFrame (163)[1], 2);
}

TEST_F (OutputListFixture, withoutRowsTheUserIsToldAndNoOutputIsLeft)
{
    ASSERT_TRUE (outputs.configure ({ "1|ARTNET|1|6454|127.0.0.1|0|0" }));
    EXPECT_EQ (outputs.artNetOutputs.size(), 1u);
    // Configuring again replaces the earlier outputs: the Art-Net output made above is gone after
    // an empty list, and the result is false.
    EXPECT_FALSE (outputs.configure ({}));
    EXPECT_TRUE (outputs.artNetOutputs.empty());
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "No hardware configured");
    EXPECT_TRUE (dialogs->boxes()[0].text.startsWith ("No DMX output connections are defined for this show"));
}

TEST_F (OutputListFixture, theOutputLockIsFreeWhileAnInterfaceConnects)
{
    ASSERT_TRUE (SimulatedStrobox::install ("987:gx2,55"));
    LockProbeWindow window (outputLock);
    setConnectProgressWindow (&window);
    ASSERT_TRUE (outputs.configure ({ "1|ARTNET|1|6454|127.0.0.1|0|0", "2|STROBOX|1|55", "3|STROBOX2|2|987|1" }));
    EXPECT_EQ (window.runs, 2);
    EXPECT_TRUE (window.lockFreeWhileConnecting);
    ASSERT_EQ (outputs.stroboxOutputs.size(), 2u);
    // Indexes count Strobox outputs alone, so the second row is at index 0.
    EXPECT_EQ (outputs.stroboxOutputs[0]->getSerialNumber(), 55);
    EXPECT_EQ (outputs.stroboxOutputs[1]->getSerialNumber(), 987);
}

TEST_F (OutputListFixture, theShowsRowsAndRefreshRateAreRead)
{
    TempFolder folder;
    auto* db = HalvixDatabase::getInstance();
    ASSERT_TRUE (db->create (folder.file ("show.lsf").getFullPathName()));
    LoopbackReceiver receiver;

    float rate = 24.0f;
    // The new show has no output rows yet, which gives false and the first box.
    EXPECT_FALSE (outputs.configureFromShow (rate));
    EXPECT_EQ (dialogs->count(), 1u);

    ThingModel::addValue ("DmxOutput", "ARTNET|2|" + String (receiver.port()) + "|127.0.0.1|0|0");
    ThingModel::addValue ("DmxOutput", "ARTNET|1|6454|10.0.0.300|0|0");
    ThingModel::setStringValue ("DmxRefreshRate", "30.0");
    // One usable row is enough for true, even though the row with address part 300 is refused. The
    // rate is passed by reference and goes from 24 to the stored 30.
    EXPECT_TRUE (outputs.configureFromShow (rate));
    EXPECT_FLOAT_EQ (rate, 30.0f);
    ASSERT_EQ (outputs.artNetOutputs.size(), 1u);
    EXPECT_EQ (outputs.artNetOutputs[0]->getUniverseMask(), 2);

    // The database instance goes before the folder that holds its file.
    HalvixDatabase::deleteInstance();
    folder.get().deleteRecursively();
}
