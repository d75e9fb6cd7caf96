#include "triggers/PendraComms.h"
#include "events/PendraEvent.h"
#include "triggers/PendraLink.h"

#include "tests/support/FakePendraSurface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageLoopEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
// Generous: under a sanitizer on a busy machine the thread starts slowly.
constexpr int timeoutMs = 30000;

using FakeSurface = FakePendraSurface;

std::vector<juce::uint8> discoveryReply (int type) { return FakePendraSurface::discoveryReply (type); }

// Builds an input of zeros with the PODD tag and a marker in byte 6, by which a test tells packets
// apart. size must be at least 7, as byte 6 is written without a check; 27 and 40 are used to go
// below and above the 28 bytes the parser needs.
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

// The comms thread stores the key index first and raises count after it. A test that sees the
// count can then take the Pendra lock and find the index in the list.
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

// Plain sendto on a socket's handle: the comms thread and a flood thread may both
// send from one surface's socket, which the framework's socket object does not allow.
void sendFrom (int socketHandle, const PendraPackets::Input& packet, int toPort)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons ((uint16_t) toPort);
    to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::sendto (socketHandle, packet.data(), packet.size(), 0, (const sockaddr*) &to, sizeof (to));
}

// Answers every input with one more from the surface's own socket, so the
// surface port never runs dry: a flood the receiver can never empty.
class RefeedingModel : public PendraModel
{
public:
    // The socket handle is borrowed, not owned: the surface it belongs to must stay open until the
    // comms have deleted this model.
    RefeedingModel (int type, const PendraEndpoint& target, int socketHandle, int toPort)
        : PendraModel (type, target), handle (socketHandle), port (toPort) {}

    void handleInput (const PendraPackets::Input& packet) override
    {
        // Each packet handled puts a new one in the queue, so reading does not lower the number of
        // packets in circulation.
        sendFrom (handle, packet, port);
        ++handled;
    }

    const int handle;
    const int port;
    std::atomic<int> handled { 0 };
};

// As fast as it can: random datagrams from an unknown peer and valid input from the surface.
class FloodSender
{
public:
    FloodSender (int surfaceHandle, int toPort)
        : thread ([this, surfaceHandle, toPort]
        {
            FakePendraSurface randomPeer;
            std::mt19937 random (44);
            std::vector<juce::uint8> bytes (64);
            while (! stop)
            {
                bytes.resize (random() % 64);
                for (auto& b : bytes)
                    b = (juce::uint8) random();
                randomPeer.send (bytes, toPort);
                sendFrom (surfaceHandle, FakePendraSurface::idleInput(), toPort);
                ++sent;
            }
        })
    {
    }

    ~FloodSender()
    {
        stop = true;
        thread.join();
    }

    // Members are initialised in the order they are declared: stop and sent must come before
    // thread, whose loop uses both as soon as it starts.
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::thread thread;
};

// Runs action on another thread; true when it ended within the time-out.
bool endsInTime (std::function<void()> action)
{
    // A future from std::async waits for its task when it is destroyed, so action does not run on
    // after this function has returned.
    auto done = std::async (std::launch::async, std::move (action));
    return done.wait_for (std::chrono::milliseconds (timeoutMs)) == std::future_status::ready;
}

class PendraCommsTest : public ::testing::Test
{
protected:
    // Ephemeral ports on 127.0.0.1 only; the poll goes to a test socket.
    void SetUp() override { useBindAddress ("127.0.0.1"); }

    // The two zeros let the system choose free ports, which tests then ask for with
    // getBoundReplyPort and getBoundSurfacePort. pollTarget already has its port here, as fixture
    // members are constructed before SetUp runs.
    void useBindAddress (const juce::String& bindAddress)
    {
        PendraComms::setSettings ({ bindAddress, 0, 0, "127.0.0.1", pollTarget.port() });
    }

    void start() { comms = PendraComms::getInstance(); }

    // Connecting happens on the comms thread, so the bound ports are read only after this wait. A
    // failed ASSERT in here leaves this helper but not the test that called it.
    void startConnected()
    {
        start();
        ASSERT_TRUE (waitFor ([this] { return comms->isConnected(); }));
    }

