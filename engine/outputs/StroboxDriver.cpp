/*
 * Frames outgoing messages and parses replies out of one byte queue per open device. A receive
 * first moves the device's waiting bytes into the queue, then takes a matching message from its
 * front or drops what cannot match, so callers poll until the reply they want turns up. Opening a
 * device clears its buffers and proves the link by reading the firmware numbers; closing forgets
 * its queue. The driver lock guards only the map of queues and is released before a queue's own
 * lock is taken.
 */
#include "engine/outputs/StroboxDriver.h"
#include "core/SteadyClock.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

using namespace juce;

const uint8_t stroboxAccessWord[4] = { 0x4C, 0x55, 0x4D, 0x32 };

namespace
{
constexpr uint8_t startByte = 0x7E;
constexpr uint8_t endByte = 0xE7;
constexpr uint32_t readChunk = 600;
// Tested before each read, so a queue can pass it by at most one chunk less a byte: 65535 + 600 =
// 66135.
constexpr size_t queueLimit = 65536;

// One receive queue per open device, so that one interface's bytes never
// land in another's replies; its lock is held through a whole receive.
struct ReceiveQueue
{
    RankedLock lock { LockRank::usbReceive, "USB receive" };
    std::deque<uint8_t> bytes;
};
// Shared pointers, because a close may erase the entry while another thread is still inside a
// receive; that thread's copy keeps the queue and its lock alive.
std::map<FtHandle, std::shared_ptr<ReceiveQueue>> receiveQueues; // under the driver lock

std::shared_ptr<ReceiveQueue> receiveQueueOf (FtHandle device)
{
    const ScopedRankedLock sl (getDriverLock());
    // Creates an empty entry on a device's first use.
    auto& queue = receiveQueues[device];
    if (queue == nullptr)
        queue = std::make_shared<ReceiveQueue>();
    return queue;
}

// One round: what the device holds now goes to the queue. The device's lock is
// held for each call only, and a read waits for the chip at most the read
// time-out, so frames are written in between. False on a read error.
bool drainInto (FtHandle device, std::deque<uint8_t>& queue)
{
    // Asked once per round: bytes arriving during the reads wait for the next round, so a steady
    // stream cannot keep the loop going.
    uint32_t waiting = 0;
    if (ftGetQueueStatus (device, waiting) != ftOk)
        return false;
    while (waiting > 0 && queue.size() < queueLimit)
    {
        uint8_t chunk[readChunk];
        const uint32_t chunkLength = jmin (waiting, readChunk);
        uint32_t got = 0;
        // A read that returns fewer bytes than asked counts as an error. Chunks queued before it
        // stay for a later receive.
        if (ftRead (device, chunk, chunkLength, got) != ftOk || got != chunkLength)
            return false;
        queue.insert (queue.end(), chunk, chunk + got);
        waiting -= got;
    }
    return true;
}

void pause (int ms)
{
    getSteadyClock().sleepMillis (ms);
}

// Removes the 0x7E at the front and every byte up to the next 0x7E.
void discardFrontMessage (std::deque<uint8_t>& queue)
{
    // The queue must not be empty here; the callers have at least four bytes. With 7E 0A 7E 03
    // queued, 7E 0A goes and the second 7E becomes the front.
    queue.pop_front();
    while (! queue.empty() && queue.front() != startByte)
        queue.pop_front();
}
} // namespace

int stroboxSendMessage (FtHandle device, uint8_t label, const uint8_t* payload, uint16_t length)
{
    if (device == nullptr)
        return 0;
    // The sender thread writes every frame: each thread reuses its buffer instead of allocating.
    thread_local std::vector<uint8_t> message;
    // Five bytes surround the payload: start, label, two for the length, end. A payload of 260
    // bytes makes 265, with the length sent as 04 01.
    message.resize ((size_t) length + 5);
    message[0] = startByte;
    message[1] = label;
    message[2] = (uint8_t) (length & 0xFF);
    message[3] = (uint8_t) (length >> 8);
    if (length > 0)
        std::memcpy (message.data() + 4, payload, length);
    message[(size_t) length + 4] = endByte;

    uint32_t written = 0;
    const auto status = ftWrite (device, message.data(), (uint32_t) message.size(), written);
    // A partial write is a failure as well, since the interface would be left with an unfinished
    // message.
    return status == ftOk && written == message.size() ? 1 : -1;
}

int stroboxReceiveMessage (FtHandle device, uint8_t label, uint8_t* payload, int length)
{
    const StroboxWantedMessage wanted[] = { { label, length } };
    int takenLabel = -1;
    return stroboxReceiveAnyMessage (device, wanted, 1, payload, takenLabel);
}

bool stroboxDrainDevice (FtHandle device)
{
    if (device == nullptr)
        return false;
    // Nothing is parsed here; stroboxReceiveAnyMessage with drainFirst false can take the messages
    // out afterwards.
    const auto receive = receiveQueueOf (device);
    const ScopedRankedLock sl (receive->lock);
    return drainInto (device, receive->bytes);
}

