/*
    What a timeline shows of its cue list: a cue bar (TimelineEvent) and an
    audio event (TimelineAudioEvent), an AudioEvents row with the file it
    names in the show's media folder. Plain values; built and used on the
    message thread. The waveform of an audio event belongs to the window.
*/
#pragma once

#include <juce_core/juce_core.h>

struct TimelineEvent
{
    virtual ~TimelineEvent() = default;

    bool selected = false;
    int timingGroup = 9; // 0..8 the timing group shown, 9 none
    int start = 0;       // ms from the start of the list
    int length = 0;      // ms
};

struct TimelineAudioEvent
{
    int audioEventId = 0;
    juce::String fullPath;    // empty when the row's path leaves the media folder
    juce::String displayName; // "!!" first when the file is missing
    int start = 0;            // StartTimeMs
    int length = 0;           // LengthMs
    bool missing = false;     // the file is not there
    bool outsideMediaFolder = false;

    bool isPlayable() const { return fullPath.isNotEmpty() && ! missing; }
    int end() const { return start + length; }
};
