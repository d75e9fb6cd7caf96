// An override and the channels its cues no longer drive: what lies below them shows through,
// whichever way the list came to be an override.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class HoldEdges : public CueListEdges
{
protected:
    HoldEdges() { useDimmers ({ dim }); }

    // A layer below that lights the dimmer.
    void lightBelow (int level) { addLayer().setChannelValue (dim, level); }
};
} // namespace

// A fader's plain list that the remote's run played while the fader was down has faded the dimmer
// of its first cue back (its second cue does not drive it); the fader is raised with Override
// ticked: the dimmer shows what lies below, not the plain list's 0 mixed over it.
TEST_F (HoldEdges, aPlainListRaisedAsAnOverrideLeavesTheChannelsItsCuesFadedBackToWhatLiesBelow)
{
    for (const bool paused : { false, true })
    {
        SCOPED_TRACE (paused ? "paused by the remote" : "run by the remote");
        lightBelow (100);
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 100, 100),
                                                      cueOf ({ { other, 50 } }, 0, 60000, 0) }));
        engine.playCuelist (1, false, false, 65535);
        frames (2);
        faderToZero (1, false);
        layer->go(); // the remote's run, with the fader at 0
        frames (20);
        if (paused)
            layer->pause();
        frames (1);
        ASSERT_EQ (out (dim), 100);

        engine.playCuelist (1, false, true, 65535 * 3 / 4); // raised, Override ticked meanwhile
        frames (2);
        EXPECT_TRUE (layer->isCrossfade());
        EXPECT_EQ (out (dim), 100);
        EXPECT_FALSE (layer->hasChannel (dim));
        layers.back()->setChannelValue (dim, 30); // and follows it
        frames (1);
        EXPECT_EQ (out (dim), 30);
        unloadAndRestore();
        engine.removeLayer (layers.back().get());
        layers.clear();
    }
}

// An override let go is played again by a go (the timeline's, or the remote's run) before its
// release has ended; it starts again from its first cue, which does not drive the dimmer that
// its second cue, reached by a step, lit: the dimmer the release held goes on out to what lies below, one way, over the
// release's fade-out, and follows it from then on.
TEST_F (HoldEdges, anOverrideTakenBackByAGoLetsGoOfWhatItsReleaseHeldAndTheNewCueDoesNotDrive)
{
    for (const bool paused : { false, true })
    {
        SCOPED_TRACE (paused ? "paused by the remote before its next frame" : "played on");
        lightBelow (60);
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { other, 50 } }, 0, 4000, 1000),
                                                      cueOf ({ { dim, 200 } }, 0, 4000, 1000) }));
        engine.playCuelist (1, false, true, 65535);
        frames (2);
        layer->nextCue (true);
        frames (2);
        ASSERT_EQ (out (dim), 200);
        engine.releaseCuelist (1, false, true);
        frames (6);
        ASSERT_EQ (layer->getState(), layerFadingOut);

        layer->go();
        if (paused)
        {
            layer->pause();
            frames (4);
            layer->go();
        }
        expectOneWay (dim, 60, 8, "the level the release held");
        EXPECT_EQ (out (dim), 60);
        EXPECT_FALSE (layer->hasChannel (dim));
        layers.back()->setChannelValue (dim, 30);
        frames (1);
        EXPECT_EQ (out (dim), 30);
        unloadAndRestore();
        engine.removeLayer (layers.back().get());
        layers.clear();
    }
}

// An override's cues let go of the dimmer (it followed the layer below at 136 and left it); the
// fader is thrown to 0, the remote's run and a jump show the first cue on the list at rest: until
// it is raised the layer holds the cue's level there, not the 136 it left behind long ago.
TEST_F (HoldEdges, aListAtRestThatTakesUpAChannelAgainHoldsItsCuesLevelNotWhatItLeftThere)
{
    lightBelow (136);
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 100, 100),
                                                  cueOf ({ { other, 50 } }, 0, 60000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (20);
    ASSERT_FALSE (layer->hasChannel (dim));
    layers.back()->setChannelValue (dim, 0);
    faderToZero (1, true);
    frames (1);
    ASSERT_EQ (layer->getState(), layerIdle);

    layer->go(); // the remote's run, with the fader at 0
    layer->jumpToCue (0, false);
    const auto held = [&] {
        const ScopedRankedLock sl (getEngineLayerLock());
        return layer->fullLevel (dim);
    };
    ASSERT_TRUE (layer->hasChannel (dim));
    EXPECT_EQ (held(), 200);
    frames (1);
    EXPECT_EQ (held(), 200);
    unloadAndRestore();
}
