/*
    What the DMX output window receives of each frame: the merged output of
    every universe, right after the merge. Called on the engine thread with the
    engine layer lock held, so it must only copy the universe it shows and mark
    itself for repainting; it must not block or take the output lock.
    Installed with DmxEngine::setMonitor.
*/
#pragma once

#include <cstdint>

class DmxMonitor
{
public:
    virtual ~DmxMonitor() = default;
    virtual void frameMerged (const uint8_t* output, int channelCount) = 0;
};
