#include "triggers/PendraComms.h"

#include "core/ConsoleLog.h"
#include "fixtures/FixtureProxyFactory.h"
#include "triggers/PendraLink.h"
#include "triggers/PlaybackPendraModel.h"
#include "triggers/ProgramPendraModel.h"
#include "triggers/ShortcutPendraModel.h"

#include <juce_events/juce_events.h>

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <utility>
#include <map>
#include <set>
#include <vector>

using boost::asio::ip::udp;

namespace
{
// What waits to be sent to one surface: one number and one batch of lines,
// each replacing one not yet sent. A number goes before the lines.
struct Outbox
{
    PendraEndpoint target;
    bool numberPending = false;
    juce::uint8 number = 0;
    bool linesPending = false;
    juce::StringArray lines;
};

// Surfaces are told apart by address and port: input is taken only from the
// endpoint that answered the poll.
juce::String endpointKey (const PendraEndpoint& endpoint)
{
    return endpoint.address + ":" + juce::String (endpoint.port);
}

// Unsolicited replies cannot grow the map without bound.
constexpr std::size_t maxSurfaces = 32;
constexpr std::size_t maxRefusedRemembered = 1024;

// Everything below is guarded by the Pendra lock, except the atomics.
RankedLock pendraLock { LockRank::pendra, "Pendra" };
std::map<juce::String, std::unique_ptr<PendraModel>> surfaces;
// Replaced models wait here to be deleted on the message thread, where their timers run.
std::vector<std::unique_ptr<PendraModel>> retiredModels;
std::set<juce::String> refusedSurfaces;
bool pollRequested = false;
std::map<juce::String, Outbox> outboxes;
PendraComms::Settings settings;
PendraComms::ModelFactory modelFactory;

std::atomic<PendraComms*> instance { nullptr };
std::atomic<bool> connected { false };
std::atomic<bool> failed { false };
std::atomic<bool> socketErrorInjected { false };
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

// The built-in model of each surface type.
std::unique_ptr<PendraModel> makeDefaultModel (int type, const PendraEndpoint& target)
{
    switch (type)
    {
        case PendraSurfaceType::playback: return std::make_unique<PlaybackPendraModel> (target);
        case PendraSurfaceType::shortcut: return std::make_unique<ShortcutPendraModel> (target);
        case PendraSurfaceType::program:  return std::make_unique<ProgramPendraModel> (target);
        default:                          return std::make_unique<PendraModel> (type, target);
    }
}

void deleteRetiredModels()
{
    const ScopedRankedLock sl (pendraLock);
    retiredModels.clear();
}

void addSurface (int type, const udp::endpoint& sender)
{
    const juce::String address (sender.address().to_string());
    const PendraEndpoint target { address, (int) sender.port() };
    const auto key = endpointKey (target);
    auto existing = surfaces.find (key);

    if (existing == surfaces.end() && surfaces.size() >= maxSurfaces)
    {
        if (refusedSurfaces.size() < maxRefusedRemembered && refusedSurfaces.insert (key).second)
            logToConsole (juce::translate ("[Pendra handler] Too many surfaces, ignored: ") + key);
        return;
    }

    auto model = modelFactory ? modelFactory (type, target)
                              : makeDefaultModel (type, target);

    if (model == nullptr)
        return;

    // A second reply from one surface replaces its model; the old one may
    // have a timer on the message thread, so it is deleted there.
    if (existing != surfaces.end())
    {
        retiredModels.push_back (std::move (existing->second));
        juce::MessageManager::callAsync (deleteRetiredModels);
    }

    auto& slot = surfaces[key];
    slot = std::move (model);

    if (type == PendraSurfaceType::program)
    {
        logToConsole (juce::translate ("[Pendra handler] Found Brastel Program Pendra : ") + address);

        if (auto* program = dynamic_cast<ProgramPendraModel*> (slot.get()))
            program->setDisplayLines ({ "Lumetra " LUMETRA_VERSION, "Connected!" }, true);
        return;
    }

    logToConsole (juce::translate (type == PendraSurfaceType::playback ? "[Pendra handler] Found Brastel Playback Pendra : "
                                                                       : "[Pendra handler] Found Brastel Shortcut Pendra : ")
                  + address);
    slot->showNumber (1);
}

// Datagrams taken from the sockets in one cycle, parsed before the lock is taken.
struct ReceivedDatagrams
{
    std::vector<std::pair<int, udp::endpoint>> replies;
    std::vector<std::pair<PendraPackets::Input, udp::endpoint>> inputs;
};

// A flood must not hold the cycle: at most this many datagrams per socket per cycle.
constexpr int maxDatagramsPerCycle = 256;
// Models run under the lock; a message-thread caller waits for at most this many inputs.
constexpr std::size_t inputsPerLockedRun = 32;

void handleSurfaceInput (const PendraPackets::Input& input, const udp::endpoint& sender)
{
    const PendraEndpoint from { juce::String (sender.address().to_string()), (int) sender.port() };

    if (auto it = surfaces.find (endpointKey (from)); it != surfaces.end())
        it->second->handleInput (input);
}

// Reads up to maxDatagramsPerCycle waiting datagrams without blocking. An
// error of the socket ends this read and is returned; the next cycle tries again.
template <typename Handler>
boost::system::error_code receiveWaiting (udp::socket& socket, Handler handle)
{
    boost::system::error_code ec;

    if (socketErrorInjected.exchange (false))
        return boost::asio::error::make_error_code (boost::asio::error::bad_descriptor);

    socket.available (ec);

    if (ec)
        return ec;

    // One byte more than the buffer shows a datagram that does not fit.
    std::array<juce::uint8, PendraPackets::receiveBufferSize + 1> buffer;

    for (int count = 0; count < maxDatagramsPerCycle; ++count)
    {
        udp::endpoint sender;
        const auto size = socket.receive_from (boost::asio::buffer (buffer), sender, 0, ec);

        if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again)
            return {};

        if (ec)
            return ec;

        if (size <= PendraPackets::receiveBufferSize)
            handle (buffer.data(), size, sender);
    }

