#include "app/ConnectProgressDialog.h"
#include "app/GuiPalette.h"
#include "core/ModalLoops.h"

namespace
{
class ProgressWindow final : public DocumentWindow
{
public:
    explicit ProgressWindow (const String& title)
        : DocumentWindow (title, GuiPalette::darkerColour, 0, true)
    {
        status.setJustificationType (Justification::centred);
        status.setColour (Label::textColourId, GuiPalette::textColour);
        status.setSize (360, 80);
        setContentNonOwned (&status, true);
        setUsingNativeTitleBar (false);
        setTitleBarHeight (24);
        centreWithSize (getWidth(), getHeight());
        setAlwaysOnTop (true);
        setVisible (true);
    }

    void setStatus (const String& text) { status.setText (text, dontSendNotification); }

private:
    Label status;
};
} // namespace

void ConnectProgressDialog::runModally (StroboxConnectTask& task, const String& title)
{
    ModalLoopScope loop;
    lastTitle = title;
    ProgressWindow window (title);
    window.enterModalState (false); // no clicks reach other windows meanwhile
    task.startThread();
    // The message loop keeps running (the window repaints, timers fire) until the task ends.
    while (task.isThreadRunning())
    {
        // A quit ends the window's modal state: the task stops probing and the loop waits for it.
        if (loop.isCancelled() || ! window.isCurrentlyModal (false))
            task.signalThreadShouldExit();
        lastStatus = task.getStatusText();
        window.setStatus (lastStatus);
        MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    lastStatus = task.getStatusText();
    window.exitModalState (0);
}
