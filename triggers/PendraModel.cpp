/*
 * Turns page-key packets into page changes, each raised as an event to the observers and queued as
 * a number for the surface's own endpoint. Both go out through the comms, so a model never touches
 * a socket.
 */
#include "triggers/PendraModel.h"

#include "triggers/PendraComms.h"
#include "events/PendraEvent.h"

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
    // Looks the comms up without creating them, since creating would start a thread; with no
    // instance the event is dropped.
    if (auto* comms = PendraComms::getInstanceWithoutCreating())
        comms->PendraObservable::notify (event);
}

bool PendraModel::stepPage (bool upPressed, bool downPressed, int source)
{
    // Both edges are read first so that a key's held state is always current.
    const bool up = pageUpKey.pressedNow (upPressed);
    const bool down = pageDownKey.pressedNow (downPressed);
    const int oldPage = page;

    if (up && page < 99) // the surfaces show two digits
        ++page;
    else if (down && page > 1)
        --page;

    // Up at page 99 or down at page 1 ends here, with no event and no number queued.
    if (page == oldPage)
        return false;

    PendraEvent event (source, PendraElementType::pageChange);
    event.page = page;
    raiseEvent (event);
    showNumber (page);
    return true;
}
