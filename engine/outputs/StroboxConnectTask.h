/*
    Finding and opening a Strobox interface: StroboxConnectTask probes the
    devices on its own thread for about five seconds, and connectStrobox runs
    it while a progress window titled "Connecting to Brastel DMX hardware"
    shows its status text.

    The window belongs to the GUI: it is reached through ConnectProgressWindow,
    which the application installs. Without one the caller waits for the task,
    keeping the message loop running when it is the message thread.

    A quit cancels the wait (see ModalLoops.h): the task is told to stop, ends
    within a short step, and the caller goes on as with no interface found,
    without the box that says so.

    Threads: connectStrobox on the message thread (never while holding the
    output lock); the task's run on its own thread.
*/
#pragma once

#include "engine/outputs/D2xxLibrary.h"

#include <juce_core/juce_core.h>

class StroboxConnectTask : public juce::Thread
{
public:
    StroboxConnectTask (FtHandle& device, int wantedSerial, bool midiEnabled);
    ~StroboxConnectTask() override;

    void run() override;

    juce::String getStatusText() const;

    bool notFound = false;
    const bool midiEnabled;
    bool hasRemoteKeys = false;
    bool isGx2 = false;
    const int wantedSerial;
    int serialNumber = 0;
    FtHandle& device;

private:
    void setStatusText (const juce::String& text);
    void pause (int ms);

    juce::CriticalSection statusLock;
    juce::String statusText;
};

// Shows the modal progress window while a connection task runs.
class ConnectProgressWindow
{
public:
    virtual ~ConnectProgressWindow() = default;
    // Starts task, shows title and the task's status text, and returns when the task's thread has ended.
    virtual void runModally (StroboxConnectTask& task, const juce::String& title) = 0;
};

// Installs the window (not owned); nullptr restores the plain wait.
void setConnectProgressWindow (ConnectProgressWindow* window);

// Who tells the operator that no interface was found: the connection's own box, or the
// caller, whose box says more (the Gx2 window); two boxes for one failure stack up.
enum class NotFoundReport { connectionBox, byCaller };

// Runs a connection; the serial number of the interface opened into device, 0 when none.
int connectStrobox (FtHandle& device, int wantedSerial, bool& hasRemoteKeys, bool& isGx2, bool midiEnabled,
                    NotFoundReport report = NotFoundReport::connectionBox);
