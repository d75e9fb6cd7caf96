// Engine benchmark: merge cost per frame for 8 universes with many layers,
// static and fading, the tick cost of fades and oscillators, the frame of a cue
// start with a fade on every channel, a two-cue chaser played through the
// registry with Art-Net to 127.0.0.1, and the pacing of the real engine thread
// at 40 frames a second, against the 25,000 µs period; and the time to load a
// 200-cue list whose looks run effect scripts into a layer.
#include "core/SteadyClock.h"
#include "database/CuelistModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "assembly/FixtureDeviceSource.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"
#include "engine/ThreadScheduling.h"
#include "engine/outputs/ArtNetOutput.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

// Steps through the benchmarks one after another on the main thread and prints each figure as a
// time and as a share of the frame period. The merge, override, fade, oscillator and cue start
// benchmarks share one engine that is stepped by hand, so each takes its layers off again and
// leaves the patch as it found it. The registry and pacing benchmarks build engines of their own,
// and the cue list benchmark comes last because it uses the singletons and deletes them. The frame
// rate and the patch-loaded flag are set without naming an engine, so they carry over from one
// benchmark to the next.
bool isPlayerBuild() { return false; }

namespace
{
// One second over 40 frames is 25,000 µs. Both the percentages and the pacing grid rest on it, so
// it must change together with the setFrameRate (40.0) calls.
constexpr double periodMicros = 25000.0;

double nowMicros()
{
    using namespace std::chrono;
    // Counting in nanoseconds first keeps fractions of a microsecond: 1,234 ns becomes 1.234.
    return (double) duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count() / 1000.0;
}

void patchAllChannels (DmxEngine& engine)
{
    // A mix of categories: dimmer and colour merge highest-takes-precedence, the rest latest.
    for (int c = 0; c < usedChannelCount(); ++c)
        engine.setCategory (c, categoryFromStored (c % (highestAttributeCategory + 1)));
    // The flag outlives the engine passed in; main() clears it once the benchmarks that use this
    // made-up patch are done.
    setPatchLoaded (true);
}

// One entry per channel in channel order. The level is narrowed to eight bits, so callers must
// stay within 0 to 255.
LookContent fullLook (int level)
{
    LookContent look;
    for (int c = 0; c < usedChannelCount(); ++c)
        look.levels.push_back ({ (uint16_t) c, (uint8_t) level });
    return look;
}

std::vector<CueTiming> slowTimings()
{
    // A fade that ended during a run would turn the remaining merges into static ones and pull the
    // average down, hence a length far beyond any run.
    std::vector<CueTiming> timings (9);
    for (int i = 0; i < 9; ++i)
        timings[(size_t) i] = { i, 600'000, 600'000, 1000, 1 }; // fading for ten minutes
    return timings;
}

// Puts a stack of layers on the engine for as long as the object lives. The engine is handed plain
// pointers while this object keeps the ownership, so it must be destroyed before the engine.
struct Layers
{
    Layers (DmxEngine& e, int count, bool fading, bool overrides = false) : engine (e)
    {
        for (int i = 0; i < count; ++i)
        {
            auto layer = std::make_unique<DmxEngineLayer> (&engine);
            engine.addLayer (layer.get());
            layer->setStopped (false);
            if (overrides)
            {
                layer->setCrossfade (true);
                // At half master the result needs both the override's own level and the one below
                // it, so neither side of the mix drops out.
                layer->setMaster (32768);
            }
            // Levels climb with the stack: 128 layers get 10 to 137, all different. The remainder
            // keeps larger counts within a byte, as layer 199 gets 209 and layer 200 starts again
            // at 10.
            const auto look = fullLook (10 + i % 200);
            if (fading)
                layer->applyLook (look, true, slowTimings(), 0, 0);
            else
                layer->applyLook (look, true, {}, 0, 0);
            layers.push_back (std::move (layer));
        }
    }

    // Runs before the member vector frees the layers, so the engine has let go of each pointer
    // while it is still valid.
    ~Layers()
    {
        for (auto& l : layers)
            engine.removeLayer (l.get());
    }

