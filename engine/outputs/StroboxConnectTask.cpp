/*
 * Finds an interface by probing the devices on a background thread while the caller waits.
 * connectStrobox keeps the task on its stack, lets the installed window or the plain wait start it
 * and see it end, then copies its results out. The thread works in rounds: list the devices, open
 * each in turn, ask for its serial number, and leave the first acceptable one open in the caller's
 * handle. The status text has a lock because it is read while the thread runs; the result fields
 * have none, so they are read only once the thread has stopped.
 */
#include "engine/outputs/StroboxConnectTask.h"
#include "engine/outputs/StroboxDriver.h"
#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "core/SteadyClock.h"

#include <juce_events/juce_events.h>
#include <atomic>

using namespace juce;

namespace
{
std::atomic<ConnectProgressWindow*> progressWindow { nullptr };

// Without a window: wait for the task, running the message loop meanwhile on the message thread.
void runWithoutWindow (StroboxConnectTask& task)
{
    ModalLoopScope loop; // counts on the message thread only
    task.startThread();
    // Null when the application has no message manager; the loop then just waits on the thread in
    // 10 ms slices.
    auto* mm = MessageManager::getInstanceWithoutCreating();
    while (task.isThreadRunning())
    {
        if (loop.isCancelled())
            task.signalThreadShouldExit(); // a quit: the loop waits for the task to stop probing
        if (mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (10);
        else
            task.waitForThreadToExit (10);
    }
}
} // namespace

// Keeps a reference to the caller's handle and does not start the thread. While the thread runs
// the handle belongs to it, so the caller must not touch it until then.
StroboxConnectTask::StroboxConnectTask (FtHandle& deviceHandle, int wanted, bool midi)
    : Thread ("StroboxConnect"), midiEnabled (midi), wantedSerial (wanted), device (deviceHandle)
{
}

StroboxConnectTask::~StroboxConnectTask()
{
    // The thread uses the members of this class, so it has to end before they are destroyed.
    stopThread (10000);
}

String StroboxConnectTask::getStatusText() const
{
    const ScopedLock sl (statusLock);
    return statusText;
}

void StroboxConnectTask::setStatusText (const String& text)
{
    const ScopedLock sl (statusLock);
    statusText = text;
}

// In short steps, so a cancelled connection ends at once.
void StroboxConnectTask::pause (int ms)
{
    auto& clock = getSteadyClock();
    const auto end = clock.nowMillis() + ms;
    // A 500 ms pause is slept in steps of at most 20 ms, with the exit flag tested before each
    // one; the last step shrinks to what is left.
    for (auto now = clock.nowMillis(); now < end && ! threadShouldExit(); now = clock.nowMillis())
        clock.sleepMillis (jmin<int64> (20, end - now));
}

void StroboxConnectTask::run()
{
    String status = TRANS ("Initialising hardware comms");
    if (wantedSerial != 0)
        status << " " << wantedSerial;
    const auto start = getSteadyClock().nowMillis();

    for (;;)
    {
        status << ".";
        setStatusText (status);
        const auto elapsed = getSteadyClock().nowMillis() - start;

        uint32_t devices = 0;
        if (ftListDevices (devices) != ftOk || devices == 0)
        {
            // Also after a failed call, so that the device loop below is skipped whatever the call
            // left in the count.
            devices = 0;
            pause (1000);
        }

        for (int d = 0; d < (int) devices && ! threadShouldExit(); ++d)
        {
            // stroboxOpenDevice reports success at once for a handle that is not null, so a
            // leftover handle would be taken for device d.
            stroboxCloseDevice (device);
            int major = 0, minor = 0;
            if (stroboxOpenDevice (device, d, major, minor) != 1)
            {
                stroboxCloseDevice (device);
                pause (500);
                continue;
            }

            const uint8_t request[2] = { 0, 0 };
            if (stroboxSendMessage (device, 10, request, 2) == -1)
            {
                stroboxCloseDevice (device);
                continue;
            }
            uint8_t reply[4];
            bool replied = false;
            // Five reads with four pauses of 500 ms between them give the interface about two
            // seconds to answer.
            for (int read = 0; read < 5 && ! replied && ! threadShouldExit(); ++read)
            {
                if (read > 0)
                    pause (500);
                replied = stroboxReceiveMessage (device, 10, reply, 4) == 4;
            }
            if (! replied)
            {
                stroboxCloseDevice (device);
                continue;
            }

            // The low byte comes first: 87 09 00 00 (hexadecimal) becomes 0x987, which decodes to
            // serial number 987.
            const auto raw = (uint32_t) reply[0] | ((uint32_t) reply[1] << 8) | ((uint32_t) reply[2] << 16)
                           | ((uint32_t) reply[3] << 24);
            const int found = decodeStroboxSerial (raw);
            // A wanted serial of 0 accepts the first device that answers.
            if (wantedSerial != 0 && found != wantedSerial)
            {
                stroboxCloseDevice (device);
                continue;
            }

            logToConsole (TRANS ("Connected to Brastel DMX USB interface ") + String (found));
            serialNumber = found;
            hasRemoteKeys = major == 111;
            // Failure here does not undo the connection: the device stays open and isGx2 is false.
            isGx2 = stroboxEnableSecondPort (device, midiEnabled);
            return;
        }

        if (threadShouldExit())
        {
            stroboxCloseDevice (device); // cancelled (a quit): neither found nor missing
            return;
        }
        // elapsed was taken at the start of the round, so the search ends after the first round
        // that began at 5000 ms or later. With no device listed, rounds start about every second
        // and the sixth is the last.
        if (elapsed > 4999)
        {
            stroboxCloseDevice (device);
            notFound = true;
            logToConsole (TRANS ("Failed to connect to Brastel DMX USB interface"));
            return;
        }
    }
}

void setConnectProgressWindow (ConnectProgressWindow* window)
{
    // The pointer is not owned: the window has to be uninstalled before it is destroyed.
    progressWindow.store (window);
}

int connectStrobox (FtHandle& device, int wantedSerial, bool& hasRemoteKeys, bool& isGx2, bool midiEnabled,
                    NotFoundReport report)
{
    StroboxConnectTask task (device, wantedSerial, midiEnabled);
    if (auto* window = progressWindow.load())
        window->runModally (task, TRANS ("Connecting to Brastel DMX hardware"));
    else
        runWithoutWindow (task);
    // Must come before the fields below are read, since the thread writes them without a lock.
    task.stopThread (10000);

    if (task.notFound && report == NotFoundReport::connectionBox)
        getDialogService().showNotice (DialogService::Icon::info, TRANS ("Brastel hardware not found"),
                                        TRANS ("Failed to connect to DMX hardware."));
    // Both flags are overwritten on failure too, with false.
    hasRemoteKeys = task.hasRemoteKeys;
    isGx2 = task.isGx2;
    return task.serialNumber;
}
