/*
    Counts the Art-Net frames a benchmark's engine sends to 127.0.0.1 on a port
    of the counter's own (one universe: one packet a frame), with the time each
    arrived, so a phase of the benchmark can be measured afterwards. Its own
    thread receives; between() may be called from any thread.
*/
#pragma once

#include "BenchTiming.h"

#include "database/ShowOpening.h"
#include "database/ThingModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

class ArtNetFrameCounter : public juce::Thread
{
public:
    ArtNetFrameCounter() : juce::Thread ("Art-Net counter")
    {
        socket.setEnablePortReuse (false);
        socket.bindToPort (0, "127.0.0.1");
        startThread();
    }

    ~ArtNetFrameCounter() override
    {
        signalThreadShouldExit();
        socket.shutdown();
        stopThread (2000);
    }

    int port() const { return socket.getBoundPort(); }

    struct Figures
    {
        double rate;            // frames a second
        double longestGapMs;    // also from the start and to the end of the phase
        double worstIntervalMs; // between two frames
    };

    // The frames that arrived between two nowMs() times.
    Figures between (double fromMs, double toMs)
    {
        const std::lock_guard lock (mutex);
        int frames = 0;
        double last = fromMs, gap = 0.0, worst = 0.0;
        for (double t : times)
            if (t >= fromMs && t <= toMs)
            {
                if (frames > 0)
                    worst = std::max (worst, t - last);
                ++frames;
                gap = std::max (gap, t - last);
                last = t;
            }
        gap = std::max (gap, toMs - last);
        return { frames * 1000.0 / (toMs - fromMs), gap, worst };
    }

private:
    void run() override
    {
        uint8_t buffer[1024];
        while (! threadShouldExit())
        {
            if (socket.waitUntilReady (true, 100) <= 0)
                continue;
            const int n = socket.read (buffer, (int) sizeof buffer, false);
            if (n >= 18 && std::memcmp (buffer, "Art-Net", 8) == 0)
            {
                const std::lock_guard lock (mutex);
                times.push_back (nowMs());
            }
        }
    }

    juce::DatagramSocket socket { false };
    std::mutex mutex;
    std::vector<double> times;
};

// Creates and opens a new show whose one output is Art-Net to the counter on
// 127.0.0.1 (the default row broadcasts), at the given frame rate.
inline bool createShowSendingTo (const juce::File& file, const ArtNetFrameCounter& counter, double framesPerSecond)
{
    if (! createShowDatabase (file.getFullPathName()))
        return false;
    ThingModel::setValues ("DmxOutput", { "ARTNET|1|" + juce::String (counter.port()) + "|127.0.0.1|0|0" });
    ThingModel::setStringValue ("DmxRefreshRate", juce::String (framesPerSecond, 1));
    return true;
}
