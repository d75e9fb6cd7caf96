/*
    Reads a timeline's audio event from its AudioEvents row. Message thread.
*/
#pragma once

#include "engine/TimelineEvent.h"

// Reads one AudioEvents row and finds its file in the media folder. A path
// that leaves the folder is logged and gives an event that never plays; the
// row is kept.
TimelineAudioEvent loadTimelineAudioEvent (int audioEventId, const juce::File& mediaFolder);
