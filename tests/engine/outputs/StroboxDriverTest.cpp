/*
 * Exercises the message layer beneath the interface class: framing on send, finding an awaited
 * reply in a stream that begins with something else, decoding serials, and resolving the driver's
 * functions. The fixture loads the library over one simulated box and opens it directly. Receive
 * tests inject raw bytes and then read several times, so that the list of results shows how much
 * of the stream each read used up. The serial and library tests need no open device.
 */
#include "engine/outputs/StroboxDriver.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "support/FakeSteadyClock.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace
{
// Five bytes surround the payload: start byte, label, the length in two bytes with the low one
// first, and the end byte. A payload of 513 bytes, 0x0201, has the length bytes 0x01 and 0x02.
Bytes message (uint8_t label, Bytes payload)
{
    Bytes m (payload.size() + 5);
    m[0] = 0x7E;
    m[1] = label;
    m[2] = (uint8_t) payload.size();
    m[3] = (uint8_t) (payload.size() >> 8);
    std::copy (payload.begin(), payload.end(), m.begin() + 4);
    m.back() = 0xE7;
    return m;
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// One simulated interface opened straight through the driver layer.
struct OpenSimulatedDevice : ::testing::Test
{
    // The simulator is installed before the library is loaded, since that is what makes the load
    // choose the simulated back end. TearDown() goes the opposite way, so the device is closed
    // while the driver is still there.
    void SetUp() override
    {
        ASSERT_TRUE (SimulatedStrobox::install ("987:gx2"));
        ASSERT_TRUE (loadD2xxLibrary());
        ASSERT_EQ (ftOpen (0, device), ftOk);
        sim = SimulatedStrobox::get (0);
    }

    void TearDown() override
    {
        stroboxCloseDevice (device);
        unloadD2xxLibrary();
        SimulatedStrobox::uninstall();
    }

    // What successive reads of a 5-byte label 198 reply give.
    std::vector<int> readStatus (int reads, Bytes& payload)
    {
        std::vector<int> results;
        for (int i = 0; i < reads; ++i)
        {
            // Cleared before each read, so that what remains at the end was written by the last
            // one.
            payload.assign (5, 0);
            results.push_back (stroboxReceiveMessage (device, 198, payload.data(), 5));
        }
        return results;
    }

    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    FtHandle device = nullptr;
    SimulatedStrobox* sim = nullptr;
};

const Bytes status { 0x00, 0x00, 0x10, 0x00, 0x00 };
} // namespace

struct ResyncCase
{
    const char* name;
    Bytes stream;
    std::vector<int> results; // successive reads of the label 198 reply
};

// gtest finds this function by its name and prints the case's name on a failure instead of its
// bytes.
void PrintTo (const ResyncCase& c, std::ostream* os) { *os << c.name; }

class StroboxResync : public OpenSimulatedDevice, public ::testing::WithParamInterface<ResyncCase> {};

TEST_P (StroboxResync, theAwaitedReplyIsFoundAfterWhatPrecedesIt)
{
    const auto& c = GetParam();
    sim->injectRaw (c.stream);
    Bytes payload;
    // Each case ends with a successful read, so the payload must then hold the status bytes.
    EXPECT_EQ (readStatus ((int) c.results.size(), payload), c.results);
    EXPECT_EQ (payload, status);
}

// A -1 marks a read that used up something other than the awaited reply. Loose bytes before a
// start byte are skipped within the same read, so garbageInFront succeeds at once. The hugeLength
// header announces 0xFFFF = 65535 bytes and must not swallow the good reply behind it.
INSTANTIATE_TEST_SUITE_P (Streams, StroboxResync, ::testing::Values (
    ResyncCase { "whole", message (198, status), { 5 } },
    ResyncCase { "midiInFront", message (139, { 0x90 }) + message (198, status), { -1, 5 } },
    ResyncCase { "garbageInFront", Bytes { 0x01, 0xE7, 0x33 } + message (198, status), { 5 } },
    ResyncCase { "missingEndByte", Bytes { 0x7E, 198, 5, 0, 1, 2, 3, 4, 5, 0x00 } + message (198, status), { -1, 5 } },
    ResyncCase { "wrongLength", message (198, { 1, 2, 3 }) + message (198, status), { -1, 5 } },
    ResyncCase { "hugeLength", Bytes { 0x7E, 198, 0xFF, 0xFF, 1, 2 } + message (198, status), { -1, 5 } },
    ResyncCase { "shortOtherLabelAlone", message (212, { 1, 1 }) + message (198, status), { -1, 5 } }));

TEST_F (OpenSimulatedDevice, aMessageStillArrivingIsKeptAndCompletedByALaterRead)
{
    const auto whole = message (198, status);
    // Six of the ten bytes: the four header bytes and two of the payload. Neither of the two reads
    // that fail may discard them, or the last four bytes would make no message.
    sim->injectRaw (Bytes (whole.begin(), whole.begin() + 6));
    Bytes payload;
    EXPECT_EQ (readStatus (2, payload), (std::vector<int> { -1, -1 }));
    sim->injectRaw (Bytes (whole.begin() + 6, whole.end()));
    EXPECT_EQ (readStatus (1, payload), (std::vector<int> { 5 }));
    EXPECT_EQ (payload, status);
}

TEST_F (OpenSimulatedDevice, messagesAreFramedWithLabelLengthLowByteFirstAndEndByte)
{
    Bytes dmx (513, 0);
    dmx[1] = 0xAB;
    // 1 means sent, 0 means there was no device and -1, further down, means the write was refused.
    // The single received message shows that the call without a device sent nothing.
    EXPECT_EQ (stroboxSendMessage (device, 6, dmx.data(), 513), 1);
    EXPECT_EQ (stroboxSendMessage (nullptr, 6, dmx.data(), 513), 0);
    const auto received = sim->received();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].label, 6);
    EXPECT_EQ (received[0].payload, dmx);
    EXPECT_EQ (sim->frameCount (6), 1);

    sim->setUnplugged (true);
    EXPECT_EQ (stroboxSendMessage (device, 6, dmx.data(), 513), -1);
}

