/*
    The OSC receiver: our own UDP socket, bound to one port that it holds
    alone, and a receiving thread ("OSC receiver") that reads each datagram
    and checks it in OscPacket before anything else sees it. A packet that
    fails is dropped and counted; the count goes to the log at most once a
    second. The messages of good packets, bundles opened in order, are handed
    to the listeners on the message thread, collected so that a flood costs
    one message-thread callback per batch, not one per packet.

    connect, disconnect and the listener functions: message thread. The
    counters may be read from any thread.
*/
#pragma once

#include "triggers/OscPacket.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <memory>
#include <vector>

class OscInput : private juce::Thread,
                 private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Message thread; only messages of checked packets arrive here.
        virtual void oscMessageReceived (const juce::OSCMessage& message) = 0;
    };

    // Messages waiting for the message thread beyond this are dropped and counted.
    static constexpr std::size_t maxPendingMessages = 65536;

    OscInput();
    ~OscInput() override;

    // Closes any socket, then binds a new one to the port and starts reading.
    // False (and unbound) when the port is out of range or cannot be bound.
    bool connect (int port);
    // Stops the thread, closes the socket and forgets the messages not yet handed on.
    void disconnect();
    // The bound port; 0 while unbound.
    int getBoundPort() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    bool hasListener (Listener* listener) const;

    // Packets refused by the parser, and messages dropped because the
    // message thread fell behind, since construction.
    int64_t getInvalidPacketCount() const { return invalidPackets.load(); }
    int64_t getOverflowCount() const { return overflowMessages.load(); }

    // The receiving thread's step for one datagram (tests call it directly
    // while the input is unbound): check, then queue or count.
    void handleDatagram (const uint8_t* data, std::size_t size);

private:
    void run() override;
    void handleAsyncUpdate() override;
    void logDropsAtMostOnceASecond();

    std::unique_ptr<juce::DatagramSocket> socket;
    juce::ListenerList<Listener> listeners;

    juce::CriticalSection pendingLock;
    std::vector<OscPacket::Message> pending; // guarded by pendingLock

    std::atomic<int64_t> invalidPackets { 0 };
    std::atomic<int64_t> overflowMessages { 0 };
    // Receiving thread only: counts already logged, and when.
    int64_t invalidLogged = 0;
    int64_t overflowLogged = 0;
    int64_t lastLogMicros = 0;
    bool loggedBefore = false;

    JUCE_DECLARE_NON_COPYABLE (OscInput)
};
