/*
    One row of AudioEvents: an audio file on a cue list's timeline, with its
    volume, fades, start and length in milliseconds. Message thread.
*/
#pragma once

#include "database/DbModel.h"

class AudioEventModel : public DbModel
{
public:
    explicit AudioEventModel (int rowId = 0) : DbModel ("AudioEvents", "AudioEventID", rowId) {}

    void create (int cuelistId, const juce::String& path, float volume, int fadeInMs, int fadeOutMs, int startTimeMs,
                 int lengthMs);
    // Copies path, volume, fades, start and length; one announcement per column.
    void copyFrom (int sourceAudioEventId);
    // Silent: the timeline reloads its audio events itself.
    void deleteAudioEvent();
};
