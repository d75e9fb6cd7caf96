/*
    One row of Triggers: an event source and the parameter text that
    describes the event (a key, a MIDI message, a Pendra control, or free text
    for audio, delay, clock and the Pendra surfaces), owned by a cue, a
    show-control element or a snapshot. Message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "events/HalvixEvent.h"
#include "events/MyMidiMessage.h"

class TriggerModel : public DbModel
{
public:
    explicit TriggerModel (int rowId = 0) : DbModel ("Triggers", "TriggerID", rowId) {}

    int getSource() const { return getIntColumn ("Source"); }
    juce::String getParams() const { return getStringColumn ("Params"); }

    // Params "keyCode:modifierFlags"; key code 0 when they cannot be read.
    KeyStroke getKeyPress() const;
    // Params "status:data1:data2", time stamp 0; the "no trigger" message when they cannot be read.
    MyMidiMessage getMidiMessage() const;
    // Params read as a stored Pendra event.
    HalvixEventPendra getPendraEvent() const;
    // The text that describes the trigger in tables, by its source.
    juce::String getDescription() const;
};
