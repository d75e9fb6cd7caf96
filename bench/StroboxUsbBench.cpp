// USB output benchmark: three simulated Strobox interfaces that keep a real
// chip's time (a read with nothing to take waits for the 16 ms latency timer,
// a write takes its bytes' time at 250 kbaud), connected as the engine's
// outputs through the real driver layer: 55 with output only; 901, a Gx2
// whose MIDI input gets MIDI clock at 1,000 messages a second; 902, a Gx2
// with MIDI input on and idle. A thread hands them frames as the engine
// thread does, 40 a second, each tagged with its number in channels 1 to 4.
// Prints for each output the interval between frame writes (median, worst)
// and the frames written late by more than half a period (begun more than
// 12.5 ms after they were handed over, or never written); the longest an input
// thread held a lock that a frame's write takes (a device's lock, the driver
// lock), which bounds what input can cost a frame; then the time a
// reconnect and a quit take while the input runs. The MIDI source pauses
// while the new connections are made: a Gx2 whose input streams while it is
// being connected is not found (its replies are lost among the MIDI messages).
//   StroboxUsbBench [seconds (30)]
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxInputSink.h"
#include "core/RankedLock.h"
#include "BenchTiming.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
constexpr int periodMicros = 25000;
const int serials[] = { 55, 901, 902 };
const char* const roles[] = { "output only", "MIDI input 1,000 a second", "MIDI input idle" };

struct CountingSink final : StroboxInputSink
{
    void postMidiMessage (const juce::MidiMessage&) override { ++midi; }
    void postCtrlFunctionKey (bool) override {}
    std::atomic<int64_t> midi { 0 };
};

int64_t nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
}

// The longest hold, in microseconds, of a lock on the write path by an input thread.
std::atomic<int64_t> longestInputHold[2] {}; // a device's lock, the driver lock

void noteHold (const RankedLock& lock, int64_t heldMicros)
{
    const int which = lock.getRank() == LockRank::usbDevice ? 0 : lock.getRank() == LockRank::driver ? 1 : -1;
    if (which < 0)
        return;
    const auto* thread = juce::Thread::getCurrentThread();
    if (thread == nullptr || thread->getThreadName() != "BrastelDmxInput")
        return;
    auto& longest = longestInputHold[which];
    for (auto seen = longest.load(); heldMicros > seen && ! longest.compare_exchange_weak (seen, heldMicros);)
    {
    }
}

void reportInputHolds()
{
    std::printf ("longest hold by an input thread of a lock a frame's write takes: a device's %.2f ms, the driver's %.2f ms\n",
                 (double) longestInputHold[0].exchange (0) / 1000.0, (double) longestInputHold[1].exchange (0) / 1000.0);
}

using Outputs = std::vector<std::unique_ptr<DmxOutput>>;

void connect (Outputs& outputs)
{
    buildDmxOutputs ({ "1|STROBOX|1|55", "2|STROBOX2|1|901|1", "3|STROBOX2|1|902|1" }, 8,
                     [&] (std::unique_ptr<DmxOutput> o) { outputs.push_back (std::move (o)); });
}

