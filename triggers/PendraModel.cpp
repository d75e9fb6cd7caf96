#include "triggers/PendraModel.h"

#include "triggers/PendraComms.h"

PendraModel::PendraModel (int type, const PendraEndpoint& target)
    : surfaceType (type), endpoint (target)
{
}

void PendraModel::handleInput (const PendraPackets::Input&)
{
}

void PendraModel::showNumber (int value)
{
    PendraComms::queueNumber (endpoint, (juce::uint8) (value & 0xff));
}

void PendraModel::raiseEvent (const PendraEvent& event)
{
    if (auto* comms = PendraComms::getInstanceWithoutCreating())
        comms->PendraObservable::notify (event);
}
