/*
    The download of a cue list into a Gx2's show memory with its progress
    window, "Download cuelist to Strobox Gx2": the export's status text, a
    progress bar and a Cancel button. The export runs on a worker thread while
    the message thread stays in the window's modal loop; Cancel asks the worker
    to stop at its next check and the window waits for it to end on its own
    (the worker is never killed, so the interface and the engine are left in a
    known state).

    Threads: construct, run and destroy on the message thread; the
    Gx2ExportProgress calls come from the worker.
*/
#pragma once

#include "app/JuceHeader.h"
#include "assembly/Gx2Export.h"

#include <atomic>

class ExportGx2Task final : public Gx2ExportProgress,
                            private Thread
{
public:
    ExportGx2Task (DmxStroboxComms& comms, int cuelistId, int portFlag, bool playAtPowerOn,
                   uint8 loopDelay, uint16 loopCount);
    ~ExportGx2Task() override;

    // Shows the window and runs the download until it ends; false when the user cancelled.
    bool runModally();

    const Gx2Export& getExport() const { return download; }

    // The task whose window is open, or null (tests press its Cancel button).
    static ExportGx2Task* getRunning();
    Button* getCancelButton() const;
    String getWindowTitle() const;
    String getStatus() const;
    double getProgress() const { return progress.load(); }

    // Gx2ExportProgress, on the worker thread.
    void setStatus (const String& text) override;
    void setProgress (double proportion) override;
    bool shouldCancel() override;

private:
    class Window;

    void run() override;

    Gx2Export download;
    std::unique_ptr<Window> window;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> cancelled { false };
    std::atomic<bool> completed { false };
    CriticalSection statusLock;
    String status;

    JUCE_DECLARE_NON_COPYABLE (ExportGx2Task)
};
