/*
    Scheduling of the calling thread: the engine thread asks for real-time
    scheduling so that a busy machine does not make its frames late, and gives
    it up while it renders an export without sleeping. Any thread, for itself.
*/
#pragma once

#include <juce_core/juce_core.h>

// Asks for real-time scheduling, first-in-first-out, then round-robin; when
// both are refused, the highest normal priority (the lowest nice value) the
// system allows. Returns what the thread got, for the console (translated).
juce::String raiseCallingThreadPriority();

// Back to normal scheduling (a nice value lowered before stays).
void lowerCallingThreadPriority();