// Hands the outputs a frame every period, as the engine thread does; the
// steady-clock time each frame was handed over, by its number.
std::vector<int64_t> runFrames (Outputs& outputs, double seconds)
{
    std::vector<int64_t> handed;
    std::vector<uint8_t> frame (4096, 0);
    const int64_t start = nowMicros();
    const int64_t count = (int64_t) (seconds * 1000000.0) / periodMicros;
    for (int64_t k = 0; k < count; ++k)
    {
        std::this_thread::sleep_until (std::chrono::steady_clock::time_point (
            std::chrono::microseconds (start + k * periodMicros)));
        const int64_t now = nowMicros();
        for (auto& o : outputs)
        {
            o->readMidiInput ((uint32_t) now);
            o->readRemoteKeys();
        }
        for (int b = 0; b < 4; ++b)
            frame[(size_t) b] = (uint8_t) ((uint64_t) k >> (8 * b));
        handed.push_back (now);
        for (auto& o : outputs)
            o->sendFrame (frame.data(), (int) frame.size());
    }
    // The last frame is still on its way: a write takes most of a period.
    const auto lastWritten = [&] {
        for (int serial : serials)
        {
            const auto writes = SimulatedStrobox::find (serial)->frameWrites();
            if (writes.empty() || writes.back().tag != (uint32_t) (count - 1))
                return false;
        }
        return true;
    };
    for (int waited = 0; waited < 1000 && ! lastWritten(); ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return handed;
}

void report (const std::vector<int64_t>& handed)
{
    std::printf ("%-6s %-26s %8s %10s %10s %12s %10s\n", "serial", "interface", "frames", "median ms",
                 "worst ms", "late > 12.5", "worst late");
    for (int i = 0; i < 3; ++i)
    {
        const auto writes = SimulatedStrobox::find (serials[i])->frameWrites();
        std::vector<double> intervals;
        std::map<uint32_t, int64_t> begun;
        for (size_t w = 0; w < writes.size(); ++w)
        {
            if (w > 0)
                intervals.push_back ((double) (writes[w].startMicros - writes[w - 1].startMicros) / 1000.0);
            begun.emplace (writes[w].tag, writes[w].startMicros);
        }
        int late = 0;
        double worstLate = 0.0;
        for (size_t k = 0; k < handed.size(); ++k)
        {
            const auto found = begun.find ((uint32_t) k);
            const double lateness = found == begun.end() ? 1e9 : (double) (found->second - handed[k]) / 1000.0;
            if (lateness > periodMicros / 2000.0)
                ++late;
            if (found != begun.end())
                worstLate = std::max (worstLate, lateness);
        }
        std::printf ("%-6d %-26s %8zu %10.2f %10.2f %12d %10.2f\n", serials[i], roles[i], writes.size(),
                     intervals.empty() ? 0.0 : median (intervals),
                     intervals.empty() ? 0.0 : *std::max_element (intervals.begin(), intervals.end()), late,
                     worstLate);
    }
}

// Ends the outputs' connections (as a reconnect or a quit removes them) and
// returns the time it took; a removal that does not end within 10 s hangs.
double removeOutputs (Outputs& outputs)
{
    std::atomic<bool> done { false };
    const double start = nowMs();
    std::thread remover ([&] {
        outputs.clear();
        done = true;
    });
    while (! done)
    {
        if (nowMs() - start > 10000.0)
        {
            std::printf ("the connections did not end within 10 s: the program hangs\n");
            std::fflush (stdout);
            std::_Exit (1);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    remover.join();
    return nowMs() - start;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 30.0;
    if (auto* load = std::fopen ("/proc/loadavg", "r"))
    {
        char text[64] = {};
        if (std::fgets (text, sizeof (text), load) != nullptr)
            std::printf ("load average: %s", text);
        std::fclose (load);
    }
    RankedLock::setHoldProbe (&noteHold);
    SimulatedStrobox::install ("55:latency,901:gx2+latency,902:gx2+latency");
    CountingSink sink;
    setStroboxInputSink (&sink);

    Outputs outputs;
    const double connectMs = timed ([&] { connect (outputs); });
    std::printf ("connected %zu interfaces in %.0f ms (the connection's own pauses)\n", outputs.size(), connectMs);
    auto* clockInput = SimulatedStrobox::find (901);
    clockInput->streamMidi (1000);
    for (int serial : serials)
        SimulatedStrobox::find (serial)->logFrameWrites (true);

    std::printf ("%.0f s at 40 frames a second (a period of 25 ms):\n", seconds);
    const int64_t midiBefore = sink.midi;
    const auto handed = runFrames (outputs, seconds);
    const int64_t midiTaken = sink.midi - midiBefore;
    report (handed);
    reportInputHolds();
    std::printf ("MIDI messages: %d played into 901, %lld handed over\n", clockInput->streamedMidiCount(),
                 (long long) midiTaken);

    const double closeMs = removeOutputs (outputs);
    clockInput->streamMidi (0);
    const double reopenMs = timed ([&] { connect (outputs); });
    clockInput->streamMidi (1000);
    std::printf ("reconnect during input: the old connections ended in %.1f ms, the new ones took %.0f ms\n",
                 closeMs, reopenMs);
    for (int serial : serials)
        SimulatedStrobox::find (serial)->logFrameWrites (true);
    const auto after = runFrames (outputs, 2.0);
    std::printf ("after the reconnect, 2 s of frames:\n");
    report (after);
    reportInputHolds();

    const double quitMs = removeOutputs (outputs);
    std::printf ("quit during input: the connections ended in %.1f ms\n", quitMs);
    setStroboxInputSink (nullptr);
    SimulatedStrobox::uninstall();
    return 0;
}
