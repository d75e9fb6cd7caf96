/*
 * Runs one USB DMX interface: connects it, sends it the newest frame and collects what it sends
 * back. The engine leaves a frame with setFrame, and the object's own thread writes it to the
 * device. A second thread, started by startInputReader, gathers MIDI bytes and remote keys until
 * the engine fetches them with readMidiInput and readRemoteKeys. One lock guards the frame and
 * both input queues, and it is not held during a device call. The memory commands run on the
 * caller's thread and wait there for the reply.
 */
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/StroboxConnectTask.h"
#include "engine/outputs/StroboxDriver.h"
#include "engine/outputs/StroboxInputSink.h"
#include "core/ConsoleLog.h"
#include "core/SteadyClock.h"

#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>
#include <cstring>
#include <vector>

using namespace juce;

namespace
{
// The first object loads the driver library and the last one unloads it.
std::atomic<int> instanceCount { 0 };

void pause (int ms)
{
    getSteadyClock().sleepMillis (ms);
}

// Polls for a reply of exactly length bytes, pausing before each try.
bool awaitReply (FtHandle device, uint8 label, uint8* reply, int length, int tries, int pauseMs)
{
    // The pauses alone add up to tries × pauseMs: 100 tries of 10 ms block the caller for about a
    // second when no reply comes.
    for (int read = 0; read < tries; ++read)
    {
        pause (pauseMs);
        if (stroboxReceiveMessage (device, label, reply, length) == length)
            return true;
    }
    return false;
}

// Input waiting for the engine is capped: an engine that stops taking it does not grow it.
constexpr size_t maxPendingInput = 600;
// Between reads of the device: input reaches the engine within about a frame.
constexpr int inputPollMs = 10;
// How long one of the input thread's reads waits for the chip (whose latency
// timer can hold an empty read for 16 ms or more): the frames to the same
// device wait for no longer than that.
constexpr unsigned long inputReadTimeoutMs = 2;

// Stops a thread of this object without ever killing it: killed while it held
// a device's lock, it would leave every later caller waiting. Each of its
// waits is short (a read time-out, a write).
void stopAndWait (Thread& thread)
{
    // The flag is set before the wake-up, so a thread leaving its wait finds it and ends its loop.
    thread.signalThreadShouldExit();
    thread.notify();
    thread.waitForThreadToExit (-1);
}

// Collects the messages the MIDI assembler completes, to post after the driver lock is gone.
struct MidiCollector
{
    void handleIncomingMidiMessage (void*, const MidiMessage& message) { messages.push_back (message); }
    void handlePartialSysexMessage (void*, const uint8*, int, double) {}
    std::vector<MidiMessage> messages;
};
} // namespace

class DmxStroboxComms::InputReader final : public Thread
{
public:
    explicit InputReader (DmxStroboxComms& owner) : Thread ("BrastelDmxInput"), comms (owner) {}
    // Stopped here because run uses this object and its owner; neither may go while the thread is
    // running.
    ~InputReader() override { stopAndWait (*this); }

    void run() override
    {
        // The time-out is set on the device, so it also applies to reads made by other methods
        // from now on.
        ftSetTimeouts (comms.device, inputReadTimeoutMs);
        while (! threadShouldExit())
        {
            comms.takeInput (*this);
            wait (inputPollMs);
        }
    }

private:
    DmxStroboxComms& comms;
};

// A failed connection still gives a usable object: its thread runs, setFrame drops the frames and
// startInputReader does nothing.
DmxStroboxComms::DmxStroboxComms (int mask, int wantedSerial, bool midiEnabled, NotFoundReport notFound)
    : Thread ("BrastelDmxComms"),
      midiParser (std::make_unique<MidiDataConcatenator> (4096)),
      universeMask (mask)
{
    logToConsole (TRANS ("Starting Brastel DMX USB interface comms"));
    // Only the first object tries to load. After a failure, later objects stay unconnected without
    // another attempt until the count has gone back to 0.
    if (++instanceCount == 1 && ! loadD2xxLibrary())
        logToConsole (TRANS ("Brastel DMX USB interface comms error : Could not load Lumetra USB driver layer"));

    // Without a complete library nothing may be called, so there is nothing to connect.
    if (isD2xxLibraryLoaded())
        serialNumber = connectStrobox (device, wantedSerial, hasRemoteKeys, isGx2, midiEnabled, notFound);
    // Serial number 0 stands for no interface.
    connected = serialNumber != 0;
    startThread();
}

