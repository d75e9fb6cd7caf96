// An override that stood still (paused, or waiting at a cue a step put it on) while what lies below
// moved, going on: a channel its cue holds only by an effect goes from where it stands to what lies
// below now, as the fades of its other channels do, not at once.
#include "CueListEdgesFixture.h"

#include "engine/EffectOscillator.h"

#include <functional>

using namespace cuelistedges;

TEST_F (CueListEdges, anOverrideChannelOnlyAnEffectHoldsGoesOnFromWhereItStands)
{
    engine.setCategory (dim, AttributeCategory::dimmer);
    const std::vector<std::pair<std::string, std::function<void (DmxEngineLayer&)>>> stills {
        { "paused", [] (DmxEngineLayer& layer) { layer.pause(); } },
        { "next, next, previous", [] (DmxEngineLayer& layer) {
             layer.nextCue (false);
             layer.nextCue (false);
             layer.previousCue (false);
         } },
    };
    for (const auto& [what, standStill] : stills)
    {
        SCOPED_TRACE (what);
        auto& below = addLayer();
        below.setChannelValue (dim, 200);
        // The dimmer is the effect's alone: no cue sets a level on it.
        std::vector<CueData> cues { cueOf ({ { other, 100 } }, 0, 60000, 2000), cueOf ({ { other, 50 } }, 0, 60000, 2000),
                                    cueOf ({ { other, 150 } }, 0, 60000, 2000) };
        for (auto& cue : cues)
            cue.oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 100, 0 }); // a tenth of the range
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        frames (20);
        ASSERT_NEAR (out (dim), 200, 30);

        standStill (*layer);
        frames (1);
        below.setChannelValue (dim, 0);
        frames (10);
        ASSERT_NEAR (out (dim), 200, 30) << "the stage holds while the list stands still";

        layer->go();
        frames (1);
        EXPECT_NEAR (out (dim), 200, 30) << "the first frame on: from where it stood";
        // The effect moves it at most 4 a frame (a cue that starts again starts its effect again,
        // in the frame before); 200 over the cue's fade-out of 2000 ms is 2.5.
        int last = out (dim);
        for (int i = 0; i < 80; ++i)
        {
            frames (1);
            EXPECT_LE (std::abs (out (dim) - last), 8) << "frame " << i << " moved " << last << " -> " << out (dim);
            last = out (dim);
        }
        EXPECT_NEAR (out (dim), 0, 30) << "what lies below now";

        engine.unloadAll();
        engine.removeLayer (&below);
        engine.restoreDefaultLevels();
        frames (1);
    }
}
