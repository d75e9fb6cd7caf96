/*
    How the event handler meets the Pendra comms. The comms install a link
    at start-up; the handler attaches itself through it when it is created
    (which creates and starts the comms thread) and detaches when deleted.
    Without a link the handler simply gets no surface events.
    Message thread only.
*/
#pragma once

#include "triggers/PendraObserver.h"

class PendraLink
{
public:
    virtual ~PendraLink() = default;

    virtual void attach (PendraObserver* observer) = 0;
    virtual void detach (PendraObserver* observer) = 0;

    // nullptr removes the link.
    static void install (PendraLink* link);
    static PendraLink* get();
};
