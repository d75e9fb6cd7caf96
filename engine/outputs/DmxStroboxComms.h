/*
    One Strobox interface connection. Creating it finds and opens the interface
    (connectStrobox); its sender thread ("BrastelDmxComms") looks for a new
    frame every 1 ms and writes it as label 6 (first selected universe) and,
    on a Gx2, label 163 (second selected universe); a newer frame replaces an
    unsent one. Its input thread ("BrastelDmxInput", started for the engine's
    outputs) reads the Gx2's MIDI input and the remote keys from the device
    and hands them over; a read can wait for the chip's latency timer, which
    the engine thread must never do, and its reads give up after a short
    time-out so that the frames to the device never wait for the chip. It
    also drives the Gx2 show memory. Both threads are stopped by signalling
    and waiting, never killed.

    Threads: construction and destruction on the message thread, never while
    holding the output lock (connecting can take seconds). setFrame,
    readMidiInput and readRemoteKeys on the engine thread under the output
    lock; they take only `lock`, never the device. The memory operations on
    the Gx2 window's or export's thread; they take only the driver lock.
    `lock` guards newFrame, frame and the input handed over.
*/
#pragma once

#include "engine/DmxOutput.h"
#include "engine/outputs/D2xxLibrary.h"
#include "engine/outputs/StroboxConnectTask.h"

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>
#include <vector>

namespace juce { class MidiDataConcatenator; }

class DmxStroboxComms : public juce::Thread,
                        public DmxOutput
{
public:
    static constexpr int maxUniverses = 8;

    DmxStroboxComms (int universeMask, int serialNumber, bool midiEnabled,
                     NotFoundReport notFound = NotFoundReport::connectionBox);
    ~DmxStroboxComms() override;

    void run() override;

    // Starts reading the interface's input (MIDI on a Gx2, remote keys) on
    // the input thread; nothing without such input. Only for an engine
    // output: the reads would take the show-memory replies of the Gx2 window.
    void startInputReader();

    // Hands over the engine's frame (channelCount bytes, universeCount × 512); nothing when not connected.
    void setFrame (const uint8_t* frame, int channelCount);
    // DmxOutput, on the engine thread under the output lock. The frame time
    // (microseconds) stamps the MIDI messages in seconds.
    void readMidiInput (uint32_t frameTimeMicros) override;
    void readRemoteKeys() override;
    void sendFrame (const uint8_t* levels, int channelCount) override { setFrame (levels, channelCount); }

    // Gx2 show memory.
    bool stopShow();
    bool startShow();
    bool getFirmwareVersion (juce::uint8& major, juce::uint8& minor);
    bool getMemoryStatus (juce::uint32& size, bool& busy);
    bool getMemoryBlockCount (int& blocks);
    bool waitUntilReady();
    bool eraseMemoryBlock (int block);
    // "ERSE": erases the 4 KB settings area at the start of the show memory, then waits until ready.
    bool eraseSettingsArea();
    bool writeMemoryBlock (int& position, const juce::MemoryBlock& image);
    bool readMemory (juce::uint8* buffer, int length);
    bool readShowHeader (juce::uint8* header);

    bool isConnected() const { return connected; }
    int getSerialNumber() const { return serialNumber; }
    bool isGx2Interface() const { return isGx2; }
    bool reportsRemoteKeys() const { return hasRemoteKeys; }
    int getUniverseMask() const { return universeMask; }

    // Live interface objects in this process (the first loads the driver library, the last unloads it).
    static int getInstanceCount();

private:
    void writeFrame (const juce::uint8* data, int universes);
    class InputReader;
    // Reads what the device holds (input thread); hands it over under `lock`.
    void takeInput (const juce::Thread& reader);
    bool sendMemoryCommand (const char* command, const juce::uint8* arguments, int argumentLength);

    RankedLock lock { LockRank::strobox, "interface" };
    bool newFrame = false;
    juce::uint8 frame[maxUniverses * 512] {};
    int frameUniverses = maxUniverses;
    std::unique_ptr<juce::MidiDataConcatenator> midiParser;
    const int universeMask;
    int serialNumber = 0;
    bool connected = false;
    bool hasRemoteKeys = false;
    bool isGx2 = false;
    FtHandle device = nullptr;
    std::atomic<bool> writeFailureLogged { false };
    // Input read by the input thread, not yet taken by the engine thread (under `lock`).
    std::vector<juce::uint8> pendingMidiBytes;
    std::vector<juce::uint16> pendingRemoteKeys;
    // The engine thread's copies, kept so that a frame does not allocate.
    std::vector<juce::uint8> takenMidiBytes;
    std::vector<juce::uint16> takenRemoteKeys;
    std::unique_ptr<InputReader> inputReader;

    JUCE_DECLARE_NON_COPYABLE (DmxStroboxComms)
};
