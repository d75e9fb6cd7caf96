/*
    Helpers shared by the output tests: a real UDP receiver on 127.0.0.1 and
    the console lines logged while no console panel exists. Test thread only.
*/
#pragma once

#include "core/ConsoleLog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <vector>

// A real UDP receiver on 127.0.0.1 with an ephemeral port.
class LoopbackReceiver
{
public:
    LoopbackReceiver()
    {
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        EXPECT_TRUE (socket.bindToPort (0, "127.0.0.1"));
    }

    int port() const { return socket.getBoundPort(); }

    // One datagram, or an empty vector when none arrives within the time-out.
    std::vector<juce::uint8> receive (int timeoutMs = 2000)
    {
        if (socket.waitUntilReady (true, timeoutMs) != 1)
            return {};
        std::vector<juce::uint8> data (2048);
        const int n = socket.read (data.data(), (int) data.size(), false);
        data.resize ((size_t) juce::jmax (0, n));
        return data;
    }

    bool nothingWaiting() { return socket.waitUntilReady (true, 50) != 1; }

private:
    juce::DatagramSocket socket { false };
};

// The console lines logged since the last call (no panel is installed).
inline juce::String takeLog()
{
    juce::String text;
    takeStartupText (text);
    return text;
}
