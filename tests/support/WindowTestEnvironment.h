/*
    The message loop and desktop for tests that open real windows under Xvfb.
    Xvfb runs no window manager, so the framework sets one window property with
    a missing atom; the program, a standalone application, has the framework's
    X error handler ignore that, and the tests run the same way.
*/
#pragma once

#include "support/JuceTestEnvironment.h"
#include "triggers/HalvixEventHandler.h"

struct StandaloneX11Errors
{
    StandaloneX11Errors()
    {
        if (JUCEApplicationBase::createInstance == nullptr)
            JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    }
};

struct WindowTestEnvironment : StandaloneX11Errors, JuceTestEnvironment
{
    // The first window created the event handler as its key listener.
    ~WindowTestEnvironment() { HalvixEventHandler::deleteInstance(); }
};
