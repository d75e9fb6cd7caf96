// An override cue list that runs on after something stopped it short (a release, a go): its
// channels move no faster than its cues' fades, from where the stage shows them.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class OverrideRunMoves : public CueListEdges
{
protected:
    OverrideRunMoves() { useDimmers ({ dim, marker }); }
};
} // namespace

// Cue B brings the marker in without fade-out while cue A, which holds the marker at 0, goes out
// in step with it, both in their last frames. The override is let go there and played again by a go
// (at once or a frame later) from its first cue, which does not drive the marker. A's fade-out,
// nearly over, held nothing on the marker: the marker keeps the level B gave it, as a level
// without fade-out does until the list stops, and does not go out over what was left of A's.
TEST_F (OverrideRunMoves, aLevelWithoutFadeOutIsNotTakenOutOverTheTimeLeftOfAnotherCuesFade)
{
    for (const int framesLetGo : { 0, 1 })
    {
        SCOPED_TRACE ("frames between the release and the go: " + std::to_string (framesLetGo));
        auto cues = std::vector<CueData> { cueOf ({ { dim, 50 } }, 0, 200, 500),
                                           cueOf ({ { dim, 200 }, { marker, 0 } }, 0, 200, 500),
                                           cueOf ({ { marker, 200 } }, 1000, 1000, 0) };
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        // The first cue and cue A (8 frames each), then cue B 925 ms in: A's level of the marker
        // goes out in step with B's fade-in, 75 ms left.
        frames (53);
        ASSERT_EQ (layer->getCurrentCue(), 2);
        const int held = out (marker);
        ASSERT_GT (held, 170);
        ASSERT_LT (held, 200);

        engine.releaseCuelist (1, false, true);
        frames (framesLetGo);
        const int shownAtGo = out (marker);
        layer->go();
        ASSERT_EQ (layer->getCurrentCue(), 0);

        // Until cue A, which puts the marker at 0 at once, comes in again.
        expectOneWay (marker, 7, 10, "the marker cue B gave without fade-out");
        EXPECT_EQ (out (marker), shownAtGo);
        unloadAndRestore();
    }
}

// A plain list let go goes out on its dimmer: cue B's fade, cut by the release, is all but back
// at its start, while cue A's, which B took over, has most of its fade-out left. Raised again as
// an override from its first cue, which does not drive the dimmer, the list takes the dimmer on
// out from where it stands over the time A's fade had left, not in B's last frame.
TEST_F (OverrideRunMoves, whatOlderFadesAddGoesOnOutOverTheirTimeWhenAListLetGoIsRaisedAsAnOverride)
{
    auto cues = std::vector<CueData> { cueOf ({ { other, 100 } }, 0, 100, 0),
                                       cueOf ({ { dim, 200 } }, 0, 200, 500),
                                       cueOf ({ { dim, 50 } }, 1000, 250, 250) };
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, false, 65535);
    frames (20); // the first cue (4 frames), cue A (8), cue B 200 ms in
    ASSERT_EQ (layer->getCurrentCue(), 2);

    engine.releaseCuelist (1, false, false);
    frames (9); // B's fade, cut where it stood, has one frame of its fade-out left
    const int before = out (dim);
    ASSERT_GT (before, 60);
    engine.playCuelist (1, false, true, 65535);
    ASSERT_EQ (layer->getCurrentCue(), 0);

    // Until cue A, which puts the dimmer at 200 at once, comes in again.
    expectOneWay (dim, 3, 10, "the dimmer going out");
    EXPECT_GT (out (dim), before / 2);
}

// A plain list let go takes its dimmer out. A look comes on as the list is raised again as an
// override from its first cue, which does not drive the dimmer: the override comes on top of the
// look, and its dimmer, nearly out, goes on to the look's level below it, no faster than the cue that
// plays would fade it, not in what was left of the plain list's fade-out.
TEST_F (OverrideRunMoves, aFadeGoingOutTakesTheLevelThatCameBelowItNoFasterThanTheCueThatPlays)
{
    auto cues = std::vector<CueData> { cueOf ({ { marker, 50 } }, 0, 100, 1000),
                                       cueOf ({ { dim, 200 } }, 0, 400, 1000) };
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, false, 65535);
    frames (10); // the first cue (4 frames), then cue A holding
    ASSERT_EQ (layer->getCurrentCue(), 1);

    engine.releaseCuelist (1, false, false);
    frames (36); // A's dimmer goes out over its 1000 ms: 100 ms are left
    const int before = out (dim);
    ASSERT_LT (before, 60);
    LookContent look;
    look.levels = { { (uint16_t) dim, 118 } };
    engine.loadLook (2, look, 0, 0);
    engine.playLook (2, false, false, 65535);
    engine.playCuelist (1, false, true, 65535);
    ASSERT_EQ (layer->getCurrentCue(), 0);

    // Until cue A, which puts the dimmer at 200 at once, comes in again.
    expectOneWay (dim, 3, 10, "the dimmer going to the look's level");
    EXPECT_GT (out (dim), before);
    EXPECT_LT (out (dim), 118);
}