// The order matters: both threads stop before the handle they use is closed, and the close comes
// before the unload, which forgets the open devices and would leave the close without effect.
DmxStroboxComms::~DmxStroboxComms()
{
    inputReader.reset(); // before the device closes
    stopAndWait (*this);
    stroboxCloseDevice (device);
    if (--instanceCount == 0)
        unloadD2xxLibrary();
}

int DmxStroboxComms::getInstanceCount()
{
    return instanceCount.load();
}

void DmxStroboxComms::setFrame (const uint8_t* output, int channelCount)
{
    if (! connected)
        return;
    // Only whole universes count: 1024 bytes give 2, 1000 give 1. The limit keeps the copy within
    // the buffer.
    const int universes = jlimit (0, maxUniverses, channelCount / 512);
    const ScopedRankedLock sl (lock);
    std::memcpy (frame, output, (size_t) universes * 512);
    frameUniverses = universes;
    // A frame not yet taken by the thread is overwritten, so a slow device skips frames instead of
    // falling behind.
    newFrame = true;
}

void DmxStroboxComms::run()
{
    uint8 taken[maxUniverses * 512];
    while (! threadShouldExit())
    {
        int universes = 0;
        bool have = false;
        {
            // Only the copy is made under the lock. The slow USB write comes after it, so setFrame
            // need not wait for the device.
            const ScopedRankedLock sl (lock);
            if (newFrame)
            {
                universes = frameUniverses;
                std::memcpy (taken, frame, (size_t) universes * 512);
                newFrame = false;
                have = true;
            }
        }
        if (have)
            writeFrame (taken, universes);
        // setFrame does not wake the thread; a new frame is found at the next look, about a
        // millisecond later.
        wait (1);
    }
}

// Sends the first two universes selected by the mask. Mask 5 sends universe 1 with label 6 and
// universe 3 with label 163; with mask 7 the third is left out. The second one goes to a Gx2 only.
void DmxStroboxComms::writeFrame (const uint8* data, int universes)
{
    uint8 message[513];
    message[0] = 0; // DMX start code
    int sent = 0;
    for (int u = 0; u < universes && sent < 2; ++u)
    {
        if ((universeMask & (1 << u)) == 0)
            continue;
        const uint8 label = sent == 0 ? 6 : 163;
        ++sent;
        if (label == 163 && ! isGx2)
            continue;
        std::memcpy (message + 1, data + u * 512, 512);
        // A dropped frame is replaced by the next; an interface that stopped answering is reported once.
        if (stroboxSendMessage (device, label, message, 513) == -1 && ! writeFailureLogged.exchange (true))
            logToConsole (TRANS ("Brastel DMX USB interface") + " " + String (serialNumber) + " "
                          + TRANS ("stopped responding; DMX output to it has stopped until the outputs are reconnected"));
    }
}

// May be called again without harm, since a reader that exists is kept. An interface with neither
// MIDI nor remote keys gets no thread.
void DmxStroboxComms::startInputReader()
{
    if (! connected || (! isGx2 && ! hasRemoteKeys) || inputReader != nullptr)
        return;
    inputReader = std::make_unique<InputReader> (*this);
    inputReader->startThread();
}

// MIDI bytes and remote keys share the interface's stream; reading one must not
// throw the other away, so both are read together. The device is read once a
// round, however much input streams in, then the queue is taken apart.
void DmxStroboxComms::takeInput (const Thread& reader)
{
    // With 590 MIDI bytes pending there is room for 10. When either queue is full, the loop below
    // takes neither kind. The room stays valid after the lock is released, because the engine only
    // empties the queues and this thread alone fills them.
    size_t midiRoom = 0, keyRoom = 0;
    {
        const ScopedRankedLock sl (lock);
        midiRoom = maxPendingInput - jmin (maxPendingInput, pendingMidiBytes.size());
        keyRoom = maxPendingInput - jmin (maxPendingInput, pendingRemoteKeys.size());
    }

    // Each entry is a label and its payload length: 1 byte for MIDI, 2 for a key.
    StroboxWantedMessage wanted[2];
    int count = 0;
    if (isGx2)
        wanted[count++] = { 139, 1 };
    if (hasRemoteKeys)
        wanted[count++] = { 64, 2 };

    if (! stroboxDrainDevice (device))
        return;
    std::vector<uint8> midi;
    std::vector<uint16> keys;
    uint8 payload[2];
    int label = -1;
    while (midi.size() < midiRoom && keys.size() < keyRoom && ! reader.threadShouldExit()
           && stroboxReceiveAnyMessage (device, wanted, count, payload, label, false) > 0)
    {
        if (label == 139)
            midi.push_back (payload[0]);
        else
            keys.push_back ((uint16) (payload[0] | (payload[1] << 8)));
    }
    if (midi.empty() && keys.empty())
        return;

    const ScopedRankedLock sl (lock);
    pendingMidiBytes.insert (pendingMidiBytes.end(), midi.begin(), midi.end());
    pendingRemoteKeys.insert (pendingRemoteKeys.end(), keys.begin(), keys.end());
}

