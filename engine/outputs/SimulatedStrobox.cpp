/*
 * Stands in for USB DMX interfaces in memory, so that a driver written for the D2XX calls can run
 * against it. An install call fills a process-wide registry from a text list; the FT_ functions at
 * the end open an entry by index and use its pointer as the handle. Host writes collect in one
 * buffer, are cut into whole messages and acted on at once, and answers queue in a second buffer
 * until the host asks how much waits and reads it. Tests inject input, change timing and wait on
 * condition variables for what the host did. State of one interface is guarded by its own mutex,
 * the list by another, and the two are not held together.
 */
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/D2xxLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace juce;

namespace
{
// Guards the list, not the interfaces in it. The registry owns the interfaces, so a pointer from
// get or find, and any open handle, is valid only until the next install or uninstall.
std::mutex registryMutex;
std::vector<std::unique_ptr<SimulatedStrobox>> registry;

constexpr uint8_t startByte = 0x7E;
constexpr uint8_t endByte = 0xE7;

// Label 139 with the payload F8 becomes 7E 8B 01 00 F8 E7. The length field has 16 bits, so a
// payload may have at most 65535 bytes.
std::vector<uint8_t> frameMessage (int label, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes { startByte, (uint8_t) label, (uint8_t) (payload.size() & 0xFF),
                                 (uint8_t) (payload.size() >> 8) };
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    bytes.push_back (endByte);
    return bytes;
}

// Takes one whole message from the front of the host's bytes. Bytes before a
// start byte and a message without its end byte are dropped. False when no
// whole message is there yet.
bool takeHostMessage (std::vector<uint8_t>& bytes, SimulatedStrobox::Message& message)
{
    // Loops because a false start byte costs only one byte, after which the search starts again on
    // what is left.
    for (;;)
    {
        auto start = std::find (bytes.begin(), bytes.end(), startByte);
        bytes.erase (bytes.begin(), start);
        // Start byte, label and two length bytes must be there before the length can be read. What
        // has arrived stays in the buffer for the next write.
        if (bytes.size() < 4)
            return false;
        const size_t length = (size_t) bytes[2] | ((size_t) bytes[3] << 8);
        // The 5 is the four header bytes plus the end byte, so a 513-byte frame needs 518 bytes.
        if (bytes.size() < length + 5)
            return false;
        if (bytes[4 + length] != endByte)
        {
            // Only the start byte goes, not the supposed message, since a real message may begin
            // inside it.
            bytes.erase (bytes.begin()); // resynchronise on the next start byte
            continue;
        }
        message.label = bytes[1];
        message.payload.assign (bytes.begin() + 4, bytes.begin() + 4 + (long) length);
        bytes.erase (bytes.begin(), bytes.begin() + 5 + (long) length);
        return true;
    }
}

// Low byte first. The caller must have checked that four bytes exist from this position on.
uint32_t readUint32 (const std::vector<uint8_t>& p, size_t at)
{
    return (uint32_t) p[at] | ((uint32_t) p[at + 1] << 8) | ((uint32_t) p[at + 2] << 16) | ((uint32_t) p[at + 3] << 24);
}

std::vector<uint8_t> uint32Bytes (uint32_t v)
{
    return { (uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16), (uint8_t) (v >> 24) };
}

// Maps the two frame labels to indexes into frames and frameCounts. Callers must test for -1
// before indexing.
int frameSlot (int label)
{
    return label == 6 ? 0 : label == 163 ? 1 : -1;
}

// Steady time, the same scale for all interfaces, so a write to one can be compared with a read
// latency of another.
int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds> (
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a chip holds for the host at most; more input is lost, as on a chip.
constexpr size_t chipBufferLimit = 65536;
} // namespace

// --- Registry ---------------------------------------------------------------

bool SimulatedStrobox::install (const String& list)
{
    // Built in a local list before the lock is taken, so other threads see either the old set or
    // the complete new one.
    std::vector<std::unique_ptr<SimulatedStrobox>> devices;
    for (auto entry : StringArray::fromTokens (list, ",", {}))
    {
        entry = entry.trim();
        const auto serialText = entry.upToFirstOccurrenceOf (":", false, false).trim();
        // Options are matched exactly and not trimmed, so a space beside a "+" makes that option
        // unknown. Unknown options are ignored.
        const auto options = StringArray::fromTokens (entry.fromFirstOccurrenceOf (":", false, false), "+", {});
        // Skips a bad entry and keeps the rest. Eight digits is the limit because 99999999 still
        // fits an int and fills the eight BCD digits of the 32-bit serial reply.
        if (! serialText.containsOnly ("0123456789") || serialText.isEmpty() || serialText.length() > 8)
            continue;
        devices.push_back (std::make_unique<SimulatedStrobox> (serialText.getIntValue(),
                                                               options.contains ("gx2"),
                                                               options.contains ("keys"),
                                                               options.contains ("latency") ? 16 : 0));
        // The "latency" option thus sets two things: the 16 ms read latency above and the line
        // rate that slows writes.
        if (options.contains ("latency"))
            devices.back()->setLineRate (250000);
        if (options.contains ("slowmemory"))
            devices.back()->memoryCommandMs = 100;
    }
    const std::lock_guard<std::mutex> l (registryMutex);
    // Destroys the previous interfaces even when the new list is empty and the result is false.
    registry = std::move (devices);
    return ! registry.empty();
}

bool SimulatedStrobox::installFromEnvironment()
{
    // Interfaces that are already installed win over the environment. The registry lock must not
    // be held here, since count and install both take it.
    if (count() > 0)
        return true;
    const auto list = SystemStats::getEnvironmentVariable ("LUMETRA_SIMULATED_STROBOX", {});
    return list.isNotEmpty() && install (list);
}

void SimulatedStrobox::uninstall()
{
    const std::lock_guard<std::mutex> l (registryMutex);
    registry.clear();
}

int SimulatedStrobox::count()
{
    const std::lock_guard<std::mutex> l (registryMutex);
    return (int) registry.size();
}

SimulatedStrobox* SimulatedStrobox::get (int index)
{
    const std::lock_guard<std::mutex> l (registryMutex);
    return index >= 0 && index < (int) registry.size() ? registry[(size_t) index].get() : nullptr;
}

SimulatedStrobox* SimulatedStrobox::find (int wanted)
{
    const std::lock_guard<std::mutex> l (registryMutex);
    // With duplicate serial numbers in the list, the first one is found.
    for (auto& d : registry)
        if (d->serial == wanted)
            return d.get();
    return nullptr;
}

// The serial's decimal digits are read as hexadecimal to get BCD: 987 becomes 0x987, sent as 87 09
// 00 00. Remote keys decide the firmware before the model does, so a Gx2 with keys reports 111,
// not 5. Show memory starts as 0xFF, the erased state.
SimulatedStrobox::SimulatedStrobox (int serialNumber, bool isGx2Model, bool reportsRemoteKeys, int latencyMs)
    : serial (serialNumber),
      gx2 (isGx2Model),
      remoteKeys (reportsRemoteKeys),
      serialReply ((uint32_t) String (serialNumber).getHexValue32()), // kept in BCD
      firmwareMajor (reportsRemoteKeys ? 111 : isGx2Model ? 5 : 4),
      readLatencyMs (latencyMs),
      showMemory (memorySize, 0xFF)
{
}

// --- Test side --------------------------------------------------------------

void SimulatedStrobox::setUnplugged (bool u)
{
    const std::lock_guard<std::mutex> l (mutex);
    // The interface stays marked open. Plugged in again, it goes on with the old handle, but a new
    // hostOpen fails until the host has closed. A read already waiting is not woken; it fails when
    // its wait ends.
    unplugged = u;
}

void SimulatedStrobox::setSerialReply (uint32_t raw)
{
    const std::lock_guard<std::mutex> l (mutex);
    serialReply = raw;
}

void SimulatedStrobox::setBusyReplies (int n)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Copied to busyLeft by the next erase or write, so a busy period under way keeps its old
    // count.
    busyReplies = n;
}