    DmxEngine& engine;
    std::vector<std::unique_ptr<DmxEngineLayer>> layers;
};

// Gives the mean, not the median, so a stall during the run is spread over all the iterations. The
// first merge is left out of the timing, and iterations must be above zero.
double microsPerMerge (DmxEngine& engine, int iterations)
{
    engine.mergeLayers(); // warm
    const auto start = nowMicros();
    for (int i = 0; i < iterations; ++i)
        engine.mergeLayers();
    return (nowMicros() - start) / iterations;
}

void printFigure (const char* what, double micros)
{
    // 2,500 µs, for example, prints as 10.0 % of the period.
    std::printf ("  %-44s %10.1f us  (%5.1f %% of the period)\n", what, micros, 100.0 * micros / periodMicros);
}

void benchMerge (DmxEngine& engine)
{
    std::printf ("Merge per frame, 8 universes (4096 channels), every layer driving every channel:\n");
    for (bool fading : { false, true })
        for (int count : { 1, 8, 32, 128 })
        {
            // Scoped to one pass, so these layers are gone before the next count is set up.
            Layers layers (engine, count, fading);
            // Keeps the work per line roughly equal: 1 layer gets 2,000 merges, 8 get 250, 32 get
            // 62 and 128 get 15. The minimum of 5 would only take over above 400 layers.
            const int iterations = std::max (5, 2000 / count);
            char label[80];
            std::snprintf (label, sizeof label, "%3d layer%s, %s", count, count == 1 ? " " : "s",
                           fading ? "every channel fading" : "static levels");
            printFigure (label, microsPerMerge (engine, iterations));
        }
}

// Overrides mix every channel over what a plain layer leaves below; with the patch naming pan,
// tilt and dimmer channels coarse and fine in turn, their fades pair them into 16-bit levels,
// which mix as one.
void benchOverrideMerge (DmxEngine& engine)
{
    std::printf ("Merge per frame, overrides at half master over a plain layer, every channel fading:\n");
    for (bool pairs : { false, true })
    {
        for (int c = 0; c < usedChannelCount(); ++c)
        {
            // patchAllChannels repeats the categories every highestAttributeCategory + 1 channels,
            // so a channel and the one a full cycle later share a category. Even cycles become
            // coarse and odd ones fine. In the first pass this is false throughout, so no channel
            // is marked fine.
            const bool fine = pairs && (c / (highestAttributeCategory + 1)) % 2 == 1;
            const auto category = engine.getCategory (c);
            if (category == AttributeCategory::position)
                engine.setSubcategory (c, fine ? PositionSubcategory::panFine : PositionSubcategory::pan);
            else if (category == AttributeCategory::dimmer)
                engine.setSubcategory (c, fine ? DimmerSubcategory::fine : DimmerSubcategory::coarse);
        }
        for (int count : { 1, 8, 32 })
        {
            // Declared before the overrides so that it is added first and lies under them; being
            // destroyed in reverse order, it also leaves last.
            Layers below (engine, 1, true);
            Layers layers (engine, count, true, true);
            char label[80];
            std::snprintf (label, sizeof label, "%3d override%s, %s", count, count == 1 ? " " : "s",
                           pairs ? "16-bit pairs" : "8-bit channels");
            printFigure (label, microsPerMerge (engine, std::max (5, 2000 / count)));
        }
    }
    // The same engine goes on to the fade, oscillator and cue start benchmarks, which must not
    // inherit the fine channels.
    for (int c = 0; c < usedChannelCount(); ++c)
        engine.setSubcategory (c, 0);
}

void benchFadesAndOscillators (DmxEngine& engine)
{
    std::printf ("Tick and merge of one layer per frame:\n");
    DmxEngineLayer layer (&engine);
    engine.addLayer (&layer);
    layer.setStopped (false);
    auto look = fullLook (200);
    // Every fourth channel from 0 to 4092 gets an oscillator. The fifth value steps by 64 up to
    // 65,472, so the 1,024 oscillators spread evenly over one 16-bit range without repeating.
    for (int c = 0; c < 1024; ++c)
        look.oscillators.push_back ({ c * 4, -1, c % 5, 2000, (c * 64) % 65536, 1000, 5000 });
    layer.applyLook (look, true, slowTimings(), 0, 0);
    printFigure ("4096 channels fading, 1024 oscillators", microsPerMerge (engine, 500));
    // The layer lives on this function's stack, so it has to leave the engine before the function
    // returns.
    engine.removeLayer (&layer);
}

// Unlike the benchmark before it, this one passes no timings and gives every channel an
// oscillator, so the figure is about oscillators rather than slow fades. A step of 16 over 4,096
// channels again fills one 16-bit range, ending at 65,520.
void benchOscillatorLook (DmxEngine& engine)
{
    DmxEngineLayer layer (&engine);
    engine.addLayer (&layer);
    layer.setStopped (false);
    auto look = fullLook (128);
    for (int c = 0; c < usedChannelCount(); ++c)
        look.oscillators.push_back ({ c, -1, c % 5, 2000, (c * 16) % 65536, 500, 5000 });
    layer.applyLook (look, true, {}, 0, 0);
    printFigure ("a look of 4096 oscillators", microsPerMerge (engine, 500));
    engine.removeLayer (&layer);
}

// Two cues with 5 s fades on every channel, each at other levels.
CuelistData twoCueChaser()
{
    CuelistData list;
    list.name = "Chaser";
    for (int i = 0; i < 2; ++i)
    {
        CueData cue;
        cue.name = "Cue " + juce::String (i + 1);
        cue.levels = fullLook (i == 0 ? 255 : 20).levels;
        // 5,000 ms is 200 frames of 25 ms, the spacing on which benchCueStarts bases its frame
        // count.
        for (int t = 0; t < 9; ++t)
            cue.timings.push_back ({ t, 5000, 0, 5000, 1 });
        list.cues.push_back (std::move (cue));
    }
    return list;
}

// Times every frame of a running cue list; returns the frames in which a cue started.
struct FrameTimes
{
    // In microseconds. The time of a cue start goes into both lists.
    std::vector<double> all, cueStarts;
};

// The frames run on this thread with the engine thread's scheduling.
FrameTimes timeFrames (DmxEngine& engine, DmxEngineLayer& layer, int frames)
{
    // Runs the frames back to back without waiting for the period. Only runFrame() lies between
    // the two clock readings, so the bookkeeping and the growing vectors are not counted.
    FrameTimes times;
    const auto scheduling = raiseCallingThreadPriority();
    int lastCue = -1;
    int64_t lastClock = -1;
    for (int i = 0; i < frames; ++i)
    {
        const auto start = nowMicros();
        engine.runFrame();
        const auto took = nowMicros() - start;
        times.all.push_back (took);
        const int cue = layer.getCurrentCue();
        const auto clock = layer.getCueClock();
        // A changed cue number marks a start, and so does a cue clock that runs backwards, which
        // catches a cue starting again under the same number. With lastCue at -1 before the loop,
        // a layer already on a cue has its first frame counted as a start.
        if (cue != lastCue || clock < lastClock)
            times.cueStarts.push_back (took);
        lastCue = cue;
        lastClock = clock;
    }
    lowerCallingThreadPriority();
    std::printf ("  frames timed with %s scheduling\n", scheduling.toRawUTF8());
    return times;
}

double worstOf (const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element (v.begin(), v.end()); }

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3.
double medianOf (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

void benchCueStarts (DmxEngine& engine)
{
    std::printf ("Cue starts with a 5 s fade on every one of the 4096 channels, at 40 frames a second:\n");
    DmxEngine::setFrameRate (40.0);
    DmxEngineLayer layer (&engine);
    engine.addLayer (&layer);
    layer.setStopped (false);
    layer.loadCuelist (twoCueChaser());
    layer.go();
    // A cue every 200 frames: 20 cue starts after the first.
    const auto times = timeFrames (engine, layer, 21 * 200 + 10);
    // Drops the start that go() caused, which timeFrames records on its first frame, and keeps
    // those reached by the chaser itself. This needs at least one entry in cueStarts.
    std::vector<double> starts (times.cueStarts.begin() + 1, times.cueStarts.end());
    std::printf ("  %zu cue starts, %zu frames\n", starts.size(), times.all.size());
    printFigure ("frame of a cue start, worst of the starts", worstOf (starts));
    printFigure ("frame of a cue start, median", medianOf (starts));
    printFigure ("frame between cue starts, median", medianOf (times.all));
    layer.stop();
    engine.removeLayer (&layer);
}

void benchRegistryChaser()
{
    std::printf ("A two-cue chaser through the registry for 30 s at 40 frames a second, Art-Net to 127.0.0.1:\n");
    DmxEngine::setFrameRate (40.0);
    DmxEngine engine (DmxEngine::StartMode::manualFrames);
    patchAllChannels (engine);
    // Port 16454 is not the usual Art-Net port 6454, so Art-Net software on the same machine does
    // not pick these frames up.
    engine.addOutput (std::make_unique<ArtNetOutput> (0xFF, "127.0.0.1", 16454, 0, 0));
    engine.loadCuelist (1, twoCueChaser());
    engine.playCuelist (1, false, false, 65535);
    // This layer comes from the engine's registry, so it exists only after loadCuelist and, unlike
    // the layers made above, is not added or removed here.
    auto* layer = engine.getCuelistLayer (1);
    // 30 s at 40 frames a second is 1,200 frames.
    const auto times = timeFrames (engine, *layer, 30 * 40);
    std::printf ("  %zu frames, %zu cue starts\n", times.all.size(), times.cueStarts.size());
    printFigure ("worst frame (merge and send)", worstOf (times.all));
    printFigure ("median frame (merge and send)", medianOf (times.all));
    engine.unloadAll();
}

// Notes when each frame reaches an output. The engine thread appends while benchPacing reads from
// the main thread, hence the mutex.
struct TimedOutput final : DmxOutput
{
    void sendFrame (const uint8_t*, int) override
    {
        const std::lock_guard lock (mutex);
        times.push_back (getSteadyClock().nowMicros());
    }
    std::mutex mutex;
    std::vector<int64_t> times;
};

void benchPacing()
{
    std::printf ("Pacing of the engine thread at 40 frames a second over 10 s:\n");
    DmxEngine::setFrameRate (40.0);
    auto output = std::make_unique<TimedOutput>();
    // The engine takes ownership of the output, so this pointer is good only while the engine
    // lives; the times are copied out before that ends.
    auto* timed = output.get();
    auto engine = std::make_unique<DmxEngine> (DmxEngine::StartMode::manualFrames);
    engine->addOutput (std::move (output));
    // Started only once the output is in place, so that the output sees the thread's frames from
    // the first one on.
    engine->startThread();
    juce::Thread::sleep (10'200);
    engine->stopThread (2000);

    std::vector<int64_t> times;
    {
        const std::lock_guard lock (timed->mutex);
        times = timed->times;
    }
    // Index 0 is left out below, so three times are the fewest that leave two frames to compare.
    if (times.size() < 3)
    {
        std::printf ("  too few frames (%zu)\n", times.size());
        return;
    }
    // Lateness of each frame against the grid. Frames are never early, so the
    // grid's phase is that of the earliest frame; a re-base starts a new grid.
    // The first frame runs before the rate change and is left out.
    std::vector<double> deviation;
    int rebases = 0;
    size_t segmentStart = 1;
    // Turns the frames from segmentStart up to, but not including, end into lateness. If the
    // frames lie 0, 24,920 and 49,940 µs after the first, their offsets from the grid are 0, -80
    // and -60. The earliest, -80, becomes the phase, and the deviations are 80, 0 and 20. Each
    // segment holds at least one frame, which min_element needs.
    auto closeSegment = [&] (size_t end) {
        std::vector<double> offsets;
        for (size_t i = segmentStart; i < end; ++i)
            offsets.push_back ((double) (times[i] - times[segmentStart]) - (double) (i - segmentStart) * periodMicros);
        const double phase = *std::min_element (offsets.begin(), offsets.end());
        for (auto o : offsets)
            deviation.push_back (o - phase);
    };
    // A gap of more than 50,000 µs between neighbours ends the segment before frame i, and frame i
    // opens the next one, so the stall itself is not counted as lateness.
    for (size_t i = segmentStart + 1; i < times.size(); ++i)
        if ((double) (times[i] - times[i - 1]) > 2.0 * periodMicros)
        {
            closeSegment (i);
            segmentStart = i;
            ++rebases;
        }
    closeSegment (times.size());
    std::sort (deviation.begin(), deviation.end());
    // With 400 sorted values, 0.99 reads index 396. The limit keeps a q of 1 on the last value.
    auto at = [&] (double q) { return deviation[std::min (deviation.size() - 1, (size_t) (q * (double) deviation.size()))]; };
    std::printf ("  %zu frames, %d grid re-base%s after a stall\n", times.size(), rebases, rebases == 1 ? "" : "s");
    printFigure ("median deviation from the grid", at (0.5));
    printFigure ("p99 deviation from the grid", at (0.99));
    printFigure ("worst deviation from the grid", deviation.back());
}

// A show of 8 RGBW pars and 8 moving heads and one cue list of 200 cues, each
// with its own look: an effect (one of three shipped scripts) on all devices
// and a tweak of colour values on half of them.
void benchCuelistLoading()
{
    std::printf ("Loading a 200-cue list with effects into a layer (the looks rendered, scripts run):\n");
    // The program loads cue lists on its message thread.
    juce::MessageManager::getInstance();
    const auto folder = juce::File::createTempFile ("lumetra-bench");
    folder.createDirectory();
    if (! createShowDatabase (folder.getChildFile ("bench.lsf").getFullPathName()))
    {
        std::printf ("  the show could not be created\n");
        return;
    }

    auto& db = *HalvixDatabase::getInstance();
    // One transaction holds the whole show, so the 16 fixtures and 200 cues are committed together
    // rather than edit by edit.
    db.beginTransaction();
    std::vector<int> devices;
    for (int i = 0; i < 16; ++i)
    {
        PatchedFixtureModel fixture;
        // The pars come first, so the colour tweak's devices 1 to 8 are the pars.
        const bool par = i < 8;
        fixture.create (par ? 900005 : 900007, 0, i * 16, i + 1, {});
        devices.push_back (i + 1);
    }
    const char* const effects[] = { "/Effects/DimmerChase.py", "/Effects/ColourRainbow.py", "/Effects/PanTiltCircle.py" };
    CuelistModel list;
    list.create ("Bench", "", -1);
    for (int i = 0; i < 200; ++i)
    {
        LookModel look;
        look.create ("Look " + juce::String (i), "", false, -1);
        TweakModel effect;
        effect.create (look.getId(), -1, 0);
        effect.addGroupDevices (devices);
        effect.addEffect (effects[i % 3]);
        TweakModel colour;
        colour.create (look.getId(), -1, 1);
        colour.addGroupDevices ({ 1, 2, 3, 4, 5, 6, 7, 8 });
        // With i below 200 no two looks get the same pair of values: look 0 has 0 and 255, look
        // 199 has 199 and 56.
        colour.setAttributeValue (1, i % 256);
        colour.setAttributeValue (2, 255 - i % 256);
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", i + 1, 1);
    }
    db.commitTransaction();

    FixtureProxyFactory::getInstance()->reload();
    FixtureDeviceSource source;
    {
        // The scripting lock is held for changing the device source, both here and when it is
        // cleared at the end.
        const ScopedRankedLock sl (getScriptingLock());
        PythonEngine::getInstance()->setDeviceSource (&source);
    }
    // Lets the scripting engine finish pending work first, so that it does not count towards the
    // first load.
    PythonEngine::getInstance()->waitUntilIdle();

    DmxEngineLayer layer (DmxEngine::getInstance());
    auto start = nowMicros();
    list.loadIntoLayer (layer);
    const auto first = nowMicros() - start;
    // The same list goes into the same layer again with nothing edited in between, so the
    // difference from the first load is what the cache saves.
    start = nowMicros();
    list.loadIntoLayer (layer);
    const auto cached = nowMicros() - start;
    start = nowMicros();
    list.refreshLayerTimings (layer);
    const auto timings = nowMicros() - start;

    size_t oscillators = 0;
    const auto loaded = layer.getCuelistData();
    for (auto& cue : loaded.cues)
        oscillators += cue.oscillators.size();
    std::printf ("  %zu cues loaded, %zu oscillators in all\n", loaded.cues.size(), oscillators);
    std::printf ("  %-44s %10.1f ms  (%.2f ms a cue)\n", "first load (every look rendered)", first / 1000.0,
                 first / 1000.0 / 200.0);
    std::printf ("  %-44s %10.1f ms\n", "second load from the handle's cache", cached / 1000.0);
    std::printf ("  %-44s %10.1f ms\n", "new timings for the loaded layer", timings / 1000.0);

    {
        const ScopedRankedLock sl (getScriptingLock());
        // The source is a local variable, so the scripting engine's pointer to it is cleared
        // before it goes out of scope.
        PythonEngine::getInstance()->setDeviceSource (nullptr);
    }
    PythonEngine::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    // Closed before the folder is deleted, because the show file lies in it.
    db.close();
    DmxEngine::deleteInstance();
    folder.deleteRecursively();
    juce::MessageManager::deleteInstance();
}
} // namespace

int main()
{
    std::printf ("Frame period at 40 frames a second: %.0f us\n\n", periodMicros);
    {
        // The block ends the shared engine before the next benchmarks create their own.
        DmxEngine engine (DmxEngine::StartMode::manualFrames);
        patchAllChannels (engine);
        benchMerge (engine);
        benchOverrideMerge (engine);
        benchFadesAndOscillators (engine);
        benchOscillatorLook (engine);
        benchCueStarts (engine);
    }
    benchRegistryChaser();
    benchPacing();
    // The cue list benchmark patches real fixtures in a show, so the flag set for the made-up
    // patch is taken back first.
    setPatchLoaded (false);
    std::printf ("\n");
    benchCuelistLoading();
    return 0;
}
