// The engine thread against the floor: a yardstick loop that wakes on the same
// 25 ms grid with the same real-time scheduling and sends the same eight
// 530-byte Art-Net packets to 127.0.0.1 with one sendmmsg, and nothing else.
// Runs interleaved with the real engine thread in two scenarios, idle (no
// layer) and static (one look on all 4,096 channels), and prints each one's
// CPU time per frame (the thread's CPU time / frames received) and the ratio.
// Arguments: [rounds [seconds per run]].
#include "engine/DmxEngine.h"
#include "engine/PatchLoadedFlag.h"
#include "engine/ThreadScheduling.h"
#include "engine/outputs/ArtNetOutput.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// Runs the yardstick, the idle engine and the static engine in turn, all sending to one receiver,
// and compares the medians over the rounds. Each run starts its sending thread, lets it settle for
// half a second, then has measure() sample the packet count and that thread's CPU clock at both
// ends of a window. The yardstick's loop publishes its own clock on request, while the engine
// thread's clock is read from outside through its clock id. Dividing by frames received, not by
// time, gives the cost of a delivered frame.
bool isPlayerBuild() { return false; }

namespace
{
constexpr int64_t periodNanos = 25'000'000;
constexpr int universes = 8;

int64_t nanosOf (clockid_t clock)
{
    // Seconds are widened to 64 bits before the multiplication, so the nanosecond total does not
    // overflow.
    timespec t {};
    clock_gettime (clock, &t);
    return (int64_t) t.tv_sec * 1'000'000'000 + t.tv_nsec;
}

// Receives and counts the packets sent to its port on 127.0.0.1, as a node would.
class Receiver
{
public:
    Receiver()
    {
        handle = socket (AF_INET, SOCK_DGRAM, 0);
        // Asks for 4 MiB of buffer, so that bursts of eight packets can wait while the receiving
        // thread is not scheduled.
        const int buffer = 4 << 20;
        setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        bind (handle, (sockaddr*) &address, sizeof address);
        socklen_t length = sizeof address;
        // The address was bound with port 0, so the system picked a free one; this reads it back
        // for the senders.
        getsockname (handle, (sockaddr*) &address, &length);
        port = ntohs (address.sin_port);
        // Started last, because receive() uses the socket set up above.
        thread = std::thread ([this] { receive(); });
    }

    ~Receiver()
    {
        // receive() looks at the flag at least every 50 ms when no packets come. The socket is
        // closed only after the join, so the thread never polls a closed handle.
        running = false;
        thread.join();
        close (handle);
    }

