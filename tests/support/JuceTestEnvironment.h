/*
    Starts the framework's message manager and desktop for tests that open
    windows, and runs its loop until a condition holds or a time-out passes.
*/
#pragma once

#include "app/JuceHeader.h"
#include "support/MessageLoopEnvironment.h"

class JuceTestEnvironment : public MessageLoop
{
private:
    ScopedJuceInitialiser_GUI juce;
};
