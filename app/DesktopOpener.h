/*
    Hands a file or a web address to the desktop's opener ("xdg-open") as
    one argument of its own, never through a shell command line, so no
    character of the path or address is read as shell syntax.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

// True when the opener was started.
bool openWithDesktop (const String& pathOrAddress);
