/*
    The command record: what the parse actions of the command-line panel have
    found in the line typed so far, read by the executor when Return is
    pressed. Only kind, addToSelection, selectedDevices and groupSelected are
    reset before each parse; every other field keeps its value until an action
    of a later line overwrites it. Message thread only.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

enum class CommandKind
{
    Select = 0,
    Level = 1,
    Record = 3,
    Highlight = 6,
    Fx = 7,
    Park = 8,
    Unpark = 9,
    Patch = 10,
    Add = 11,
    None = 12
};

struct ParsedCommand
{
    std::vector<int> selectedDevices;  // typed device numbers in typed order; duplicates stay
    bool groupSelected = false;        // the line selected a library group rather than typed devices
    int rangeStart = 0;
    bool addToSelection = true;
    CommandKind kind = CommandKind::None;
    double level = 0.0;
    bool levelIsPercent = true;
    bool levelPlus = false;
    bool levelMinus = false;
    int groupNumber = -1;
    int cueNumber = -1;
    int paletteNumber = -1;
    int cuelistNumber = -1;
    juce::String groupName;
    juce::String cueName;
    juce::String paletteName;
    juce::String cuelistName;
    juce::String effectName;
    std::vector<float> effectParameters;
    int universe = -1;
    int channel = -1;
    int rangeEndUniverse = -1;
    int rangeEndChannel = -1;
    bool channelRange = false;
    bool parkClear = false;
    int patchDevice = -1;
    int patchLastDevice = -1;     // -1: a single device
    bool patchDeviceRange = false; // a "/" range was typed, so -1 above is a typed number
};
