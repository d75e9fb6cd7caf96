// Lists going out: what an override's release holds goes on out the way the stage showed it,
// whatever came and went between two frames and whatever mode the release goes on in.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class FadeOutMoves : public CueListEdges
{
protected:
    static constexpr int side = 3;

    FadeOutMoves() { useDimmers ({ other }); }

    // Frames from a level the stage last showed: the channel moves one way, no further in a
    // frame than maxStep.
    void expectOneWayFrom (int shown, int channel, int frameCount, int maxStep, const std::string& what)
    {
        int last = shown, way = 0;
        for (int i = 0; i < frameCount; ++i)
        {
            engine.mergeLayers();
            const int now = out (channel);
            EXPECT_LE (std::abs (now - last), maxStep) << what << ": frame " << i << " moved " << last << " -> " << now;
            if (now != last)
            {
                const int sign = now > last ? 1 : -1;
                EXPECT_TRUE (way == 0 || way == sign) << what << ": frame " << i << " turned at " << last << " -> " << now;
                way = sign;
            }
            last = now;
        }
    }
};
} // namespace

// The override took the dimmer at 200 over a list below at 200: its fade holds nothing over its
// start. Let go, its cue edited so that it drives the dimmer no more and raised again without
// Override in the same moment: its release goes on plain, and the dimmer is its own 200 that no
// cue takes any more. The list below stops at once: the dimmer goes out over the release's time as
// its cue's fade-out would take it, not held while the list plays on.
TEST_F (FadeOutMoves, aFadeAReleaseStoppedOverItsOwnStartGoesOutWhenTheReleaseIsMadePlain)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { dim, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (dim), 200);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { dim, 200 }, { other, 100 } }, 0, 1000, 500) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (4);
    ASSERT_EQ (out (dim), 200);

    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    engine.updateCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 500) }));
    engine.playCuelist (upper, false, false, 65535);
    ASSERT_FALSE (layer->isCrossfade());
    ASSERT_EQ (layer->getState(), layerRunning);
    engine.releaseCuelist (lower, false, false);

    expectOneWayFrom (200, dim, 40, 20, "the dimmer");
    EXPECT_EQ (out (dim), 0);
}

// An override at half let go by an edit that deleted its cues, its fader raised again without
// Override: with nothing to play it goes on letting go as the override it played as, its levels
// mixed over what lies below as its master goes down, not taken out as a plain list's own levels
// faster than that. The list below goes out slowly meanwhile.
TEST_F (FadeOutMoves, aListLetGoWithNothingToPlayGoesOnLettingGoTheWayItPlayed)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { dim, 200 } }, 0, 60000, 2000) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { dim, 200 }, { other, 100 } }, 0, 60000, 200) }));
    engine.playCuelist (upper, false, true, 32768);
    frames (4);
    ASSERT_EQ (out (dim), 200);

    engine.updateCuelist (upper, listOf ({}));
    ASSERT_EQ (layer->getState(), layerFadingOut);
    engine.playCuelist (upper, false, false, 65535);
    EXPECT_TRUE (layer->isCrossfade());
    engine.releaseCuelist (lower, false, false);

    expectOneWayFrom (200, dim, 20, 10, "the dimmer");
    EXPECT_EQ (layer->getState(), layerIdle);
}

// An override's pan goes back from 200 to what lies below. Between two frames a value is set below
// it, another list is stopped (its stop merges without a frame), the override is let go and the
// value below is taken back: the stage never showed that value, and the release holds the pan
// where the last frame showed it, not at a level mixed over the value that came and went.
TEST_F (FadeOutMoves, aLevelBelowThatCameAndWentBetweenFramesLeavesNoMarkOnARelease)
{
    auto& below = addLayer(); // a programmer below the lists
    engine.loadCuelist (side, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 0) }));
    engine.playCuelist (side, false, false, 65535);
    auto list = listOf ({ cueOf ({ { pan, 200 } }, 0, 500, 1000) });
    list.cues[0].finishAction = 1; // the list ends with it
    auto* layer = engine.loadCuelist (upper, list);
    engine.playCuelist (upper, false, true, 65535);
    frames (36); // 400 ms into its fade back
    const int shown = out (pan);
    ASSERT_GT (shown, 150);
    ASSERT_LT (shown, 190);

    below.setChannelValue (pan, 20);
    engine.releaseCuelist (side, false, false);
    engine.releaseCuelist (side, false, false); // released twice: stopped at once
    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    below.stop();
    below.clear();

    expectOneWayFrom (shown, pan, 40, 6, "the pan");
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (pan), panDefault);
}
