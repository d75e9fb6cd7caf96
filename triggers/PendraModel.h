/*
    One Pendra surface found by a discovery poll: its type and endpoint.
    The surface models of each kind derive from it and read the surface's
    input; this base only queues output and raises events. Created, used
    and deleted by the comms under the Pendra lock (mostly on the comms
    thread; rescans delete models on the message thread).
*/
#pragma once

#include "triggers/PendraPackets.h"

#include <juce_core/juce_core.h>

class PendraEvent;

// Where every output packet of a surface goes: the sender of its discovery reply.
struct PendraEndpoint
{
    juce::String address;
    int port = 0;

    bool operator== (const PendraEndpoint& other) const { return address == other.address && port == other.port; }
};

// A surface key that acts once per press: true on the packet where it goes down.
struct PendraPressEdge
{
    bool held = false;

    bool pressedNow (bool pressed)
    {
        const bool edge = pressed && ! held;
        held = pressed;
        return edge;
    }
};

class PendraModel
{
public:
    PendraModel (int surfaceType, const PendraEndpoint& endpoint);
    virtual ~PendraModel() = default;

    int getSurfaceType() const { return surfaceType; }
    const PendraEndpoint& getEndpoint() const { return endpoint; }

    // The first 28 bytes of a "PODD" packet from this surface's address (comms thread).
    virtual void handleInput (const PendraPackets::Input& packet);

    // Queues the number for the two-digit display, replacing one not yet sent;
    // only the low byte leaves. Virtual so that tests can record it.
    virtual void showNumber (int value);

    // The current page, 1 to 99 (the Program surface keeps its attribute index here).
    int page = 1;

protected:
    // Hands an event to the comms' observers (comms thread, Pendra lock held).
    // Virtual so that tests can record it.
    virtual void raiseEvent (const PendraEvent& event);

    // Steps the page one up or down within 1 to 99 (up wins) when a page key
    // goes down; a held key steps once. On a change it raises the page-change
    // event of the given surface source and shows the new page. Returns
    // whether the page changed.
    bool stepPage (bool upPressed, bool downPressed, int source);

private:
    PendraPressEdge pageUpKey, pageDownKey;
    const int surfaceType;
    const PendraEndpoint endpoint;

    JUCE_DECLARE_NON_COPYABLE (PendraModel)
};
