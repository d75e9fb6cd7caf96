#include "app/XEventWake.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;

struct XEventWake::Watch final : private Timer
{
    Watch()
    {
        if (display == nullptr)
            return;
        XWindowSystemUtilities::ScopedXLock lock;
        auto* x = X11Symbols::getInstance();
        // Never mapped: only the wakes go to it, and the framework drops events for a window it does not know.
        XSetWindowAttributes attributes {};
        window = x->xCreateWindow (display, x->xRootWindow (display, x->xDefaultScreen (display)), -1, -1, 1, 1, 0,
                                   CopyFromParent, InputOnly, CopyFromParent, 0, &attributes);
        x->xFlush (display);
        startTimer (10);
    }

    ~Watch() override
    {
        stopTimer();
        if (display == nullptr || window == 0)
            return;
        XWindowSystemUtilities::ScopedXLock lock;
        X11Symbols::getInstance()->xDestroyWindow (display, window);
        X11Symbols::getInstance()->xFlush (display);
    }

    void timerCallback() override
    {
        XWindowSystemUtilities::ScopedXLock lock;
        auto* x = X11Symbols::getInstance();
        // Only what is already queued: reading the socket here is the framework's job.
        if (x->xEventsQueued (display, QueuedAlready) == 0)
            return;
        XEvent wake {};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = window;
        wake.xclient.format = 32;
        x->xSendEvent (display, window, False, NoEventMask, &wake);
        x->xFlush (display);
    }

    ::Display* const display = XWindowSystem::getInstance()->getDisplay();
    ::Window window = 0;
};

XEventWake::XEventWake()
    : watch (std::make_unique<Watch>())
{
}

XEventWake::~XEventWake() = default;