    return {};
}

boost::system::error_code receiveDatagrams (udp::socket& replySocket, udp::socket& surfaceSocket, ReceivedDatagrams& received)
{
    auto error = receiveWaiting (replySocket, [&] (const juce::uint8* data, std::size_t size, const udp::endpoint& sender)
    {
        if (auto type = PendraPackets::parseDiscoveryReply (data, size))
            received.replies.emplace_back (*type, sender);
    });

    if (! error)
        error = receiveWaiting (surfaceSocket, [&] (const juce::uint8* data, std::size_t size, const udp::endpoint& sender)
        {
            if (auto input = PendraPackets::parseSurfaceInput (data, size))
                received.inputs.emplace_back (*input, sender);
        });

    return error;
}

// Hands the cycle's datagrams to the models, a few at a time under the lock.
void dispatchDatagrams (const ReceivedDatagrams& received)
{
    {
        const ScopedRankedLock sl (pendraLock);

        for (auto& [type, sender] : received.replies)
            addSurface (type, sender);
    }

    for (std::size_t first = 0; first < received.inputs.size(); first += inputsPerLockedRun)
    {
        const ScopedRankedLock sl (pendraLock);
        const auto end = std::min (received.inputs.size(), first + inputsPerLockedRun);

        for (auto i = first; i < end; ++i)
            handleSurfaceInput (received.inputs[i].first, received.inputs[i].second);
    }
}

// What one cycle sends, taken out of the outboxes under the lock and sent without it.
struct CycleOutput
{
    bool poll = false;
    std::vector<std::pair<PendraEndpoint, juce::uint8>> numbers;
    std::vector<std::pair<PendraEndpoint, juce::StringArray>> batches;
};

// Lock held. Each surface sends its number first and its lines in a later cycle.
CycleOutput takeCycleOutput()
{
    CycleOutput output;
    output.poll = std::exchange (pollRequested, false);

    for (auto it = outboxes.begin(); it != outboxes.end();)
    {
        auto& box = it->second;

        if (box.numberPending)
        {
            box.numberPending = false;
            output.numbers.emplace_back (box.target, box.number);
        }
        else if (box.linesPending)
        {
            box.linesPending = false;
            output.batches.emplace_back (box.target, std::move (box.lines));
            box.lines.clear();
        }

        if (box.numberPending || box.linesPending)
            ++it;
        else
            it = outboxes.erase (it);
    }

    return output;
}

// Lines go out 10 ms apart, line i of every batch together, so the pacing of
// a cycle does not grow with the number of surfaces. A quit ends it early.
void sendCycleOutput (udp::socket& socket, const CycleOutput& output, const PendraEndpoint& pollTarget, juce::Thread& thread)
{
    if (output.poll)
    {
        const auto poll = PendraPackets::makePoll();
        sendTo (socket, poll.data(), poll.size(), pollTarget);
    }

    for (auto& [target, number] : output.numbers)
    {
        const auto packet = PendraPackets::makeNumber (number);
        sendTo (socket, packet.data(), packet.size(), target);
    }

    std::vector<std::array<juce::uint8, PendraPackets::displayLinePacketSize>> buffers (output.batches.size(),
                                                                                         PendraPackets::makeDisplayBatchBuffer());

    for (int line = 0; ! thread.threadShouldExit(); ++line)
    {
        bool sent = false;

        for (std::size_t b = 0; b < output.batches.size(); ++b)
        {
            auto& [target, lines] = output.batches[b];

            if (line < lines.size())
            {
                PendraPackets::writeDisplayLine (buffers[b], line, lines[line]);
                sendTo (socket, buffers[b].data(), buffers[b].size(), target);
                sent = true;
            }
        }

        if (! sent)
            break;

        thread.wait (10);
    }
}

