// Next and previous at the edges: a list ending by a cue's finish action whose cue that ends an
// edit removed goes on, when stepped, from the cue after it among the cues the edit left.
#include "CueListEdgesFixture.h"

#include <algorithm>

using namespace cuelistedges;

namespace
{
class StepEdges : public CueListEdges
{
};

CuelistData without (CuelistData list, std::vector<int> cueIds)
{
    std::erase_if (list.cues, [&] (const CueData& cue) { return std::find (cueIds.begin(), cueIds.end(), cue.cueId) != cueIds.end(); });
    return list;
}
} // namespace

// Cue 2 ends the list; an edit removes it (and the cues named with it), then maybe edits again:
// next puts the list at the first cue left after cue 2 (none left: the first cue), previous at the
// last one left before it (none left: the first cue). Every cue removed, cues added since come
// before its place: next goes to the first of them, previous to the last.
TEST_F (StepEdges, aStepOnAnEndingListWhoseCueAnEditRemovedGoesFromItsPlace)
{
    struct Case
    {
        const char* what;
        std::vector<int> removed;
        bool editedAgain;
        int nextId, previousId;
        bool newCuesThen = false; // then an edit adds cues 6 and 7
    };
    const Case cases[] {
        { "the cue that ends", { 2 }, false, 3, 1 },
        { "it, then an edit of nothing", { 2 }, true, 3, 1 },
        { "it and the cue after it", { 2, 3 }, false, 4, 1 },
        { "it and the cue after it, then an edit of nothing", { 2, 3 }, true, 4, 1 },
        { "it and the cues before and after it", { 1, 2, 3 }, false, 4, 4 },
        { "it and every cue after it", { 2, 3, 4, 5 }, false, 1, 1 },
        { "it and every cue after it but the last", { 2, 3, 4 }, false, 5, 1 },
        { "every cue, then an edit adds two", { 1, 2, 3, 4, 5 }, false, 6, 7, true },
    };
    for (const auto& c : cases)
        for (const bool next : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (next ? ", next" : ", previous"));
            auto& layer = addLayer();
            const auto list = endingAtTheSecondOfFive();
            layer.loadCuelist (list);
            layer.go();
            frames (10); // cue 1 and cue 2 of 100 ms each at 25 ms a frame
            ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
            auto edited = without (list, c.removed);
            layer.updateCuelist (edited);
            if (c.editedAgain)
                layer.updateCuelist (edited);
            if (c.newCuesThen)
            {
                for (int id : { 6, 7 })
                {
                    edited.cues.push_back (cueOf ({ { dim, 30 } }, 0, 100, 2000));
                    edited.cues.back().cueId = id;
                }
                layer.updateCuelist (edited);
            }
            ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
            if (next)
                layer.nextCue (false);
            else
                layer.previousCue (false);
            ASSERT_GE (layer.getNextCue(), 0);
            ASSERT_LT (layer.getNextCue(), (int) edited.cues.size());
            EXPECT_EQ (edited.cues[(size_t) layer.getNextCue()].cueId, next ? c.nextId : c.previousId);
            engine.removeLayer (&layer);
            frames (1);
        }
}

// The cue that ends removed, a go leaves the list ending, as it leaves one whose cue is still there.
TEST_F (StepEdges, aGoOnAnEndingListWhoseCueAnEditRemovedLeavesItEnding)
{
    auto& layer = addLayer();
    const auto list = endingAtTheSecondOfFive();
    layer.loadCuelist (list);
    layer.go();
    frames (10);
    ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
    layer.updateCuelist (without (list, { 2 }));
    layer.go();
    frames (1);
    EXPECT_EQ (layer.getState(), layerFadingOutLastCue);
    EXPECT_LT (out (dim), 150); // cue 3 did not come in: cue 2 goes on out
}
