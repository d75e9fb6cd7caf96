#include "triggers/PendraComms.h"

#include "core/ConsoleLog.h"
#include "triggers/PendraLink.h"
#include "triggers/PlaybackPendraModel.h"
#include "triggers/ShortcutPendraModel.h"

#include <boost/asio.hpp>

#include <atomic>
#include <map>

using boost::asio::ip::udp;

namespace
{
struct PendingNumber
{
    bool pending = false;
    PendraEndpoint target;
    juce::uint8 value = 0;
};

struct PendingDisplay
{
    bool pending = false;
    PendraEndpoint target;
    juce::StringArray lines;
};

// Everything below is guarded by the Pendra lock, except the atomics.
RankedLock pendraLock { LockRank::pendra, "Pendra" };
std::map<juce::String, std::unique_ptr<PendraModel>> surfaces;
bool pollRequested = false;
PendingNumber pendingNumber;
PendingDisplay pendingDisplay;
PendraComms::Settings settings;
PendraComms::ModelFactory modelFactory;

std::atomic<PendraComms*> instance { nullptr };
std::atomic<bool> connected { false };
std::atomic<bool> failed { false };
std::atomic<int> boundReplyPort { 0 };
std::atomic<int> boundSurfacePort { 0 };

class PendraCommsLink : public PendraLink
{
public:
    void attach (PendraObserver* observer) override { PendraComms::getInstance()->addObserver (observer); }

    void detach (PendraObserver* observer) override
    {
        if (auto* comms = PendraComms::getInstanceWithoutCreating())
            comms->removeObserver (observer);
    }
};

PendraCommsLink commsLink;

const juce::String failedText { "[Pendra handler] Failed to connect to UDP ports" };

std::optional<udp::endpoint> toAsio (const PendraEndpoint& target)
{
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address (target.address.toStdString(), ec);

    if (ec || target.port < 0 || target.port > 65535)
        return std::nullopt;

    return udp::endpoint (address, (unsigned short) target.port);
}

// A failed send loses that packet only.
void sendTo (udp::socket& socket, const juce::uint8* data, std::size_t size, const PendraEndpoint& target)
{
    if (auto endpoint = toAsio (target))
    {
        boost::system::error_code ec;
        socket.send_to (boost::asio::buffer (data, size), *endpoint, 0, ec);
    }
}

bool openSocket (udp::socket& socket, const juce::String& address, int port)
{
    boost::system::error_code ec;
    const auto bindAddress = boost::asio::ip::make_address_v4 (address.toStdString(), ec);

    if (! ec) socket.open (udp::v4(), ec);
    if (! ec) socket.set_option (boost::asio::socket_base::broadcast (true), ec);
    if (! ec) socket.bind (udp::endpoint (bindAddress, (unsigned short) port), ec);
    if (! ec) socket.non_blocking (true, ec);

    return ! ec;
}

juce::String padded (const juce::String& line)
{
    return line.substring (0, 20).paddedRight (' ', 20);
}

// The built-in model of each surface type.
std::unique_ptr<PendraModel> makeDefaultModel (int type, const PendraEndpoint& target)
{
    switch (type)
    {
        case PendraSurfaceType::playback: return std::make_unique<PlaybackPendraModel> (target);
        case PendraSurfaceType::shortcut: return std::make_unique<ShortcutPendraModel> (target);
        default:                          return std::make_unique<PendraModel> (type, target);
    }
}

void addSurface (int type, const udp::endpoint& sender)
{
    const juce::String key (sender.address().to_string());
    const PendraEndpoint target { key, (int) sender.port() };

    auto model = modelFactory ? modelFactory (type, target)
                              : makeDefaultModel (type, target);

    if (model == nullptr)
        return;

    auto& slot = surfaces[key];
    slot = std::move (model); // a second reply from one address replaces its model

    if (type == PendraSurfaceType::program)
    {
        logToConsole ("[Pendra handler] Found Brastel Program Pendra : " + key);
        PendraComms::queueDisplayLines (target, { padded ("Lumetra " LUMETRA_VERSION), padded ("Connected!"),
                                                  padded ({}), padded ({}) });
        return;
    }

    logToConsole (juce::translate (type == PendraSurfaceType::playback ? "[Pendra handler] Found Brastel Playback Pendra : "
                                                                       : "[Pendra handler] Found Brastel Shortcut Pendra : ")
                  + key);
    slot->showNumber (1);
}

void handleReply (const juce::uint8* data, std::size_t size, const udp::endpoint& sender)
{
    if (auto type = PendraPackets::parseDiscoveryReply (data, size))
        addSurface (*type, sender);
}

void handleSurfaceInput (const juce::uint8* data, std::size_t size, const udp::endpoint& sender)
{
    auto input = PendraPackets::parseSurfaceInput (data, size);

    if (! input)
        return;

    if (auto it = surfaces.find (juce::String (sender.address().to_string())); it != surfaces.end())
        it->second->handleInput (*input);
}

// Reads every waiting datagram without blocking; false when the socket cannot
// say what is waiting.
template <typename Handler>
bool drain (udp::socket& socket, Handler handle)
{
    boost::system::error_code ec;
    socket.available (ec);

    if (ec)
        return false;

    // One byte more than the buffer shows a datagram that does not fit.
    std::array<juce::uint8, PendraPackets::receiveBufferSize + 1> buffer;

    for (;;)
    {
        udp::endpoint sender;
        const auto size = socket.receive_from (boost::asio::buffer (buffer), sender, 0, ec);

        if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again)
            return true;

        if (ec || size > PendraPackets::receiveBufferSize)
            continue;

        handle (buffer.data(), size, sender);
    }
}
}

