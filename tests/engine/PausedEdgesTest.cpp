// A paused list holds its stage still, a 16-bit position included: an override let go and played
// again plain hands what its release held of the pair over to its first cue's 16-bit fade.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class PausedEdges : public CueListEdges
{
protected:
    PausedEdges()
    {
        useTilt16();
        useDimmers ({ dim });
    }

    int tilt16() const { return out (tilt) * 256 + out (tiltFine); }
};
} // namespace

// An override holds the tilt at 132/122; let go by its timeline's stop, it is raised again on its
// fader with Override unticked: made plain, what the release held of the pair goes out as the first
// cue's tilt comes in. Paused there and stepped back (the step cuts the cue's fade, which has no
// fade-out, back to its start) and paused before a frame, the list stands still: frame after frame
// the pair keeps the level the first frame after the step showed, the fine part too.
TEST_F (PausedEdges, aPausedListHoldsBothPartsOfATiltItsReleaseHandedOver)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 100 }, { tilt, 72 }, { tiltFine, 40 } }, 750, 100, 0),
                                                    cueOf ({ { dim, 200 }, { tilt, 132 }, { tiltFine, 122 } }, 0, 5000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (40); // into the second cue's hold
    ASSERT_EQ (layer->getCurrentCue(), 1);
    ASSERT_EQ (tilt16(), 132 * 256 + 122);

    layer->release(); // the timeline's stop
    frames (2);
    engine.playCuelist (1, false, false, 65535); // Override now unticked
    ASSERT_FALSE (layer->isCrossfade());
    frames (3); // into the first cue's fade-in
    expectOneWayOf ([&] { return tilt16(); }, 3, 256 * 20, "the first cue's tilt");

    layer->previousCue (true); // the timeline's previous on a list that plays
    layer->pause();
    frames (1);
    ASSERT_EQ (layer->getState(), layerPaused);
    const int standing = tilt16();
    for (int i = 0; i < 20; ++i)
    {
        frames (1);
        ASSERT_EQ (tilt16(), standing) << "frame " << i << ": " << out (tilt) << "/" << out (tiltFine) << ", stood at "
                                       << standing / 256 << "/" << standing % 256;
    }
}