    void TearDown() override
    {
        // The comms go first, so their thread no longer uses the factory, settings or link that
        // are reset next. Some tests have already deleted the instance, so this call must also
        // work without one.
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
    // rescan itself empties the list: the test does not wait for the comms thread before it looks.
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
        // Eight header bytes, 32 for text and a closing zero make 41. The ASSERT also keeps the
        // reads below inside the buffer.
        ASSERT_EQ (bytes.size(), 41u) << line;
        EXPECT_EQ (bytes[7], line);
        EXPECT_EQ (juce::String ((const char*) bytes.data() + 8), expected[line]);
    }

    EXPECT_TRUE (log.lines().contains ("[Pendra handler] Found Brastel Program Pendra : 127.0.0.1"));
}

TEST_F (PendraCommsTest, aSecondReplyFromOneSurfaceReplacesTheModelAndOnlyTheLastNumberLeaves)
{
    startConnected();
    FakeSurface surface;

    // The replies may be read in one cycle or in two: one page number each at most.
    surface.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    surface.send (discoveryReply (PendraSurfaceType::shortcut), comms->getBoundReplyPort());

    EXPECT_EQ (surface.receive(), numberPacket (1));
    // A retired model shows that the second reply has been handled. Without this wait the new
    // model's page number could still replace or follow the 42.
    ASSERT_TRUE (waitFor ([] { return PendraComms::getRetiredModelCount() == 1; }));
    EXPECT_EQ (PendraComms::getSurfaceKeys(), juce::StringArray ("127.0.0.1"));

    PendraComms::queueNumber (surface.endpoint(), 42);
    auto next = surface.receive();
    // If both replies fell in one cycle, their two page numbers shrank to one, already received
    // above, and the 42 is next. With two cycles a second 1 may come first.
    if (next == numberPacket (1))
        next = surface.receive();
    EXPECT_EQ (next, numberPacket (42));
}

