/*
    The triggers of a show-control element (button, fader, snapshot button)
    as events built from the element's Triggers rows, the text that shows
    them on the element, the matching of an incoming key, MIDI or Pendra
    event against them, and what a MIDI message does to an element's state.
    Message thread only.
*/
#pragma once

#include "database/TriggerOwnerModel.h"
#include "events/HalvixEvent.h"

#include <memory>
#include <vector>

namespace ElementTriggers
{
using List = std::vector<std::unique_ptr<HalvixEvent>>;

// Keyboard (down), MIDI and Pendra events from the rows in table order; other sources are skipped.
List build (const TriggerOwnerModel& owner);

// The rows' descriptions joined by " | ", with a line break after them when there is any.
juce::String describe (const TriggerOwnerModel& owner);

// A keyboard trigger whose key press equals the event's (down or up alike).
bool matchesKey (const List& triggers, const HalvixEvent& event);
// Both notes (on and off alike) or both controllers, same channel, same note or controller number.
bool matchesMidi (const List& triggers, const HalvixEvent& event);
bool matchesPendra (const List& triggers, const HalvixEvent& event);

// A MIDI message that presses: a note-on with a velocity, or a controller above 64.
bool isMidiPress (const juce::MidiMessage& message);
// An element's on/off state after a MIDI message of its trigger: a latching element
// flips on a press and keeps its state on a release; any other is on while pressed.
bool nextMidiState (const juce::MidiMessage& message, bool current, bool latching);
} // namespace ElementTriggers