    int getPort() const { return port; }
    int64_t getPackets() const { return packets.load(); }

private:
    void receive()
    {
        uint8_t buffer[1024];
        while (running)
        {
            pollfd p { handle, POLLIN, 0 };
            if (poll (&p, 1, 50) > 0)
                while (recv (handle, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                    ++packets;
        }
    }

    int handle = -1;
    int port = 0;
    std::atomic<bool> running { true };
    std::atomic<int64_t> packets { 0 };
    std::thread thread;
};

struct Figure
{
    double cpuMicrosPerFrame = 0;
    int64_t frames = 0;
};

// Counts the frames received in a window and the thread's CPU time meanwhile.
template <typename ReadCpu>
Figure measure (const Receiver& receiver, double seconds, ReadCpu&& readCpu)
{
    const auto packets0 = receiver.getPackets();
    const auto cpu0 = readCpu();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto cpu1 = readCpu();
    // Whole frames only: 2,563 packets make 320 frames, which is also what 8 s at 40 frames a
    // second should give. With no frames the cost is reported as 0 instead of dividing by zero.
    const auto frames = (receiver.getPackets() - packets0) / universes;
    return { frames > 0 ? (double) (cpu1 - cpu0) / 1000.0 / (double) frames : 0.0, frames };
}

// The floor: wake on the grid, fill the eight packets from a frame, one sendmmsg.
Figure runYardstick (const Receiver& receiver, double seconds)
{
    std::atomic<bool> stop { false };
    std::atomic<int64_t> cpuNanos { 0 };
    std::atomic<bool> measuring { false };
    Figure figure;

    std::thread loop ([&] {
        raiseCallingThreadPriority();
        juce::DatagramSocket socket (false);
        sockaddr_in node {};
        node.sin_family = AF_INET;
        node.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        node.sin_port = htons ((uint16_t) receiver.getPort());

        std::vector<uint8_t> frame ((size_t) universes * 512, 0);
        uint8_t packets[universes][ArtNetOutput::packetSize];
        iovec vectors[universes];
        mmsghdr messages[universes] {};
        // The message headers are built once and point into packets; the loop then rewrites only
        // the bytes they point to.
        for (int u = 0; u < universes; ++u)
        {
            vectors[u] = { packets[u], (size_t) ArtNetOutput::packetSize };
            messages[u].msg_hdr.msg_name = &node;
            messages[u].msg_hdr.msg_namelen = sizeof node;
            messages[u].msg_hdr.msg_iov = &vectors[u];
            messages[u].msg_hdr.msg_iovlen = 1;
        }

        uint8_t sequence = 0;
        auto deadline = nanosOf (CLOCK_MONOTONIC);
        while (! stop)
        {
            for (int u = 0; u < universes; ++u)
            {
                ArtNetOutput::fillHeader (packets[u], sequence, 0);
                // Byte 14 is the low byte of the universe in an Art-Net data packet, so the eight
                // packets go to universes 0 to 7. The 512 levels follow the 18-byte header.
                packets[u][14] = (uint8_t) u;
                std::memcpy (packets[u] + 18, frame.data() + u * 512, 512);
            }
            // The eight packets of a frame share one number. It grows by 8 a frame and wraps from
            // 248 to 0 after 32 frames.
            sequence = (uint8_t) (sequence + universes);
            sendmmsg (socket.getRawSocketHandle(), messages, universes, 0);

            // Counted from the last deadline, not from the present time, so a late wake-up does
            // not shift the grid.
            deadline += periodNanos;
            const timespec wake { (time_t) (deadline / 1'000'000'000), (long) (deadline % 1'000'000'000) };
            clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
            if (measuring)
            {
                // This clock measures the calling thread, so the loop has to read it itself. The
                // value is stored before the flag is cleared, so the waiting reader gets the fresh
                // one.
                cpuNanos = nanosOf (CLOCK_THREAD_CPUTIME_ID);
                measuring = false;
            }
        }
        lowerCallingThreadPriority();
    });

    // The loop publishes its own CPU clock each time it is asked.
    auto readCpu = [&] {
        // Waits for the loop's next wake-up, up to about one 25 ms period, so it may only be
        // called while the loop is running.
        measuring = true;
        while (measuring)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return cpuNanos.load();
    };
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    figure = measure (receiver, seconds, readCpu);
    stop = true;
    // The loop uses this function's local variables by reference, so it must end before they do.
    loop.join();
    return figure;
}

LookContent fullLook (int level)
{
    LookContent look;
    for (int c = 0; c < usedChannelCount(); ++c)
        look.levels.push_back ({ (uint16_t) c, (uint8_t) level });
    return look;
}

// The real engine thread at 40 frames a second with one Art-Net output of all eight universes.
Figure runEngine (const Receiver& receiver, double seconds, bool withLook)
{
    DmxEngine::setFrameRate (40.0);
    DmxEngine engine (DmxEngine::StartMode::manualFrames);
    for (int c = 0; c < usedChannelCount(); ++c)
        engine.setCategory (c, categoryFromStored (c % (highestAttributeCategory + 1)));
    // The flag is not tied to this engine, so it is cleared at the end of the run.
    setPatchLoaded (true);
    engine.addOutput (std::make_unique<ArtNetOutput> (0xFF, "127.0.0.1", receiver.getPort(), 0, 0));
    if (withLook)
    {
        engine.loadLook (1, fullLook (180), 0, 0);
        engine.playLook (1, false, false, 65535);
    }
    engine.startThread();
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    clockid_t cpuClock {};
    // The clock id is valid only while the thread lives, so the measuring is done before
    // stopThread.
    pthread_getcpuclockid ((pthread_t) engine.getThreadId(), &cpuClock);
    const auto figure = measure (receiver, seconds, [&] { return nanosOf (cpuClock); });
    // A timeout of -1 waits as long as the thread needs to finish.
    engine.stopThread (-1);
    engine.unloadAll();
    setPatchLoaded (false);
    return figure;
}

// Needs at least one value, which main() ensures by running at least one round.
double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to one round; the seconds are likewise
    // held to at least 1.
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const double seconds = argc > 2 ? std::max (1.0, std::atof (argv[2])) : 8.0;

    std::printf ("CPU time per frame of the engine thread and of the yardstick (40 frames a second,\n"
                 "8 universes as Art-Net to 127.0.0.1; %d rounds of %.0f s each, interleaved):\n\n", rounds, seconds);
    std::printf ("  %-6s %16s %16s %16s\n", "round", "yardstick", "engine idle", "engine static");

    Receiver receiver;
    std::vector<double> floor, idle, still;
    for (int r = 0; r < rounds; ++r)
    {
        // Taking the three in turn within each round lets slow changes of the machine, such as its
        // clock speed, touch all of them alike.
        const auto y = runYardstick (receiver, seconds);
        const auto i = runEngine (receiver, seconds, false);
        const auto s = runEngine (receiver, seconds, true);
        floor.push_back (y.cpuMicrosPerFrame);
        idle.push_back (i.cpuMicrosPerFrame);
        still.push_back (s.cpuMicrosPerFrame);
        std::printf ("  %-6d %10.1f us/f %10.1f us/f %10.1f us/f   (%lld, %lld, %lld frames)\n", r + 1,
                     y.cpuMicrosPerFrame, i.cpuMicrosPerFrame, s.cpuMicrosPerFrame,
                     (long long) y.frames, (long long) i.frames, (long long) s.frames);
        // A round takes over 25 s by default, three runs of 0.5 s and 8 s, so each line is pushed
        // out at once.
        std::fflush (stdout);
    }

    const auto y = medianOf (floor), i = medianOf (idle), s = medianOf (still);
    std::printf ("\n  median  %10.1f us/f %10.1f us/f %10.1f us/f\n", y, i, s);
    // These are ratios of the medians, not medians of each round's ratio.
    std::printf ("  engine / yardstick:   idle %.2fx   static %.2fx\n", i / y, s / y);
    return 0;
}
