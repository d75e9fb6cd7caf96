// Buttons worked by the input events no mapping took: keys, MIDI notes and
// controllers (latching or not), radio groups stepping on one shared trigger,
// Pendra page changes; the MIDI feedback of note and controller triggers; and
// the OSC run addresses on a loopback port.
#include "ShowControlFixture.h"
#include "app/LoopbackReceiver.h"
#include "core/KeyStroke.h"
#include "showcontrol/SubmasterStrip.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

#include <juce_osc/juce_osc.h>

#include <cstring>

namespace
{
// Sets up seven buttons and their triggers with rows of SQL, then checks what switches them and
// what they send back. Each test opens a show with these rows, feeds events in and compares button
// states, tab indexes, output levels or sent messages. Key and MIDI events go straight to the
// grid's eventReceived, one page test goes through the event handler's queue, and the OSC test
// uses UDP sockets. Steps listed in a table start from the state the step before them left, so
// their order matters.
const juce::String f5 (KeyStroke::F5Key), f6 (KeyStroke::F5Key + 1), f7 (KeyStroke::F5Key + 2);

// 0 look 1 on F5; 1 look 2 momentary on F6; 2 look 3 momentary on note 60; 3 look 1 on controller 16;
// 4, 5, 6 looks 1, 2, 3 in radio group 1, all on F7.
const juce::String triggersSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, RadioGroup, Momentary) VALUES"
    " (1, 1, -1, 0, 0, 0), (2, 2, -1, 1, 0, 1), (3, 3, -1, 2, 0, 1), (4, 1, -1, 3, 0, 0),"
    " (5, 1, -1, 4, 1, 0), (6, 2, -1, 5, 1, 0), (7, 3, -1, 6, 1, 0);"
    "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES"
    " (1, 1, '" + f5 + ":0'), (2, 1, '" + f6 + ":0'), (3, 2, '144:60:127'), (4, 2, '176:16:127'),"
    " (5, 1, '" + f7 + ":0'), (6, 1, '" + f7 + ":0'), (7, 1, '" + f7 + ":0');";

// The key is built without modifiers, matching the ":0" that ends the key triggers' Params.
HalvixEventKbd key (const juce::String& code, bool down) { return HalvixEventKbd (KeyStroke (code.getIntValue()), down); }
// The status byte carries the channel in its low four bits, so 0xB0 is a controller on the first
// MIDI channel and 0xB1 the same on the second.
HalvixEventMidi midi (int status, int data1, int data2) { return HalvixEventMidi (juce::MidiMessage (status, data1, data2)); }

struct ButtonTriggers : ShowControlFixture
{
    // Gives the toggle states in the order of the indices, so that one comparison covers several
    // buttons and also catches a neighbour that switched by mistake.
    std::vector<bool> states (std::initializer_list<int> indices)
    {
        std::vector<bool> s;
        for (int i : indices)
            s.push_back (button (i).getToggleState());
        return s;
    }
};
} // namespace

TEST_F (ButtonTriggers, keysToggleOnTheirPressAndMomentaryButtonsFollowTheKey)
{
    open (triggersSql);
    struct Step { HalvixEventKbd event; bool on0, on1; bool kept; };
    // F5 turns button 0 on with one press and off with the next, while button 1 is on just between
    // the press and release of F6. The shift and ctrl presses are two more toggles of button 0:
    // on, then off.
    const Step steps[] = {
        { key (f5, true), true, false, true },
        { key (f5, false), true, false, true }, // a release never toggles a second time
        { key (f5, true), false, false, true },
        { key (f6, true), false, true, true },
        { key (f6, false), false, false, true },
        // A trigger learned without modifiers fires while shift or ctrl is held.
        { HalvixEventKbd (KeyStroke (f5.getIntValue(), KeyStroke::shiftModifier), true), true, false, true },
        { HalvixEventKbd (KeyStroke (f5.getIntValue(), KeyStroke::ctrlModifier), true), false, false, true },
        { HalvixEventKbd (KeyStroke ('a'), true), false, false, false },
    };
    for (auto& s : steps)
    {
        SCOPED_TRACE (s.event.key.getTextDescription() + (s.event.isDown ? " down" : " up"));
        // eventReceived returns false for an event the grid took and true for one it leaves to
        // others, hence the negation. The unbound 'a' is the one step that returns true.
        EXPECT_EQ (grid().eventReceived (s.event), ! s.kept);
        EXPECT_EQ (states ({ 0, 1 }), (std::vector<bool> { s.on0, s.on1 }));
    }
    // The ctrl press left button 0 off, so the channel of look 1 has to come back down to 0.
    EXPECT_TRUE (outputReaches (0, 0));
}

