// A fade's clock runs a frame ahead of the stage: a cue's fade that the last frame showed still
// coming in, whose clock has passed the end of its fade-in since, stops where the stage showed it
// when the list lets go, steps on or is edited, and never goes on up.
#include "CueListEdgesFixture.h"

#include <functional>

using namespace cuelistedges;

namespace
{
class MarkerEdges12 : public CueListEdges
{
protected:
    static constexpr int key = 1;

    MarkerEdges12()
    {
        engine.setCategory (marker, AttributeCategory::dimmer);
        engine.restoreDefaultLevels();
        engine.mergeLayers();
    }

    // The marker comes in over 90 ms (dimmer times), the cue holds the rest a minute; the second
    // cue leaves the marker.
    static CuelistData markerComingIn (int markerOutMs)
    {
        auto first = cueOf ({ { marker, 200 }, { pan, 40 } }, 0, 60000, 500);
        first.timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { storedNumber (AttributeCategory::dimmer), 90, 0, markerOutMs, 1 };
        return listOf ({ first, cueOf ({ { pan, 60 } }, 0, 60000, 500) });
    }
};
} // namespace

// Four frames of 25 ms show the marker at 75 ms of its 90 ms fade-in, 166; the clock stands at
// 100 ms, past the fade-in, where the fade reads 196 on its way out. Let go, stepped on or shown
// anew by an edit there, the marker goes out from 166 (or, without fade-out, stays there).
TEST_F (MarkerEdges12, aFadeTheStageShowedComingInStopsWhereItShowedThoughItsClockPassedItsFadeIn)
{
    struct Case
    {
        const char* name;
        std::function<void (DmxEngine&, DmxEngineLayer&)> cut;
    };
    const Case cases[] = {
        { "released", [] (DmxEngine& e, DmxEngineLayer&) { e.releaseCuelist (key, false, false); } },
        { "next, playing on", [] (DmxEngine&, DmxEngineLayer& layer) { layer.nextCue (true); } },
        { "playing cue edited", [] (DmxEngine& e, DmxEngineLayer&) { e.updateCuelist (key, markerComingIn (500)); } },
        { "every cue removed", [] (DmxEngine& e, DmxEngineLayer&) { e.updateCuelist (key, listOf ({})); } },
    };
    for (const int markerOutMs : { 500, -1 })
        for (const auto& c : cases)
        {
            const std::string what = std::string (c.name) + (markerOutMs < 0 ? ", no fade-out" : "");
            auto* layer = engine.loadCuelist (key, markerComingIn (markerOutMs));
            engine.playCuelist (key, false, false, 65535);
            frames (4);
            ASSERT_EQ (out (marker), 166) << what;

            c.cut (engine, *layer);
            int last = out (marker);
            for (int i = 0; i < 30; ++i)
            {
                frames (1);
                EXPECT_LE (out (marker), last) << what << ": frame " << i;
                last = out (marker);
            }
            if (markerOutMs < 0 && layer->getState() != layerIdle)
                EXPECT_EQ (out (marker), 166) << what;
            unloadAndRestore();
        }
}