void SimulatedStrobox::setFirmware (int major, int minor)
{
    const std::lock_guard<std::mutex> l (mutex);
    firmwareMajor = major;
    firmwareMinor = minor;
}

void SimulatedStrobox::setReadLatency (int ms)
{
    const std::lock_guard<std::mutex> l (mutex);
    readLatencyMs = std::max (0, ms);
}

void SimulatedStrobox::setLineRate (int baud)
{
    const std::lock_guard<std::mutex> l (mutex);
    lineRate = std::max (0, baud);
}

void SimulatedStrobox::streamMidi (int messagesPerSecond)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Messages due so far are produced at the old rate before it changes. The new schedule starts
    // now, so its first message is due at once.
    if (open)
        produceStream();
    streamRate = std::max (0, messagesPerSecond);
    streamNextMicros = (double) nowMicros();
}

int SimulatedStrobox::streamedMidiCount() const
{
    const std::lock_guard<std::mutex> l (mutex);
    // Counts messages that came due, including those lost to a full buffer. It advances when the
    // host calls or the rate changes, not by itself between calls.
    return (int) streamed;
}

int SimulatedStrobox::writesDuringReadLatencyOf (const SimulatedStrobox& reader) const
{
    const std::lock_guard<std::mutex> l (mutex);
    // The counts are kept by the interface written to, with the reading one as the key.
    const auto found = writesDuringReads.find (&reader);
    return found == writesDuringReads.end() ? 0 : found->second;
}

