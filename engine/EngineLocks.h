/*
    The engine's three process-wide re-entrant critical sections, created by
    static initialisers before the application starts and deleted at exit.
    Order: engine layer lock before rate lock; the engine layer lock and the
    output lock are never held together; output lock before an interface's own.
    Any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

// Guards the layer list, every layer's contents, the channel tables and the merge.
juce::CriticalSection& getEngineLayerLock();

// Guards the output list and everything the engine thread does with the outputs.
juce::CriticalSection& getOutputLock();

// Guards the frame rate and its changed flag.
juce::CriticalSection& getRateLock();
