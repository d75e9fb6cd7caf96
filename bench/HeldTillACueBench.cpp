// Frame cost of an override cue list played again after its release, while levels its last cue
// lit without fade-out time wait for a cue of the list to take them: a long list played from its
// top, whose other cues set other channels. Printed against the same list at its first cue with
// nothing held, for lists of 10 to 1,000 cues; a frame has 25,000 µs.
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
constexpr int heldChannels = 256, firstHeld = 16, pan = 2;

CueData cueOf (const std::vector<std::pair<int, int>>& levels, int positionOutMs)
{
    CueData cue;
    for (auto [channel, level] : levels)
        cue.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
    for (int i = 0; i < 9; ++i)
        cue.timings.push_back ({ i, 0, 600000, i == storedNumber (AttributeCategory::position) ? positionOutMs : 0, 1 });
    return cue;
}

// The last cue lights the held channels with no fade-out time, and the pan with a second of it
// (so the release has time); every other cue sets 200 channels of its own.
CuelistData listOf (int cueCount)
{
    CuelistData list;
    list.name = "Bench";
    list.cues.push_back (cueOf ({ { 0, 100 } }, 0));
    for (int i = 1; i < cueCount - 1; ++i)
    {
        std::vector<std::pair<int, int>> levels;
        for (int c = 300; c < 500; ++c)
            levels.push_back ({ c, i % 255 });
        list.cues.push_back (cueOf (levels, 0));
    }
    std::vector<std::pair<int, int>> lit { { pan, 20 } };
    for (int c = firstHeld; c < firstHeld + heldChannels; ++c)
        lit.push_back ({ c, 200 });
    list.cues.push_back (cueOf (lit, 1000));
    int id = 1;
    for (auto& cue : list.cues)
        cue.cueId = id++;
    return list;
}

double microsPerFrame (int cueCount, bool released)
{
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    DmxEngine::setFrameRate (40.0);
    engine.setCategory (pan, AttributeCategory::position);
    for (int c = firstHeld; c < firstHeld + heldChannels; ++c)
        engine.setCategory (c, AttributeCategory::dimmer);
    auto* layer = engine.loadCuelist (1, listOf (cueCount));
    engine.playCuelist (1, false, true, 65535);
    engine.mergeLayers();
    layer->jumpToCue ((unsigned) cueCount - 1, true);
    for (int i = 0; i < 4; ++i)
        engine.mergeLayers();
    if (released)
    {
        engine.releaseCuelist (1, false, true);
        layer->go(); // from the top: the held levels wait for the last cue
    }
    else
        layer->jumpToCue (0, true);
    for (int i = 0; i < 4; ++i)
        engine.mergeLayers();
    constexpr int frames = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        engine.mergeLayers();
    const auto us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count();
    engine.unloadAll();
    return us / frames;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    setPatchLoaded (true);
    std::printf ("cues  nothing held  %d levels held (µs a frame)\n", heldChannels);
    for (int cueCount : { 10, 100, 200, 500, 1000 })
        std::printf ("%4d  %12.1f  %12.1f\n", cueCount, microsPerFrame (cueCount, false), microsPerFrame (cueCount, true));
    setPatchLoaded (false);
    return 0;
}
