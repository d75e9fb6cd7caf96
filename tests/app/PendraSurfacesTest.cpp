// Pendra surfaces in the running program: the comms start with the event
// handler, the main window polls once it is built and deletes them at quit;
// simulated surfaces on 127.0.0.1 drive the event handler and, for a Program
// surface, the programmer's attributes, with the display lines on the wire.
#include "../editors/ProgrammerFixture.h"
#include "editors/DevicesWindow.h"
#include "events/HalvixEvent.h"
#include "events/HalvixEventObserver.h"
#include "triggers/PendraComms.h"
#include "triggers/PendraLink.h"

#include "support/FakePendraSurface.h"
#include "support/PendraEventText.h"

namespace
{
constexpr int timeoutMs = 30000;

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

namespace
{
// The event handler attaches to the comms through the link, as in the program.
struct LinkedLoopbackPendra : LoopbackPendra
{
    LinkedLoopbackPendra() { PendraComms::installLink(); }
};

struct ProgramSurface : LinkedLoopbackPendra, ProgrammerFixture
{
    ProgramSurface()
    {
        EXPECT_EQ (surface.receive(), PendraPackets::makePoll());
        answer (surface, PendraSurfaceType::program);
    }

    // Reads batches of four lines until one shows these texts (each already 20
    // characters), byte for byte; the message loop runs the surface's timer meanwhile.
    bool showsDisplay (std::array<const char*, 4> texts)
    {
        std::array<std::vector<juce::uint8>, 4> expected;
        for (int i = 0; i < 4; ++i)
            expected[(size_t) i] = FakePendraSurface::displayLine (i, texts[(size_t) i]);

        std::array<std::vector<juce::uint8>, 4> batch;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            MessageLoop::runFor (5);
            if (surface.socket.waitUntilReady (true, 0) != 1)
                continue;
            auto packet = surface.receive();
            if (packet.size() != 41)
                continue;
            batch[(size_t) std::min<int> (packet[7], 3)] = packet;
            if (packet[7] == 3 && batch == expected)
                return true;
        }
        lastBatch = batch;
        return false;
    }

    void turn (int encoder, bool up, std::initializer_list<std::pair<int, juce::uint8>> pressedBits = {})
    {
        const juce::uint8 movement = up ? 200 : 1;
        press (surface, with (pressedBits, { { 25 + encoder, movement } }));
    }

    AttributeProxy* rgbOf (int fixtureIndex) { return panel().getAttributePanel().getFixtures().at ((size_t) fixtureIndex)->rgb; }

    FakePendraSurface& surface = pollTarget;
    std::array<std::vector<juce::uint8>, 4> lastBatch;
};

constexpr const char* blank = "                    ";

// The recorded values of the selection's tweak in the working look for an attribute.
std::vector<std::pair<int, int>> recordedValues (ProgrammerPanel& panel, AttributeProxy* attribute)
{
    std::vector<std::pair<int, int>> values;
    const auto expected = panel.getAttributeChannelValues (attribute);
    for (auto& value : panel.findTweakOfSelection().getAttributeValues())
        for (auto& [channel, level] : expected)
            if (value.getChannel() == channel)
                values.emplace_back (value.getChannel(), value.getValue());
    return values;
}
} // namespace

TEST_F (ProgramSurface, encodersKeysAndDisplayDriveTheProgrammer)
{
    EXPECT_TRUE (showsDisplay ({ "Lumetra 1.9.4       ", "Connected!          ", blank, blank }));

    openProgrammer();
    select ({ 1 }); // dimmer, red, green, blue, strobe from channel 0
    EXPECT_TRUE (showsDisplay ({ "Dimmer: 0           ", "Red: 0              ", "Green: 0            ", blank }));

    // Encoder 2 is green at index 0: five up, recorded once with the timer.
    turn (2, true);
    EXPECT_TRUE (showsDisplay ({ "Dimmer: 0           ", "Red: 0              ", "Green: 5            ", blank }));
    EXPECT_EQ (output (2), 5);
    EXPECT_EQ (recordedValues (panel(), rgbOf (0)), panel().getAttributeChannelValues (rgbOf (0)));

    // Its own fine key: one down.
    turn (2, false, { { 6, 0x02 } });
    EXPECT_TRUE (showsDisplay ({ "Dimmer: 0           ", "Red: 0              ", "Green: 4            ", blank }));
    EXPECT_EQ (output (2), 4);

    // Attribute forward held over two packets steps once; back at index 0 does nothing.
    press (surface, with ({ { 6, 0x10 } }));
    press (surface, with ({ { 6, 0x10 } }));
    EXPECT_TRUE (showsDisplay ({ "Red: 0              ", "Green: 4            ", "Blue: 0             ", blank }));
    turn (0, true); // red
    EXPECT_TRUE (showsDisplay ({ "Red: 5              ", "Green: 4            ", "Blue: 0             ", blank }));
    EXPECT_EQ (output (1), 5);

    // A key press reaches the event handler.
    SurfaceEvents seen;
    press (surface, with ({ { 14, 0x80 } }));
    ASSERT_TRUE (seen.waitFor (1));
    EXPECT_EQ (seen.events, juce::StringArray ("7:1:0 k{0,0,1}"));

    // Closing the programmer clears the display.
    closeDevicesWindow();
    delete programmerWindow;
    EXPECT_TRUE (showsDisplay ({ blank, blank, blank, blank }));
}

TEST_F (ProgramSurface, eachFixtureStepsItsOwnItemAndAPatchReloadDropsThem)
{
    openProgrammer();
    select ({ 1, 3 }); // a colour par and a spot: item 1 is red on one and pan on the other
    EXPECT_TRUE (showsDisplay ({ "Dimmer: 0           ", "Red: 0              ", "Green: 0            ", blank }));

    press (surface, with ({ { 6, 0x10 } }));
    press (surface, with ({}));
    EXPECT_TRUE (showsDisplay ({ "Red: 0              ", "Green: 0            ", "Blue: 0             ", blank }));

    turn (0, true);
    EXPECT_TRUE (showsDisplay ({ "Red: 5              ", "Green: 0            ", "Blue: 0             ", blank }));
    auto* spotFixture = panel().getAttributePanel().getFixtures().at (1);
    EXPECT_EQ (output (1), 5);
    EXPECT_EQ (output (spotFixture->startChannel + spotFixture->position->pan), 5);

    // Forward past the last item of the par (five items): blank lines, encoders change nothing.
    for (int i = 0; i < 4; ++i)
    {
        press (surface, with ({ { 6, 0x10 } }));
        press (surface, with ({}));
    }
    EXPECT_TRUE (showsDisplay ({ blank, blank, blank, blank }));

    // A reload deletes the proxies: the surface lets go of them first.
    FixtureProxyFactory::getInstance()->reload();
    EXPECT_TRUE (showsDisplay ({ blank, blank, blank, blank }));
    SurfaceEvents seen;
    turn (0, true);
    press (surface, with ({ { 14, 0x80 } })); // read after the turn
    ASSERT_TRUE (seen.waitFor (1));
    EXPECT_EQ (output (1), 5);
}
