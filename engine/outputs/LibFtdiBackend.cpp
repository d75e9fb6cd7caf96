// The D2XX calls over libftdi1, for real FTDI-based interfaces when the
// vendor's library is not in the program's folder. Called only through the
// ft* wrappers, so one call at a time on each device. FT_GetQueueStatus reads
// from the chip, which answers an empty read only when its latency timer runs
// out, or gives up at the read time-out (FT_SetTimeouts): only the
// interfaces' input threads and the Gx2 memory operations call it, never the
// engine thread.
#include "engine/outputs/D2xxLibrary.h"

#include <ftdi.h>
#include <libusb.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct FtdiDevice
{
    ftdi_context* context = nullptr;
    std::vector<unsigned char> pending; // bytes read from the chip, not yet taken
};

FtdiDevice* deviceOf (FtHandle handle)
{
    return static_cast<FtdiDevice*> (handle);
}

// Moves what the chip sends now into the device's pending bytes. Each USB
// transfer takes one packet (the read buffer is one packet long) and is made
// only when libftdi's buffer is empty: a transfer that runs into the read
// time-out then received nothing, so giving up loses no byte.
bool fillPending (FtdiDevice& device)
{
    auto* context = device.context;
    unsigned char chunk[512];
    for (int packets = 0; packets < 16;)
    {
        const bool buffered = context->readbuffer_remaining > 0;
        const int wanted = buffered ? (int) std::min<unsigned> (context->readbuffer_remaining, sizeof (chunk)) : 1;
        const int n = ftdi_read_data (context, chunk, wanted);
        if (n == LIBUSB_ERROR_TIMEOUT)
            return true; // the chip sent nothing within the read time-out
        if (n < 0)
            return false;
        device.pending.insert (device.pending.end(), chunk, chunk + n);
        if (! buffered)
        {
            if (n == 0)
                break; // the chip has nothing more for now
            ++packets;
        }
    }
    return true;
}

FtStatus ftdiWrite (FtHandle h, void* data, uint32_t length, uint32_t* written)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    const int n = ftdi_write_data (device->context, static_cast<const unsigned char*> (data), (int) length);
    if (n < 0)
        return ftIoError;
    *written = (uint32_t) n;
    return ftOk;
}

FtStatus ftdiRead (FtHandle h, void* data, uint32_t length, uint32_t* got)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    if (device->pending.size() < length && ! fillPending (*device))
        return ftIoError;
    const auto n = std::min<size_t> (length, device->pending.size());
    std::memcpy (data, device->pending.data(), n);
    device->pending.erase (device->pending.begin(), device->pending.begin() + (long) n);
    *got = (uint32_t) n;
    return ftOk;
}

FtStatus ftdiGetQueueStatus (FtHandle h, uint32_t* waiting)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    if (! fillPending (*device))
        return ftIoError;
    *waiting = (uint32_t) device->pending.size();
    return ftOk;
}

FtStatus ftdiReload (uint16_t, uint16_t)
{
    return ftOk;
}

// Calls f with the list of FTDI devices on the bus.
template <typename F>
FtStatus withDeviceList (F&& f)
{
    ftdi_context* context = ftdi_new();
    if (context == nullptr)
        return ftOtherError;
    ftdi_device_list* list = nullptr;
    const int count = ftdi_usb_find_all (context, &list, 0, 0); // the FTDI default ids
    FtStatus status = count < 0 ? ftOtherError : f (context, list, count);
    if (list != nullptr)
        ftdi_list_free (&list);
    ftdi_free (context);
    return status;
}

FtStatus ftdiListDevices (void* countOut, void*, uint32_t flags)
{
    if ((flags & ftListNumberOnly) == 0)
        return ftOtherError;
    return withDeviceList ([&] (ftdi_context*, ftdi_device_list*, int count) {
        *static_cast<uint32_t*> (countOut) = (uint32_t) count;
        return (FtStatus) ftOk;
    });
}

FtStatus ftdiOpen (int index, FtHandle* handle)
{
    *handle = nullptr;
    ftdi_context* context = ftdi_new();
    if (context == nullptr)
        return ftOtherError;

    ftdi_device_list* list = nullptr;
    const int count = ftdi_usb_find_all (context, &list, 0, 0);
    FtStatus status = ftDeviceNotFound;
    if (count > index && index >= 0)
    {
        auto* entry = list;
        for (int i = 0; i < index; ++i)
            entry = entry->next;
        if (ftdi_usb_open_dev (context, entry->dev) == 0)
            status = ftOk;
        else
            status = ftDeviceNotOpened;
    }
    if (list != nullptr)
        ftdi_list_free (&list);

    if (status != ftOk)
    {
        ftdi_free (context);
        return status;
    }
    // One packet a transfer, so that a read that times out drops nothing (see fillPending).
    ftdi_read_data_set_chunksize (context, context->max_packet_size > 0 ? context->max_packet_size : 64);
    *handle = new FtdiDevice { context, {} };
    return ftOk;
}

FtStatus ftdiSetTimeouts (FtHandle h, unsigned long readMs, unsigned long writeMs)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    device->context->usb_read_timeout = (int) readMs;
    device->context->usb_write_timeout = (int) writeMs;
    return ftOk;
}

FtStatus ftdiSetLatencyTimer (FtHandle h, unsigned char ms)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    return ftdi_set_latency_timer (device->context, ms) == 0 ? ftOk : ftIoError;
}

// libftdi has no reader task of its own to stop or restart.
FtStatus ftdiInTask (FtHandle h)
{
    return deviceOf (h) == nullptr ? ftInvalidHandle : ftOk;
}

FtStatus ftdiPurge (FtHandle h, unsigned long)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    device->pending.clear();
    return ftdi_tcioflush (device->context) == 0 ? ftOk : ftIoError;
}

FtStatus ftdiClose (FtHandle h)
{
    auto* device = deviceOf (h);
    if (device == nullptr)
        return ftInvalidHandle;
    ftdi_usb_close (device->context);
    ftdi_free (device->context);
    delete device;
    return ftOk;
}
} // namespace

void* lookUpLibFtdiFunction (const char* name)
{
    const struct
    {
        const char* name;
        void* function;
    } table[] = {
        { "FT_Write", (void*) &ftdiWrite },
        { "FT_Read", (void*) &ftdiRead },
        { "FT_GetQueueStatus", (void*) &ftdiGetQueueStatus },
        { "FT_Reload", (void*) &ftdiReload },
        { "FT_ListDevices", (void*) &ftdiListDevices },
        { "FT_Open", (void*) &ftdiOpen },
        { "FT_SetTimeouts", (void*) &ftdiSetTimeouts },
        { "FT_SetLatencyTimer", (void*) &ftdiSetLatencyTimer },
        { "FT_StopInTask", (void*) &ftdiInTask },
        { "FT_Purge", (void*) &ftdiPurge },
        { "FT_RestartInTask", (void*) &ftdiInTask },
        { "FT_Close", (void*) &ftdiClose },
    };
    for (auto& entry : table)
        if (std::strcmp (entry.name, name) == 0)
            return entry.function;
    return nullptr;
}