TEST (StroboxSerial, theReplyIsReadAsBcd)
{
    EXPECT_EQ (decodeStroboxSerial (0x987), 987);
    // Digits are taken from the top and end at the first one above 9: 0x9A7 gives 9, and 0xA1
    // gives 0 because its first digit is already invalid.
    EXPECT_EQ (decodeStroboxSerial (0x9A7), 9);
    EXPECT_EQ (decodeStroboxSerial (0x12345678), 12345678);
    EXPECT_EQ (decodeStroboxSerial (0xA1), 0);
}

TEST (D2xxLibrary, everyOneOfTheTwelveCallsMustResolve)
{
    const std::vector<const char*> names { "FT_Write", "FT_Read", "FT_GetQueueStatus", "FT_Reload",
                                           "FT_ListDevices", "FT_Open", "FT_SetTimeouts", "FT_SetLatencyTimer",
                                           "FT_StopInTask", "FT_Purge", "FT_RestartInTask", "FT_Close" };
    // Only its address is used, as a result that is not null; nothing is called through it.
    static int dummy;
    for (auto* missing : names)
    {
        std::set<std::string> asked;
        // Leaving out one name at a time shows that each is required. The result is the name that
        // could not be found, or an empty string when all were.
        const auto result = resolveD2xxFunctions ([&] (const char* name) -> void* {
            asked.insert (name);
            return std::string (name) == missing ? nullptr : &dummy;
        });
        EXPECT_EQ (result, juce::String (missing));
    }
    EXPECT_EQ (resolveD2xxFunctions ([] (const char*) -> void* { return &dummy; }), juce::String());
    EXPECT_EQ (resolveD2xxFunctions (lookUpLibFtdiFunction), juce::String());
    EXPECT_EQ (resolveD2xxFunctions (lookUpSimulatedStroboxFunction), juce::String());
    EXPECT_FALSE (isD2xxLibraryLoaded()); // resolving alone loads nothing
}

TEST (D2xxLibrary, noCallReachesABackEndWhileNoneIsLoaded)
{
    FtHandle device = nullptr;
    // Starts at 99 to show that a failed listing sets the count to 0, so the caller is left with
    // no stale number of devices.
    uint32_t count = 99;
    EXPECT_NE (ftListDevices (count), ftOk);
    EXPECT_EQ (count, 0u);
    EXPECT_NE (ftOpen (0, device), ftOk);
    EXPECT_EQ (device, nullptr);
}