void SimulatedStrobox::logFrameWrites (bool on)
{
    const std::lock_guard<std::mutex> l (mutex);
    logFrames = on;
    // Cleared when switching off as well, so fetch frameWrites before that.
    frameLog.clear();
}

std::vector<SimulatedStrobox::FrameWrite> SimulatedStrobox::frameWrites() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return frameLog;
}

int SimulatedStrobox::blockedReadCount() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return blockedReads;
}

bool SimulatedStrobox::hasBlockedIn (std::thread::id thread) const
{
    const std::lock_guard<std::mutex> l (mutex);
    // A thread is listed once however often it blocked, while blockedReads counts each time.
    return std::find (blockedThreads.begin(), blockedThreads.end(), thread) != blockedThreads.end();
}

bool SimulatedStrobox::waitForBlockedReads (int wanted, int timeoutMs) const
{
    std::unique_lock<std::mutex> l (mutex);
    return readBlocked.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return blockedReads >= wanted; });
}

void SimulatedStrobox::holdAtCommand (const std::string& command, int occurrence)
{
    const std::lock_guard<std::mutex> l (mutex);
    holdCommand = command;
    // Counts matches from this call on: 2 holds the second matching command after it. hostWrite
    // counts it down and holds when it reaches 0, so one call gives at most one hold, and an
    // occurrence of 0 gives none.
    holdOccurrence = occurrence;
}

bool SimulatedStrobox::waitUntilHeld (int timeoutMs) const
{
    std::unique_lock<std::mutex> l (mutex);
    return holdChanged.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return held; });
}

bool SimulatedStrobox::isHeld() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return held;
}

void SimulatedStrobox::releaseHold()
{
    const std::lock_guard<std::mutex> l (mutex);
    // Also disarms a hold that has not been reached yet.
    holdCommand.clear();
    held = false;
    holdChanged.notify_all();
}

int SimulatedStrobox::commandCount (const std::string& command) const
{
    const std::lock_guard<std::mutex> l (mutex);
    int n = 0;
    // Looks through all received messages, so commands that an interface without show memory
    // ignored are counted too.
    for (auto& m : messages)
        if (m.label == 138 && m.payload.size() >= 4 && std::string (m.payload.begin(), m.payload.begin() + 4) == command)
            ++n;
    return n;
}

void SimulatedStrobox::injectMidi (const std::vector<uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Injected bytes queue even while the interface is closed. hostOpen leaves them in place, so
    // the host finds them after opening; hostClose discards them.
    for (auto b : bytes)
        reply (139, { b });
}