int stroboxReceiveAnyMessage (FtHandle device, const StroboxWantedMessage* wanted, int count,
                              uint8_t* payload, int& takenLabel, bool drainFirst)
{
    // Set before any return, so that a caller never sees an old label after a failure.
    takenLabel = -1;
    if (device == nullptr || count <= 0)
        return -1;
    const auto receive = receiveQueueOf (device);
    const ScopedRankedLock sl (receive->lock);
    auto& queue = receive->bytes;

    if (drainFirst && ! drainInto (device, queue))
        return -1;

    // Resynchronise on a start byte.
    while (! queue.empty() && queue.front() != startByte)
        queue.pop_front();
    // Label and length can be read only when the four header bytes are there.
    if (queue.size() < 4)
        return -1;

    const size_t declared = (size_t) queue[2] | ((size_t) queue[3] << 8);
    if (declared > (size_t) stroboxMaxReplyPayload)
    {
        discardFrontMessage (queue);
        return -1;
    }

    // With payloads of 4 and 2 bytes wanted, longest is 4. A 2-byte message is looked at once its
    // 7 bytes are queued; one announcing 300 bytes is judged as soon as 9 are there, so an
    // unwanted long message does not hold up the queue.
    size_t longest = 0;
    for (int i = 0; i < count; ++i)
        longest = jmax (longest, (size_t) jmax (0, wanted[i].length));
    // Wait for more while neither the front message nor the longest wanted one is complete.
    if (queue.size() < longest + 5 && queue.size() < declared + 5)
        return -1;

    for (int i = 0; i < count; ++i)
    {
        const auto length = (size_t) jmax (0, wanted[i].length);
        // The end byte sits right behind the payload, at 4 + length. If it is missing there, the
        // header was not a true message start or bytes were lost.
        if (queue[1] == wanted[i].label && declared == length && queue.size() >= length + 5
            && queue[4 + length] == endByte)
        {
            for (size_t b = 0; b < length; ++b)
                payload[b] = queue[4 + b];
            queue.erase (queue.begin(), queue.begin() + (long) (length + 5));
            takenLabel = wanted[i].label;
            return (int) length;
        }
    }

    // Another label or length, or no end byte: thrown away by whoever reads first.
    discardFrontMessage (queue);
    return -1;
}

void stroboxCloseDevice (FtHandle& device)
{
    if (device == nullptr)
        return;
    {
        // Done before the close, because the library may hand out the same handle value again for
        // a later open.
        const ScopedRankedLock sl (getDriverLock());
        receiveQueues.erase (device);
    }
    ftClose (device);
}

int stroboxOpenDevice (FtHandle& device, int deviceIndex, int& firmwareMajor, int& firmwareMinor)
{
    // The firmware numbers are left untouched in this case.
    if (device != nullptr)
        return 1;

    if (ftOpen (deviceIndex, device) != ftOk || device == nullptr)
    {
        device = nullptr;
        return -1;
    }
    {
        const ScopedRankedLock sl (getDriverLock());
        // Bytes left under a reused handle value would otherwise be read as this device's replies.
        receiveQueues.erase (device);
    }
    pause (100);
    ftSetTimeouts (device);
    pause (100);
    ftSetLatencyTimer (device);
    pause (100);

    const uint8_t request[2] = { 0, 0 };
    bool sent = false;
    // Each attempt waits up to three times, for 40 ms at first and then 80, 160, 320 and 640. The
    // request belongs to the attempt, so a failed write repeats the stop, purge and restart too.
    for (int attempt = 0, wait = 40; attempt < 5 && ! sent; ++attempt, wait *= 2)
    {
        if (ftStopInTask (device) != ftOk)
            continue;
        pause (wait);
        if (ftPurge (device) != ftOk)
            continue;
        pause (wait);
        if (ftRestartInTask (device) != ftOk)
            continue;
        pause (wait);
        sent = stroboxSendMessage (device, 3, request, 2) == 1;
    }
    if (! sent)
    {
        stroboxCloseDevice (device);
        return -1;
    }

    pause (500);
    uint8_t reply[5];
    // Together with the pause above, the reply has about three seconds to arrive: 500 ms plus five
    // more pauses.
    for (int read = 0; read < 6; ++read)
    {
        if (read > 0)
            pause (500);
        if (stroboxReceiveMessage (device, 3, reply, 5) == 5)
        {
            // The minor number comes first in the reply.
            firmwareMajor = reply[1];
            firmwareMinor = reply[0];
            return 1;
        }
    }
    stroboxCloseDevice (device);
    return -1;
}

bool stroboxEnableSecondPort (FtHandle device, bool midiEnabled)
{
    if (stroboxSendMessage (device, 13, stroboxAccessWord, 4) == -1)
        return false;
    const uint8_t settings[2] = { 1, (uint8_t) (midiEnabled ? 2 : 1) };
    pause (100);
    // The port query goes out only when the settings were written.
    if (stroboxSendMessage (device, 135, settings, 2) == -1 || stroboxSendMessage (device, 212, nullptr, 0) == -1)
        return false;

    pause (100);
    uint8_t reply[2];
    for (int read = 0; read < 20; ++read)
    {
        if (read > 0)
            pause (100);
        // The arrival of a reply with this label and length is what counts; its two bytes are not
        // examined. The wait lasts about two seconds.
        if (stroboxReceiveMessage (device, 212, reply, 2) == 2)
            return true;
    }
    return false;
}

int decodeStroboxSerial (uint32_t reply)
{
    // The text has no leading zeros. For 0x987 the loop builds 9, 98, 987; a reply of 0 gives 0.
    // Eight decimal digits at most fit easily in an int.
    const auto hex = String::toHexString ((int64) reply);
    int serial = 0;
    for (auto c : hex)
    {
        if (c < '0' || c > '9')
            break;
        serial = serial * 10 + (c - '0');
    }
    return serial;
}
