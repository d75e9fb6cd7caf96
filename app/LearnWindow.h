/*
    The small modal box of the remote-control page that waits for the
    controller message to learn: a key pressed while it has the focus, or
    the first key, MIDI or surface event that the event handler offers its
    observers (no mapping took it). Its modal result tells what was learned:
    1 a key, 2 a MIDI message, 3 a surface event, 0 cancelled.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "events/HalvixEventObserver.h"
#include "events/PendraEvent.h"

class LearnWindow : public AlertWindow,
                    public KeyListener,
                    public HalvixEventObserver
{
public:
    enum Result { cancelled = 0, learnedKeyPress = 1, learnedMidi = 2, learnedSurface = 3 };

    LearnWindow();
    ~LearnWindow() override;

    using AlertWindow::keyPressed;
    // Every key, Escape and Return included, is learned; only the Cancel button cancels.
    bool keyPressed (const KeyPress& key, Component* originatingComponent) override;
    bool eventReceived (const HalvixEvent& event) override;

    KeyPress learnedKey;
    MidiMessage learnedMessage;
    PendraEvent learnedEvent;
    bool learned = false;

private:
    void learn (Result result);
};