TEST_F (ButtonTriggers, midiNotesFollowOrLatchAndControllersToggleAbove64)
{
    // The two flags are buttons 2 (note 60) and 3 (controller 16) after the event.
    struct Step { HalvixEventMidi event; bool on2, on3; };
    struct Case { const char* latching; std::vector<Step> steps; };
    // A note-on with velocity 0 counts as a release. Velocity 100 matches the stored 144:60:127,
    // so the last number is not compared for equality. For the controller, 100 toggles button 3
    // on, 30 changes nothing and 127 toggles it off; the same controller on another channel is
    // ignored. With latching "1" the release leaves button 2 on and the second press turns it off,
    // although the button is momentary.
    const Case cases[] = {
        { "0", { { midi (0x90, 60, 100), true, false }, { midi (0x80, 60, 0), false, false },
                 { midi (0x90, 60, 90), true, false }, { midi (0x90, 60, 0), false, false },
                 { midi (0xB0, 16, 100), false, true }, { midi (0xB0, 16, 30), false, true },
                 { midi (0xB0, 16, 127), false, false }, { midi (0xB1, 16, 127), false, false } } },
        { "1", { { midi (0x90, 60, 100), true, false }, { midi (0x80, 60, 0), true, false },
                 { midi (0x90, 60, 100), false, false } } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.latching);
        open (triggersSql + "INSERT INTO Things (Name, Value) VALUES ('MidiLatching', '" + c.latching + "');");
        for (auto& s : c.steps)
        {
            grid().eventReceived (s.event);
            EXPECT_EQ (states ({ 2, 3 }), (std::vector<bool> { s.on2, s.on3 })) << s.event.toTriggerString();
        }
        // The next case opens its own window with another MidiLatching value, so this one has to
        // go first.
        deleteWindow();
    }
}

TEST_F (ButtonTriggers, oneTriggerSharedByARadioGroupStepsThroughItsButtons)
{
    open (triggersSql);
    // The fourth press, after the last button, turns the whole group off, and the fifth starts
    // again at the first.
    const std::vector<bool> expected[] = { { true, false, false }, { false, true, false }, { false, false, true },
                                           { false, false, false }, { true, false, false } };
    for (auto& e : expected)
    {
        EXPECT_TRUE (grid().eventReceived (key (f7, true))) << "a group's trigger is offered on";
        // The states are compared after the release, so a release that stepped the group as well
        // would fail here.
        grid().eventReceived (key (f7, false));
        EXPECT_EQ (states ({ 4, 5, 6 }), e);
    }
    EXPECT_TRUE (outputReaches (0, 255));
}

TEST_F (ButtonTriggers, editModeLeavesTriggersAloneAndPlaybackSurfacesTurnThePage)
{
    open (triggersSql);
    setEditMode (true);
    // In edit mode the grid returns true, as for a key it has no trigger for, and the button stays
    // off.
    EXPECT_TRUE (grid().eventReceived (key (f5, true)));
    EXPECT_FALSE (button (0).getToggleState());
    setEditMode (false);

    struct Case { int surface, page, tab; };
    // Page numbers start at 1 and tabs at 0. Surface 8 turns to page 2, tab 1; its page 9 and the
    // page 3 of surface 7 must leave that tab as it is.
    const Case cases[] = { { 8, 2, 1 }, { 8, 9, 1 }, { 7, 3, 1 }, { 8, 3, 2 }, { 8, 1, 0 } };
    for (auto& c : cases)
    {
        PendraEvent event (c.surface, PendraElementType::pageChange);
        event.page = c.page;
        grid().eventReceived (HalvixEventPendra (event));
        EXPECT_EQ (grid().getCurrentTabIndex(), c.tab) << c.surface << " page " << c.page;
    }
}

