// Edges next to the ones the last mends covered: an ending list paused before a further edit, and
// an override released at a cue after its first.
#include "CueListEdgesFixture.h"

#include <algorithm>

using namespace cuelistedges;

namespace
{
class ReleaseAndStepAttack : public CueListEdges
{
protected:
    ReleaseAndStepAttack() { useDimmers ({ dim, marker }); }
};
} // namespace

// Cue 2 stops the list; an edit removes it as it goes out, the list is paused, and an edit that
// removes nothing comes: the paused list stays as it was (no release starts), and next puts it at
// the first cue left after cue 2.
TEST_F (ReleaseAndStepAttack, aPausedEndingListWhoseCueAnEarlierEditRemovedKeepsItsPlaceOverAFurtherEdit)
{
    auto& layer = addLayer();
    auto list = endingAtTheSecondOfFive();
    layer.loadCuelist (list);
    layer.go();
    frames (10);
    ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
    list.cues.erase (list.cues.begin() + 1);
    layer.updateCuelist (list);
    frames (4);
    layer.pause();
    frames (1);
    const int shown = out (dim);
    ASSERT_GT (shown, 0);

    layer.updateCuelist (list);
    frames (20);
    EXPECT_EQ (layer.getState(), layerPaused);
    EXPECT_EQ (out (dim), shown);
    layer.nextCue (false);
    ASSERT_GE (layer.getNextCue(), 0);
    ASSERT_LT (layer.getNextCue(), (int) list.cues.size());
    EXPECT_EQ (list.cues[(size_t) layer.getNextCue()].cueId, 3);
}

// An override waits at its second cue, its dimmer run back to where its fades started (a look
// below) and an effect moving it about there; its first cue has no fade-out. The look goes, and
// the release takes the dimmer down over the second cue's fade-out, not at once.
TEST_F (ReleaseAndStepAttack, aLevelAnEffectHoldsAtItsStartGoesDownWithTheReleaseOfALaterCue)
{
    LookContent below;
    below.levels = { { (uint16_t) dim, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto cues = std::vector<CueData> { cueOf ({ { other, 50 } }, 0, 100, 0),
                                       cueOf ({ { dim, 250 }, { pan, 40 } }, 0, 0, 500),
                                       cueOf ({ { dim, 100 } }, 500, 500, 500) };
    cues[1].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 500, 1000, 0, 1 };
    cues[1].oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 250, 0 });
    cues[2].triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, true, 65535);
    frames (84);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    ASSERT_EQ (layer->getCurrentCue(), 1);
    ASSERT_NEAR (out (dim), 200, 20);

    engine.releaseLook (2, false, false, true);
    frames (2);
    engine.releaseCuelist (1, false, true);
    int last = out (dim);
    for (int i = 0; i < 60; ++i)
    {
        frames (1);
        EXPECT_LE (std::abs (out (dim) - last), 20) << "frame " << i << " of the release moved " << last << " -> " << out (dim);
        last = out (dim);
    }
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (dim), 0);
}

// An override with a 16-bit pan is let go; made plain with nothing to play a quarter of the way
// out (or left an override), the pan goes on back to its default one way, never turning between
// its coarse and fine parts.
TEST_F (ReleaseAndStepAttack, a16BitLevelAReleaseHeldGoesOnBackOneWay)
{
    engine.setCategory (panFine, AttributeCategory::position);
    engine.setSubcategory (panFine, PositionSubcategory::panFine);
    engine.restoreDefaultLevels();
    frames (1);
    const auto panLevel = [&] { return out (pan) * 256 + out (panFine); };
    for (const bool madePlain : { false, true })
    {
        SCOPED_TRACE (madePlain ? "made plain with nothing to play" : "left an override");
        engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 40 }, { panFine, 250 } }, 0, 4000, 4000) }));
        engine.playCuelist (1, false, true, 65535);
        frames (10);
        ASSERT_EQ (panLevel(), 40 * 256 + 250);
        engine.releaseCuelist (1, false, true);
        frames (10);
        if (madePlain)
        {
            engine.updateCuelist (1, listOf ({}));
            engine.playCuelist (1, false, false, 65535);
        }
        expectOneWayOf (panLevel, 180, 4 * 256, "the 16-bit pan");
        EXPECT_EQ (panLevel(), panDefault * 256);
        unloadAndRestore();
    }
}

// An override at a low master, paused at its cue, mixes its dark marker over a look that lights
// it; the look goes, so the stage shows the marker dark. Let go and raised plain with nothing to
// play in the frame of the release, the marker stays dark: the start the paused override took
// from the look is gone.
TEST_F (ReleaseAndStepAttack, aReleaseMadePlainGoesOnFromTheStageNotFromWhatAPausedOverrideLeftBelow)
{
    LookContent below;
    below.levels = { { (uint16_t) marker, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 150 }, { marker, 0 } }, 0, 4000, 500) }));
    engine.playCuelist (1, false, true, 16384);
    frames (10);
    layer->pause();
    frames (2);
    ASSERT_EQ (layer->getState(), layerPaused);
    ASSERT_GT (out (marker), 100);

    engine.releaseLook (2, false, false, true);
    frames (4);
    ASSERT_EQ (out (marker), 0);

    engine.releaseCuelist (1, false, true);
    engine.updateCuelist (1, listOf ({}));
    engine.playCuelist (1, false, false, 65535);
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ (out (marker), 0) << "frame " << i << " after the raise";
        frames (1);
    }
}

// An override at a low master lifts pan one step over its default: the stage, mixing, still shows
// the default. Let go and raised plain with nothing to play, pan has nothing to take back and
// stays at its default, not at the override's own level.
TEST_F (ReleaseAndStepAttack, aReleaseMadePlainWhereTheStageShowsWhatLiesBelowKeepsIt)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 150 }, { pan, panDefault + 1 } }, 0, 4000, 500) }));
    engine.playCuelist (1, false, true, 16384);
    frames (10);
    ASSERT_EQ (out (pan), panDefault);

    engine.releaseCuelist (1, false, true);
    engine.updateCuelist (1, listOf ({}));
    engine.playCuelist (1, false, false, 65535);
    for (int i = 0; i < 40 && layer->getState() != layerIdle; ++i)
    {
        EXPECT_EQ (out (pan), panDefault) << "frame " << i << " after the raise";
        frames (1);
    }
    EXPECT_EQ (out (pan), panDefault);
}

// An override at a low master holds a 16-bit pan, its fade in done; let go and played again at
// once at full, the stage shows the pan as it did, and it goes on one way to its cue's level.
TEST_F (ReleaseAndStepAttack, a16BitLevelAnOverrideLetGoHoldsShowsAsItDidWhenPlayedAgainAtOnce)
{
    engine.setCategory (panFine, AttributeCategory::position);
    engine.setSubcategory (panFine, PositionSubcategory::panFine);
    engine.restoreDefaultLevels();
    frames (1);
    const auto panLevel = [&] { return out (pan) * 256 + out (panFine); };
    engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 40 }, { panFine, 250 } }, 2000, 4000, 4000) }));
    engine.playCuelist (1, false, true, 16384);
    frames (100);
    engine.releaseCuelist (1, false, true);
    frames (3);
    const int shown = panLevel();
    ASSERT_GT (shown, 40 * 256 + 250);
    ASSERT_LT (shown, panDefault * 256);

    engine.playCuelist (1, false, true, 65535);
    frames (1);
    EXPECT_EQ (panLevel(), shown);
    expectOneWayOf (panLevel, 120, 4 * 256, "the 16-bit pan");
    EXPECT_EQ (panLevel(), 40 * 256 + 250);
}
