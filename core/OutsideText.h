/*
    Text from outside bytes (show-file columns, packets, images) made into a
    juce::String. The framework's UTF-8 reading trusts its input and writes
    past its buffer on some malformed sequences, so bytes that are no valid
    UTF-8 are read one byte a character instead. Any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

juce::String textFromOutsideBytes (const char* bytes, int length = -1);