void forgetAllFixtures()
{
    const ScopedRankedLock sl (pendraLock);

    for (auto& [key, model] : surfaces)
        if (auto* program = dynamic_cast<ProgramPendraModel*> (model.get()))
            program->forgetFixtures();
}
}

PendraComms::PendraComms()
    : juce::Thread ("HalvixPendraComms")
{
    instance = this;
    connected = false;
    failed = false;
    FixtureProxyFactory::setBeforeProxiesDeleted (forgetAllFixtures);
    startThread();
}

PendraComms::~PendraComms()
{
    stopThread (1000);
    FixtureProxyFactory::setBeforeProxiesDeleted ({});

    {
        const ScopedRankedLock sl (pendraLock);
        surfaces.clear();
        retiredModels.clear();
        refusedSurfaces.clear();
        outboxes.clear(); // a new instance starts with nothing to send
        pollRequested = false;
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
    retiredModels.clear();
    refusedSurfaces.clear();
    pollRequested = true;
}

void PendraComms::setProgrammerSelection (PendraProgrammerTarget* programmer, const std::vector<FixtureProxy*>& selection)
{
    const ScopedRankedLock sl (pendraLock);

    for (auto& [key, model] : surfaces)
        if (auto* program = dynamic_cast<ProgramPendraModel*> (model.get()))
            program->setProgrammerSelection (programmer, selection);
}

void PendraComms::queueNumber (const PendraEndpoint& target, juce::uint8 value)
{
    const ScopedRankedLock sl (pendraLock);
    auto& box = outboxes[endpointKey (target)];
    box.target = target;
    box.numberPending = true;
    box.number = value;
}

void PendraComms::queueDisplayLines (const PendraEndpoint& target, const juce::StringArray& lines)
{
    const ScopedRankedLock sl (pendraLock);
    auto& box = outboxes[endpointKey (target)];
    box.target = target;
    box.linesPending = true;
    box.lines = lines;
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
        keys.add (model->getEndpoint().address);

    return keys;
}

void PendraComms::injectSocketError()
{
    socketErrorInjected = true;
}

int PendraComms::getRetiredModelCount()
{
    const ScopedRankedLock sl (pendraLock);
    return (int) retiredModels.size();
}

bool PendraComms::isPollRequested()
{
    const ScopedRankedLock sl (pendraLock);
    return pollRequested;
}

void PendraComms::run()
{
    logToConsole (juce::translate ("[Pendra handler] Started!"));

    const auto config = getSettings();
    boost::asio::io_context service;
    udp::socket replySocket (service);
    udp::socket surfaceSocket (service);

    if (! openSocket (replySocket, config.bindAddress, config.replyPort)
        || ! openSocket (surfaceSocket, config.bindAddress, config.surfacePort))
    {
        // Logged first: whoever sees the failure can also read why.
        logToConsole (juce::translate (failedText));
        failed = true;
        return; // the sockets close with their objects
    }

    boundReplyPort = replySocket.local_endpoint().port();
    boundSurfacePort = surfaceSocket.local_endpoint().port();
    connected = true;

    const PendraEndpoint pollTarget { config.pollAddress, config.pollPort };
    bool inError = false;

    while (! threadShouldExit())
    {
        // Sockets are read and packets sent without the lock: a flood or a
        // slow batch of lines never holds up a caller on the message thread.
        ReceivedDatagrams received;
        const auto error = receiveDatagrams (replySocket, surfaceSocket, received);
        dispatchDatagrams (received);

        CycleOutput output;
        {
            const ScopedRankedLock sl (pendraLock);
            output = takeCycleOutput();
        }
        sendCycleOutput (surfaceSocket, output, pollTarget, *this);

        // One line per run of errors; the thread keeps going.
        if (error && ! inError)
            logToConsole (juce::translate ("[Pendra handler] Socket error: ") + juce::String (error.message()));
        inError = static_cast<bool> (error);

        wait (10);
    }

    connected = false;
}
