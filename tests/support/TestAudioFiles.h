/*
    Audio files for tests, written with the framework's WAV writer: a quiet
    sine of a given length, mono, at a low sample rate to keep files small.
*/
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

inline bool writeTestWav (const juce::File& file, double seconds, double sampleRate = 8000.0, double hz = 220.0)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const int total = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (1, 4096);
    for (int done = 0; done < total;)
    {
        const int n = std::min (4096, total - done);
        for (int i = 0; i < n; ++i)
            buffer.setSample (0, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (done + i) / sampleRate));
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return false;
        done += n;
    }
    return true;
}
