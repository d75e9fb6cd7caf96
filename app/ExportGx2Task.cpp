/*
 * Runs the export on a worker thread while the message thread turns a dispatch loop behind a modal
 * progress window. The worker only writes the progress, status and completed members; the window
 * copies progress and status into its components at each turn, so the worker touches no component.
 * The Cancel button, a quit and the destructor set the same flag, which the export asks for
 * through shouldCancel.
 */
#include "app/ExportGx2Task.h"
#include "app/GuiPalette.h"
#include "core/ModalLoops.h"

namespace
{
// Set for as long as runModally turns its loop, and used on the message thread only, so a plain
// pointer will do.
ExportGx2Task* running = nullptr;
}

// The 0 asks for no title bar buttons, which leaves Cancel as the window's own way to stop the
// download.
class ExportGx2Task::Window final : public DocumentWindow
{
public:
    explicit Window (ExportGx2Task& owner)
        : DocumentWindow (TRANS ("Download cuelist to Strobox Gx2"), GuiPalette::darkerColour, 0, true),
          task (owner)
    {
        content.setSize (400, 110);
        statusLabel.setJustificationType (Justification::centred);
        statusLabel.setColour (Label::textColourId, GuiPalette::textColour);
        content.addAndMakeVisible (statusLabel);
        content.addAndMakeVisible (bar);
        cancelButton.setButtonText (TRANS ("Cancel"));
        cancelButton.onClick = [this] {
            task.cancelled.store (true);
            cancelButton.setEnabled (false); // the worker stops at its next check
        };
        content.addAndMakeVisible (cancelButton);
        statusLabel.setBounds (10, 8, 380, 24);
        bar.setBounds (10, 38, 380, 22);
        cancelButton.setBounds (150, 72, 100, 28);

        setContentNonOwned (&content, true);
        setUsingNativeTitleBar (false);
        setTitleBarHeight (24);
        centreWithSize (getWidth(), getHeight());
        setAlwaysOnTop (true);
        setVisible (true);
    }

    void update()
    {
        shownProgress = jlimit (0.0, 1.0, task.progress.load());
        statusLabel.setText (task.getStatus(), dontSendNotification);
    }

    ExportGx2Task& task;
    Component content;
    Label statusLabel;
    double shownProgress = 0.0; // read by the bar on the message thread only
    // Keeps a reference to shownProgress, which must stay declared above it.
    ProgressBar bar { shownProgress };
    TextButton cancelButton;
};

ExportGx2Task::ExportGx2Task (DmxStroboxComms& comms, int cuelistId, int portFlag, bool playAtPowerOn,
                              uint8 loopDelay, uint16 loopCount)
    : Thread ("ExportGx2Task"),
      download (comms, cuelistId, portFlag, playAtPowerOn, loopDelay, loopCount)
{
}

// The wait is in the body because the members the worker uses, such as download and statusLock,
// are destroyed right after it.
ExportGx2Task::~ExportGx2Task()
{
    cancelled.store (true);
    stopThread (-1); // waits for the worker's next check; never kills it
    if (running == this)
        running = nullptr;
}

bool ExportGx2Task::runModally()
{
    ModalLoopScope loop;
    window = std::make_unique<Window> (*this);
    window->enterModalState (false); // no clicks reach other windows meanwhile
    running = this;
    startThread();
    while (isThreadRunning())
    {
        // A quit ends the window's modal state: the worker stops at its next check and
        // the loop waits for it, so nothing it uses is deleted under it.
        if (loop.isCancelled() || ! window->isCurrentlyModal (false))
            cancelled.store (true);
        window->update();
        // Handles messages for about 20 ms, which repaints the bar and delivers a click on Cancel,
        // before the thread is looked at again.
        MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    window->update();
    running = nullptr;
    window->exitModalState (0);
    window.reset();
    // The worker stores this as the last step of run, so it is settled once the thread has ended.
    return completed.load();
}

void ExportGx2Task::run()
{
    completed.store (download.run (*this));
}

ExportGx2Task* ExportGx2Task::getRunning()
{
    return running;
}

Button* ExportGx2Task::getCancelButton() const
{
    return window != nullptr ? &window->cancelButton : nullptr;
}

String ExportGx2Task::getWindowTitle() const
{
    return window != nullptr ? window->getName() : String();
}

String ExportGx2Task::getStatus() const
{
    const ScopedLock sl (statusLock);
    return status;
}

void ExportGx2Task::setStatus (const String& text)
{
    // The message thread may be copying the text in getStatus at this moment, so both sides take
    // the lock.
    const ScopedLock sl (statusLock);
    status = text;
}

void ExportGx2Task::setProgress (double proportion)
{
    progress.store (proportion);
}

bool ExportGx2Task::shouldCancel()
{
    return cancelled.load() || threadShouldExit();
}
