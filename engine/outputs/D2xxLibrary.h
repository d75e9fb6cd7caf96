/*
    The USB driver layer of the Strobox interfaces: the twelve FT_* calls of the
    D2XX interface, resolved at run time from one of three back ends:
      - the vendor's libftd2xx.so when it lies in the program's folder;
      - libftdi1, for real FTDI-based interfaces, otherwise;
      - the simulated Strobox/Gx2 interfaces (SimulatedStrobox) when the
        environment variable LUMETRA_SIMULATED_STROBOX names any.
    The library is loaded with the first interface object and unloaded with the
    last (DmxStroboxComms counts them). FT_Reload must resolve but is never called.

    Threads: load and unload run on the message thread, never while a device
    is open. Every call into the back end is made by one of the ft* wrappers
    below. Listing and opening hold the driver lock (process-wide, re-entrant,
    innermost of all locks) around the call; a call on an open device holds
    that device's own lock around exactly one call, so interfaces never wait
    for one another. A wrapper called while no back end is resolved, or with a
    handle that is not open, returns an error and calls nothing.
*/
#pragma once

#include "core/RankedLock.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <functional>

using FtHandle = void*;
using FtStatus = unsigned long;

enum : FtStatus
{
    ftOk = 0,
    ftInvalidHandle = 1,
    ftDeviceNotFound = 2,
    ftDeviceNotOpened = 3,
    ftIoError = 4,
    ftOtherError = 18
};

constexpr uint32_t ftListNumberOnly = 0x80000000u;
constexpr unsigned long ftPurgeRxTx = 3;

// The D2XX signatures, as the back ends export them.
using FtWriteFn = FtStatus (*) (FtHandle, void*, uint32_t, uint32_t*);
using FtReadFn = FtStatus (*) (FtHandle, void*, uint32_t, uint32_t*);
using FtGetQueueStatusFn = FtStatus (*) (FtHandle, uint32_t*);
using FtReloadFn = FtStatus (*) (uint16_t, uint16_t);
using FtListDevicesFn = FtStatus (*) (void*, void*, uint32_t);
using FtOpenFn = FtStatus (*) (int, FtHandle*);
using FtSetTimeoutsFn = FtStatus (*) (FtHandle, unsigned long, unsigned long);
using FtSetLatencyTimerFn = FtStatus (*) (FtHandle, unsigned char);
using FtHandleFn = FtStatus (*) (FtHandle); // FT_StopInTask, FT_RestartInTask, FT_Close
using FtPurgeFn = FtStatus (*) (FtHandle, unsigned long);

// The process-wide driver lock.
RankedLock& getDriverLock();

// Loads and resolves the library (true at once when loaded). Shows the
// "Driver Error" boxes on failure. Message thread.
bool loadD2xxLibrary();
// Frees the library, also a partly loaded one. Message thread.
void unloadD2xxLibrary();

bool isD2xxLibraryLoaded();       // a back end is loaded and all twelve calls resolved
int getD2xxLibraryLoadCount();    // how many times a back end has been loaded in this process
juce::String getD2xxBackendName(); // "simulated", "libftd2xx" or "libftdi1"; empty when none

// Resolves the twelve calls through lookUp, in the fixed order; returns the
// name of the first one missing (nothing is kept then), or an empty text.
juce::String resolveD2xxFunctions (const std::function<void* (const char* name)>& lookUp);

// The wrappers: each takes the driver lock around exactly one library call.
FtStatus ftWrite (FtHandle device, const void* data, uint32_t length, uint32_t& written);
FtStatus ftRead (FtHandle device, void* data, uint32_t length, uint32_t& got);
FtStatus ftGetQueueStatus (FtHandle device, uint32_t& waiting);
FtStatus ftListDevices (uint32_t& count);                     // number of devices only
FtStatus ftOpen (int deviceIndex, FtHandle& device);
// Read time-out readMs (how long a read waits for the chip), write 500 ms.
FtStatus ftSetTimeouts (FtHandle device, unsigned long readMs = 500);
FtStatus ftSetLatencyTimer (FtHandle device);                 // 16 ms
FtStatus ftStopInTask (FtHandle device);
FtStatus ftPurge (FtHandle device);                           // receive and transmit
FtStatus ftRestartInTask (FtHandle device);
FtStatus ftClose (FtHandle& device);                          // also clears the handle

// The libftdi1 back end's exports, found by name (defined in LibFtdiBackend.cpp).
void* lookUpLibFtdiFunction (const char* name);