void SimulatedStrobox::injectRemoteKey (uint16_t value)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Low byte first: 0x0102 is sent as 02 01.
    reply (64, { (uint8_t) value, (uint8_t) (value >> 8) });
}

void SimulatedStrobox::injectRaw (const std::vector<uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> l (mutex);
    toHost.insert (toHost.end(), bytes.begin(), bytes.end());
}

void SimulatedStrobox::injectMessage (int label, const std::vector<uint8_t>& payload)
{
    const std::lock_guard<std::mutex> l (mutex);
    reply (label, payload);
}

std::vector<SimulatedStrobox::Message> SimulatedStrobox::received() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return messages;
}

std::vector<uint8_t> SimulatedStrobox::lastFrame (int label) const
{
    const std::lock_guard<std::mutex> l (mutex);
    const int slot = frameSlot (label);
    return slot < 0 ? std::vector<uint8_t>() : frames[slot];
}

int SimulatedStrobox::frameCount (int label) const
{
    const std::lock_guard<std::mutex> l (mutex);
    const int slot = frameSlot (label);
    return slot < 0 ? 0 : frameCounts[slot];
}

bool SimulatedStrobox::waitForFrames (int label, int wanted, int timeoutMs) const
{
    const int slot = frameSlot (label);
    if (slot < 0)
        return false;
    std::unique_lock<std::mutex> l (mutex);
    // The count runs from construction, not from this call. To wait for a new frame, take
    // frameCount first and ask for one more.
    return frameArrived.wait_for (l, std::chrono::milliseconds (timeoutMs),
                                  [&] { return frameCounts[slot] >= wanted; });
}

bool SimulatedStrobox::waitForLastFrame (int label, const std::vector<uint8_t>& payload, int timeoutMs) const
{
    const int slot = frameSlot (label);
    if (slot < 0)
        return false;
    std::unique_lock<std::mutex> l (mutex);
    // True at once if the last frame already matches. Frames between two checks can be missed, as
    // only the newest is kept.
    return frameArrived.wait_for (l, std::chrono::milliseconds (timeoutMs),
                                  [&] { return frames[slot] == payload; });
}

bool SimulatedStrobox::waitForRefusedWrites (int wanted, int timeoutMs) const
{
    std::unique_lock<std::mutex> l (mutex);
    // Shares frameArrived with the frame waits, because hostWrite signals it for a refused write
    // too.
    return frameArrived.wait_for (l, std::chrono::milliseconds (timeoutMs),
                                  [&] { return refusedWrites >= wanted; });
}

int SimulatedStrobox::portSettingsMidi() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return portMidi;
}

bool SimulatedStrobox::isShowRunning() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return showRunning;
}

std::vector<uint8_t> SimulatedStrobox::memory() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return showMemory;
}

void SimulatedStrobox::setMemory (uint32_t offset, const std::vector<uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Bytes past the end of memory are dropped. Unlike a WRIT command, this starts no busy period.
    for (size_t i = 0; i < bytes.size() && offset + i < showMemory.size(); ++i)
        showMemory[offset + i] = bytes[i];
}

bool SimulatedStrobox::isOpen() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return open;
}

// --- Host side --------------------------------------------------------------

bool SimulatedStrobox::hostOpen()
{
    const std::lock_guard<std::mutex> l (mutex);
    // One host at a time: a second open fails until hostClose.
    if (unplugged || open)
        return false;
    open = true;
    fromHost.clear();
    // Without this, the first read after a long closed time would deliver all the clocks missed
    // meanwhile.
    streamNextMicros = std::max (streamNextMicros, (double) nowMicros()); // nothing played while closed
    return true;
}

void SimulatedStrobox::hostClose()
{
    const std::lock_guard<std::mutex> l (mutex);
    open = false;
    fromHost.clear();
    toHost.clear();
    // The time-out does not outlive the handle; the host must set it again after opening.
    readTimeoutMs = -1;
    // Wakes hostQueueStatus, whose wait ends on a closed interface. A write stopped by
    // holdAtCommand is not freed by this, only by releaseHold.
    holdChanged.notify_all(); // a read waiting on the chip ends
}

