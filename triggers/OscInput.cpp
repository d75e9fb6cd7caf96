#include "triggers/OscInput.h"

#include "core/ConsoleLog.h"
#include "core/SteadyClock.h"

#include <sys/socket.h>

namespace
{
constexpr int64_t logIntervalMicros = 1'000'000;
constexpr int waitMillis = 100; // how soon the thread sees a stop or a pending log line
constexpr int maxBatch = 1024;  // datagrams read in a row before the stop and log checks
constexpr int receiveBufferBytes = 4 * 1024 * 1024; // room for a burst (the system may give less)
} // namespace

OscInput::OscInput() : juce::Thread ("OSC receiver") {}

OscInput::~OscInput()
{
    disconnect();
}

bool OscInput::connect (int port)
{
    disconnect();

    // Port 0 would bind a port nobody configured.
    if (port < 1 || port > 65535)
        return false;

    auto s = std::make_unique<juce::DatagramSocket> (false);
    // A port that another program holds fails here instead of sharing its messages.
    s->setEnablePortReuse (false);
    if (! s->bindToPort (port))
        return false;
    const int bufferBytes = receiveBufferBytes;
    setsockopt (s->getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);

    socket = std::move (s);
    startThread();
    return true;
}

void OscInput::disconnect()
{
    if (socket != nullptr)
    {
        // The thread stops (within its wait) before its socket is closed, so it
        // never reads a handle that has been closed and handed out again.
        stopThread (10'000);
        socket.reset();
    }

    cancelPendingUpdate();
    const juce::ScopedLock sl (pendingLock);
    pending.clear();
}

int OscInput::getBoundPort() const
{
    return socket != nullptr ? socket->getBoundPort() : 0;
}

void OscInput::addListener (Listener* listener) { listeners.add (listener); }
void OscInput::removeListener (Listener* listener) { listeners.remove (listener); }
bool OscInput::hasListener (Listener* listener) const { return listeners.contains (listener); }

void OscInput::run()
{
    // Several datagrams a system call: a slot each, each as large as any datagram.
    constexpr int slots = 16;
    std::vector<uint8_t> buffer (OscPacket::maxPacketSize * slots);
    iovec parts[slots];
    mmsghdr headers[slots];
    for (int k = 0; k < slots; ++k)
    {
        parts[k] = { buffer.data() + (std::size_t) k * OscPacket::maxPacketSize, OscPacket::maxPacketSize };
        headers[k] = {};
        headers[k].msg_hdr.msg_iov = &parts[k];
        headers[k].msg_hdr.msg_iovlen = 1;
    }
    const int handle = socket->getRawSocketHandle();

    while (! threadShouldExit())
    {
        const int ready = socket->waitUntilReady (true, waitMillis);
        if (ready < 0)
            break;

        // Reads what has arrived without a wait between datagrams; an empty
        // datagram reads as 0 bytes and is refused like any bad packet.
        for (int n = 0; ready > 0 && n < maxBatch && ! threadShouldExit(); n += slots)
        {
            const int got = ::recvmmsg (handle, headers, slots, MSG_DONTWAIT, nullptr);
            if (got <= 0)
                break; // nothing more for now
            for (int k = 0; k < got; ++k)
                handleDatagram ((const uint8_t*) parts[k].iov_base, headers[k].msg_len);
        }

        logDropsAtMostOnceASecond();
    }
}

void OscInput::handleDatagram (const uint8_t* data, std::size_t size)
{
    auto result = OscPacket::parse (data, size);
    if (! result.ok())
    {
        invalidPackets.fetch_add (1);
        return;
    }
    if (result.messages.empty())
        return;

    bool wasEmpty = false;
    {
        const juce::ScopedLock sl (pendingLock);
        if (pending.size() + result.messages.size() > maxPendingMessages)
        {
            overflowMessages.fetch_add ((int64_t) result.messages.size());
            return;
        }
        wasEmpty = pending.empty();
        for (auto& m : result.messages)
            pending.push_back (std::move (m));
    }

    if (wasEmpty)
        triggerAsyncUpdate();
}

void OscInput::handleAsyncUpdate()
{
    std::vector<OscPacket::Message> batch;
    {
        const juce::ScopedLock sl (pendingLock);
        batch.swap (pending);
    }

    for (const auto& m : batch)
    {
        const auto message = m.toOscMessage();
        listeners.call ([&] (Listener& l) { l.oscMessageReceived (message); });
    }
}

void OscInput::logDropsAtMostOnceASecond()
{
    const auto invalid = invalidPackets.load();
    const auto overflow = overflowMessages.load();
    if (invalid == invalidLogged && overflow == overflowLogged)
        return;

    const auto now = getSteadyClock().nowMicros();
    if (loggedBefore && now - lastLogMicros < logIntervalMicros)
        return;

    if (invalid != invalidLogged)
        logToConsole (juce::translate ("[OSC] Dropped invalid packets: ") + juce::String (invalid - invalidLogged));
    if (overflow != overflowLogged)
        logToConsole (juce::translate ("[OSC] Dropped messages arriving faster than they are handled: ") + juce::String (overflow - overflowLogged));

    invalidLogged = invalid;
    overflowLogged = overflow;
    lastLogMicros = now;
    loggedBefore = true;
}
