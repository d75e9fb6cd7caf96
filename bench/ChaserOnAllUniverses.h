/*
    A two-cue chaser with 2 s fades on every channel of the 8 universes, for
    benchmarks that load the engine as a show would while they measure windows.
*/
#pragma once

#include "engine/CueData.h"
#include "engine/DmxEngine.h"

inline CuelistData chaserOnAllUniverses()
{
    CuelistData list;
    list.name = "Chaser";
    for (int i = 0; i < 2; ++i)
    {
        CueData cue;
        cue.name = "Cue " + juce::String (i + 1);
        for (int c = 0; c < usedChannelCount(); ++c)
            cue.levels.push_back ({ (uint16_t) c, (uint8_t) (i == 0 ? 255 : 20) });
        for (int t = 0; t < 9; ++t)
            cue.timings.push_back ({ t, 2000, 0, 2000, 1 });
        list.cues.push_back (std::move (cue));
    }
    return list;
}
