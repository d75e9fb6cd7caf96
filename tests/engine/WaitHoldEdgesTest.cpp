// A list that waits for the trigger of its next cue holds its cue lit, also when it became an
// override while that cue was still coming in.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class WaitHoldEdges : public CueListEdges
{
};
} // namespace

// A fader's plain list that the remote's run played while the fader was down is made an override
// (the fader raised with Override ticked) while its cue fades in; the next cue waits for a
// trigger: at the cue's end the list waits with the cue at its level, and it stays there.
TEST_F (WaitHoldEdges, aListMadeAnOverrideAsItsCueComesInWaitsWithTheCueLitAtItsLevel)
{
    for (const int framesBeforeRaise : { 1, 12, 30 })
    {
        SCOPED_TRACE ("made an override after " + std::to_string (framesBeforeRaise) + " frames");
        auto list = listOf ({ cueOf ({ { marker, 200 } }, 1000, 0, 500), cueOf ({ { marker, 50 } }, 500, 0, 500) });
        list.cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (2);
        faderToZero (1, false);
        layer->go(); // the remote's run, with the fader at 0
        frames (framesBeforeRaise);
        engine.playCuelist (1, false, true, 65535);
        ASSERT_TRUE (layer->isCrossfade());

        for (int i = 0; i < 200 && layer->getState() != layerWaitingForTrigger; ++i)
            frames (1);
        ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
        const int atWait = out (marker);
        EXPECT_EQ (atWait, 200);
        for (int i = 0; i < 40; ++i)
        {
            frames (1);
            ASSERT_EQ (out (marker), atWait) << "waiting, frame " << i;
        }
        unloadAndRestore();
    }
}
