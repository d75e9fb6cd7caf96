/*
    The tool windows' registry: the open window of each kind, how each kind is
    made, and the main window as the windows see it (ToolWindowHost): what a
    window tells it when it closes or needs another window opened. The main
    window installs itself as the host; the windows include only this, so they
    sit below the main window that creates them. Message thread only.
*/
#pragma once

#include <functional>

class SnapWindow;

// The tool windows of the registry, in the buttons' order, then the two single windows.
enum class ToolWindowKind
{
    library, devices, programmer, cuelist, showControl, dmxOutput, patch, // the seven buttons
    preferences, gx2Show
};
constexpr int toolWindowButtonCount = 7; // the kinds before preferences


// How a kind of tool window is made; installed by the window's own subsystem.
struct ToolWindowMaker
{
    // Builds and shows the window; id: the look or cue list to open (-1: none).
    std::function<SnapWindow* (int id)> create;
    // Asked before the button closes the window; false keeps it (the programmer's save question).
    std::function<bool (SnapWindow*)> mayClose;
    // Opens another look or cue list in a registered window (the programmer, the cue list editor).
    std::function<void (SnapWindow*, int id)> reopen;
};

void setToolWindowMaker (ToolWindowKind kind, ToolWindowMaker maker);
const ToolWindowMaker& getToolWindowMaker (ToolWindowKind kind);

// Asks every open tool window that may hold unsaved work (the programmer, the cue
// list editor) through its mayClose; false when one was cancelled.
bool toolWindowsMayClose();

// What an open window of a kind is told when a look or cue list was saved
// (show control reloads the elements that play it); installed by the window's subsystem.
struct SavedWorkNotices
{
    std::function<void (int lookId)> lookSaved;
    std::function<void (int cuelistId)> cuelistSaved;
};

void setSavedWorkNotices (ToolWindowKind kind, SavedWorkNotices notices);

// The registry: the open window of each kind, null while closed.
extern SnapWindow* libraryWindow;
extern SnapWindow* devicesWindow;
extern SnapWindow* programmerWindow;
extern SnapWindow* cuelistWindow;
extern SnapWindow* showControlWindow;
extern SnapWindow* dmxMonitorWindow;
extern SnapWindow* patchWindow;

// The registry's entry of one of the seven button kinds; the main window fills it.
SnapWindow*& toolWindowSlot (ToolWindowKind kind);

// The registered window of one of the seven button kinds (null while closed).
SnapWindow* getToolWindow (ToolWindowKind kind);

// What the tool windows need of the main window.
class ToolWindowHost
{
public:
    virtual ~ToolWindowHost() = default;

    // The window is being deleted with the program's services.
    virtual bool isClosing() const = 0;

    // The rule of which windows may be open together: the patch window never beside the
    // programmer, the cue list editor or show control. False, after the box that says
    // why, when a window of the kind may not open now. The open functions below do not
    // ask it; whoever opens on the operator's behalf does (the buttons, the command line).
    virtual bool mayOpenToolWindow (ToolWindowKind kind) = 0;

    virtual void openPatchWindow() = 0;
    virtual void openProgrammerWindow (int lookId) = 0;
    virtual void openCuelistWindow (int cuelistId) = 0;

    // Closed-notifications: every tool window calls its own when it is destroyed
    // (a window closed under a box is unregistered at once and destroyed later).
    virtual void toolWindowClosed (ToolWindowKind kind, SnapWindow* window) = 0;
    void libraryWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::library, window); }
    void devicesWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::devices, window); }
    void programmerWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::programmer, window); }
    void cuelistWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::cuelist, window); }
    void showControlWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::showControl, window); }
    void dmxOutputWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::dmxOutput, window); }
    void patchWindowClosed (SnapWindow* window) { toolWindowClosed (ToolWindowKind::patch, window); }
    void preferencesWindowClosed() { toolWindowClosed (ToolWindowKind::preferences, nullptr); }
    void gx2ShowWindowClosed() { toolWindowClosed (ToolWindowKind::gx2Show, nullptr); }
};

// The main window as the tool windows see it (null when there is none).
ToolWindowHost* getToolWindowHost();

// A window opened on the operator's behalf (a button, a command line, a double-click in
// the library) opens only with a show open and where the rule lets it: false, after the
// box that says why; true while one is open.
bool toolWindowMayOpen (ToolWindowKind kind);

// True, after the one box that says so, while no show is open: whatever works on the show
// (a window, a command) asks this before it starts.
bool refusedWithoutShow();

// Tells the open tool windows that a look or cue list was saved.
void toolWindowsLookSaved (int lookId);
void toolWindowsCuelistSaved (int cuelistId);

// Every way a tool window closes: unregistered at once, deleted now, or, while
// a box or menu runs, hidden now and deleted once the loops have returned
// (deleteAfterModalLoops), so the handler that runs the box carries on with a live window.
void closeToolWindow (SnapWindow* window);

// True while a window of the kind, closed under a box, waits to be deleted: it
// still holds what its kind holds (engine layers, observers, links), so another
// one of its kind is opened only once it is gone.
bool isToolWindowClosing (ToolWindowKind kind);
