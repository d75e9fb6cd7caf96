// What the stage shows at the edges of an override's release: a channel an effect alone moves
// about where the list's fades start keeps following what lies below when the list plays again.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class StageEdges : public CueListEdges
{
protected:
    StageEdges() { useDimmers ({ dim, other }); }
};
} // namespace

// An override's first cue leaves the dimmer to a look below (166) and an effect moving it about
// there. The list is let go and played again in one frame (a go, or its fader raised), and the
// look below goes out at once: the dimmer goes with it, the effect moving it about 0, not about
// the 166 that has gone. The next cue then fades the dimmer up from where it stands.
TEST_F (StageEdges, aChannelAnEffectAloneHoldsFollowsWhatLiesBelowWhenTheListPlaysAgainWithinItsRelease)
{
    for (const bool byGo : { true, false })
    {
        SCOPED_TRACE (byGo ? "played again by a go" : "played again by its fader");
        LookContent below;
        below.levels = { { (uint16_t) dim, 166 } };
        engine.loadLook (2, below, 0, 0);
        engine.playLook (2, false, false, 65535);
        frames (2);

        auto cues = std::vector<CueData> { cueOf ({ { other, 100 } }, 250, 1000, 500), cueOf ({ { dim, 250 } }, 500, 1000, 750) };
        cues[0].oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 250, 0 });
        cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        frames (20);
        ASSERT_NEAR (out (dim), 166, 40);

        engine.releaseCuelist (1, false, true);
        if (byGo)
            layer->go();
        else
            engine.playCuelist (1, false, true, 65535);
        engine.releaseLook (2, false, false, true);
        frames (60); // the first cue again, from its start
        ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
        for (int i = 0; i < 40; ++i)
        {
            frames (1);
            EXPECT_LE (out (dim), 40) << "frame " << i << " of the wait: the effect moves the dimmer about what lay below";
        }

        // The cue's fade-in takes it up some 13 a frame; the effect moves it a few more.
        layer->go();
        int last = out (dim);
        for (int i = 0; i < 30; ++i)
        {
            frames (1);
            EXPECT_LE (std::abs (out (dim) - last), 25) << "frame " << i << " of the next cue moved " << last << " -> " << out (dim);
            last = out (dim);
        }
        unloadAndRestore();
    }
}
