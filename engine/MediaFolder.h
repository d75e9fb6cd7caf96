/*
    The show's media folder: the show file's full path with ".MEDIA" appended,
    where the timeline keeps the audio files of its audio events. Finds the
    file an AudioEvents row names there, refusing paths that leave the folder,
    and copies dropped files in without ever overwriting another file.
    Message thread (any thread may call it: it keeps no state).
*/
#pragma once

#include <juce_core/juce_core.h>

class MediaFolder
{
public:
    static juce::File forShow (const juce::String& showPath);

    // The file that a stored Path names inside the folder; false when the path
    // leaves it (absolute, "..", or an existing file reached through a link out).
    static bool resolve (const juce::File& folder, const juce::String& storedPath, juce::File& result);

    enum class CopyResult
    {
        copied,  // to the file of the same name
        reused,  // that file exists with the same content
        renamed, // another file holds that name: copied under a free name
        failed
    };

    // Copies source into the folder (which must exist); target receives the file to use.
    static CopyResult copyInto (const juce::File& folder, const juce::File& source, juce::File& target);

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);
};
