// An override cue list let go, played again by a go before a cue of it started, and let go once
// more: the levels it holds fade back to what lies below over the fade-out its release gave them,
// never at once in the last frame.
#include "CueListEdgesFixture.h"

#include "engine/EffectOscillator.h"

using namespace cuelistedges;

namespace
{
class OverrideReleaseEnd : public CueListEdges
{
protected:
    OverrideReleaseEnd() { useDimmers ({ dim }); }
};

struct GoBetweenReleases
{
    const char* what;
    bool heldByAStep; // a step after the go holds the list at a cue that has not started
    int framesBeforeSecondRelease;
};
} // namespace

// 200 over a fade-out of 1 s is 5 a frame at 40 frames a second; the go may bring the level
// back up at once (it plays at the level it had), the second release then fades it down again.
TEST_F (OverrideReleaseEnd, aReleaseAfterAGoThatStartedNoCueFadesOverTheFadeOut)
{
    const GoBetweenReleases cases[] = {
        { "released again before the next frame", false, 0 },
        { "held by a step after the go, released before the next frame", true, 0 },
        { "held by a step after the go, released frames later", true, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 4000, 1000), cueOf ({ { dim, 50 } }, 0, 4000, 1000) }));
        engine.playCuelist (1, false, true, 65535);
        frames (3);
        ASSERT_EQ (out (dim), 200);
        engine.releaseCuelist (1, false, true);
        frames (6);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        ASSERT_LT (out (dim), 200);

        layer->go(); // the timeline's go or the remote's run
        if (c.heldByAStep)
            layer->nextCue (false);
        frames (c.framesBeforeSecondRelease);
        engine.releaseCuelist (1, false, true);

        expectOneWay (dim, 60, 8, "the second release");
        EXPECT_EQ (out (dim), 0);
        EXPECT_EQ (layer->getState(), layerIdle);
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// A fader raised on a released override whose cues were all removed meanwhile plays nothing: the
// release goes on fading the levels it holds back to what lies below, not cut short at once.
TEST_F (OverrideReleaseEnd, aFaderRaisedOnAReleasedListWithoutCuesLeavesTheReleaseFading)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 4000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (3);
    engine.releaseCuelist (1, false, true);
    frames (6);
    engine.updateCuelist (1, listOf ({})); // the editor's save without cues
    ASSERT_EQ (layer->getState(), layerFadingOut);
    const int before = out (dim);
    ASSERT_GT (before, 100);

    engine.playCuelist (1, false, true, 34109); // the fader raised half way
    expectOneWay (dim, 60, 8, "the release after the raise");
    EXPECT_EQ (out (dim), 0);
    EXPECT_EQ (layer->getState(), layerIdle);
}

// An override's cue whose effect moves a channel that no level of the cue sets moves it about
// what lies below (a look on it), and the list's end gives that level back without a jump.
TEST_F (OverrideReleaseEnd, anEffectOnAChannelTheCueSetsNoLevelOfMovesAboutWhatLiesBelow)
{
    auto& look = addLayer();
    look.setChannelValue (dim, 150);
    frames (1);
    ASSERT_EQ (out (dim), 150);

    auto cue = cueOf ({ { other, 200 } }, 0, 4000, 250);
    cue.oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 100, 0 }); // a tenth of the range
    auto* layer = engine.loadCuelist (1, listOf ({ cue }));
    engine.playCuelist (1, false, true, 65535);
    for (int i = 0; i < 20; ++i)
    {
        frames (1);
        EXPECT_NEAR (out (dim), 150, 30) << "frame " << i;
    }
    engine.releaseCuelist (1, false, true);
    for (int i = 0; i < 20; ++i)
    {
        frames (1);
        EXPECT_NEAR (out (dim), 150, 30) << "released, frame " << i;
    }
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (dim), 150);
}
