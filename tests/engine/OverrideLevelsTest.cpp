// The levels an override holds: a fader's plain list, let go while one cue hands over to the
// next, raised again with Override ticked, crossfades between its cues' levels and what lies
// below it, and never beyond them.
#include "CueListEdgesFixture.h"

#include "engine/EffectOscillator.h"

#include <algorithm>

using namespace cuelistedges;

namespace
{
class OverrideLevels : public CueListEdges
{
protected:
    // What a fader thrown to 0 does: its play at 0, then its release of a list that plays.
    void faderToZero (int key, bool override)
    {
        engine.playCuelist (key, false, override, 0);
        if (engine.getCuelistLayer (key)->getState() != layerIdle)
            engine.releaseCuelist (key, false, override);
    }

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
