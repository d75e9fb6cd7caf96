/*
    The waveform of one audio event on a timeline: an audio thumbnail at 64
    source samples per thumbnail sample, read from the event's waveform cache
    file when that is intact, else scanned from the audio file on the
    thumbnail cache's thread and saved into the cache file once complete. A
    damaged cache file is scanned again; a missing or unreadable audio file
    leaves the waveform empty. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "engine/TimelineEvent.h"

class TimelineWaveform : public ChangeListener
{
public:
    static constexpr int samplesPerThumbSample = 64;

    TimelineWaveform (AudioThumbnailCache& cache, const TimelineAudioEvent& event);
    ~TimelineWaveform() override;

    void changeListenerCallback (ChangeBroadcaster* source) override;

    AudioThumbnail& getThumbnail() { return thumbnail; }
    bool isCachePending() const { return cachePending; }

private:
    AudioThumbnail thumbnail;
    String fullPath;
    bool cachePending = false;

    JUCE_DECLARE_NON_COPYABLE (TimelineWaveform)
};
