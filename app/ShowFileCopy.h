/*
    Writing whole show files for "New show..." and "Save show as...": a new
    show through the show database, checked afterwards, and a copy of a show
    file through SQLite's backup interface into a hidden temporary file that
    replaces the target only once it is complete. Both report failure (a
    folder without write access, a full disk) and never leave half a file.
    Message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

// Writes the current show schema into target (an empty or new file); the
// show database is left closed. False when the file is not a complete show.
bool createShowFile (const juce::File& target);

// Copies the show file source to target, replacing target only when the copy is complete.
bool copyShowFile (const juce::File& source, const juce::File& target);
