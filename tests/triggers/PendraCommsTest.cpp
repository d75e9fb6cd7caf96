#include "triggers/PendraComms.h"
#include "triggers/PendraEvent.h"
#include "triggers/PendraLink.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Generous: under a sanitizer on a busy machine the thread starts slowly.
constexpr int timeoutMs = 30000;

bool waitFor (std::function<bool()> condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}

// A surface: a UDP socket on 127.0.0.1 with an ephemeral port.
struct FakeSurface
{
    FakeSurface()
    {
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        socket.bindToPort (0, "127.0.0.1");
    }

    int port() const { return socket.getBoundPort(); }
    PendraEndpoint endpoint() const { return { "127.0.0.1", port() }; }

    void send (const std::vector<juce::uint8>& bytes, int toPort)
    {
        socket.write ("127.0.0.1", toPort, bytes.data(), (int) bytes.size());
    }

    // The next datagram, or nothing within the time-out.
    std::vector<juce::uint8> receive()
    {
        if (socket.waitUntilReady (true, timeoutMs) != 1)
            return {};

        std::vector<juce::uint8> bytes (2000);
        juce::String senderAddress;
        int senderPort = 0;
        const int size = socket.read (bytes.data(), (int) bytes.size(), false, senderAddress, senderPort);
        bytes.resize ((std::size_t) std::max (0, size));
        return bytes;
    }

    juce::DatagramSocket socket { false };
};

std::vector<juce::uint8> discoveryReply (int type)
{
    std::vector<juce::uint8> bytes (28, 0);
    std::memcpy (bytes.data(), "BSPR", 4);
    bytes[10] = (juce::uint8) (type & 0xff);
    bytes[11] = (juce::uint8) (type >> 8);
    return bytes;
}

std::vector<juce::uint8> surfaceInput (juce::uint8 marker, std::size_t size = 28)
{
    std::vector<juce::uint8> bytes (size, 0);
    std::memcpy (bytes.data(), "PODD", 4);
    bytes[6] = marker;
    return bytes;
}

std::vector<juce::uint8> numberPacket (juce::uint8 value) { return PendraPackets::makeNumber (value); }

// Records its input and raises one key event per packet, as the real models do.
class RecordingModel : public PendraModel
{
public:
    using PendraModel::PendraModel;

    void handleInput (const PendraPackets::Input& packet) override
    {
        inputs.push_back (packet[6]);
        PendraEvent event (8, PendraElementType::key);
        event.keys.push_back ({ 1, packet[6], 1 });
        raiseEvent (event);
    }

    std::vector<juce::uint8> inputs; // byte 6 of each packet, read under the Pendra lock
};

class RecordingObserver : public PendraObserver
{
public:
    void pendraEventReceived (const PendraEvent& event) override
    {
        indices.push_back (event.keys.at (0).index);
        count = (int) indices.size();
    }

    std::vector<int> indices;
    std::atomic<int> count { 0 };
};

class PendraCommsTest : public ::testing::Test
{
protected:
    // Ephemeral ports on 127.0.0.1 only; the poll goes to a test socket.
    void SetUp() override { useBindAddress ("127.0.0.1"); }

    void useBindAddress (const juce::String& bindAddress)
    {
        PendraComms::setSettings ({ bindAddress, 0, 0, "127.0.0.1", pollTarget.port() });
    }

    void start() { comms = PendraComms::getInstance(); }

    void startConnected()
    {
        start();
        ASSERT_TRUE (waitFor ([this] { return comms->isConnected(); }));
    }

    void TearDown() override
    {
        PendraComms::deleteInstance();
        PendraComms::setModelFactory ({});
        PendraComms::setSettings ({});
        PendraLink::install (nullptr);
    }

    LogCapture log;
    FakeSurface pollTarget;
    PendraComms* comms = nullptr;
};
} // namespace

TEST_F (PendraCommsTest, rescanPollsAndAPlaybackReplyGetsPageOne)
{
    startConnected();
    EXPECT_TRUE (log.lines().contains ("[Pendra handler] Started!"));

    PendraComms::rescan();
    EXPECT_EQ (pollTarget.receive(), PendraPackets::makePoll());

    pollTarget.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    EXPECT_EQ (pollTarget.receive(), numberPacket (1));
    EXPECT_EQ (PendraComms::getSurfaceKeys(), juce::StringArray ("127.0.0.1"));
    EXPECT_TRUE (log.lines().contains ("[Pendra handler] Found Brastel Playback Pendra : 127.0.0.1"));

    // Each rescan forgets the surfaces.
    PendraComms::rescan();
    EXPECT_TRUE (PendraComms::getSurfaceKeys().isEmpty());
    EXPECT_EQ (pollTarget.receive(), PendraPackets::makePoll());
}

