/*
 * Builds input events from live input or stored trigger text, leaving the text formats to
 * TriggerText.
 */
#include "events/HalvixEvent.h"
#include "events/TriggerText.h"

HalvixEventKbd::HalvixEventKbd (const KeyStroke& key_, bool isDown_)
    : key (key_), isDown (isDown_)
{
}

HalvixEventMidi::HalvixEventMidi (const juce::MidiMessage& message_)
    : message (message_)
{
}

HalvixEventMidi::HalvixEventMidi (const juce::String& storedText)
{
    // The result can be ignored: for unreadable text the parser has already set message to the one
    // byte 0xF0, which prints as "240:0:0".
    TriggerText::parseMidi (storedText, message);
}

juce::String HalvixEventMidi::toTriggerString() const
{
    return TriggerText::printMidi (message);
}

juce::String HalvixEventMidi::getDescription() const
{
    return TriggerText::describeMidi (message);
}

HalvixEventPendra::HalvixEventPendra (const PendraEvent& event_)
    : event (event_)
{
}

HalvixEventPendra::HalvixEventPendra (const juce::String& storedText)
{
    TriggerText::parsePendra (storedText, event);
}