bool SimulatedStrobox::hostWrite (const uint8_t* data, uint32_t length)
{
    // Taken before any lock, so time spent waiting for a mutex counts as part of the write.
    const auto start = nowMicros();
    // Which chips are holding back a read while this write begins.
    std::vector<const SimulatedStrobox*> reading;
    {
        // This block ends before the interface's own mutex is taken, so the two locks never nest.
        // readLatencyEnds is atomic so that it can be read here without locking the other
        // interfaces.
        const std::lock_guard<std::mutex> l (registryMutex);
        for (auto& d : registry)
            if (start < d->readLatencyEnds.load())
                reading.push_back (d.get());
    }

    std::unique_lock<std::mutex> l (mutex);
    if (unplugged)
    {
        ++refusedWrites;
        frameArrived.notify_all();
        return false;
    }
    if (! open)
        return false;
    for (auto* d : reading)
        ++writesDuringReads[d];

    // The bytes leave at the line rate; the host's write returns when they are out.
    if (lineRate > 0)
    {
        // Ten bits a byte: a 518-byte frame message at 250000 baud takes 518 * 10 / 250000 s, or
        // 20.72 ms.
        const auto lineTime = std::chrono::microseconds ((int64_t) length * 10 * 1000000 / lineRate);
        // Unlocked while sleeping so that tests and hostClose can get in. The open state therefore
        // has to be checked again afterwards, and the bytes of a closed interface are dropped.
        l.unlock();
        std::this_thread::sleep_until (std::chrono::steady_clock::now() + lineTime);
        l.lock();
        if (! open)
            return false;
    }
    // Kept as members for handleMessage, which puts them in the frame log. Frames sent in one
    // write share both times.
    writeStart = start;
    writeEnd = nowMicros();

    // A message may be split over several writes; its first part waits here until the rest comes.
    fromHost.insert (fromHost.end(), data, data + length);
    Message m;
    bool hold = false, memoryCommand = false;
    while (takeHostMessage (fromHost, m))
    {
        messages.push_back (m);
        handleMessage (m);
        memoryCommand = memoryCommand || m.label == 138;
        // Checked after handleMessage, so a held command has already changed the memory or show
        // state when the test sees the hold.
        if (! holdCommand.empty() && m.label == 138 && m.payload.size() >= 4
            && std::string (m.payload.begin(), m.payload.begin() + 4) == holdCommand && --holdOccurrence == 0)
            hold = true;
    }
    // Waits once for the write, however many memory commands it carried.
    if (memoryCommand && memoryCommandMs > 0)
    {
        const auto commandTime = std::chrono::milliseconds (memoryCommandMs);
        l.unlock();
        std::this_thread::sleep_for (commandTime);
        l.lock();
    }
    if (hold)
    {
        held = true;
        holdChanged.notify_all();
        // The wait gives up the mutex, so tests can inspect the interface meanwhile. It has no
        // time-out: the host's write stays here until releaseHold.
        holdChanged.wait (l, [this] { return ! held; });
    }
    return true;
}

