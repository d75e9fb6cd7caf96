// The real engine thread paced by the fake clock: sleeps advance it at once,
// so frame times show the grid exactly.
#include "core/ConsoleLog.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EffectOscillator.h"
#include "engine/PatchLoadedFlag.h"
#include "support/FakeSteadyClock.h"
#include "events/DirectControlTarget.h"
#include "events/RemoteActionTargets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include "support/LogCapture.h"

#include <pthread.h>
#include <set>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{
// Records the fake time of every frame; can stall the engine once.
struct TimedOutput final : DmxOutput
{
    // Shares the fixture's fake clock by reference, so the clock must outlive the output and the
    // engine that owns it.
    explicit TimedOutput (FakeSteadyClock& c) : clock (c) {}

    void sendFrame (const uint8_t* frame, int channels) override
    {
        std::unique_lock lock (mutex);
        // With fake sleeps returning at once the thread would spin without end and fill memory, so
        // recording stops at 400 frames and each later one costs a real millisecond. Those frames
        // wake no waiter and trigger neither the stall nor onFrame.
        if (times.size() >= 400)
        {
            // Released before the real sleep, so a test thread in waitForFrames can take the mutex
            // meanwhile.
            lock.unlock();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return;
        }
        times.push_back (clock.nowMicros());
        levels.emplace_back (frame, frame + std::min (channels, 32));
        // Counts from 1 and comes after the time is stored: a stall at frame 3 follows times[2]
        // and shows as times[3] - times[2].
        if ((int) times.size() == stallAtFrame)
            clock.advance (stallMicros);
        // Runs on the sending thread with the mutex held, so the callback must not call
        // waitForFrames, which locks the same mutex.
        if (onFrame)
            onFrame ((int) times.size());
        changed.notify_all();
    }

    // Waits (with a time-out) until count frames were sent; returns their times.
    std::vector<int64_t> waitForFrames (size_t count)
    {
        std::unique_lock lock (mutex);
        // The predicate also covers frames sent before the wait began. On a time-out the copy
        // returned is shorter than count, which is why the tests assert its size before indexing.
        changed.wait_for (lock, std::chrono::seconds (10), [&] { return times.size() >= count; });
        return times;
    }

    FakeSteadyClock& clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> times;
    std::vector<std::vector<uint8_t>> levels; // the first 32 channels of each frame
    std::function<void (int)> onFrame;
    // Frame number, from 1, after which the clock jumps by stallMicros; -1 matches no frame. Set
    // both before the thread starts, since the test writes them without the lock.
    int stallAtFrame = -1;
    int64_t stallMicros = 0;
};

struct ThreadFixture : ::testing::Test
{
    // The rate is static and outlives an engine, so every test starts again from 40 frames a
    // second, a grid of 25,000 µs, whatever the last one set.
    ThreadFixture() { DmxEngine::setFrameRate (40.0); }

    // The engine with its output; the test configures the output, then starts the thread.
    TimedOutput& createEngine()
    {
        auto o = std::make_unique<TimedOutput> (fake.clock);
        // Taken before the move: the engine owns the output from addOutput on, and the reference
        // returned is good only as long as the engine.
        auto* raw = o.get();
        engine = std::make_unique<DmxEngine> (DmxEngine::StartMode::manualFrames);
        engine->addOutput (std::move (o));
        return *raw;
    }

    // The engine goes first, while the fake clock that its output refers to still exists.
    ~ThreadFixture() override { engine.reset(); }

    ScopedFakeClock fake;
    LogCapture log;
    std::unique_ptr<DmxEngine> engine;
};

int countLines (const juce::StringArray& lines, const juce::String& start)
{
    int n = 0;
    for (const auto& l : lines)
        n += l.startsWith (start) ? 1 : 0;
    return n;
}
} // namespace

TEST_F (ThreadFixture, framesFollowTheGridAndTheRateIsLoggedOnceAfterStart)
{
    auto& output = createEngine();
    engine->startThread();
    const auto times = output.waitForFrames (20);
    ASSERT_GE (times.size(), 20u);
    // Only the first 20 frames are compared; the thread runs on and the copy may hold more.
    for (size_t i = 1; i < 20; ++i)
        EXPECT_EQ (times[i] - times[i - 1], 25000) << i;

    const auto lines = log.lines();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "[DMX engine] Started!");
    EXPECT_EQ (lines[1], "[DMX engine] DMX frame rate = 40 (defined in File>Preferences)");
    EXPECT_EQ (countLines (lines, "[DMX engine] DMX frame rate"), 1);
}

