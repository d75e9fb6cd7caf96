/*
    The audio objects that every timeline shares: the one audio-format
    registry (WAV, AIFF, FLAC, Ogg Vorbis and MP3), filled on first use and
    kept until process exit, and the "lumetraCtrlTimeSlice" thread that reads
    ahead for every timeline's transport, started the first time a timeline
    loads an audio file. Message thread.
*/
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

juce::AudioFormatManager& getTimelineFormatManager();

// The read-ahead thread, started on the first call.
juce::TimeSliceThread& getTimelineTimeSlice();

// Opens a reader for the file with the shared registry; nullptr when no format reads it.
std::unique_ptr<juce::AudioFormatReader> openTimelineAudioReader (const juce::File& file);