TEST_F (PendraCommsTest, aProgramSurfaceGetsFourPaddedLines)
{
    startConnected();
    pollTarget.send (discoveryReply (PendraSurfaceType::program), comms->getBoundReplyPort());

    const char* expected[] = { "Lumetra 1.9.4       ", "Connected!          ", "                    ", "                    " };

    for (int line = 0; line < 4; ++line)
    {
        auto bytes = pollTarget.receive();
        ASSERT_EQ (bytes.size(), 41u) << line;
        EXPECT_EQ (bytes[7], line);
        EXPECT_EQ (juce::String ((const char*) bytes.data() + 8), expected[line]);
    }

    EXPECT_TRUE (log.lines().contains ("[Pendra handler] Found Brastel Program Pendra : 127.0.0.1"));
}

TEST_F (PendraCommsTest, aSecondReplyFromOneAddressReplacesTheModelAndOnlyTheLastNumberLeaves)
{
    startConnected();
    FakeSurface first, second;

    {
        // Both replies wait for the same cycle.
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        first.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
        second.send (discoveryReply (PendraSurfaceType::shortcut), comms->getBoundReplyPort());
    }

    EXPECT_EQ (second.receive(), numberPacket (1));
    EXPECT_EQ (PendraComms::getSurfaceKeys(), juce::StringArray ("127.0.0.1"));

    // The first surface never got its page: its next packet is this one.
    PendraComms::queueNumber (first.endpoint(), 42);
    EXPECT_EQ (first.receive(), numberPacket (42));
}

TEST_F (PendraCommsTest, aNumberQueuedBeforeARescanStillLeaves)
{
    startConnected();
    FakeSurface surface;

    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        PendraComms::queueNumber (surface.endpoint(), 7);
        PendraComms::rescan();
    }

    EXPECT_EQ (pollTarget.receive(), PendraPackets::makePoll());
    EXPECT_EQ (surface.receive(), numberPacket (7));
}

TEST_F (PendraCommsTest, inputReachesTheModelAndItsEventsTheAttachedObserver)
{
    std::atomic<RecordingModel*> model { nullptr };
    PendraComms::setModelFactory ([&model] (int type, const PendraEndpoint& target)
    {
        auto created = std::make_unique<RecordingModel> (type, target);
        model = created.get();
        return std::unique_ptr<PendraModel> (std::move (created));
    });

    PendraComms::installLink();
    RecordingObserver observer;
    PendraLink::get()->attach (&observer); // creates and starts the comms
    comms = PendraComms::getInstanceWithoutCreating();
    ASSERT_NE (comms, nullptr);
    ASSERT_TRUE (waitFor ([this] { return comms->isConnected(); }));

    // Before the surface answered a poll its input is ignored.
    pollTarget.send (surfaceInput (1), comms->getBoundSurfacePort());
    PendraComms::queueNumber (pollTarget.endpoint(), 99);
    EXPECT_EQ (pollTarget.receive(), numberPacket (99));
    { const ScopedRankedLock sl (PendraComms::getPendraLock()); } // that cycle has read the input

    pollTarget.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    EXPECT_EQ (pollTarget.receive(), numberPacket (1));

    pollTarget.send (surfaceInput (2, 27), comms->getBoundSurfacePort()); // too short
    auto wrongTag = surfaceInput (3);
    wrongTag[0] = 'X';
    pollTarget.send (wrongTag, comms->getBoundSurfacePort());
    pollTarget.send (std::vector<juce::uint8> (1200, 'P'), comms->getBoundSurfacePort()); // does not fit
    pollTarget.socket.write ("127.0.0.1", comms->getBoundSurfacePort(), "", 0); // empty: must not hold up the rest
    pollTarget.send (surfaceInput (4, 40), comms->getBoundSurfacePort());

    ASSERT_TRUE (waitFor ([&observer] { return observer.count >= 1; }));

    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        EXPECT_EQ (model.load()->inputs, (std::vector<juce::uint8> { 4 }));
        EXPECT_EQ (observer.indices, (std::vector<int> { 4 }));
    }

    PendraLink::get()->detach (&observer);
    EXPECT_EQ (comms->getObserverCount(), 0);
}

TEST_F (PendraCommsTest, socketsThatCannotOpenLogAndSendNothing)
{
    useBindAddress ("not an address");
    start();
    ASSERT_TRUE (waitFor ([this] { return comms->hasFailed(); }));
    EXPECT_TRUE (log.lines().contains ("[Pendra handler] Failed to connect to UDP ports"));

    PendraComms::rescan();
    EXPECT_TRUE (PendraComms::isPollRequested());
    EXPECT_FALSE (comms->isConnected());
}
