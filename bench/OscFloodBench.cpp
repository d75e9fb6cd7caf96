// OSC flood benchmark: the real event handler (its OSC receiver, the show's
// settings) and the real engine thread sending Art-Net to 127.0.0.1 on a
// port of its own, on a new show with OSC on. Sends random datagrams (fuzzed
// packets, random bytes after "/", the packet that crashed the framework's
// parser), then checks that a good message still acts; then floods good
// messages. Prints the Art-Net frame rate kept during each phase, against the
// show's 40 frames a second, and the receiver's counts and rates.
//   OscFloodBench [random datagrams (100000) [good messages (500000) [sending threads (4)]]]
// Everything goes to 127.0.0.1 only.
#include "ArtNetFrameCounter.h"
#include "tests/triggers/OscPacketFuzz.h"

#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "engine/PatchLoadedFlag.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscFeedbackSender.h"
#include "events/RemoteActionTargets.h"
#include "triggers/ShowControlTarget.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

// Measures how well the engine keeps its frame rate while OSC datagrams arrive as fast as local
// sockets can send them. main builds all packets of a phase before starting its clock, then
// sendAll writes them from worker threads while the main thread runs the dispatch loop.
// MessageCounter tallies the messages handed on and EngineMasters the actions they cause; main
// reads both between phases without a lock, so it relies on those callbacks running inside that
// loop. ArtNetFrameCounter is asked about the same time span, and the printed counts are
// differences from baselines taken just before each phase.
bool isPlayerBuild() { return false; }

namespace
{
// Both written into the new show and printed beside each measured rate, so the two cannot differ.
constexpr double configuredRate = 40.0;

// Steady clock, so a change of the system time cannot upset a deadline or a rate.
// ArtNetFrameCounter::between takes milliseconds, hence the factor of 1000 at its calls.
double nowSeconds()
{
    using namespace std::chrono;
    return duration<double> (steady_clock::now().time_since_epoch()).count();
}

// The show control window's masters, played into the engine.
struct EngineMasters : ShowControlTarget
{
    void submasterRunPause (int) override {}
    void submasterNext (int) override {}
    void submasterPrevious (int) override {}
    // The engine gets the level cut to a whole number (127.5 becomes 127), while lastGrandMaster
    // keeps the fraction that main compares with.
    void setGrandMaster (double level) override { DmxEngine::setGrandMaster ((int) level); lastGrandMaster = level; ++actions; }
    void setSpeedPercent (double) override { ++actions; }
    void setTempoBpm (double) override { ++actions; }
    void tapTempo() override { ++actions; }
    void resyncFx() override { ++actions; }
    void resetOutput() override { ++actions; }

