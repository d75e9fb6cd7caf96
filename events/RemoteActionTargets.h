/*
    Where the remote actions find the windows and subsystems they act on.
    Each target registers itself while it exists and clears its entry before
    it goes; an action whose target is not registered does nothing and logs
    once that the target is not open. Message thread only.
*/
#pragma once

class CommandLineTarget;
class MainWindowTarget;
class ShowControlTarget;
class DirectControlTarget;

struct RemoteActionTargets
{
    static CommandLineTarget* commandLine;
    static MainWindowTarget* mainWindow;
    static ShowControlTarget* showControl;
    static DirectControlTarget* directControl;
};