// Swaps the queues so that parsing and posting happen without the lock. takenMidiBytes must be
// empty at the swap, or old bytes would return to the pending queue; that is why it is cleared
// after each use.
void DmxStroboxComms::readMidiInput (uint32_t frameTimeMicros)
{
    if (! isGx2)
        return;
    {
        const ScopedRankedLock sl (lock);
        std::swap (takenMidiBytes, pendingMidiBytes);
    }
    if (takenMidiBytes.empty())
        return;

    MidiCollector collector;
    // The parser is kept between calls, so a message split over two frames is completed by the
    // second. The time is passed in seconds: 2500000 becomes 2.5.
    midiParser->pushMidiData (takenMidiBytes.data(), (int) takenMidiBytes.size(),
                              frameTimeMicros * 0.000001, (void*) nullptr, collector);
    takenMidiBytes.clear();
    if (auto* sink = getStroboxInputSink())
        for (auto& m : collector.messages)
            sink->postMidiMessage (m);
}

void DmxStroboxComms::readRemoteKeys()
{
    if (! hasRemoteKeys)
        return;
    {
        const ScopedRankedLock sl (lock);
        std::swap (takenRemoteKeys, pendingRemoteKeys);
    }
    auto* sink = getStroboxInputSink();
    // A key without bit 0x8000 is dropped. For the rest, bit 0x4000 decides the value posted:
    // 0x8001 posts true, 0xC001 posts false. The lower bits are not used.
    for (auto key : takenRemoteKeys)
        if ((key & 0x8000) != 0 && sink != nullptr)
            sink->postCtrlFunctionKey ((key & 0x4000) == 0);
    takenRemoteKeys.clear();
}

// The command must have at least four characters; exactly four are sent, without a terminator,
// followed by the arguments. True means the message was sent, not that it was carried out.
bool DmxStroboxComms::sendMemoryCommand (const char* command, const uint8* arguments, int argumentLength)
{
    std::vector<uint8> payload (command, command + 4);
    payload.insert (payload.end(), arguments, arguments + argumentLength);
    return stroboxSendMessage (device, 138, payload.data(), (uint16) payload.size()) == 1;
}

bool DmxStroboxComms::stopShow()
{
    return connected && sendMemoryCommand ("STOP", nullptr, 0);
}

bool DmxStroboxComms::startShow()
{
    return connected && sendMemoryCommand ("STAR", nullptr, 0);
}

// Both numbers are 0 on failure. The minor number comes first in the reply: bytes 2, 1 mean
// version 1.2.
bool DmxStroboxComms::getFirmwareVersion (uint8& major, uint8& minor)
{
    major = minor = 0;
    const uint8 request[2] = { 0, 0 };
    if (! isGx2 || stroboxSendMessage (device, 3, request, 2) != 1)
        return false;
    uint8 reply[5];
    if (! awaitReply (device, 3, reply, 5, 100, 10))
        return false;
    major = reply[1];
    minor = reply[0];
    return true;
}

bool DmxStroboxComms::getMemoryStatus (uint32& size, bool& busy)
{
    if (! isGx2 || stroboxSendMessage (device, 198, nullptr, 0) != 1)
        return false;
    uint8 reply[5];
    if (! awaitReply (device, 198, reply, 5, 1000, 1))
        return false;
    // Lowest byte first: 00 00 02 00 is 131072. size and busy are left alone when the query fails.
    size = (uint32) reply[0] | ((uint32) reply[1] << 8) | ((uint32) reply[2] << 16) | ((uint32) reply[3] << 24);
    busy = reply[4] == 1;
    return true;
}