TEST_F (PendraCommsTest, aNumberQueuedBeforeARescanStillLeaves)
{
    startConnected();
    FakeSurface surface;

    {
        // Held over both calls so that the comms thread cannot send the 7 in between: the rescan
        // meets a number still waiting. The surface has not answered a poll, so a number can also
        // go to an endpoint without a model.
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
    // This call does not create the comms, so a null here means that attach did not do it either.
    comms = PendraComms::getInstanceWithoutCreating();
    ASSERT_NE (comms, nullptr);
    ASSERT_TRUE (waitFor ([this] { return comms->isConnected(); }));

    // Before the surface answered a poll its input is ignored.
    pollTarget.send (surfaceInput (1), comms->getBoundSurfacePort());
    // The 99 marks a cycle. When it has arrived and the lock has been free once, the early input
    // has been read and dropped; left unread, it could reach the model made below and add a 1 to
    // its list.
    PendraComms::queueNumber (pollTarget.endpoint(), 99);
    EXPECT_EQ (pollTarget.receive(), numberPacket (99));
    { const ScopedRankedLock sl (PendraComms::getPendraLock()); } // that cycle has read the input

    pollTarget.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    EXPECT_EQ (pollTarget.receive(), numberPacket (1));

    // Four datagrams that must be dropped go ahead of one valid packet from the same socket. Once
    // marker 4 shows up, the others have been passed over.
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

    // The observer is a local, while the comms live on until TearDown, so it has to be detached
    // here.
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
    // rescan only leaves a request, which connected comms take up. Here it stays set, which shows
    // that no poll was sent.
    EXPECT_TRUE (PendraComms::isPollRequested());
    EXPECT_FALSE (comms->isConnected());
}

TEST_F (PendraCommsTest, surfacesAreBoundedAndEachGetsItsOwnOutbox)
{
    startConnected();
    std::vector<std::unique_ptr<FakeSurface>> fakes;
    // Each fake has its own port, so 34 sockets on one address count as 34 surfaces, two above the
    // limit of 32.
    for (int i = 0; i < 34; ++i)
        fakes.push_back (std::make_unique<FakeSurface>());

    {
        // Every reply waits for one cycle; the last surface answers twice.
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        // 35 replies are waiting when the lock is released: 32 are accepted, and three come from
        // the two surfaces beyond the limit.
        for (auto& fake : fakes)
            fake->send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
        fakes.back()->send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    }

    // The first 32 each get their page, all from that one cycle.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (fakes[(size_t) i]->receive(), numberPacket (1)) << i;

    EXPECT_EQ (PendraComms::getSurfaceKeys().size(), 32);

    const auto refusedLines = [this]
    {
        int count = 0;
        for (auto& line : log.lines())
            if (line.startsWith ("[Pendra handler] Too many surfaces, ignored: 127.0.0.1:"))
                ++count;
        return count;
    };
    // First at least two lines, then a number sent through a later cycle, then exactly two: a
    // third line for the repeated reply would have shown up by then.
    ASSERT_TRUE (waitFor ([&] { return refusedLines() >= 2; }));
    PendraComms::queueNumber (fakes[0]->endpoint(), 5);
    EXPECT_EQ (fakes[0]->receive(), numberPacket (5)); // a later cycle: every reply is handled
    EXPECT_EQ (refusedLines(), 2); // one line for each extra surface, however often it answers
    EXPECT_EQ (fakes[32]->socket.waitUntilReady (true, 50), 0) << "a refused surface is sent nothing";
}

TEST_F (PendraCommsTest, inputIsTakenOnlyFromTheEndpointThatAnswered)
{
    std::atomic<RecordingModel*> model { nullptr };
    PendraComms::setModelFactory ([&model] (int type, const PendraEndpoint& target)
    {
        auto created = std::make_unique<RecordingModel> (type, target);
        model = created.get();
        return std::unique_ptr<PendraModel> (std::move (created));
    });

    startConnected();
    RecordingObserver observer;
    comms->addObserver (&observer);

    FakeSurface surface, otherPort;
    surface.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    ASSERT_TRUE (waitFor ([] { return PendraComms::getSurfaceKeys().size() == 1; }));

    // Same address, another port: an unknown peer.
    otherPort.send (surfaceInput (5), comms->getBoundSurfacePort());
    // Sent after the 5, so by the time the 6 is recorded the 5 has been read and refused.
    surface.send (surfaceInput (6), comms->getBoundSurfacePort());
    ASSERT_TRUE (waitFor ([&observer] { return observer.count >= 1; }));

    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        EXPECT_EQ (model.load()->inputs, (std::vector<juce::uint8> { 6 }));
    }

    comms->removeObserver (&observer);
}

TEST_F (PendraCommsTest, aSocketErrorIsLoggedOnceAndTheCommsKeepRunning)
{
    startConnected();
    PendraComms::injectSocketError();
    // The error text after the colon is not fixed, and contains on the list compares whole lines,
    // so the log is joined and searched as one string.
    ASSERT_TRUE (waitFor ([this] { return log.lines().joinIntoString ("\n").contains ("[Pendra handler] Socket error: "); }));

    FakeSurface surface;
    surface.send (discoveryReply (PendraSurfaceType::shortcut), comms->getBoundReplyPort());
    EXPECT_EQ (surface.receive(), numberPacket (1));
    EXPECT_TRUE (comms->isConnected());
    EXPECT_FALSE (comms->hasFailed());
}

TEST_F (PendraCommsTest, aReplacedProgramModelIsDeletedOnTheMessageThread)
{
    // Lets this test act as the message thread: the retired model is deleted while runUntil runs
    // below.
    MessageLoopEnvironment messageLoop;
    startConnected();
    FakeSurface surface;

    surface.send (discoveryReply (PendraSurfaceType::program), comms->getBoundReplyPort());
    surface.send (discoveryReply (PendraSurfaceType::program), comms->getBoundReplyPort());

    // The comms thread only sets the old model aside; its timer belongs to the message thread.
    ASSERT_TRUE (waitFor ([] { return PendraComms::getRetiredModelCount() == 1; }));
    EXPECT_EQ (PendraComms::getSurfaceKeys(), juce::StringArray ("127.0.0.1"));
    EXPECT_TRUE (messageLoop.runUntil ([] { return PendraComms::getRetiredModelCount() == 0; }));

    // One batch of lines per reply at most, when the replies came in two cycles.
    int lines = 0;
    // The first line may take the full time-out; after that, one second of silence counts as the
    // end.
    while (surface.socket.waitUntilReady (true, lines == 0 ? FakeSurface::timeoutMs : 1000) == 1)
    {
        EXPECT_EQ (surface.receive().size(), 41u);
        ++lines;
    }
    // Both replies in one cycle leave one batch of 4 lines; two cycles give 2 x 4 = 8.
    EXPECT_TRUE (lines == 4 || lines == 8) << lines;

    // messageLoop is a local and is gone before TearDown, so the model still in use has to be
    // deleted here.
    PendraComms::deleteInstance();
}

