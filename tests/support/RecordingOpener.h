// A stand-in for the desktop's opener ("xdg-open"): a script first in PATH
// that writes the number of its arguments and the first one into a file, so
// a test sees what the program handed to the desktop. PATH is restored when
// the object goes.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

class RecordingOpener
{
public:
    explicit RecordingOpener (const juce::File& folder)
        : record (folder.getChildFile ("arguments.txt")), oldPath (std::getenv ("PATH"))
    {
        const auto opener = folder.getChildFile ("xdg-open");
        // Written under another name and moved, so a reader never sees half of it.
        opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + ".tmp'\nmv '"
                                    + record.getFullPathName() + ".tmp' '" + record.getFullPathName() + "'\n",
                                false, false, "\n");
        opener.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~RecordingOpener() { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }

    // "count\nfirst argument\n" once the opener has run; empty after five seconds without.
    juce::String waitForArguments() const
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::yield();
        return record.loadFileAsString();
    }

private:
    const juce::File record;
    const juce::String oldPath;
};
