// OSC on 127.0.0.1 for a show control test: the event handler listens on a
// free port, feedback goes to the test's receiver, and a controller sends.
#pragma once

#include "app/LoopbackReceiver.h"
#include "database/ThingModel.h"
#include "support/JuceTestEnvironment.h"
#include "triggers/HalvixEventHandler.h"

#include <juce_osc/juce_osc.h>

#include <cstring>

struct OscLoopback
{
    // Call with the show open (the settings are the show's).
    void switchOn()
    {
        auto* handler = HalvixEventHandler::getInstance();
        ThingModel::setIntValue ("OscOn", 1);
        ThingModel::setIntValue ("OscOut", feedback.port());
        ThingModel::setStringValue ("OscOutAdd", "127.0.0.1");
        for (int attempt = 0; attempt < 5 && handler->getOscPort() == 0; ++attempt)
        {
            juce::DatagramSocket probe (false);
            probe.setEnablePortReuse (false);
            probe.bindToPort (0, "127.0.0.1");
            const int port = probe.getBoundPort();
            probe.shutdown();
            ThingModel::setIntValue ("OscIn", port);
            handler->reloadSettings();
        }
        ASSERT_NE (handler->getOscPort(), 0);
        ASSERT_TRUE (controller.connect ("127.0.0.1", handler->getOscPort()));
    }

    void send (const juce::String& address, float value)
    {
        ASSERT_TRUE (controller.send (juce::OSCMessage (juce::OSCAddressPattern (address), value)));
    }

    // The float argument of a feedback message to address, or -1.
    static float floatAt (const std::vector<juce::uint8>& packet, const char* address)
    {
        const auto n = packet.size();
        if (n < 8 || std::strncmp ((const char*) packet.data(), address, n) != 0)
            return -1.0f;
        const juce::uint8 be[4] = { packet[n - 1], packet[n - 2], packet[n - 3], packet[n - 4] };
        float value = 0;
        std::memcpy (&value, be, 4);
        return value;
    }

    // Waits for feedback value at address; the message loop runs meanwhile, so
    // messages from the controller that are still queued get their answers.
    bool receives (const char* address, float value)
    {
        return JuceTestEnvironment::runUntil ([&]
        {
            return ! feedback.receiveUntil ([&] (auto& p) { return std::abs (floatAt (p, address) - value) < 1.0e-4f; }, 20).empty();
        });
    }

    LoopbackReceiver feedback;
    juce::OSCSender controller;
};
