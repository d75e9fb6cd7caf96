/*
    One occurrence on a Pendra control surface: a page change, or one key,
    fader, flash button or encoder. The surface models raise them on the
    Pendra comms thread; they are copied into the event handler's queue and
    read on the message thread. A plain value: any thread may use its own copy.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

struct PendraElementType
{
    enum : int { pageChange = 0, key = 1, fader = 2, flash = 3, encoder = 7, none = 8 };
};

struct PendraControl
{
    int page = 0;
    int index = 0;
    juce::uint8 value = 0; // keys and flashes: 1 pressed, 0 released; faders: level 0..255
};

struct PendraEncoder
{
    int number = 0;
    juce::uint8 value = 0;
};

class PendraEvent
{
public:
    PendraEvent() = default;
    PendraEvent (int surface, int elementType);
    PendraEvent (const PendraEvent&) = default;
    PendraEvent& operator= (const PendraEvent&) = default;
    virtual ~PendraEvent() = default;

    // "surface:type[:a[:b]]" as stored in Triggers and EventMappings rows.
    juce::String toTriggerString() const;

    // The text shown to the user, e.g. "Playback Pendra Page 1 Key 11".
    juce::String getDescription() const;

    // The matching rule of mappings and triggers: the surface, the type field
    // and the values are not compared, only pages, indices and numbers.
    bool operator== (const PendraEvent& other) const;
    bool operator!= (const PendraEvent& other) const { return ! operator== (other); }

    bool isPageChange() const { return elementType == PendraElementType::pageChange; }

    int surface = 0; // EventSource 7, 8 or 9; 0 in a default event
    int elementType = PendraElementType::none;
    int page = 0;    // the new page of a page change
    std::vector<PendraControl> keys, flashes, faders;
    std::vector<PendraEncoder> encoders;
};
