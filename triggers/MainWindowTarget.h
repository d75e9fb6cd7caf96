/*
    What the event handler needs of the main window: the window toggles of
    remote actions 3 to 9 and the reset of the window layout (Ctrl+Shift+R).
    The main window registers itself in RemoteActionTargets while it exists.
    Message thread only.
*/
#pragma once

class MainWindowTarget
{
public:
    virtual ~MainWindowTarget() = default;

    // Flips the main window's button of that window as a click would (actions 3 to 9).
    virtual void toggleWindowForAction (int action) = 0;
    // Asks to reset the window layout, with its confirmation box.
    virtual void resetWindowLayout() = 0;
};