bool SimulatedStrobox::hostQueueStatus (uint32_t& waiting)
{
    std::unique_lock<std::mutex> l (mutex);
    if (unplugged || ! open)
        return false;
    // Stream messages that are already due must be in the buffer first, or the read would block
    // with data available.
    produceStream();
    if (toHost.empty() && readLatencyMs > 0)
    {
        // The chip answers an empty read when its latency timer runs out, in
        // real time; a host that stops waiting before then gets nothing.
        const auto thread = std::this_thread::get_id();
        if (std::find (blockedThreads.begin(), blockedThreads.end(), thread) == blockedThreads.end())
            blockedThreads.push_back (thread);
        ++blockedReads;
        readBlocked.notify_all();
        const auto start = std::chrono::steady_clock::now();
        const auto chipAnswers = start + std::chrono::milliseconds (readLatencyMs);
        const auto answers = std::chrono::duration_cast<std::chrono::microseconds> (chipAnswers.time_since_epoch()).count();
        // Holds the chip's time even if the host gives up sooner. With a latency of 16 ms and a
        // time-out of 5 ms the host returns after 5, yet writes in the following 11 ms still count
        // as made during the read.
        if (answers > readLatencyEnds.load())
            readLatencyEnds.store (answers);
        // A negative time-out means none is set. If both times are equal, the chip answers.
        const bool hostGivesUp = readTimeoutMs >= 0 && readTimeoutMs < readLatencyMs;
        const auto until = hostGivesUp ? start + std::chrono::milliseconds (readTimeoutMs) : chipAnswers;
        // Only closing ends the wait early. Bytes injected meanwhile do not, and other signals on
        // this shared condition are ignored by the test for open.
        holdChanged.wait_until (l, until, [this] { return ! open; });
        if (unplugged || ! open)
            return false;
        if (hostGivesUp)
        {
            // Bytes that arrived during the wait stay queued and are reported by the next call.
            waiting = 0;
            return true;
        }
        // Adds the stream messages that came due during the wait.
        produceStream();
    }
    waiting = (uint32_t) toHost.size();
    return true;
}

bool SimulatedStrobox::hostRead (uint8_t* data, uint32_t length, uint32_t& got)
{
    const std::lock_guard<std::mutex> l (mutex);
    if (unplugged || ! open)
        return false;
    produceStream();
    // Never blocks: an empty buffer gives success with 0 bytes. The cut can fall inside a message,
    // so the host has to join the parts.
    got = (uint32_t) std::min<size_t> (length, toHost.size());
    std::copy (toHost.begin(), toHost.begin() + got, data);
    toHost.erase (toHost.begin(), toHost.begin() + got);
    return true;
}

bool SimulatedStrobox::hostPurge()
{
    const std::lock_guard<std::mutex> l (mutex);
    if (unplugged || ! open)
        return false;
    // Both directions are emptied, including a message the host had only half sent.
    toHost.clear();
    fromHost.clear();
    return true;
}

void SimulatedStrobox::hostSetReadTimeout (int ms)
{
    const std::lock_guard<std::mutex> l (mutex);
    readTimeoutMs = ms;
}

void SimulatedStrobox::produceStream()
{
    if (streamRate <= 0)
        return;
    const auto now = (double) nowMicros();
    // No thread drives the stream; each call catches up on what is due. At 50 messages a second
    // the step is 20000 microseconds, so a call 100 ms after the first due time produces six. With
    // a full buffer the schedule still moves on and the messages are lost.
    for (; streamNextMicros <= now; streamNextMicros += 1000000.0 / streamRate, ++streamed)
        if (toHost.size() < chipBufferLimit)
            reply (139, { 0xF8 });
}

void SimulatedStrobox::reply (int label, const std::vector<uint8_t>& payload)
{
    const auto bytes = frameMessage (label, payload);
    toHost.insert (toHost.end(), bytes.begin(), bytes.end());
}