    // Starts below every level from 0 to 255, so "nothing set yet" differs from a grand master at
    // zero.
    double lastGrandMaster = -1.0;
    int64_t actions = 0;
};

// Counts messages whether or not they lead to an action. The time of the last one lets the
// handling rate leave out the idle tail of sendAll's final pump.
struct MessageCounter : OscInput::Listener
{
    void oscMessageReceived (const juce::OSCMessage&) override { ++count; lastSeconds = nowSeconds(); }
    int64_t count = 0;
    double lastSeconds = 0.0;
};

// Binding to port 0 lets the system choose. The probe closes on return, so the port is only known
// to have been free at that moment; main therefore asks the handler which port it really has.
int freeUdpPort()
{
    juce::DatagramSocket probe (false);
    probe.setEnablePortReuse (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

// Works in 5 ms slices, so it can overrun the requested time by a slice or by a slow handler.
void pumpMessages (double seconds)
{
    const auto end = nowSeconds() + seconds;
    while (nowSeconds() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Sends the packets from a few threads at once while the message thread keeps
// handling; returns the seconds the sending took.
double sendAll (int port, const std::vector<std::vector<uint8_t>>& packets, int threads)
{
    // Set to the full count before a thread starts; counting up inside the threads could let the
    // wait loop below see zero and stop early.
    std::atomic<int> running { threads };
    std::vector<std::thread> senders;
    const auto start = nowSeconds();
    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&, t] {
            juce::DatagramSocket socket (false);
            // Each thread takes every threads-th packet, so none is sent twice: with 4 threads,
            // thread 1 sends 1, 5, 9 and so on. In the good flood this means threads 0 and 2 send
            // only "/sc/gm", 1 and 3 only "/sc/speed".
            for (size_t i = (size_t) t; i < packets.size(); i += (size_t) threads)
                socket.write ("127.0.0.1", port, packets[i].data(), (int) packets[i].size());
            --running;
        });
    // Joining straight away would block the message thread, and nothing would be handled while the
    // packets arrive.
    while (running > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Taken before the joins and the last pump, so the sending rate excludes them; the callers'
    // frame figures, which end after the return, include them.
    const auto seconds = nowSeconds() - start;
    for (auto& s : senders)
        s.join();
    pumpMessages (0.5); // what is still queued is handled
    return seconds;
}

std::vector<uint8_t> floatMessage (const char* address, float v)
{
    std::vector<uint8_t> p (address, address + std::strlen (address));
    // OSC strings end in at least one zero and fill up to a multiple of four, hence do-while:
    // "/sc/gm" grows from 6 bytes to 8, and an address of 8 bytes would grow to 12.
    do p.push_back (0); while (p.size() % 4 != 0);
    uint32_t bits;
    std::memcpy (&bits, &v, 4);
    // The type tag string, then the float's bits with the highest byte first, as OSC wants: 0.5f
    // is 3f 00 00 00.
    p.insert (p.end(), { ',', 'f', 0, 0, (uint8_t) (bits >> 24), (uint8_t) (bits >> 16), (uint8_t) (bits >> 8), (uint8_t) bits });
    return p;
}

void printFrames (const char* phase, ArtNetFrameCounter::Figures f)
{
    std::printf ("  %-28s Art-Net %5.1f frames/s (configured %.0f), longest gap %6.1f ms\n",
                 phase, f.rate, configuredRate, f.longestGapMs);
}
} // namespace

int main (int argc, char** argv)
{
    const int randomCount = argc > 1 ? std::atoi (argv[1]) : 100000;
    const int goodCount = argc > 2 ? std::atoi (argv[2]) : 500000;
    // At least one thread, since with none sendAll would return without sending. Text that is no
    // number reads as 0 and also gives 1.
    const int senderThreads = argc > 3 ? std::max (1, std::atoi (argv[3])) : 4;

    // The first call makes this thread the message thread, the one that pumps the loop from here
    // on.
    juce::MessageManager::getInstance();
    juce::TemporaryFile show (".lsf");
    ArtNetFrameCounter artNet;
    if (! createShowSendingTo (show.getFile(), artNet, configuredRate))
    {
        std::printf ("could not create a show\n");
        return 1;
    }
    // Never read; it stays bound until main ends so that the feedback has a port of its own to go
    // to.
    juce::DatagramSocket feedbackSink (false);
    feedbackSink.bindToPort (0, "127.0.0.1");

    ThingModel::setIntValue ("OscOn", 1);
    ThingModel::setIntValue ("OscIn", freeUdpPort());
    ThingModel::setIntValue ("OscOut", feedbackSink.getBoundPort());
    ThingModel::setStringValue ("OscOutAdd", "127.0.0.1");

    setPatchLoaded (true);
    auto* engine = DmxEngine::getInstance();
    engine->configureOutputs();

    auto* handler = HalvixEventHandler::getInstance();
    handler->reloadSettings();
    const int oscPort = handler->getOscPort();
    if (oscPort == 0)
    {
        std::printf ("the OSC receiver could not bind a port\n");
        return 1;
    }

    EngineMasters masters;
    // Points at a local object, so it must be cleared before main returns.
    RemoteActionTargets::showControl = &masters;
    MessageCounter handled;
    handler->getOscInput().addListener (&handled);
    auto& input = handler->getOscInput();

    std::printf ("OSC flood on 127.0.0.1:%d, engine sending Art-Net to 127.0.0.1:%d\n", oscPort, artNet.port());

    auto t0 = nowSeconds();
    pumpMessages (2.0);
    printFrames ("idle, 2 s", artNet.between (t0 * 1000.0, nowSeconds() * 1000.0));

    // Random datagrams: fuzzed packets, random bytes after "/", the crash packet.
    std::mt19937 rng (36);
    std::vector<std::vector<uint8_t>> randomPackets;
    int64_t refusedSent = 0, messagesSent = 0;
    const auto crash = nonAsciiAddress();
    for (int i = 0; i < randomCount; ++i)
    {
        auto p = i % 10 == 0 ? crash : oscfuzz::mutate (rng, oscPacketCases());
        // Parsed here as well, to know how many refusals and messages to expect beside the
        // receiver's own counts. One packet can hold several messages.
        const auto r = OscPacket::parse (p.data(), p.size());
        refusedSent += r.ok() ? 0 : 1;
        messagesSent += (int64_t) r.messages.size();
        randomPackets.push_back (std::move (p));
    }

    t0 = nowSeconds();
    const auto invalidBefore = input.getInvalidPacketCount();
    const auto handledBefore = handled.count;
    const double randomSeconds = sendAll (oscPort, randomPackets, 1);
    printFrames ("random datagrams", artNet.between (t0 * 1000.0, nowSeconds() * 1000.0));
    std::printf ("  sent %d random datagrams in %.2f s (%.0f a second); %lld of them not valid OSC\n",
                 randomCount, randomSeconds, randomCount / randomSeconds, (long long) refusedSent);
    std::printf ("  receiver: %lld dropped and counted, %lld messages of good packets handed on (of %lld sent)\n",
                 (long long) (input.getInvalidPacketCount() - invalidBefore), (long long) (handled.count - handledBefore),
                 (long long) messagesSent);

    // Still alive and acting?
    handler->reloadSettings(); // also shows that the receiver rebinds after the flood
    const auto check = floatMessage ("/sc/gm", 0.5f);
    juce::DatagramSocket probe (false);
    // The port is asked for again because the reload has just bound the receiver anew.
    probe.write ("127.0.0.1", handler->getOscPort(), check.data(), (int) check.size());
    const auto deadline = nowSeconds() + 5.0;
    // 0.5 of the full level 255 is 127.5, which a double holds exactly, so comparing for equality
    // works. The deadline ends the wait if the level never comes.
    while (masters.lastGrandMaster != 127.5 && nowSeconds() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    const bool survived = masters.lastGrandMaster == 127.5;
    std::printf ("  survived: %s (a good message after the flood set the grand master)\n", survived ? "yes" : "NO");

    // A flood of good messages.
    std::vector<std::vector<uint8_t>> goodPackets;
    // Values run from 0 to 1 in steps of 1/255. As the addresses alternate, the grand master gets
    // the even steps (0 to 254/255) and the speed the odd ones (1/255 to 1).
    for (int i = 0; i < goodCount; ++i)
        goodPackets.push_back (floatMessage (i % 2 == 0 ? "/sc/gm" : "/sc/speed", (float) (i % 256) / 255.0f));

    t0 = nowSeconds();
    const auto handledBeforeGood = handled.count;
    const auto actionsBefore = masters.actions;
    const auto overflowBefore = input.getOverflowCount();
    const double goodSeconds = sendAll (oscPort, goodPackets, senderThreads);
    printFrames ("good messages", artNet.between (t0 * 1000.0, nowSeconds() * 1000.0));
    const auto got = handled.count - handledBeforeGood;
    std::printf ("  sent %d good messages from %d threads in %.2f s (%.0f a second)\n", goodCount, senderThreads,
                 goodSeconds, goodCount / goodSeconds);
    // The last figure is what remains: of 500,000 sent, 480,000 handled and 15,000 dropped at the
    // queue leave 5,000 that never reached the receiver.
    std::printf ("  handled %lld (%.0f a second until the last), %lld acted; %lld dropped as beyond the queue, %lld lost before the receiver\n",
                 (long long) got, (double) got / (handled.lastSeconds - t0), (long long) (masters.actions - actionsBefore),
                 (long long) (input.getOverflowCount() - overflowBefore),
                 (long long) (goodCount - got - (input.getOverflowCount() - overflowBefore)));

    // The listener and the masters are locals, so both are detached before the handler goes; the
    // engine is deleted before the show's database closes.
    handler->getOscInput().removeListener (&handled);
    RemoteActionTargets::showControl = nullptr;
    HalvixEventHandler::deleteInstance();
    OscFeedbackSender::deleteInstance();
    DmxEngine::deleteInstance();
    HalvixDatabase::getInstance()->close();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    // Only the check message decides the exit status; a low frame rate or lost messages are just
    // printed.
    return survived ? 0 : 1;
}
