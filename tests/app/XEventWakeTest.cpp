#include "app/XEventWake.h"

#include <gtest/gtest.h>
#include <poll.h>

// Xlib after the test framework (its macros break gtest's names) and before JUCE
// (whose names would hide its types); JUCE's X headers give its display and lock.
#include <X11/extensions/XTest.h>
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/WindowTestEnvironment.h"

namespace
{
struct ClickTarget final : Component
{
    void mouseDown (const MouseEvent&) override { ++downs; }
    void mouseUp (const MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

// A second client of the display; the pointer goes back where it was for the next test.
struct ProbeConnection
{
    ProbeConnection() : display (XOpenDisplay (nullptr))
    {
        ::Window root, child;
        int wx, wy;
        unsigned int mask;
        if (display != nullptr)
            XQueryPointer (display, DefaultRootWindow (display), &root, &child, &pointerX, &pointerY, &wx, &wy, &mask);
    }
    ~ProbeConnection()
    {
        if (display == nullptr)
            return;
        XTestFakeMotionEvent (display, -1, pointerX, pointerY, CurrentTime);
        XCloseDisplay (display);
    }
    bool isViewable (Component& c) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, (::Window) c.getWindowHandle(), &attributes) != 0
               && attributes.map_state == IsViewable;
    }
    Display* const display;
    int pointerX = 0, pointerY = 0;
};

int eventsQueued (::Display* display)
{
    XWindowSystemUtilities::ScopedXLock lock;
    return XEventsQueued (display, QueuedAlready);
}
} // namespace

// A click that reaches the program just as a window closes from a timer (the splash
// screen does): the close's round trip reads the click into Xlib's queue, where the
// framework does not look until the next X event comes.
TEST (XEventWakeTest, aClickReadInByAWindowClosingOutsideTheEventHandlerStillArrives)
{
    WindowTestEnvironment environment;
    XEventWake wake;
    ProbeConnection probe;
    ASSERT_NE (probe.display, nullptr);
    auto* display = XWindowSystem::getInstance()->getDisplay();

    ClickTarget target;
    target.setBounds (100, 100, 200, 100);
    target.addToDesktop (0);
    target.setVisible (true);
    auto closing = std::make_unique<Component>();
    closing->setBounds (400, 100, 100, 100);
    closing->addToDesktop (0);
    closing->setVisible (true);
    ASSERT_TRUE (environment.runUntil ([&] { return probe.isViewable (target) && probe.isViewable (*closing); }));

    // The operator's click, as the X server makes it; XSync: the server has sent it on.
    XTestFakeMotionEvent (probe.display, -1, 200, 150, CurrentTime);
    XTestFakeButtonEvent (probe.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (probe.display, 1, False, CurrentTime);
    XSync (probe.display, False);
    pollfd socket { ConnectionNumber (display), POLLIN, 0 };
    ASSERT_EQ (::poll (&socket, 1, 10000), 1);

    // Still on the message thread, before its loop looks at the socket.
    closing.reset();
    ASSERT_GT (eventsQueued (display), 0) << "the close read nothing in: the case is not made";

    EXPECT_TRUE (environment.runUntil ([&] { return target.ups == 1; }, 10000))
        << "downs " << target.downs << ", ups " << target.ups;
    EXPECT_EQ (target.downs, 1);
}
