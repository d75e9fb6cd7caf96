/*
    One row of Triggers: an event source and the parameter text that
    describes the event (a key, a MIDI message, a Pendra control, or free text
    for audio, delay, clock and the Pendra surfaces), owned by a cue, a
    show-control element or a snapshot. Message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "triggers/HalvixEvent.h"
#include "triggers/MyMidiMessage.h"

class TriggerModel : public DbModel
{
public:
    explicit TriggerModel (int id = 0) : DbModel ("Triggers", "TriggerID", id) {}

    int getSource() const { return getIntColumn ("Source"); }
    juce::String getParams() const { return getStringColumn ("Params"); }

    // Params read as "%d:%d": key code and modifier flags; unread numbers stay 0.
    juce::KeyPress getKeyPress() const;
    // Params read as "%d:%d:%d": a three-byte message, time stamp 0.
    MyMidiMessage getMidiMessage() const;
    // Params read as a stored Pendra event.
    HalvixEventPendra getPendraEvent() const;
    // The text that describes the trigger in tables, by its source.
    juce::String getDescription() const;
};

// Reads up to count numbers separated by ":" the way sscanf reads "%d:%d...":
// reading stops at the first text that is no number; unread numbers stay 0.
std::vector<int> readColonNumbers (const juce::String& text, int count);