TEST_F (ThreadFixture, aStallRebasesTheGridOnceWithoutABurstOfFrames)
{
    auto& output = createEngine();
    output.stallAtFrame = 3;
    // 125 ms, in which the old grid had five frames due. Were they made up, the gaps from times[4]
    // on would be 0 instead of 25,000.
    output.stallMicros = 5 * 25000;
    engine->startThread();
    const auto times = output.waitForFrames (12);
    ASSERT_GE (times.size(), 12u);

    EXPECT_EQ (times[3] - times[2], 5 * 25000); // the frame after the stall runs at once
    for (size_t i = 4; i < 12; ++i)
        EXPECT_EQ (times[i] - times[i - 1], 25000) << i; // then the new grid, no catch-up burst
    EXPECT_EQ (countLines (log.lines(), "[DMX engine] Frame clock re-based"), 1);
}

namespace
{
// Reads a layer's cue clock beside the fake wall clock after every merge.
struct CueClockProbe final : DmxMonitor
{
    // Holds the layer by reference and reads it on every merge, so the monitor must be taken off
    // the engine before the layer goes.
    CueClockProbe (FakeSteadyClock& c, DmxEngineLayer& l) : clock (c), layer (l) {}

    void frameMerged (const uint8_t*, int) override
    {
        const std::lock_guard lock (mutex);
        samples.push_back ({ clock.nowMicros(), layer.getCueClock() });
    }

    struct Sample
    {
        int64_t wall, cue;
    };
    FakeSteadyClock& clock;
    DmxEngineLayer& layer;
    std::mutex mutex;
    std::vector<Sample> samples;
};
} // namespace

