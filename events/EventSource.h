/*
    The numbers of event sources and remote actions as the show file stores
    them (the Source columns of Triggers and EventMappings rows, the Action
    column of EventMappings rows), and their English labels.

    The labels are translated on every call, so they follow a change of
    language. Any thread may call these.
*/
#pragma once

#include <juce_core/juce_core.h>

struct EventSource
{
    enum : int
    {
        undefined = 0,
        keyboard = 1,
        midi = 2,
        audio = 3,
        delay = 4,
        clock = 5,
        pendra = 6,
        programPendra = 7,
        playbackPendra = 8,
        shortcutPendra = 9,
        count = 10
    };

    // The English label of a source; "" outside 0..9.
    static const char* englishName (int source);
    // The translated label; "" outside 0..9.
    static juce::String getName (int source);
};

struct RemoteAction
{
    enum : int
    {
        undefined = 0,
        typeOnCommandLine = 1,
        focusCommandLine = 2,
        toggleLibraryWindow = 3,
        toggleDeviceBrowser = 4,
        toggleProgrammerWindow = 5,
        toggleCuelistWindow = 6,
        togglePatchWindow = 7,
        toggleDmxOutputWindow = 8,
        toggleShowControl = 9,
        submasterRunPause = 10,
        submasterNext = 11,
        submasterPrevious = 12,
        setGrandMaster = 13,
        setSpeed = 14,
        tapTempo = 15,
        resyncFx = 16,
        setTempo = 17,
        resetOutput = 18,
        directControl = 19,
        cancelDirectControl = 20,
        count = 21
    };

    // The English label of an action; "" outside 0..20.
    static const char* englishName (int action);
    // The translated label; "" outside 0..20.
    static juce::String getName (int action);
};