void SimulatedStrobox::handleMessage (const Message& m)
{
    // Runs inside hostWrite with the mutex held, so answers are queued before that write returns.
    switch (m.label)
    {
        case 3: // parameters: firmware minor, major, three unused bytes
            reply (3, { (uint8_t) firmwareMinor, (uint8_t) firmwareMajor, 0, 0, 0 });
            break;
        case 10:
            reply (10, uint32Bytes (serialReply));
            break;
        case 6:
        case 163:
        {
            const int slot = frameSlot (m.label);
            // A frame is the start code and 512 channels. Other sizes, and the second port on a
            // plain interface, are ignored without an answer and are not counted.
            if (m.payload.size() != 513 || (slot == 1 && ! gx2))
                break;
            frames[slot] = m.payload;
            ++frameCounts[slot];
            // Only the first port is logged. The tag skips the start code: channels 1 and 2 at
            // 0x34 and 0x12, with 3 and 4 at zero, give 0x1234.
            if (logFrames && slot == 0)
                frameLog.push_back ({ writeStart, writeEnd,
                                      (uint32_t) m.payload[1] | ((uint32_t) m.payload[2] << 8)
                                          | ((uint32_t) m.payload[3] << 16) | ((uint32_t) m.payload[4] << 24) });
            frameArrived.notify_all();
            break;
        }
        case 135:
            if (gx2 && m.payload.size() == 2)
                portMidi = m.payload[1];
            break;
        case 212: // only the Gx2 has a second port to report
            if (gx2)
                reply (212, { 1, (uint8_t) portMidi });
            break;
        case 138:
            handleMemoryCommand (m.payload);
            break;
        case 198:
            if (gx2)
            {
                auto status = uint32Bytes (memorySize);
                // The fifth byte is the busy flag. Being busy is measured in queries, not time:
                // with busyReplies at 2, the replies after an erase say 1, 1, 0.
                status.push_back (busyLeft > 0 ? 1 : 0);
                if (busyLeft > 0)
                    --busyLeft;
                reply (198, status);
            }
            break;
        case 207:
            if (gx2 && m.payload.size() == 6)
            {
                const uint32_t offset = readUint32 (m.payload, 0);
                const uint32_t length = (uint32_t) m.payload[4] | ((uint32_t) m.payload[5] << 8);
                // Four zero bytes precede the data, so a request for 256 bytes is answered with a
                // 260-byte payload.
                std::vector<uint8_t> data (4, 0);
                // Addresses past the end read as 0xFF, like erased memory, so the answer keeps the
                // requested length.
                for (uint32_t i = 0; i < length; ++i)
                    data.push_back (offset + i < memorySize ? showMemory[offset + i] : 0xFF);
                reply (207, data);
            }
            break;
        default:
            break; // labels 13 and others need no answer
    }
}

void SimulatedStrobox::handleMemoryCommand (const std::vector<uint8_t>& p)
{
    // Interfaces without show memory ignore the command, though hostWrite has already recorded it
    // as received.
    if (! gx2 || p.size() < 4)
        return;
    const std::string command (p.begin(), p.begin() + 4);
    if (command == "STOP")
        showRunning = false;
    else if (command == "STAR")
        showRunning = true;
    else if (command == "ERAS" && p.size() == 6)
    {
        // Block 3 covers 0x30000 to 0x3FFFF. Block 16 begins at the memory's end, so it erases
        // nothing but still starts a busy period.
        const uint32_t block = (uint32_t) p[4] | ((uint32_t) p[5] << 8);
        for (uint32_t i = block << 16; i < ((block + 1) << 16) && i < memorySize; ++i)
            showMemory[i] = 0xFF;
        busyLeft = busyReplies;
    }
    else if (command == "ERSE" && p.size() == 6)
    {
        // Sector 5 covers 0x5000 to 0x5FFF.
        const uint32_t sector = (uint32_t) p[4] | ((uint32_t) p[5] << 8);
        for (uint32_t i = sector << 12; i < ((sector + 1) << 12) && i < memorySize; ++i)
            showMemory[i] = 0xFF;
        busyLeft = busyReplies;
    }
    else if (command == "WRIT" && p.size() == 264)
    {
        // The 264 bytes are the name, a four-byte offset and 256 data bytes from position 8. Old
        // contents are simply replaced, whether or not they were erased before.
        const uint32_t offset = readUint32 (p, 4);
        for (uint32_t i = 0; i < 256 && offset + i < memorySize; ++i)
            showMemory[offset + i] = p[8 + i];
        busyLeft = busyReplies;
    }
}

// --- The D2XX calls of the simulated back end --------------------------------

