/*
    The program's link to the Pendra network surfaces: a process-wide thread
    that polls for surfaces over UDP, keeps one surface model per surface
    address, hands each surface's input to its model and sends what the
    models queue (a display number or lines of text), one cycle every 10 ms.
    Surfaces are told apart by address and port, at most 32 of them, and
    each has its own outbox.

    The surface map and the outboxes are process-wide and guarded by the
    Pendra lock, which is taken before the event-queue, engine-layer and
    console locks. getInstance, deleteInstance, rescan and the observer list
    belong to the message thread; the cycle runs on the comms thread. The
    cycle reads a bounded number of datagrams and sends and paces its packets
    without the lock; it takes the lock only to hand input to the models and
    to empty the outboxes, so a flood on the surface ports never holds up a
    caller or the quit.
*/
#pragma once

#include "core/RankedLock.h"
#include "triggers/PendraModel.h"
#include "triggers/PendraObservable.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class FixtureProxy;
class PendraProgrammerTarget;

class PendraComms : public juce::Thread,
                    public PendraObservable
{
public:
    ~PendraComms() override;

    // Creates the object and starts its thread on first use (message thread).
    static PendraComms* getInstance();
    static PendraComms* getInstanceWithoutCreating();
    static void deleteInstance();

    static RankedLock& getPendraLock();

    // Makes the event handler attach to the comms through the Pendra link.
    static void installLink();

    // Forgets every surface and polls again in the next cycle.
    static void rescan();

    // Hands the programmer and its selected fixtures to every Program surface
    // (null and empty detach it). The fixtures must stay valid until the next
    // hand-in; a patch reload drops them by itself. Message thread.
    static void setProgrammerSelection (PendraProgrammerTarget* programmer, const std::vector<FixtureProxy*>& selection);

    // Outbox of the target surface, any thread; one slot each, a later request replaces one not yet sent.
    static void queueNumber (const PendraEndpoint& target, juce::uint8 value);
    static void queueDisplayLines (const PendraEndpoint& target, const juce::StringArray& lines);

    // Where the sockets bind and where the poll goes; read when the thread
    // opens its sockets. Port 0 binds an ephemeral port (tests).
    struct Settings
    {
        juce::String bindAddress { "0.0.0.0" };
        int replyPort = 3333;
        int surfacePort = 3330;
        juce::String pollAddress { "255.255.255.255" };
        int pollPort = 3330;
    };
    static void setSettings (const Settings& settings);
    static Settings getSettings();

    // Makes the model for a discovery reply; empty restores the built-in one.
    using ModelFactory = std::function<std::unique_ptr<PendraModel> (int surfaceType, const PendraEndpoint&)>;
    static void setModelFactory (ModelFactory factory);

    // The state of the sockets: open with their local ports, or failed.
    bool isConnected() const;
    bool hasFailed() const;
    int getBoundReplyPort() const;
    int getBoundSurfacePort() const;

    // The address of every known surface, in map order.
    static juce::StringArray getSurfaceKeys();
    static bool isPollRequested();
    // Replaced models not yet deleted on the message thread.
    static int getRetiredModelCount();

    // The next cycle's read fails as a broken socket's would (fault tests).
    static void injectSocketError();

    void run() override;

private:
    PendraComms();

    JUCE_DECLARE_NON_COPYABLE (PendraComms)
};
