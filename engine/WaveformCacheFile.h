/*
    The waveform cache file beside each audio file of the media folder: the
    audio file's name with ".lumetra" appended, holding the framework's audio
    thumbnail. Its header is checked here, in one bounded place, before the
    thumbnail reads it: a damaged file is never handed to the framework, which
    trusts the counts it reads. Any thread; no state.
*/
#pragma once

#include <juce_core/juce_core.h>

class WaveformCacheFile
{
public:
    static constexpr int headerSize = 52;

    static juce::File forAudioFile (const juce::String& audioPath);

    // True when the file is a complete thumbnail of samplesPerThumbSample
    // source samples per thumbnail sample, whose size matches its counts.
    static bool isIntact (const juce::File& file, int samplesPerThumbSample);
};