namespace
{
// Valid for handles from simOpen, which are plain pointers into the registry.
SimulatedStrobox* deviceOf (FtHandle h)
{
    return static_cast<SimulatedStrobox*> (h);
}

FtStatus simWrite (FtHandle h, void* data, uint32_t length, uint32_t* written)
{
    if (h == nullptr)
        return ftInvalidHandle;
    // All or nothing: on failure the written count is left untouched. The call can take as long as
    // the line rate, memory delay or a hold demands.
    if (! deviceOf (h)->hostWrite (static_cast<const uint8_t*> (data), length))
        return ftIoError;
    *written = length;
    return ftOk;
}

FtStatus simRead (FtHandle h, void* data, uint32_t length, uint32_t* got)
{
    if (h == nullptr)
        return ftInvalidHandle;
    return deviceOf (h)->hostRead (static_cast<uint8_t*> (data), length, *got) ? ftOk : ftIoError;
}

FtStatus simGetQueueStatus (FtHandle h, uint32_t* waiting)
{
    if (h == nullptr)
        return ftInvalidHandle;
    // This is the call that blocks for the read latency, not simRead.
    return deviceOf (h)->hostQueueStatus (*waiting) ? ftOk : ftIoError;
}

FtStatus simReload (uint16_t, uint16_t)
{
    return ftOk;
}

FtStatus simListDevices (void* countOut, void*, uint32_t flags)
{
    // Supports only the query for the number of devices; serial numbers have to be read by opening
    // them.
    if ((flags & ftListNumberOnly) == 0)
        return ftOtherError;
    *static_cast<uint32_t*> (countOut) = (uint32_t) SimulatedStrobox::count();
    return ftOk;
}

FtStatus simOpen (int index, FtHandle* handle)
{
    *handle = nullptr;
    // The index follows the order of the installed list, counting only the accepted entries.
    auto* device = SimulatedStrobox::get (index);
    if (device == nullptr)
        return ftDeviceNotFound;
    // Fails for an unplugged interface and for one that is already open; the handle then stays
    // null.
    if (! device->hostOpen())
        return ftDeviceNotOpened;
    *handle = device;
    return ftOk;
}

FtStatus simSetTimeouts (FtHandle h, unsigned long readMs, unsigned long)
{
    if (h == nullptr)
        return ftInvalidHandle;
    // Limited before the cast, so a huge value cannot turn into a negative int, which would mean
    // no time-out. The write time-out is ignored.
    deviceOf (h)->hostSetReadTimeout ((int) std::min (readMs, 60000ul));
    return ftOk;
}

FtStatus simSetLatencyTimer (FtHandle h, unsigned char)
{
    // The value is ignored; the latency comes from the install options or setReadLatency.
    return h == nullptr ? ftInvalidHandle : ftOk;
}

// Serves both the stop and the restart entry in the table below, as there is no input task to
// pause.
FtStatus simInTask (FtHandle h)
{
    return h == nullptr ? ftInvalidHandle : ftOk;
}

FtStatus simPurge (FtHandle h, unsigned long)
{
    if (h == nullptr)
        return ftInvalidHandle;
    // The mask is ignored, so both buffers are emptied whichever direction was asked for.
    return deviceOf (h)->hostPurge() ? ftOk : ftIoError;
}

FtStatus simClose (FtHandle h)
{
    if (h == nullptr)
        return ftInvalidHandle;
    deviceOf (h)->hostClose();
    return ftOk;
}
} // namespace

// The caller must cast the result back to the exact signature of the function it named.
void* lookUpSimulatedStroboxFunction (const char* name)
{
    const struct
    {
        const char* name;
        void* function;
    } table[] = {
        { "FT_Write", (void*) &simWrite },
        { "FT_Read", (void*) &simRead },
        { "FT_GetQueueStatus", (void*) &simGetQueueStatus },
        { "FT_Reload", (void*) &simReload },
        { "FT_ListDevices", (void*) &simListDevices },
        { "FT_Open", (void*) &simOpen },
        { "FT_SetTimeouts", (void*) &simSetTimeouts },
        { "FT_SetLatencyTimer", (void*) &simSetLatencyTimer },
        { "FT_StopInTask", (void*) &simInTask },
        { "FT_Purge", (void*) &simPurge },
        { "FT_RestartInTask", (void*) &simInTask },
        { "FT_Close", (void*) &simClose },
    };
    for (auto& entry : table)
        if (std::strcmp (entry.name, name) == 0)
            return entry.function;
    // An unknown name gives null, so the caller has to check before calling.
    return nullptr;
}
