/*
    The Strobox message protocol over the D2XX calls. Every message, in both
    directions: 0x7E, label, payload length (low byte first), payload, 0xE7.
    Replies are collected in a receive queue per open device and taken out by
    stroboxReceiveMessage, the one place where the interface's bytes are
    parsed; it resynchronises on the next 0x7E after anything malformed.

    Threads: any. A receive holds its device's receive lock throughout and
    the device's lock only for each library call, so a write to the device
    waits at most for one read (as long as the device's read time-out).
    Never call with an interface's own lock held.
*/
#pragma once

#include "engine/outputs/D2xxLibrary.h"

#include <cstdint>

// Largest payload an interface sends (the memory read reply is 260 bytes); a
// header announcing more is garbage and is dropped at once.
constexpr int stroboxMaxReplyPayload = 600;

// 0 when no device is open (nothing sent), 1 when the whole message was written, -1 on failure.
int stroboxSendMessage (FtHandle device, uint8_t label, const uint8_t* payload, uint16_t length);

// length when a message with exactly that label and payload length was taken
// (its payload copied into payload, which holds length bytes), else -1.
int stroboxReceiveMessage (FtHandle device, uint8_t label, uint8_t* payload, int length);

// The same for the first message of any of count (label, length) pairs: its
// length, with its label in takenLabel; payload holds the longest of them.
// Without drainFirst only what is queued already is looked at.
struct StroboxWantedMessage
{
    uint8_t label;
    int length;
};
int stroboxReceiveAnyMessage (FtHandle device, const StroboxWantedMessage* wanted, int count,
                              uint8_t* payload, int& takenLabel, bool drainFirst = true);

// Moves what the device holds now into its receive queue (one status call,
// then reads of what it reported); false on a read error.
bool stroboxDrainDevice (FtHandle device);

// Opens device index deviceIndex into device (nothing when it is already open) and
// reads its firmware numbers. 1 or -1.
int stroboxOpenDevice (FtHandle& device, int deviceIndex, int& firmwareMajor, int& firmwareMinor);

// Sets up the second port (Gx2); true when the interface answered the port query.
bool stroboxEnableSecondPort (FtHandle device, bool midiEnabled);

// Closes the device when open and forgets its queued bytes.
void stroboxCloseDevice (FtHandle& device);

// The interface keeps its serial number in BCD: the value's hexadecimal digits
// read as a decimal number, up to the first hexadecimal letter (0x987 is 987, 0x9A7 is 9).
int decodeStroboxSerial (uint32_t reply);

// The fixed word that must precede the port settings of a Gx2 (label 13).
extern const uint8_t stroboxAccessWord[4];
