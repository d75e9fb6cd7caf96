// Pendra surfaces in the running program: the comms start with the event
// handler, the main window polls once it is built and deletes them at quit;
// simulated surfaces on 127.0.0.1 drive the event handler and, for a Program
// surface, the programmer's attributes, with the display lines on the wire.
#include "../editors/ProgrammerFixture.h"
#include "editors/DevicesWindow.h"
#include "triggers/HalvixEvent.h"
#include "triggers/HalvixEventObserver.h"
#include "triggers/PendraComms.h"
#include "triggers/PendraLink.h"

#include "support/FakePendraSurface.h"

namespace
{
constexpr int timeoutMs = 30000;

// "surface:type:page" and each list entry as "k/f/F{page,index,value}".
juce::String describe (const PendraEvent& event)
{
    juce::String text;
    text << event.surface << ":" << event.elementType << ":" << event.page;
    auto add = [&text] (const char* tag, const std::vector<PendraControl>& list)
    {
        for (auto& c : list)
            text << " " << tag << "{" << c.page << "," << c.index << "," << (int) c.value << "}";
    };
    add ("k", event.keys);
    add ("f", event.flashes);
    add ("F", event.faders);
    return text;
}

// What the event handler dispatches on the message thread.
struct SurfaceEvents : HalvixEventObserver
{
    SurfaceEvents() { HalvixEventHandler::getInstance()->addObserver (this); }
    ~SurfaceEvents() override
    {
        if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
            handler->removeObserver (this);
    }

    bool eventReceived (const HalvixEvent& event) override
    {
        if (auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event))
            events.add (describe (pendra->event));
        return true;
    }

    bool waitFor (int count) const
    {
        return MessageLoop::runUntil ([this, count] { return events.size() >= count; }, timeoutMs);
    }

    juce::StringArray events;
};

// The comms of the program on 127.0.0.1: ephemeral ports, the poll to a test socket.
struct LoopbackPendra
{
    LoopbackPendra() { PendraComms::setSettings ({ "127.0.0.1", 0, 0, "127.0.0.1", pollTarget.port() }); }
    ~LoopbackPendra()
    {
        PendraComms::deleteInstance();
        PendraLink::install (nullptr);
        PendraComms::setSettings ({});
    }

    static PendraComms& comms() { return *PendraComms::getInstanceWithoutCreating(); }

    // A surface answers the poll from its own endpoint.
    static void answer (FakePendraSurface& surface, int type)
    {
        surface.send (FakePendraSurface::discoveryReply (type), comms().getBoundReplyPort());
    }

    static void press (FakePendraSurface& surface, const PendraPackets::Input& packet)
    {
        surface.send (packet, comms().getBoundSurfacePort());
    }

    FakePendraSurface pollTarget;
};

PendraPackets::Input with (std::initializer_list<std::pair<int, juce::uint8>> pressedBits,
                           std::initializer_list<std::pair<int, juce::uint8>> bytes = {})
{
    auto packet = FakePendraSurface::idleInput();
    for (auto [byte, mask] : pressedBits)
        packet[(std::size_t) byte] &= (juce::uint8) ~mask; // active low
    for (auto [byte, value] : bytes)
        packet[(std::size_t) byte] = value;
    return packet;
}

struct PendraInTheProgram : LoopbackPendra, MainWindowFixture
{
};
} // namespace

TEST_F (PendraInTheProgram, theProgramFindsSurfacesHearsThemAndDeletesTheCommsAtQuit)
{
    mainWindow = createMainWindow();
    ASSERT_NE (PendraComms::getInstanceWithoutCreating(), nullptr) << "the event handler started the comms";
    EXPECT_EQ (comms().getObserverCount(), 1);
    EXPECT_EQ (pollTarget.receive(), PendraPackets::makePoll()) << "the built window polls";

    // The poll target is a Playback surface; a Shortcut surface answers too.
    FakePendraSurface shortcut;
    answer (pollTarget, PendraSurfaceType::playback);
    answer (shortcut, PendraSurfaceType::shortcut);
    EXPECT_EQ (pollTarget.receive(), PendraPackets::makeNumber (1));
    EXPECT_EQ (shortcut.receive(), PendraPackets::makeNumber (1));

    SurfaceEvents seen;
    press (pollTarget, with ({}));
    press (pollTarget, with ({}, { { 15, 8 } }));              // fader 0 picked up at 8
    press (pollTarget, with ({ { 6, 0x80 } }, { { 15, 8 } })); // page up
    press (shortcut, with ({}));
    press (shortcut, with ({ { 13, 0x80 } }));              // key 0
    ASSERT_TRUE (seen.waitFor (3));
    EXPECT_EQ (seen.events, (juce::StringArray { "8:2:0 F{1,0,8}", "8:0:2", "9:1:0 k{1,0,1}" }));

    // The fader's level (8 × 99 / 255 = 3) may be overtaken by the page before it leaves.
    auto number = pollTarget.receive();
    if (number == PendraPackets::makeNumber (3))
        number = pollTarget.receive();
    EXPECT_EQ (number, PendraPackets::makeNumber (2));

    deleteWindow();
    EXPECT_EQ (PendraComms::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PendraLink::get(), nullptr);
}
