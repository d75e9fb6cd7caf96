// A UDP socket of the test's own on 127.0.0.1 that waits for a datagram.
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class LoopbackReceiver
{
public:
    LoopbackReceiver()
    {
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        EXPECT_TRUE (socket.bindToPort (0, "127.0.0.1"));
    }
    int port() const { return socket.getBoundPort(); }

    // Datagrams until one satisfies done, or an empty vector after the time-out.
    std::vector<juce::uint8> receiveUntil (const std::function<bool (const std::vector<juce::uint8>&)>& done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (socket.waitUntilReady (true, 100) != 1)
                continue;
            std::vector<juce::uint8> data (2048);
            data.resize ((size_t) juce::jmax (0, socket.read (data.data(), (int) data.size(), false)));
            if (done (data))
                return data;
        }
        return {};
    }

private:
    juce::DatagramSocket socket { false };
};