TEST_F (PendraCommsTest, aFloodOnTheSurfacePortNeitherStarvesTheLockNorHoldsUpTheQuit)
{
    // Declared first and so destroyed last: the flood thread and the model both send through its
    // handle.
    FakeSurface surface;
    std::atomic<RefeedingModel*> model { nullptr };
    const int handle = (int) surface.socket.getRawSocketHandle();
    PendraComms::setModelFactory ([&model, handle] (int type, const PendraEndpoint& target)
    {
        auto created = std::make_unique<RefeedingModel> (type, target, handle,
                                                         PendraComms::getInstanceWithoutCreating()->getBoundSurfacePort());
        model = created.get();
        return std::unique_ptr<PendraModel> (std::move (created));
    });
    startConnected();

    surface.send (discoveryReply (PendraSurfaceType::playback), comms->getBoundReplyPort());
    ASSERT_TRUE (waitFor ([] { return PendraComms::getSurfaceKeys().size() == 1; }));
    // Eight packets start the circle; from then on each one handled sends the next.
    for (int i = 0; i < 8; ++i)
        surface.send (FakeSurface::idleInput(), comms->getBoundSurfacePort());

    FloodSender flood (handle, comms->getBoundSurfacePort());
    ASSERT_TRUE (waitFor ([&] { return model.load()->handled > 1000 && flood.sent > 1000; }));

    // A programmer action takes the lock again and again while the flood runs,
    // and the surface's input keeps being handled in between.
    for (int round = 0; round < 5; ++round)
    {
        const int handledBefore = model.load()->handled;
        EXPECT_TRUE (endsInTime ([] { PendraComms::setProgrammerSelection (nullptr, {}); })) << round;
        EXPECT_TRUE (waitFor ([&] { return model.load()->handled > handledBefore; })) << round;
    }

    // flood is still sending here, as it is destroyed at the end of the test. The model pointer
    // must not be used after this line.
    EXPECT_TRUE (endsInTime ([] { PendraComms::deleteInstance(); }));
    EXPECT_EQ (PendraComms::getInstanceWithoutCreating(), nullptr);
}

TEST_F (PendraCommsTest, displayLinesArePacedWithoutTheLockAndAQuitEndsABatch)
{
    startConnected();
    FakeSurface surface;
    juce::StringArray lines;
    for (int i = 0; i < 1000; ++i)
        lines.add ("line " + juce::String (i));
    PendraComms::queueDisplayLines (surface.endpoint(), lines);
    ASSERT_EQ (surface.receive().size(), 41u);

    std::promise<void> release;
    std::promise<int> linesBeforeLock;
    std::promise<bool> lineWhileLocked;
    std::thread holder ([&]
    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        int drained = 1;
        while (surface.socket.waitUntilReady (true, 0) == 1 && ! surface.receive().empty())
            ++drained;
        linesBeforeLock.set_value (drained);
        // The socket was just emptied, so this line has to arrive while the lock is held.
        lineWhileLocked.set_value (surface.receive().size() == 41u);
        release.get_future().wait();
    });

    auto before = linesBeforeLock.get_future();
    ASSERT_EQ (before.wait_for (std::chrono::milliseconds (timeoutMs)), std::future_status::ready);
    EXPECT_LT (before.get(), 1000) << "the lock was free only after the whole batch";
    EXPECT_TRUE (lineWhileLocked.get_future().get()) << "lines stop while the lock is held";
    // Must come before the join: the holder waits for it with the lock held.
    release.set_value();
    holder.join();

    // Lines may still be waiting; the quit must not send them all first.
    EXPECT_TRUE (endsInTime ([] { PendraComms::deleteInstance(); }));
}
