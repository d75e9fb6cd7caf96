/*
    The database half of opening a show: open the show database, attach the
    fixture library, judge the schema version (current, upgrade after asking,
    or refuse) and leave the show open or closed. The rest of the sequence
    (fixture proxies, engine, windows) is the application shell's.
    Message thread.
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

// True when the show is open at the current version; every refusal is shown in one box.
bool openShowDatabase (const juce::String& path);

// A new show: created, then opened like any other.
bool createShowDatabase (const juce::String& path);
