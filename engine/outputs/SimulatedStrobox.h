/*
    Simulated Strobox and Strobox Gx2 interfaces behind the D2XX calls, so the
    program can be run and tested without hardware. They speak the interface's
    byte protocol: messages 0x7E, label, payload length (low byte first),
    payload, 0xE7. They answer the parameter (3), serial-number (10, in BCD)
    and port (212, Gx2 only) queries, take DMX frames on labels 6 and 163,
    keep a show memory for the Gx2 memory commands (138, 198, 207; "ERSE"
    erases one 4 KB sector, "ERAS" one 64 KB block) and produce
    MIDI input (139) and remote keys (64) when a test or demo injects them.

    Chosen by the environment variable LUMETRA_SIMULATED_STROBOX, a list of
    interfaces separated by ",": each is a decimal serial number, optionally
    followed by ":" and "+"-joined options: "gx2" (second port, MIDI input and
    show memory), "keys" (firmware 111, which reports remote keys), "latency"
    (a real chip's timing, below), "slowmemory" (the host's write that carries
    a memory command returns only after 100 ms, as while a flash chip erases,
    so a download takes seconds).
    Example: LUMETRA_SIMULATED_STROBOX=987:gx2,55:keys+latency

    A real chip's timing: with a read latency, asking for the waiting bytes
    while the interface has nothing to send returns only when the chip's
    latency timer runs out (16 ms), as the bulk read of the libftdi back end
    does with a real chip, or earlier when the host's read time-out
    (FT_SetTimeouts) is shorter; the host then gets nothing. With a line rate,
    a write returns only after the time its bytes need on the line (10 bits a
    byte at 250 kbaud). Both in real time, whatever the steady clock says.

    Threads: the host side is called by the driver layer, one call at a time
    for each interface (under its device lock); the test side from any thread.
    Each interface has a mutex of its own, never held while a call waits.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimulatedStrobox
{
public:
    struct Message
    {
        int label = 0;
        std::vector<uint8_t> payload;
    };

    static constexpr uint32_t memorySize = 0x100000; // 1 MB of show memory, 16 blocks of 64 KB

    // The simulated interfaces of the process. install replaces them all
    // (false when the text names none); an empty text removes them.
    static bool install (const juce::String& list);
    static bool installFromEnvironment(); // from LUMETRA_SIMULATED_STROBOX
    static void uninstall();
    static int count();
    static SimulatedStrobox* get (int index);
    static SimulatedStrobox* find (int serial);

    SimulatedStrobox (int serial, bool gx2, bool remoteKeys, int readLatencyMs = 0);

    int getSerial() const { return serial; }
    bool isGx2() const { return gx2; }

    // --- Test and demo side --------------------------------------------------
    void setUnplugged (bool unplugged);
    void setSerialReply (uint32_t raw);           // the raw label 10 value (BCD of the serial by default)
    void setBusyReplies (int count);              // status replies reporting busy after each erase or write
    void setFirmware (int major, int minor);      // the label 3 reply (5.2 for a Gx2 by default)
    void setReadLatency (int ms);                 // 0: reads never block
    void setLineRate (int baud);                  // 0: writes take no time
    // A MIDI source playing into the Gx2's input: MIDI clock (0xF8), one label
    // 139 message each, messagesPerSecond of them as time passes; 0 stops it.
    void streamMidi (int messagesPerSecond);
    int streamedMidiCount() const;
    // Writes to this interface that began while reader's chip was still
    // holding back a read (within its latency period).
    int writesDuringReadLatencyOf (const SimulatedStrobox& reader) const;
    // With the log on, when each DMX frame on label 6 was written (steady
    // clock of the C++ library, microseconds) and its channels 1 to 4 as a
    // little-endian tag.
    struct FrameWrite
    {
        int64_t startMicros = 0;
        int64_t endMicros = 0;
        uint32_t tag = 0;
    };
    void logFrameWrites (bool on);
    std::vector<FrameWrite> frameWrites() const;
    // Reads that blocked for the latency so far, and whether the given thread made one.
    int blockedReadCount() const;
    bool hasBlockedIn (std::thread::id thread) const;
    bool waitForBlockedReads (int count, int timeoutMs) const;
    // The host's write that carries the occurrence-th memory command (138) of
    // that name waits, after the command took effect, until releaseHold.
    void holdAtCommand (const std::string& command, int occurrence);
    bool waitUntilHeld (int timeoutMs) const;
    bool isHeld() const;
    void releaseHold();
    int commandCount (const std::string& command) const; // memory commands of that name so far
    void injectMidi (const std::vector<uint8_t>& bytes); // one label 139 message per byte
    void injectRemoteKey (uint16_t value);        // one label 64 message
    void injectRaw (const std::vector<uint8_t>& bytes);  // bytes as they are, garbage included
    void injectMessage (int label, const std::vector<uint8_t>& payload);

    std::vector<Message> received() const;        // every whole message the host sent
    std::vector<uint8_t> lastFrame (int label) const; // the last 513-byte payload on label 6 or 163
    int frameCount (int label) const;
    // Waits (with a time-out) until at least count frames arrived on label.
    bool waitForFrames (int label, int count, int timeoutMs) const;
    // Waits (with a time-out) until the last frame on label is payload.
    bool waitForLastFrame (int label, const std::vector<uint8_t>& payload, int timeoutMs) const;
    // Waits until at least count writes were refused while unplugged.
    bool waitForRefusedWrites (int count, int timeoutMs) const;
    int portSettingsMidi() const;                 // second byte of the last port settings (label 135)
    bool isShowRunning() const;
    std::vector<uint8_t> memory() const;
    void setMemory (uint32_t offset, const std::vector<uint8_t>& bytes);
    bool isOpen() const;

    // --- Host side (driver layer, under the device's lock) --------------------
    bool hostOpen();
    void hostClose();
    bool hostWrite (const uint8_t* data, uint32_t length);
    bool hostQueueStatus (uint32_t& waiting);
    bool hostRead (uint8_t* data, uint32_t length, uint32_t& got);
    bool hostPurge();
    void hostSetReadTimeout (int ms);

private:
    void handleMessage (const Message& m);       // mutex held
    void reply (int label, const std::vector<uint8_t>& payload); // mutex held
    void handleMemoryCommand (const std::vector<uint8_t>& payload); // mutex held
    void produceStream();                        // mutex held

    const int serial;
    const bool gx2;
    const bool remoteKeys;

    mutable std::mutex mutex;
    mutable std::condition_variable frameArrived;
    bool unplugged = false;
    bool open = false;
    uint32_t serialReply;
    int busyReplies = 2;
    int firmwareMajor = 0, firmwareMinor = 2;
    std::string holdCommand;
    int holdOccurrence = 0;
    bool held = false;
    mutable std::condition_variable holdChanged;
    int busyLeft = 0;
    std::deque<uint8_t> toHost;
    std::vector<uint8_t> fromHost;
    std::vector<Message> messages;
    std::vector<uint8_t> frames[2];
    int frameCounts[2] = { 0, 0 };
    int refusedWrites = 0;
    int readLatencyMs = 0;
    int readTimeoutMs = -1; // none set: a read waits for the chip
    int lineRate = 0;
    int memoryCommandMs = 0; // how long the write that carries a memory command takes
    // When the chip answers the read under way (micros of the library's steady clock).
    std::atomic<int64_t> readLatencyEnds { 0 };
    std::map<const SimulatedStrobox*, int> writesDuringReads;
    int streamRate = 0;
    double streamNextMicros = 0.0; // when the next stream message is due
    int64_t streamed = 0;
    bool logFrames = false;
    int64_t writeStart = 0;
    int64_t writeEnd = 0;
    std::vector<FrameWrite> frameLog;
    int blockedReads = 0;
    std::vector<std::thread::id> blockedThreads;
    mutable std::condition_variable readBlocked;
    int portMidi = 0;
    bool showRunning = false;
    std::vector<uint8_t> showMemory;
};

// The simulated back end's D2XX calls, found by name.
void* lookUpSimulatedStroboxFunction (const char* name);
