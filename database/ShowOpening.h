/*
    The database steps of opening a show: open the show database, attach the
    fixture library, judge the schema version and, for an old show, ask and
    upgrade it (a copy of the original is kept beside it), or refuse it in a
    box. The rest of the sequence (fixture proxies, engine, windows) is the
    main window's. Message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

enum class ShowVersionVerdict
{
    current,    // 11
    upgradable, // 6 to 10
    tooNew,     // 12 and above
    tooOld,     // 5 and below
    missing     // no schema version
};

ShowVersionVerdict judgeSchemaVersion (int version);

// Where the show-file and patch boxes send the user for help.
inline constexpr const char* lumetraSupportAddress = "support@brastel.example";

// True when the show is open at the current version; otherwise it is closed and
// every refusal has been shown in a box (a declined upgrade shows none).
bool openShowDatabase (const juce::String& path);

// A new show: created, then opened like any other.
bool createShowDatabase (const juce::String& path);