bool DmxStroboxComms::getMemoryBlockCount (int& blocks)
{
    uint32 size = 0;
    bool busy = false;
    if (! getMemoryStatus (size, busy))
        return false;
    // Rounds up to blocks of 65536 bytes: 65536 gives 1, 65537 gives 2, 0 gives 0. The sum is made
    // in 64 bits because a size near the 32-bit limit would wrap.
    blocks = (int) (((uint64) size + 0xFFFF) >> 16);
    return true;
}

// Gives up after 100 busy answers, or at once when a status query fails. The pause between polls
// is the one inside getMemoryStatus.
bool DmxStroboxComms::waitUntilReady()
{
    for (int poll = 0; poll < 100; ++poll)
    {
        uint32 size = 0;
        bool busy = false;
        if (! getMemoryStatus (size, busy))
            return false;
        if (! busy)
            return true;
    }
    return false;
}

bool DmxStroboxComms::eraseMemoryBlock (int block)
{
    if (! isGx2)
        return false;
    // Low byte first: block 300 is sent as 2C 01. Higher bits are cut off.
    const uint8 argument[2] = { (uint8) (block & 0xFF), (uint8) ((block >> 8) & 0xFF) };
    return sendMemoryCommand ("ERAS", argument, 2) && waitUntilReady();
}

bool DmxStroboxComms::eraseSettingsArea()
{
    if (! isGx2)
        return false;
    const uint8 argument[2] = { 0, 0 };
    return sendMemoryCommand ("ERSE", argument, 2) && waitUntilReady();
}

// Writes one piece of up to 256 bytes and moves position on, so the caller repeats it until
// position is -1. A 600-byte image goes 0, 256, 512, -1. On failure position stays where it was.
bool DmxStroboxComms::writeMemoryBlock (int& position, const MemoryBlock& image)
{
    const int size = (int) image.getSize();
    if (! isGx2 || position < 0 || position >= size)
        return false;

    const int n = jmin (256, size - position);
    uint8 arguments[4 + 256];
    arguments[0] = (uint8) position;
    arguments[1] = (uint8) (position >> 8);
    arguments[2] = (uint8) (position >> 16);
    arguments[3] = (uint8) (position >> 24);
    // The message has a fixed size, so a short last piece is filled up with 0xFF: 88 image bytes
    // and 168 of filling in the 600-byte case.
    std::memset (arguments + 4, 0xFF, 256);
    std::memcpy (arguments + 4, static_cast<const uint8*> (image.getData()) + position, (size_t) n);

    if (! sendMemoryCommand ("WRIT", arguments, (int) sizeof (arguments)))
        return false;
    pause (5);
    if (! waitUntilReady())
        return false;
    position = size - position > 256 ? position + 256 : -1;
    return true;
}

// Reads from address 0 in steps of 256. A failure part-way returns false with the earlier pieces
// already in buffer.
bool DmxStroboxComms::readMemory (uint8* buffer, int length)
{
    if (! isGx2)
        return false;
    for (int offset = 0; offset < length; offset += 256)
    {
        const uint8 request[6] = { (uint8) offset, (uint8) (offset >> 8), (uint8) (offset >> 16),
                                   (uint8) (offset >> 24), 0x00, 0x01 }; // 256 bytes
        if (stroboxSendMessage (device, 207, request, 6) != 1)
            return false;
        uint8 reply[260];
        if (! awaitReply (device, 207, reply, 260, 100, 10))
            return false;
        // The data starts after the first 4 reply bytes. The last copy is cut to fit: for length
        // 300 it takes 44 bytes.
        std::memcpy (buffer + offset, reply + 4, (size_t) jmin (256, length - offset));
    }
    return true;
}

// header needs room for 142 bytes and is written only on success. The reply is 4 bytes longer than
// the data, hence 146.
bool DmxStroboxComms::readShowHeader (uint8* header)
{
    const uint8 request[6] = { 0, 0, 0, 0, 142, 0 };
    if (! isGx2 || stroboxSendMessage (device, 207, request, 6) != 1)
        return false;
    uint8 reply[146];
    if (! awaitReply (device, 207, reply, 146, 100, 10))
        return false;
    std::memcpy (header, reply + 4, 142);
    return true;
}
