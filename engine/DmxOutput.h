/*
    What the engine hands each frame to: one DMX output (an Art-Net sender, a
    Strobox interface, an export recorder). Outputs are installed with
    DmxEngine::addOutput (the engine owns them) and removed with
    DmxEngine::clearOutputs, both on the message thread.

    Every frame the engine thread, holding the output lock and no other engine
    lock, first calls readMidiInput on every output in list order, then
    readRemoteKeys on every output, then sendFrame on every output. An output
    that is not connected simply ignores the frame. A call must not block for
    long and must not take the engine layer lock.
*/
#pragma once

#include <cstdint>

class DmxOutput
{
public:
    virtual ~DmxOutput() = default;

    // frameTimeMicros: the low 32 bits of the frame's time in microseconds.
    virtual void readMidiInput (uint32_t frameTimeMicros) { (void) frameTimeMicros; }
    virtual void readRemoteKeys() {}

    // frame: universeCount × 512 bytes of one merge, universe 0 first.
    virtual void sendFrame (const uint8_t* frame, int channelCount) = 0;
};