PendraComms::PendraComms()
    : juce::Thread ("HalvixPendraComms")
{
    instance = this;
    connected = false;
    failed = false;
    startThread();
}

PendraComms::~PendraComms()
{
    stopThread (1000);

    {
        const ScopedRankedLock sl (pendraLock);
        surfaces.clear();
    }

    instance = nullptr;
}

PendraComms* PendraComms::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    return new PendraComms();
}

PendraComms* PendraComms::getInstanceWithoutCreating()
{
    return instance.load();
}

void PendraComms::deleteInstance()
{
    delete instance.load();
    instance = nullptr;
}

RankedLock& PendraComms::getPendraLock()
{
    return pendraLock;
}

void PendraComms::installLink()
{
    PendraLink::install (&commsLink);
}

void PendraComms::rescan()
{
    const ScopedRankedLock sl (pendraLock);
    surfaces.clear();
    pollRequested = true;
}

void PendraComms::queueNumber (const PendraEndpoint& target, juce::uint8 value)
{
    const ScopedRankedLock sl (pendraLock);
    pendingNumber = { true, target, value };
}

void PendraComms::queueDisplayLines (const PendraEndpoint& target, const juce::StringArray& lines)
{
    const ScopedRankedLock sl (pendraLock);
    pendingDisplay = { true, target, lines };
}

void PendraComms::setSettings (const Settings& newSettings)
{
    const ScopedRankedLock sl (pendraLock);
    settings = newSettings;
}

PendraComms::Settings PendraComms::getSettings()
{
    const ScopedRankedLock sl (pendraLock);
    return settings;
}

void PendraComms::setModelFactory (ModelFactory factory)
{
    const ScopedRankedLock sl (pendraLock);
    modelFactory = std::move (factory);
}

bool PendraComms::isConnected() const { return connected; }
bool PendraComms::hasFailed() const { return failed; }
int PendraComms::getBoundReplyPort() const { return boundReplyPort; }
int PendraComms::getBoundSurfacePort() const { return boundSurfacePort; }

juce::StringArray PendraComms::getSurfaceKeys()
{
    const ScopedRankedLock sl (pendraLock);
    juce::StringArray keys;

    for (auto& [key, model] : surfaces)
        keys.add (key);

    return keys;
}

bool PendraComms::isPollRequested()
{
    const ScopedRankedLock sl (pendraLock);
    return pollRequested;
}

void PendraComms::run()
{
    logToConsole ("[Pendra handler] Started!");

    const auto config = getSettings();
    boost::asio::io_context service;
    udp::socket replySocket (service);
    udp::socket surfaceSocket (service);

    if (! openSocket (replySocket, config.bindAddress, config.replyPort)
        || ! openSocket (surfaceSocket, config.bindAddress, config.surfacePort))
    {
        failed = true;
        logToConsole (failedText);
        return; // the sockets close with their objects
    }

    boundReplyPort = replySocket.local_endpoint().port();
    boundSurfacePort = surfaceSocket.local_endpoint().port();
    connected = true;

    const PendraEndpoint pollTarget { config.pollAddress, config.pollPort };

    while (! threadShouldExit())
    {
        {
            const ScopedRankedLock sl (pendraLock);

            if (pollRequested)
            {
                pollRequested = false;
                const auto poll = PendraPackets::makePoll();
                sendTo (surfaceSocket, poll.data(), poll.size(), pollTarget);
            }

            if (pendingNumber.pending)
            {
                pendingNumber.pending = false;
                const auto packet = PendraPackets::makeNumber (pendingNumber.value);
                sendTo (surfaceSocket, packet.data(), packet.size(), pendingNumber.target);
            }
            else if (pendingDisplay.pending)
            {
                pendingDisplay.pending = false;
                auto buffer = PendraPackets::makeDisplayBatchBuffer();

                for (int i = 0; i < pendingDisplay.lines.size(); ++i)
                {
                    PendraPackets::writeDisplayLine (buffer, i, pendingDisplay.lines[i]);
                    sendTo (surfaceSocket, buffer.data(), buffer.size(), pendingDisplay.target);
                    wait (10);
                }
            }

            if (! drain (replySocket, handleReply) || ! drain (surfaceSocket, handleSurfaceInput))
            {
                connected = false;
                failed = true;
                logToConsole (failedText);
                return;
            }
        }

        wait (10);
    }

    connected = false;
}
