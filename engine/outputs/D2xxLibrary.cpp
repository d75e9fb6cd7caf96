#include "engine/outputs/D2xxLibrary.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "core/DialogService.h"

#include <map>
#include <memory>

using namespace juce;

namespace
{
// Created by a static initialiser before the application starts.
RankedLock driverLock { LockRank::driver, "driver" };

struct Functions
{
    FtWriteFn write = nullptr;
    FtReadFn read = nullptr;
    FtGetQueueStatusFn getQueueStatus = nullptr;
    FtReloadFn reload = nullptr;
    FtListDevicesFn listDevices = nullptr;
    FtOpenFn open = nullptr;
    FtSetTimeoutsFn setTimeouts = nullptr;
    FtSetLatencyTimerFn setLatencyTimer = nullptr;
    FtHandleFn stopInTask = nullptr;
    FtPurgeFn purge = nullptr;
    FtHandleFn restartInTask = nullptr;
    FtHandleFn close = nullptr;
};

// One open device: its own lock around each call into the back end for it.
// The back ends serve different devices from different threads at once, so
// one interface never waits for another.
struct OpenDevice
{
    RankedLock lock { LockRank::usbDevice, "USB device" };
    bool closed = false; // under lock
};

Functions functions;
std::map<FtHandle, std::shared_ptr<OpenDevice>> openDevices; // under driverLock
bool resolved = false;
bool loaded = false;
int loadCount = 0;
String backendName;
std::unique_ptr<DynamicLibrary> vendorLibrary;

// Without waiting: at the player's unattended start nobody is there to click.
void showDriverError (const String& text)
{
    getDialogService().showNotice (DialogService::Icon::warning, "Driver Error", text);
}

template <typename Fn>
FtStatus call (Fn fn, auto&&... args)
{
    const ScopedRankedLock sl (driverLock);
    if (! resolved || fn == nullptr)
        return ftOtherError;
    return fn (args...);
}

// A call on one open device, holding only that device's lock (the driver
// lock just long enough to find it). A handle not open here reaches nothing.
template <typename Fn>
FtStatus callOnDevice (Fn Functions::*slot, FtHandle device, auto&&... args)
{
    std::shared_ptr<OpenDevice> open;
    Fn fn = nullptr;
    {
        const ScopedRankedLock sl (driverLock);
        fn = functions.*slot;
        if (! resolved || fn == nullptr)
            return ftOtherError;
        const auto found = openDevices.find (device);
        if (found == openDevices.end())
            return ftInvalidHandle;
        open = found->second;
    }
    const ScopedRankedLock sl (open->lock);
    if (open->closed)
        return ftInvalidHandle;
    return fn (device, args...);
}

// Fills found in the fixed order; the name of the first one missing, or empty.
String resolveInto (const std::function<void* (const char*)>& lookUp, Functions& found)
{
    const struct
    {
        const char* name;
        void** slot;
    } table[] = {
        { "FT_Write", (void**) &found.write },
        { "FT_Read", (void**) &found.read },
        { "FT_GetQueueStatus", (void**) &found.getQueueStatus },
        { "FT_Reload", (void**) &found.reload },
        { "FT_ListDevices", (void**) &found.listDevices },
        { "FT_Open", (void**) &found.open },
        { "FT_SetTimeouts", (void**) &found.setTimeouts },
        { "FT_SetLatencyTimer", (void**) &found.setLatencyTimer },
        { "FT_StopInTask", (void**) &found.stopInTask },
        { "FT_Purge", (void**) &found.purge },
        { "FT_RestartInTask", (void**) &found.restartInTask },
        { "FT_Close", (void**) &found.close },
    };
    for (auto& entry : table)
    {
        *entry.slot = lookUp (entry.name);
        if (*entry.slot == nullptr)
            return entry.name;
    }
    return {};
}
// Loads a back end and resolves its calls, with the driver lock held; the error text or empty.
String loadBackend()
{
    std::function<void* (const char*)> lookUp;
    const auto vendorFile = File::getSpecialLocation (File::currentExecutableFile)
                                .getParentDirectory().getChildFile ("libftd2xx.so");

    if (SimulatedStrobox::installFromEnvironment())
    {
        backendName = "simulated";
        lookUp = lookUpSimulatedStroboxFunction;
    }
    else if (vendorFile.existsAsFile())
    {
        vendorLibrary = std::make_unique<DynamicLibrary>();
        if (! vendorLibrary->open (vendorFile.getFullPathName()))
        {
            vendorLibrary.reset();
            return "Cannot find D2XX library. Please reinstall Lumetra.";
        }
        backendName = "libftd2xx";
        lookUp = [] (const char* name) { return vendorLibrary->getFunction (name); };
    }
    else
    {
        backendName = "libftdi1";
        lookUp = lookUpLibFtdiFunction;
    }

    loaded = true;
    ++loadCount;

    Functions found;
    const auto missing = resolveInto (lookUp, found);
    if (missing.isNotEmpty())
        // The library stays loaded until the last interface goes; nothing is called.
        return "Cannot locate " + missing + " in D2XX library. Please reinstall Lumetra.";

    functions = found;
    resolved = true;
    return {};
}
} // namespace

