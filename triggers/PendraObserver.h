/*
    A receiver of Pendra surface events. The Pendra comms call it on their
    own thread while they hold the Pendra lock, so an observer only copies
    the event away (the event handler queues it).
*/
#pragma once

class PendraEvent;

class PendraObserver
{
public:
    virtual ~PendraObserver() = default;

    virtual void pendraEventReceived (const PendraEvent& event) = 0;
};
