/*
    One OSC message of the show-control address space ("/sc/..."), read and
    checked in one place: the address parts, the element numbers and the one
    float argument. Anything else reads as Kind::none and is ignored.
    Any thread (it holds no state of its own).
*/
#pragma once

#include <juce_osc/juce_osc.h>

struct OscControlMessage
{
    enum class Kind
    {
        none,
        grandMaster, speed, tempo, tap, sync, reset,
        buttonRun, buttonSpeed, buttonPhase,
        faderRun, faderSpeed, faderPhase,
        snapshotRun
    };

    Kind kind = Kind::none;
    int page = 0;
    int row = 0;      // buttons and snapshots
    int column = 0;   // buttons and snapshots; the fader number for faders
    float value = 0.0f;

    static OscControlMessage parse (const juce::OSCMessage& message);

    // The parts between "/" (the leading "/" gives an empty first part).
    static juce::StringArray splitAddress (const juce::String& address);
    // The decimal digits at the start of the text; none read as 0. Numbers
    // too large to name any element are held at a ceiling instead of overflowing.
    static int readNumber (const juce::String& text);

    // Index of an element counted page by page, row by row, column by column
    // from positions counted from 1; -1 when the position names no element.
    static int gridIndex (int page, int row, int column, int pages, int rows, int columns);
    static int faderIndex (int page, int fader, int pages, int fadersPerPage);
};
