/*
    A receiver of input events. The event handler offers each event that no
    mapping took to its observers on the message thread, newest first.
    Every observer removes itself from the handler before it is destroyed.
*/
#pragma once

class HalvixEvent;

class HalvixEventObserver
{
public:
    virtual ~HalvixEventObserver() = default;

    // false keeps the event (no later observer sees it); true passes it on.
    virtual bool eventReceived (const HalvixEvent& event) = 0;
};
