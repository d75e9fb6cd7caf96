/*
    Xlib reads every event that arrived before a reply into its own queue, and
    the framework takes events from that queue only when the X connection's
    socket turns readable. A round trip made outside its event handler (a
    window deleted from a timer, as the splash screen is; a focus or geometry
    query) can so leave a click or a key in the queue with nothing to fetch it
    until the next X event, which may never come. This watch looks at the queue
    every 10 ms and, when events wait there, sends the program a message of its
    own through the server: the socket turns readable and the framework takes
    them all, in order.
    Made and deleted on the message thread, after the desktop and before it
    goes; does nothing without an X display.
*/
#pragma once

#include <memory>

class XEventWake
{
public:
    XEventWake();
    ~XEventWake();

private:
    struct Watch;
    std::unique_ptr<Watch> watch;

    XEventWake (const XEventWake&) = delete;
    XEventWake& operator= (const XEventWake&) = delete;
};