TEST_F (ButtonTriggers, aPlaybackSurfacePageChangeTurnsTheFaderStripAndTheGrid)
{
    open (triggersSql);
    auto& strip = getShowControlWindow()->getSubmasterStrip();
    auto* handler = HalvixEventHandler::getInstance();
    for (int page : { 3, 2 })
    {
        // As a surface packet arrives: queued by the comms, dispatched to every observer by the handler.
        PendraEvent event ((int) EventSource::playbackPendra, PendraElementType::pageChange);
        event.page = page;
        handler->pendraEventReceived (event);
        // Called directly so that the queued event is dispatched now, without waiting for the
        // timer.
        handler->timerCallback();
        EXPECT_EQ (strip.getCurrentTabIndex(), page - 1);
        EXPECT_EQ (grid().getCurrentTabIndex(), page - 1);
    }
}

TEST_F (ButtonTriggers, noteAndControllerTriggersGetTheButtonStateBack)
{
    std::vector<std::vector<int>> sent;
    setMidiFeedbackSink ([&] (const juce::MidiMessage& m)
                         { sent.push_back ({ m.getRawData()[0], m.getRawData()[1], m.getRawData()[2] }); });
    open (triggersSql);
    // Drops whatever was sent while the window opened, leaving just the four messages of the
    // switching below.
    sent.clear();
    for (int index : { 2, 3 })
    {
        // The buttons are switched without any MIDI input, so the messages come from the change of
        // state and are no echo of a received event.
        EventButtonPanel::switchButton (button (index), true);
        EventButtonPanel::switchButton (button (index), false);
    }
    // The status and number are those of the trigger, 144:60 and 176:16, with 127 for on and 0 for
    // off.
    const std::vector<std::vector<int>> expected { { 0x90, 60, 127 }, { 0x90, 60, 0 }, { 0xB0, 16, 127 }, { 0xB0, 16, 0 } };
    EXPECT_EQ (sent, expected);
}

TEST_F (ButtonTriggers, oscRunAddressesSwitchButtonsAndAnEmptyOneIsAnsweredDark)
{
    LoopbackReceiver controller;
    juce::DatagramSocket probe (false); // a free port for the receiver
    // Binding to port 0 lets the system pick a free port. The probe must be shut down before the
    // show opens, or the receiver could not bind that port.
    probe.bindToPort (0, "127.0.0.1");
    const int freePort = probe.getBoundPort();
    probe.shutdown();
    open (triggersSql + "INSERT INTO Things (Name, Value) VALUES ('OscOn', '1'), ('OscIn', '" + juce::String (freePort) + "'), ('OscOut', '"
          + juce::String (controller.port()) + "'), ('OscOutAdd', '127.0.0.1');");
    const int port = HalvixEventHandler::getInstance()->getOscPort();
    ASSERT_GT (port, 0);
    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));

    // The feedback a controller receives: the address and the float argument (the message's last four bytes).
    auto feedback = [&] (const juce::String& address, float value)
    {
        // OSC sends a float as four big-endian bytes, so the expected value is compared by its
        // bits: 1.0 is 0x3F800000.
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return JuceTestEnvironment::runUntil ([&]
        {
            return ! controller.receiveUntil ([&] (const std::vector<juce::uint8>& p)
            {
                const auto* text = (const char*) p.data();
                // The size is checked first because the last four bytes are read from size minus
                // 4, and strnlen keeps the address from being read past the end of the packet.
                return p.size() >= 8 && juce::String::fromUTF8 (text, (int) strnlen (text, p.size())) == address
                       && juce::ByteOrder::bigEndianInt (p.data() + p.size() - 4) == bits;
            }, 20).empty();
        });
    };

    // The labels and states of every button sent while the window opened are read first.
    controller.receiveUntil ([] (auto&) { return false; }, 500);

    // The numbers in the address start at 1, so 1/1/1 is button 0.
    ASSERT_TRUE (sender.send ("/sc/btn/run/1/1/1", 1.0f));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return button (0).getToggleState(); }));
    EXPECT_TRUE (outputReaches (0, 255));
    EXPECT_TRUE (feedback ("/sc/btn/run/1/1/1", 1.0f));

    ASSERT_TRUE (sender.send ("/sc/btn/run/1/1/1", 0.0f));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! button (0).getToggleState(); }));
    EXPECT_TRUE (feedback ("/sc/btn/run/1/1/1", 0.0f));

    // The answer is 0.0 although 1.0 was sent, since there is no button here to switch on.
    ASSERT_TRUE (sender.send ("/sc/btn/run/2/5/5", 1.0f)); // page 2 is empty
    EXPECT_TRUE (feedback ("/sc/btn/run/2/5/5", 0.0f));
}
