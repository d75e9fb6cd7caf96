// An override let go by an edit and made plain on its way out, older fades of a channel past their
// end beside the one the release holds: an intensity keeps its own level, not the stage's mix over
// a list below that has gone since.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class SpeedEditEdges : public CueListEdges
{
protected:
    SpeedEditEdges() { useDimmers ({ marker, other }); }
};
} // namespace

// The override plays over a list below that lights the marker at 200; its cues light the marker
// at 100, then hold it dark, taking the earlier cue's fade over as they come in. Paused, an edit
// gives both cues no fade-out time (the earlier cue's fades are past their end), and another
// removes the playing cue, which lets the list go. Override unticked, the fader thrown to 0 makes
// the release plain; the list below let go and the fader raised, the list plays again from its
// first cue, which does not drive the marker. The marker stays dark: made plain, the list held
// its own dark marker, not the light the list below showed through the override's mix.
TEST_F (SpeedEditEdges, anIntensityAReleaseMadePlainHoldsBesideFadesPastTheirEndKeepsItsOwnLevel)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto first = cueOf ({ { other, 50 }, { pan, 50 } }, 0, 60000, 0);
    auto lit = cueOf ({ { marker, 100 }, { pan, 60 } }, 0, 0, 1000);
    auto dark = cueOf ({ { marker, 0 }, { pan, 70 } }, 500, 60000, 250);
    for (auto* cue : { &first, &lit, &dark })
        cue->timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 60000, 1000, 1 };
    auto* layer = engine.loadCuelist (upper, listOf ({ first, lit, dark }));
    engine.playCuelist (upper, false, true, 60000);
    frames (2);
    layer->nextCue (true);
    frames (4);
    layer->nextCue (true);
    frames (4);
    layer->pause();
    ASSERT_GT (out (marker), 50);

    const auto dimmer = (size_t) storedNumber (AttributeCategory::dimmer);
    lit.timings[dimmer].fadeOutMs = 0;
    dark.timings[dimmer].fadeOutMs = 0;
    auto edited = listOf ({ first, lit, dark });
    engine.updateCuelist (upper, edited);
    edited.cues.pop_back();
    engine.updateCuelist (upper, edited);
    ASSERT_EQ (layer->getState(), layerFadingOut);

    faderToZero (upper, false); // Override unticked meanwhile
    ASSERT_FALSE (layer->isCrossfade());
    engine.releaseCuelist (lower, false, false);
    engine.playCuelist (upper, false, false, 65535);
    for (int i = 0; i < 4; ++i)
    {
        frames (1);
        EXPECT_EQ (layer->fullLevel (marker), 0) << "frame " << i;
        EXPECT_EQ (out (marker), 0) << "frame " << i;
    }
}