RankedLock& getDriverLock()
{
    return driverLock;
}

String resolveD2xxFunctions (const std::function<void* (const char*)>& lookUp)
{
    Functions found;
    return resolveInto (lookUp, found);
}

bool loadD2xxLibrary()
{
    String error;
    {
        const ScopedRankedLock sl (driverLock);
        if (loaded)
            return true;
        error = loadBackend();
    }
    // The box is shown without the driver lock: other interfaces keep sending meanwhile.
    if (error.isNotEmpty())
        showDriverError (error);
    return error.isEmpty();
}

void unloadD2xxLibrary()
{
    const ScopedRankedLock sl (driverLock);
    functions = {};
    openDevices.clear();
    resolved = false;
    loaded = false;
    backendName = {};
    vendorLibrary.reset();
}

bool isD2xxLibraryLoaded()
{
    const ScopedRankedLock sl (driverLock);
    return loaded && resolved;
}

int getD2xxLibraryLoadCount()
{
    const ScopedRankedLock sl (driverLock);
    return loadCount;
}

String getD2xxBackendName()
{
    const ScopedRankedLock sl (driverLock);
    return backendName;
}

FtStatus ftWrite (FtHandle device, const void* data, uint32_t length, uint32_t& written)
{
    written = 0;
    return callOnDevice (&Functions::write, device, const_cast<void*> (data), length, &written);
}

FtStatus ftRead (FtHandle device, void* data, uint32_t length, uint32_t& got)
{
    got = 0;
    return callOnDevice (&Functions::read, device, data, length, &got);
}

FtStatus ftGetQueueStatus (FtHandle device, uint32_t& waiting)
{
    waiting = 0;
    return callOnDevice (&Functions::getQueueStatus, device, &waiting);
}

FtStatus ftListDevices (uint32_t& count)
{
    count = 0;
    return call (functions.listDevices, (void*) &count, (void*) nullptr, ftListNumberOnly);
}

FtStatus ftOpen (int deviceIndex, FtHandle& device)
{
    device = nullptr;
    const ScopedRankedLock sl (driverLock);
    const auto status = call (functions.open, deviceIndex, &device);
    if (status == ftOk && device != nullptr)
        openDevices[device] = std::make_shared<OpenDevice>();
    return status;
}

FtStatus ftSetTimeouts (FtHandle device, unsigned long readMs)
{
    return callOnDevice (&Functions::setTimeouts, device, readMs, 500ul);
}

FtStatus ftSetLatencyTimer (FtHandle device)
{
    return callOnDevice (&Functions::setLatencyTimer, device, (unsigned char) 16);
}

FtStatus ftStopInTask (FtHandle device)
{
    return callOnDevice (&Functions::stopInTask, device);
}

FtStatus ftPurge (FtHandle device)
{
    return callOnDevice (&Functions::purge, device, ftPurgeRxTx);
}

FtStatus ftRestartInTask (FtHandle device)
{
    return callOnDevice (&Functions::restartInTask, device);
}

FtStatus ftClose (FtHandle& device)
{
    std::shared_ptr<OpenDevice> open;
    FtHandleFn fn = nullptr;
    {
        const ScopedRankedLock sl (driverLock);
        const auto found = openDevices.find (device);
        if (found != openDevices.end())
        {
            open = found->second;
            openDevices.erase (found);
        }
        fn = resolved ? functions.close : nullptr;
    }
    auto status = (FtStatus) ftInvalidHandle;
    if (open != nullptr && fn != nullptr)
    {
        // After a call under way on this device; a call waiting for it finds the device closed.
        const ScopedRankedLock sl (open->lock);
        status = fn (device);
        open->closed = true;
    }
    device = nullptr;
    return status;
}
