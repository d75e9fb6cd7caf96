/*
    The process locale, fixed once at start-up before any thread runs: the
    character type follows the user's environment (the windowing system reads
    it for text input), numbers keep the "C" form so stored values read back
    the same everywhere. Nothing changes it afterwards. Call it from the
    program's entry point only, before anything else.
*/
#pragma once

void fixProcessLocale();
