#include "engine/TimelineAudio.h"

juce::AudioFormatManager& getTimelineFormatManager()
{
    // Lives until process exit.
    static juce::AudioFormatManager formats;
    static const bool filled = [] { formats.registerBasicFormats(); return true; }();
    (void) filled;
    return formats;
}

juce::TimeSliceThread& getTimelineTimeSlice()
{
    // The framework's record of its threads is a function-local static too: made
    // first, it is destroyed after this thread has been stopped at exit.
    static const bool threadRecordFirst = (juce::Thread::getCurrentThread(), true);
    (void) threadRecordFirst;
    static juce::TimeSliceThread thread ("lumetraCtrlTimeSlice");
    if (! thread.isThreadRunning())
        thread.startThread();
    return thread;
}

std::unique_ptr<juce::AudioFormatReader> openTimelineAudioReader (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (getTimelineFormatManager().createReaderFor (file));
}
