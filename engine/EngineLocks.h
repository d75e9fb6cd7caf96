/*
    The engine's three process-wide re-entrant critical sections, created by
    static initialisers before the application starts and deleted at exit.
    Order: engine layer lock before rate lock; the engine layer lock and the
    output lock are never held together; output lock before an interface's own.
    Debug and sanitizer builds check the order (core/RankedLock.h).
    Any thread.
*/
#pragma once

#include "core/RankedLock.h"

// Guards the layer list, every layer's contents, the channel tables and the merge.
RankedLock& getEngineLayerLock();

// Guards the output list and everything the engine thread does with the outputs.
RankedLock& getOutputLock();

// Guards the frame rate and its changed flag.
RankedLock& getRateLock();

// While one lives, the layer writes of the thread that made it reach the stage together: no
// frame is merged from part of them, as one edit of many devices must not light half of them a
// frame early. It holds the engine layer lock, so what it spans writes layers and nothing else.
class ScopedStageEdit
{
public:
    ScopedStageEdit() : hold (getEngineLayerLock()) {}

private:
    const ScopedRankedLock hold;
    JUCE_DECLARE_NON_COPYABLE (ScopedStageEdit)
};
