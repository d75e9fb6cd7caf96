/*
    Every drag in progress ends, dropping nothing, on Escape and when a box
    comes up: the framework's drags between components (a fixture mode from
    the library tree onto the patch grid) and the drags a component runs
    itself (a fade handle along the timeline), which put back what they
    changed. The event handler's key listener ends them before Escape becomes
    a key trigger; every box, menu or progress window ends them as its loop
    starts (core/ModalLoops). Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

// A component's own drag, known for as long as this lives: cancel ends the drag in
// progress, putting back what it changed, and tells whether one was in progress.
class OwnDrag
{
public:
    explicit OwnDrag (std::function<bool()> cancel);
    ~OwnDrag();
    OwnDrag (const OwnDrag&) = delete;
    OwnDrag& operator= (const OwnDrag&) = delete;

private:
    std::function<bool()> cancel;
    friend bool endDragsInProgress();
};

// Ends every drag in progress without a drop; true when one was in progress.
bool endDragsInProgress();

// Makes every loop that starts (a box coming up) end the drags in progress. Once is enough.
void endDragsWhenLoopsStart();
