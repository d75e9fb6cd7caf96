/*
    Boxes that write what the operator typed into the show: the write runs in
    one transaction, and when the show refuses it (a full disk) the box comes
    back holding what was typed, so nothing typed is lost.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// ask shows the box (its variables hold the proposal and receive the answer),
// store writes them. A store the show refused says notStoredText (see
// ScopedSaveContext) and asks again. False when the box was cancelled.
bool askUntilStored (const juce::String& notStoredText, const std::function<bool()>& ask,
                     const std::function<void()>& store);

// Shows the failure that a ScopedTransaction held, and waits until it is
// dismissed; nothing when there is none. Called once the transaction is over,
// so that a box asking again comes only after it, never beside it.
void showHeldFailure (const juce::String& failure);
