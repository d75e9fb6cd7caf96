/*
 * Turns an element's stored triggers into event objects and tests incoming events against them. A
 * caller builds the list once and passes it to the matchers, each of which rejects events of
 * another type before looking at the list. Matching a MIDI event says only that it belongs to the
 * element; whether it switches the element on or off is worked out separately from the message's
 * value.
 */
#include "showcontrol/ElementTriggers.h"
#include "core/OutsideText.h"
#include "database/TriggerModel.h"
#include "events/EventSource.h"

namespace ElementTriggers
{
namespace
{
enum class MidiKind { none, note, controller };

MidiKind kindOf (const juce::MidiMessage& m)
{
    // The matching reads the status byte and the first data byte, so anything shorter has no kind.
    if (m.getRawDataSize() < 2)
        return MidiKind::none;
    const int status = m.getRawData()[0];
    // Note-off (0x80 to 0x8F) and note-on (0x90 to 0x9F) share one kind, so a trigger stored from
    // a press also matches the key's release.
    if (status >= 0x80 && status <= 0x9F)
        return MidiKind::note;
    if (status >= 0xB0 && status <= 0xBF)
        return MidiKind::controller;
    return MidiKind::none;
}
} // namespace

List build (const TriggerOwnerModel& owner)
{
    List triggers;
    for (auto& trigger : owner.getTriggers())
    {
        switch (trigger.getSource())
        {
            case EventSource::keyboard: triggers.push_back (std::make_unique<HalvixEventKbd> (trigger.getKeyPress(), true)); break;
            case EventSource::midi: triggers.push_back (std::make_unique<HalvixEventMidi> (trigger.getMidiMessage())); break;
            case EventSource::pendra: triggers.push_back (std::make_unique<HalvixEventPendra> (trigger.getPendraEvent())); break;
            // Other sources get no event object here, though describe still lists them.
            default: break;
        }
    }
    return triggers;
}

juce::String describe (const TriggerOwnerModel& owner)
{
    juce::StringArray descriptions;
    for (auto& trigger : owner.getTriggers())
        descriptions.add (trigger.getDescription());
    // A trigger's stored parameters are part of it (an audio, delay or clock trigger's text).
    auto text = shownOutsideText (descriptions.joinIntoString (" | "));
    if (text.isNotEmpty())
        text << "\n";
    return text;
}

bool matchesKey (const List& triggers, const HalvixEvent& event)
{
    auto* key = dynamic_cast<const HalvixEventKbd*> (&event);
    if (key == nullptr)
        return false;
    for (auto& trigger : triggers)
        if (auto* k = dynamic_cast<const HalvixEventKbd*> (trigger.get()); k != nullptr && k->key.triggeredBy (key->key))
            return true;
    return false;
}

bool matchesMidi (const List& triggers, const HalvixEvent& event)
{
    auto* midi = dynamic_cast<const HalvixEventMidi*> (&event);
    if (midi == nullptr)
        return false;
    const auto& in = midi->message;
    const auto inKind = kindOf (in);
    if (inKind == MidiKind::none)
        return false;
    for (auto& trigger : triggers)
        if (auto* t = dynamic_cast<const HalvixEventMidi*> (trigger.get()))
        {
            const auto& m = t->message;
            // Channel and note or controller number must agree, while the value is ignored. A
            // trigger 0x90 0x3C matches 0x80 0x3C but not 0x91 0x3C, which is on another channel.
            if (kindOf (m) == inKind && (m.getRawData()[0] & 0x0F) == (in.getRawData()[0] & 0x0F)
                && m.getRawData()[1] == in.getRawData()[1])
                return true;
        }
    return false;
}

bool matchesPendra (const List& triggers, const HalvixEvent& event)
{
    auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event);
    if (pendra == nullptr)
        return false;
    for (auto& trigger : triggers)
        if (auto* t = dynamic_cast<const HalvixEventPendra*> (trigger.get()); t != nullptr && t->event == pendra->event)
            return true;
    return false;
}
bool isMidiPress (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    // Bytes the message does not have count as 0, which makes it no press.
    const int status = message.getRawDataSize() > 0 ? raw[0] : 0;
    const int data2 = message.getRawDataSize() > 2 ? raw[2] : 0;
    // A note-on with velocity 0 is a release by MIDI convention. A controller at 64 is not yet a
    // press; at 65 it is.
    return ((status & 0xF0) == 0x90 && data2 > 0) || ((status & 0xF0) == 0xB0 && data2 > 64);
}

bool nextMidiState (const juce::MidiMessage& message, bool current, bool latching)
{
    const bool press = isMidiPress (message);
    // When latching, a press flips the state and a release keeps it; otherwise the state follows
    // the press.
    return latching ? (press ? ! current : current) : press;
}
} // namespace ElementTriggers
