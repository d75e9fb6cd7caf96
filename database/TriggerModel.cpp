#include "database/TriggerModel.h"

#include "events/TriggerText.h"

// Stored texts are read by the one parser of trigger texts: a text that does
// not match its form reads as "no trigger".
KeyStroke TriggerModel::getKeyPress() const
{
    return TriggerText::keyFromTriggerString (getParams());
}

MyMidiMessage TriggerModel::getMidiMessage() const
{
    return TriggerText::midiFromTriggerString (getParams());
}

HalvixEventPendra TriggerModel::getPendraEvent() const
{
    return HalvixEventPendra (getParams());
}

juce::String TriggerModel::getDescription() const
{
    return TriggerText::describeTrigger (getSource(), getParams());
}
