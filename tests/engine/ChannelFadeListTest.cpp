/*
 * Checks that a fade list hands out one channel's fades newest first while fades are added,
 * dropped and cleared. Each target level doubles as a label, so the expected vectors show which
 * fades remain and in what order.
 */
#include "engine/ChannelFadeList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
ChannelFade fadeTo (int channel, int target, int fineChannel = -1)
{
    return { channel, fineChannel, 0, target, 1000, 0, 1000, 0, false };
}

std::vector<int> targetsOf (ChannelFadeList& list, int channel)
{
    std::vector<int> targets;
    list.forEachOfChannel (channel, [&] (ChannelFade& f) { targets.push_back (f.targetLevel); });
    return targets;
}
} // namespace

TEST (ChannelFadeList, findsAChannelsFadesNewestFirstAlsoAfterOthersWereDropped)
{
    ChannelFadeList list;
    list.add (fadeTo (1, 10));
    list.add (fadeTo (2, 20));
    list.add (fadeTo (3, 30));
    list.add (fadeTo (2, 21, 7));
    list.add (fadeTo (5000, 50)); // beyond the index: found by walking the list
    EXPECT_EQ (targetsOf (list, 2), (std::vector<int> { 21, 20 }));
    EXPECT_EQ (targetsOf (list, 5000), (std::vector<int> { 50 }));
    EXPECT_TRUE (targetsOf (list, 4).empty());

    // Dropping closes up the list in order; the index follows.
    list.visitAndDrop ([] (ChannelFade& f) { return f.channel != 1 && f.targetLevel != 20; });
    // The visitor returns true to keep a fade: 10 fails on its channel and 20 on its target, so
    // three of five stay.
    ASSERT_EQ (list.size(), 3u);
    std::vector<int> order;
    for (auto& f : list)
        order.push_back (f.targetLevel);
    EXPECT_EQ (order, (std::vector<int> { 30, 21, 50 }));
    EXPECT_TRUE (targetsOf (list, 1).empty());
    EXPECT_EQ (targetsOf (list, 2), (std::vector<int> { 21 }));
    // 30 has moved from third place to first by now; the new fade must still come ahead of it.
    list.add (fadeTo (3, 31));
    EXPECT_EQ (targetsOf (list, 3), (std::vector<int> { 31, 30 }));

    list.clear();
    EXPECT_TRUE (list.empty());
    EXPECT_TRUE (targetsOf (list, 3).empty());
    // A fade added after clearing must not bring back 31 or 30.
    list.add (fadeTo (3, 32));
    EXPECT_EQ (targetsOf (list, 3), (std::vector<int> { 32 }));
}
