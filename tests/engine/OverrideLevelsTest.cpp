// The levels a list holds stay between its cues' levels, its defaults, what lies below an
// override and its effects: a plain list raised again as an override while two cues cross, an
// effect that takes up a channel the list let go of, a fade handed over while it still holds.
#include "CueListEdgesFixture.h"

#include "engine/EffectOscillator.h"

#include <algorithm>

using namespace cuelistedges;

namespace
{
class OverrideLevels : public CueListEdges
{
protected:
    // Runs frames and fails when the pan leaves lo..hi.
    void expectPanWithin (int lo, int hi, int frameCount, const std::string& what)
    {
        for (int i = 0; i < frameCount; ++i)
        {
            engine.mergeLayers();
            EXPECT_GE (out (pan), lo) << what << ": frame " << i;
            EXPECT_LE (out (pan), hi) << what << ": frame " << i;
        }
    }
};
} // namespace

// The first cue's pan goes out while the second's comes in; the fader goes to 0 half-way (the
// second's fade stops where it stands and goes out, the first's goes on out), and comes up again
// at once with Override ticked. The list's fades now start from what lies below it: a list below that
// holds the pan elsewhere, or the pan's default. Whatever the two fades sum to stays between
// the cues' levels, the default and what lies below.
TEST_F (OverrideLevels, aPlainListRaisedAsAnOverrideWhileTwoCuesCrossKeepsThePanBetweenItsLevels)
{
    struct Case
    {
        const char* name;
        int secondOutMs; // the second cue's fade-out: 0 has it back at its start at once
        int belowPan;    // what a list below holds, -1 for none
    };
    const Case cases[] {
        { "over a list that holds the pan", 1000, 230 },
        { "a second cue without fade-out", 0, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.belowPan >= 0)
        {
            engine.loadCuelist (2, listOf ({ cueOf ({ { pan, c.belowPan } }, 0, 60000, 0) }));
            engine.playCuelist (2, false, false, 65535);
        }
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 40 } }, 500, 0, 1500),
                                                      cueOf ({ { pan, 250 } }, 1500, 0, c.secondOutMs) }));
        engine.playCuelist (1, false, false, 65535);
        frames (40); // 1 s: the second cue a third of the way in
        faderToZero (1, false);
        ASSERT_EQ (layer->getState(), layerFadingOut);

        engine.playCuelist (1, false, true, 65535);
        ASSERT_TRUE (layer->isCrossfade());
        const int lo = 40, hi = std::max ({ 250, panDefault, c.belowPan });
        expectPanWithin (lo, hi, 120, "raised as an override");

        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// An override's cue lights the dimmer over a list below that holds it; the next cue leaves it, so
// it follows what lies below and the list lets go of it. The list below and the override go,
// and the list, plain again, runs by the remote, now with an effect on the dimmer and no level of its own there:
// the effect moves the dimmer about its default, not about the level the override last followed.
TEST_F (OverrideLevels, anEffectTakingUpAChannelTheListLetGoOfMovesItAboutItsDefault)
{
    engine.setCategory (dim, AttributeCategory::dimmer);
    engine.restoreDefaultLevels();
    engine.loadCuelist (2, listOf ({ cueOf ({ { dim, 60 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 100 } }, 0, 200, 200),
                                                  cueOf ({ { pan, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (40);
    ASSERT_FALSE (layer->hasChannel (dim));
    ASSERT_EQ (out (dim), 60);
    engine.releaseCuelist (2, false, false);
    layer->stop();
    frames (40);
    ASSERT_EQ (out (dim), 0);

    auto withEffect = cueOf ({ { pan, 100 } }, 0, 60000, 0);
    withEffect.oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 250, 0 });
    layer->loadCuelist (listOf ({ withEffect }));
    layer->setCrossfade (false);
    layer->go(); // the remote's run
    int highest = 0;
    for (int i = 0; i < 40; ++i)
    {
        engine.mergeLayers();
        highest = std::max (highest, out (dim));
    }
    EXPECT_GT (highest, 0);
    EXPECT_LE (highest, 40);
}

// A fade of the dimmer still holds when a later fade of it starts (an edit or the speed master
// moved the cue times under it): it goes out from where it stands as the later one comes in,
// so the two never add up beyond the level they both go to.
TEST_F (OverrideLevels, aFadeHandedOverWhileItStillHoldsGoesOutInStepWithTheNextOne)
{
    engine.setCategory (dim, AttributeCategory::dimmer);
    engine.restoreDefaultLevels();
    for (const bool override : { false, true })
    {
        SCOPED_TRACE (override ? "override" : "plain");
        auto& layer = addLayer();
        layer.setCrossfade (override);
        layer.addFade (dim, 200, 0, 2000, 1000, 0);
        frames (10);
        ASSERT_EQ (out (dim), 200);
        layer.addFade (dim, 200, 1000, 2000, 1000, 0);
        for (int i = 0; i < 60; ++i)
        {
            engine.mergeLayers();
            EXPECT_LE (out (dim), 201) << "frame " << i;
            EXPECT_GE (out (dim), 199) << "frame " << i;
        }
        engine.removeLayer (&layer);
        engine.restoreDefaultLevels();
        frames (1);
    }
}