TEST_F (ThreadFixture, aStallDropsFramesButCueClocksKeepWallTime)
{
    auto& output = createEngine();
    output.stallAtFrame = 5;
    output.stallMicros = 100'000;
    // Speed master at normal, so that the cue clock and the wall clock advance at the same rate
    // and can be compared directly.
    engine->setSpeed (10000);
    setPatchLoaded (true);
    DmxEngineLayer layer (engine.get());
    CueData cue;
    cue.levels = { { 0, 255 } };
    cue.timings = { { 0, 0, 600'000, 0, 1 } };
    layer.loadCuelist ({ "List", { cue } });
    layer.setStopped (false);
    layer.go();
    engine->addLayer (&layer);
    CueClockProbe probe (fake.clock, layer);
    engine->setMonitor (&probe);

    engine->startThread();
    const auto times = output.waitForFrames (12);
    // The thread stops before anything else is undone: the samples are then read without the lock,
    // and the layer and probe, both locals destroyed before the fixture's engine, can be detached.
    engine->stopThread (-1);
    engine->setMonitor (nullptr);
    engine->removeLayer (&layer);
    setPatchLoaded (false);

    ASSERT_GE (times.size(), 12u);
    EXPECT_EQ (times[5] - times[4], 100'000); // the grid was re-based: no burst
    ASSERT_GE (probe.samples.size(), 12u);
    const auto& first = probe.samples[1];
    for (size_t i = 6; i < probe.samples.size(); ++i)
    {
        const auto& s = probe.samples[i];
        // The tolerance is one frame. A cue clock that moved a single frame during the 100 ms
        // stall would lag by 75,000 and fail.
        EXPECT_NEAR ((double) (s.cue - first.cue), (double) (s.wall - first.wall), 25'000.0) << i;
    }
}

namespace
{
// Beside the wall clock after every merge: the chase's cue clock and the effect's position.
struct ChaseProbe final : DmxMonitor
{
    ChaseProbe (FakeSteadyClock& c, DmxEngineLayer& ch, DmxEngineLayer& fx) : clock (c), chase (ch), effects (fx) {}

    void frameMerged (const uint8_t*, int) override
    {
        const std::lock_guard lock (mutex);
        // The oscillator is dereferenced unchecked, so it has to be set on the effects layer
        // before this probe becomes the monitor.
        samples.push_back ({ clock.nowMicros(), chase.getCueClock(), effects.getOscillator (effectChannel)->getPosition() });
    }

    // The last of the 32 channels TimedOutput keeps, clear of channels 0 to 19 that the chase
    // uses.
    static constexpr int effectChannel = 31;
    struct Sample
    {
        int64_t wall, cue, effect;
    };
    FakeSteadyClock& clock;
    DmxEngineLayer& chase;
    DmxEngineLayer& effects;
    std::mutex mutex;
    std::vector<Sample> samples;
};
} // namespace

TEST_F (ThreadFixture, afterAStallTheOutputGoesWhereTheWallClockIsWithoutSkippedCuesAndEffectsKeepPhase)
{
    auto& output = createEngine();
    output.stallAtFrame = 5;
    output.stallMicros = 200'000; // eight frames
    engine->setSpeed (10000);
    setPatchLoaded (true);

    // A chase of 20 cues of 50 ms, cue i lighting channel i alone.
    DmxEngineLayer chase (engine.get());
    // The cues last 1 s together, while twelve frames with the stall span 10 × 25 + 200 = 450 ms,
    // so the chase does not reach its end.
    CuelistData list { "Chase", {} };
    for (int i = 0; i < 20; ++i)
    {
        CueData cue;
        cue.levels = { { (uint16_t) i, 255 } };
        // The same timing goes in for categories 0 to 8, so the cue's length doesn't depend on
        // which of them its channel belongs to.
        for (int category = 0; category < 9; ++category)
            cue.timings.push_back ({ category, 0, 50, 0, 1 });
        list.cues.push_back (cue);
    }
    chase.loadCuelist (list);
    chase.setStopped (false);
    chase.go();
    engine->addLayer (&chase);

    // A square wave of 200 ms on a layer of its own.
    DmxEngineLayer effects (engine.get());
    effects.setOscillator (0, ChaseProbe::effectChannel, waveformSquare, 200, 0, 1000, 5000);
    effects.setStopped (false);
    engine->addLayer (&effects);

    ChaseProbe probe (fake.clock, chase, effects);
    engine->setMonitor (&probe);
    engine->startThread();
    const auto times = output.waitForFrames (12);
    engine->stopThread (-1);
    engine->setMonitor (nullptr);
    engine->removeLayer (&effects);
    engine->removeLayer (&chase);
    setPatchLoaded (false);

    ASSERT_GE (times.size(), 12u);
    ASSERT_GE (probe.samples.size(), 12u);
    ASSERT_EQ (times[5] - times[4], 200'000); // the stall, then a re-based grid

    // The cues whose whole time lies between the merges before and after the stall.
    const auto before = probe.samples[4].cue, after = probe.samples[5].cue;
    // The clock must cover the stall, give or take one frame; otherwise there would be no skipped
    // cues to look for.
    ASSERT_GE (after - before, 200'000 - 25'000);
    std::set<int> skipped;
    // With the clock at 110,000 before and 310,000 after, cues 3 (150,000 to 200,000) and 4 (to
    // 250,000) count as skipped. Cue 5 ends at 300,000, past the limit of 285,000, and is left out
    // because it ends within the last frame's step.
    for (int cue = 0; cue < 20; ++cue)
        if (cue * 50'000 >= before && (cue + 1) * 50'000 <= after - 25'000)
            skipped.insert (cue);
    ASSERT_GE (skipped.size(), 2u);
    for (size_t frame = 0; frame < output.levels.size() && frame < 12; ++frame)
        for (int cue : skipped)
            EXPECT_EQ (output.levels[frame][(size_t) cue], 0) << "cue " << cue << " sent in frame " << frame;

    // The frame after the stall shows the cue the wall clock is in.
    int lit = -1;
    // If no channel is full, lit stays -1 and the check below fails, as the set holds at least two
    // cues by now.
    for (int channel = 0; channel < 20; ++channel)
        if (output.levels[5][(size_t) channel] == 255)
            lit = channel;
    EXPECT_GT (lit, *skipped.rbegin());

    // The effect moved with the wall clock through the stall: 1/8 cycle a frame.
    const auto& first = probe.samples[0];
    for (size_t i = 1; i < 12; ++i)
    {
        const auto& s = probe.samples[i];
        // Elapsed grid frames by the wall clock, not the sample index: from sample 5 on the count
        // includes the stall's eight frames. Those make 8 × 250,000 = 2,000,000, one whole cycle,
        // so the stall leaves the phase where it was.
        const auto frames = (s.wall - first.wall) / 25'000;
        EXPECT_EQ (s.effect, (first.effect + frames * 250'000) % EffectOscillator::cycleUnits) << i;
    }
}

TEST_F (ThreadFixture, aRateChangeRestartsTheGridAndAnEqualRateChangesNothing)
{
    auto& output = createEngine();
    // Changes the rate from the engine's own thread, in the middle of sending frame 5. The gap to
    // times[5] is still 25,000; the 50,000 of 20 frames a second begins with times[6].
    output.onFrame = [] (int frame) {
        if (frame == 5)
        {
            DmxEngine::setFrameRate (40.0); // equal: no restart, no log
            DmxEngine::setFrameRate (20.0);
        }
    };
    engine->startThread();
    const auto times = output.waitForFrames (12);
    ASSERT_GE (times.size(), 12u);
    EXPECT_EQ (times[4] - times[3], 25000);
    EXPECT_EQ (times[5] - times[4], 25000); // the frame in which the rate changed
    for (size_t i = 6; i < 12; ++i)
        EXPECT_EQ (times[i] - times[i - 1], 50000) << i;
    // One line from the start at 40 and one for 20; the equal rate adds none.
    EXPECT_EQ (countLines (log.lines(), "[DMX engine] DMX frame rate = "), 2);
    EXPECT_EQ (countLines (log.lines(), "[DMX engine] DMX frame rate = 20 (defined in File>Preferences)"), 1);
}

TEST (DmxEngineInstance, theSingletonStartsItsThreadAndServesDirectControlActions)
{
    auto* engine = DmxEngine::getInstance();
    EXPECT_EQ (DmxEngine::getInstance(), engine);
    EXPECT_TRUE (engine->isThreadRunning());
    EXPECT_EQ (engine->getThreadName(), "HalvixEngine");

    auto* target = RemoteActionTargets::directControl;
    ASSERT_NE (target, nullptr);
    // Channels are named from 1 here but indexed from 0 in the engine, so "8" is override 7, and
    // the fraction 100/255 comes back as level 100.
    target->setDirectControl ("8", 100.0f / 255.0f);
    EXPECT_EQ (engine->getDirectOverride (7), 100);
    // Cancelling "0" clears the override set on "8"; -1 means no override.
    target->cancelDirectControl ("0");
    EXPECT_EQ (engine->getDirectOverride (7), -1);

    DmxEngine::deleteInstance();
    // Asked without creating, because getInstance would build a new engine.
    EXPECT_EQ (DmxEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (RemoteActionTargets::directControl, nullptr);
}

namespace
{
// Records the scheduling policy of the thread that sends each frame.
struct PolicyOutput final : DmxOutput
{
    void sendFrame (const uint8_t*, int) override
    {
        int policy = 0;
        sched_param param {};
        // Asks about the calling thread, so the policy recorded is that of whichever thread sends
        // the frame.
        pthread_getschedparam (pthread_self(), &policy, &param);
        const std::lock_guard lock (mutex);
        policies.push_back (policy);
        changed.notify_all();
    }

    // Waits (with a time-out) for count more frames; returns the policy of the last.
    int waitForFrames (size_t count)
    {
        std::unique_lock lock (mutex);
        // Counted from now, so frames sent before the call, perhaps under another policy, don't
        // satisfy the wait.
        const auto target = policies.size() + count;
        changed.wait_for (lock, std::chrono::seconds (10), [&] { return policies.size() >= target; });
        return policies.empty() ? -1 : policies.back();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> policies;
};
} // namespace

TEST_F (ThreadFixture, theThreadLogsTheSchedulingItGotAndRendersAnExportAtNormalPriority)
{
    auto output = std::make_unique<PolicyOutput>();
    auto* sent = output.get();
    engine = std::make_unique<DmxEngine> (DmxEngine::StartMode::manualFrames);
    engine->addOutput (std::move (output));
    engine->startThread();
    const int policy = sent->waitForFrames (3);

    const auto lines = log.lines();
    ASSERT_GE (lines.size(), 3);
    EXPECT_TRUE (lines[2].startsWith ("[DMX engine] Scheduling: ")) << lines[2];
    EXPECT_EQ (countLines (lines, "[DMX engine] Scheduling: "), 1);
    // The system decides whether real-time scheduling is granted, so the test takes the logged
    // policy and checks that the thread really runs under it.
    if (lines[2].contains ("SCHED_FIFO"))
        EXPECT_EQ (policy, SCHED_FIFO);
    else if (lines[2].contains ("SCHED_RR"))
        EXPECT_EQ (policy, SCHED_RR);
    else
        EXPECT_EQ (policy, SCHED_OTHER);

    PolicyOutput recorder;
    engine->setExportRecorder (&recorder);
    EXPECT_EQ (recorder.waitForFrames (3), SCHED_OTHER);
    // The recorder is a local, so it is detached before the test ends; the thread must then return
    // to the policy it had before the export.
    engine->setExportRecorder (nullptr);
    EXPECT_EQ (sent->waitForFrames (3), policy);
    engine->stopThread (2000);
}
