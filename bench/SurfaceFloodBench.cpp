// Surface flood benchmark: the real surface comms with the event handler as
// their observer, and the real engine thread sending Art-Net to 127.0.0.1 on
// a port of its own, on a new show at 40 frames a second. 32 surfaces answer
// the poll; then, from several threads at full rate, random datagrams go to
// both surface ports and valid input (random control states) comes from the
// known surfaces. Meanwhile the message thread dispatches the surfaces' events
// and takes the surface lock as a programmer action does. Prints the Art-Net
// frame rate and worst interval kept, the message thread's longest stall and
// the time the comms take to quit while the flood still runs.
//   SurfaceFloodBench [seconds of flood (10) [sending threads (4)]]
// Everything goes to 127.0.0.1 only.
#include "ArtNetFrameCounter.h"

#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "engine/PatchLoadedFlag.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscFeedbackSender.h"
#include "triggers/PendraComms.h"
#include "triggers/PendraLink.h"
#include "triggers/PendraPackets.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
constexpr double configuredRate = 40.0;
constexpr int surfaceCount = 32;

struct Surface
{
    Surface()
    {
        socket.setEnablePortReuse (false);
        socket.bindToPort (0, "127.0.0.1");
    }

    void send (const void* data, int size, int port) { socket.write ("127.0.0.1", port, data, size); }

    juce::DatagramSocket socket { false };
};

std::vector<uint8_t> discoveryReply (int type)
{
    std::vector<uint8_t> bytes (28, 0);
    std::memcpy (bytes.data(), "BSPR", 4);
    bytes[10] = (uint8_t) (type & 0xff);
    bytes[11] = (uint8_t) (type >> 8);
    return bytes;
}

// Runs the message loop for a while, taking the surface lock every few
// milliseconds as a programmer action does; returns the longest stall in ms.
double runMessageThread (double untilMs, int64_t& lockTakes)
{
    double longest = 0.0, last = nowMs();
    while (last < untilMs)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        PendraComms::setProgrammerSelection (nullptr, {});
        ++lockTakes;
        const double now = nowMs();
        longest = std::max (longest, now - last);
        last = now;
    }
    return longest;
}

void printFrames (const char* phase, ArtNetFrameCounter::Figures f)
{
    std::printf ("  %-22s Art-Net %5.1f frames/s (configured %.0f), worst interval %5.1f ms (%.2f periods)\n",
                 phase, f.rate, configuredRate, f.worstIntervalMs, f.worstIntervalMs / (1000.0 / configuredRate));
}
} // namespace

int main (int argc, char** argv)
{
    const double floodSeconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    const int senderThreads = argc > 2 ? std::max (1, std::atoi (argv[2])) : 4;

    juce::MessageManager::getInstance();
    juce::TemporaryFile show (".lsf");
    ArtNetFrameCounter artNet;
    if (! createShowSendingTo (show.getFile(), artNet, configuredRate))
    {
        std::printf ("could not create a show\n");
        return 1;
    }
    setPatchLoaded (true);
    auto* engine = DmxEngine::getInstance();
    engine->configureOutputs();

    // The comms on 127.0.0.1 only; the poll goes to a socket of ours.
    Surface pollTarget;
    PendraComms::setSettings ({ "127.0.0.1", 0, 0, "127.0.0.1", pollTarget.socket.getBoundPort() });
    PendraComms::installLink();
    HalvixEventHandler::getInstance(); // attaches itself, which starts the comms
    auto* comms = PendraComms::getInstanceWithoutCreating();
    const double connectDeadline = nowMs() + 5000.0;
    while (comms != nullptr && ! comms->isConnected() && nowMs() < connectDeadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    if (comms == nullptr || ! comms->isConnected())
    {
        std::printf ("the surface comms could not bind their ports\n");
        return 1;
    }
    const int replyPort = comms->getBoundReplyPort();
    const int surfacePort = comms->getBoundSurfacePort();

    std::vector<std::unique_ptr<Surface>> surfaces;
    for (int i = 0; i < surfaceCount; ++i)
    {
        surfaces.push_back (std::make_unique<Surface>());
        const auto reply = discoveryReply (i % 2 == 0 ? PendraSurfaceType::playback : PendraSurfaceType::shortcut);
        surfaces.back()->send (reply.data(), (int) reply.size(), replyPort);
    }
    while (PendraComms::getSurfaceKeys().size() < surfaceCount && nowMs() < connectDeadline + 5000.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    std::printf ("surface flood on 127.0.0.1:%d and :%d, %d surfaces, engine sending Art-Net to 127.0.0.1:%d\n",
                 surfacePort, replyPort, PendraComms::getSurfaceKeys().size(), artNet.port());

    int64_t lockTakes = 0;
    double t0 = nowMs();
    const double idleStall = runMessageThread (t0 + 2000.0, lockTakes);
    printFrames ("idle, 2 s", artNet.between (t0, nowMs()));
    std::printf ("  message thread's longest stall %.1f ms\n", idleStall);

    // Each sender: random datagrams to both ports, and valid input from its share of the surfaces.
    std::atomic<bool> stop { false };
    std::atomic<int64_t> sent { 0 };
    std::vector<std::thread> senders;
    for (int t = 0; t < senderThreads; ++t)
        senders.emplace_back ([&, t] {
            Surface stranger;
            std::mt19937 random ((unsigned) (121 + t));
            std::vector<uint8_t> bytes;
            int64_t count = 0;
            while (! stop)
            {
                bytes.resize (random() % 64);
                for (auto& b : bytes)
                    b = (uint8_t) random();
                stranger.send (bytes.data(), (int) bytes.size(), count % 2 == 0 ? surfacePort : replyPort);

                PendraPackets::Input input {};
                std::memcpy (input.data(), "PODD", 4);
                for (size_t b = 4; b < input.size(); ++b)
                    input[b] = (uint8_t) random();
                auto& surface = *surfaces[(size_t) (t + senderThreads * (int) (count % (surfaceCount / senderThreads)))];
                surface.send (input.data(), (int) input.size(), surfacePort);
                count += 2;
            }
            sent += count;
        });

    t0 = nowMs();
    const double floodStall = runMessageThread (t0 + floodSeconds * 1000.0, lockTakes);
    const double floodEnd = nowMs();
    printFrames ("during the flood", artNet.between (t0, floodEnd));
    std::printf ("  message thread's longest stall %.1f ms (%lld surface-lock takes in all)\n", floodStall,
                 (long long) lockTakes);

    // Quit while the flood still runs, as the main window deletes the comms.
    HalvixEventHandler::deleteInstance();
    const double quitMs = timed ([] { PendraComms::deleteInstance(); });
    stop = true;
    for (auto& s : senders)
        s.join();
    std::printf ("  %lld datagrams sent in %.1f s (%.0f a second)\n", (long long) sent.load(), (floodEnd - t0) / 1000.0,
                 sent.load() / ((nowMs() - t0) / 1000.0));
    std::printf ("  time to quit the surface comms during the flood: %.1f ms\n", quitMs);

    PendraLink::install (nullptr);
    OscFeedbackSender::deleteInstance();
    DmxEngine::deleteInstance();
    HalvixDatabase::getInstance()->close();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
