// An override's release made plain in the frame it starts, on a channel where a cue without fade-out
// comes in over the cue before it going out: the level of the cue without fade-out is the list's own.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class RaisedPlainEdges : public CueListEdges
{
};
} // namespace

// An override list: cue A puts the pan at 40, cue B (No fade out on its position) takes it to 90 over
// a second, A going out meanwhile. Half-way, the list is let go, and in the same frame its fader
// either goes to 0 with Override unticked, or is raised plain and paused by the remote's Next (then
// let go later). Made plain, what A still adds goes on out over the time the release gave it; B's
// level, which its cue gives no fade-out, holds until the list stops, as a plain list's does, and
// goes back to the default then, never part of the way over what was left of A's fade-out.
TEST_F (RaisedPlainEdges, aLevelWithoutFadeOutBesideAFadeTheReleaseStoppedHoldsUntilTheListStops)
{
    for (const bool raisedAndPaused : { false, true })
    {
        SCOPED_TRACE (raisedAndPaused ? "raised plain, paused by Next, let go later" : "fader thrown to 0");
        auto cues = std::vector<CueData> { cueOf ({ { pan, 40 } }, 0, 100, 1000), cueOf ({ { pan, 90 } }, 1000, 0, 1000) };
        cues[1].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 1000, 0, -1, 1 };
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        frames (24);
        ASSERT_EQ (layer->getState(), layerRunning);
        const int mixed = out (pan);
        ASSERT_GT (mixed, 40);
        ASSERT_LT (mixed, 90);
        // B half-way in from the default: about 109; A adds the rest down to the mix.
        const int ownLevel = 111;

        layer->release();
        if (raisedAndPaused)
        {
            engine.playCuelist (1, false, false, 65535);
            layer->nextCue (false);
            ASSERT_EQ (layer->getState(), layerPaused);
            frames (20);
            EXPECT_EQ (out (pan), mixed);
            engine.releaseCuelist (1, false, false);
        }
        else
        {
            faderToZero (1, false);
        }
        ASSERT_FALSE (layer->isCrossfade());
        int last = out (pan);
        for (int i = 0; i < 200 && layer->getState() != layerIdle; ++i)
        {
            frames (1);
            if (layer->getState() == layerIdle)
                break;
            EXPECT_GE (out (pan), last) << "frame " << i;
            EXPECT_LE (out (pan), ownLevel) << "frame " << i;
            last = out (pan);
        }
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (pan), panDefault);
        unloadAndRestore();
    }
}

// A plain list holding the pan at 200 is let go by its fader, raised again with Override ticked at a
// quarter, let go by its timeline's stop and raised plain at full, all before the next frame (then
// maybe let go by its fader once more and raised as an override at full). The override it became
// held the pan mixed at its level over the default below; made plain, that mix goes on out over the
// release's time as the cue fades in again, never dropped to the default at once, and an override
// made of it again takes it up from there.
TEST_F (RaisedPlainEdges, aReleaseMadePlainBeforeItsOverrideWasEverShownGoesOnFromItsMix)
{
    for (const bool overrideAgain : { false, true })
    {
        SCOPED_TRACE (overrideAgain ? "then let go and raised as an override" : "raised plain");
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 200 } }, 1000, 10000, 1000) }));
        engine.playCuelist (1, false, false, 65535);
        frames (60);
        ASSERT_EQ (out (pan), 200);
        faderToZero (1, false);
        frames (1);
        const int quarter = 16384;
        engine.playCuelist (1, false, true, quarter);
        ASSERT_TRUE (layer->isCrossfade());
        const int mixed = panDefault + (out (pan) - panDefault) * quarter / 65535;
        layer->release();
        engine.playCuelist (1, false, false, 65535);
        ASSERT_FALSE (layer->isCrossfade());
        if (overrideAgain)
        {
            faderToZero (1, false);
            engine.playCuelist (1, false, true, 65535);
            ASSERT_TRUE (layer->isCrossfade());
        }
        frames (1);
        EXPECT_GE (out (pan), mixed - 1);
        int last = out (pan);
        for (int i = 0; i < 60; ++i)
        {
            frames (1);
            EXPECT_GE (out (pan), last) << "frame " << i;
            last = out (pan);
        }
        EXPECT_EQ (out (pan), 200);
        unloadAndRestore();
    }
}

// An override list plays on its fader at 0, which leaves it out of the stage; its cue's pan (In 0,
// Hold 0) is on its way out as the fader is raised with Override unticked. Made plain, it goes on
// from where the stage stood, as if it had shown nothing: what it mixed in goes out in step with the
// cue's own fade, whose clock ran ahead of the frame shown. A step behind it, the sum dipped below
// the default for the whole fade-out and came back up at its end.
TEST_F (RaisedPlainEdges, aListAtRestRaisedPlainGoesOnFromTheStageInStepWithItsCue)
{
    useDimmers ({ dim });
    auto cues = std::vector<CueData> { cueOf ({ { pan, 228 }, { dim, 200 } }, 0, 1000, 250) };
    cues[0].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 0, 250, 1 };
    auto* layer = engine.loadCuelist (upper, listOf (cues));
    engine.playCuelist (upper, false, true, 0);
    frames (2);
    ASSERT_EQ (layer->getState(), layerRunning);
    ASSERT_TRUE (layer->isStopped());
    ASSERT_EQ (out (pan), panDefault);

    engine.playCuelist (upper, false, false, 65535);
    ASSERT_FALSE (layer->isCrossfade());
    int last = out (pan);
    for (int i = 0; i < 16; ++i)
    {
        frames (1);
        EXPECT_GE (out (pan), panDefault) << "frame " << i;
        EXPECT_LE (out (pan), last) << "frame " << i;
        last = out (pan);
    }
    EXPECT_EQ (out (pan), panDefault);
}

// An override over a list below (the dimmer at 200): cue A takes the dimmer down to 60, then cue B
// (No fade out) takes it on to 0 over a second and a half while A goes back up. Part-way, each of
// them alone stands above the dimmer: A's way back still takes it down. Let go, raised plain in
// the same frame and paused by Next, the list below let go: the dimmer stays where it stood. B's
// level, the list's own, comes down to it rather than back up to B's alone as A's part is dropped.
TEST_F (RaisedPlainEdges, anOwnLevelAboveWhatAFadeGoingBackTookDownDoesNotRiseWhenMadePlain)
{
    useDimmers ({ dim });
    auto* below = engine.loadCuelist (lower, listOf ({ cueOf ({ { dim, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto cues = std::vector<CueData> { cueOf ({ { dim, 60 } }, 500, 1000, 1500), cueOf ({ { dim, 0 } }, 1500, 60000, 0) };
    cues[1].timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { 0, 1500, 60000, -1, 1 };
    auto* layer = engine.loadCuelist (upper, listOf (cues));
    engine.playCuelist (upper, false, true, 65535);
    frames (30);
    layer->nextCue (true);
    frames (24);
    const int stood = out (dim);
    ASSERT_GT (stood, 0);
    ASSERT_LT (stood, 60);

    layer->release();
    engine.playCuelist (upper, false, false, 65535);
    layer->nextCue (false);
    ASSERT_EQ (layer->getState(), layerPaused);
    ASSERT_FALSE (layer->isCrossfade());
    below->release();
    for (int i = 0; i < 60 && ! HasFailure(); ++i)
    {
        frames (1);
        EXPECT_LE (out (dim), stood) << "frame " << i;
    }
}
