/*
 * Sends keys, MIDI messages and surface events into the one HalvixEventHandler and checks which
 * remote actions run and what is left for observers. Input waits in the handler until
 * timerCallback(), which the tests mostly call themselves so that dispatch happens at a known
 * point. An event that matches an action mapping is taken and reaches the fake targets; otherwise
 * it is offered to the observers, newest first. The fixture puts fake MIDI, surface and target
 * objects in place before the handler exists and deletes the handler before they go. Mappings and
 * targets are static, so they are set through the class and not through the instance.
 */
#include "triggers/CommandLineTarget.h"
#include "events/DirectControlTarget.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/MainWindowTarget.h"
#include "triggers/PendraLink.h"
#include "events/RemoteActionTargets.h"
#include "triggers/ShowControlTarget.h"

#include "core/ConsoleLog.h"
#include "database/EventMappingModel.h"
#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "support/MessageLoopEnvironment.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace
{
// Records what the remote actions do to the windows and the engine.
class FakeTargets : public CommandLineTarget,
                    public MainWindowTarget,
                    public ShowControlTarget,
                    public DirectControlTarget
{
public:
    // One list for all the target interfaces, so a comparison checks the order of calls across
    // them as well as their values. Numbers are written with two decimals: a level of 127.5 reads
    // "grand master 127.50".
    juce::StringArray calls;
    // Kept apart from calls, so a test can show that the show control actions did nothing while
    // direct control still worked.
    juce::StringArray directControl;

    void appendToCommandLine (const juce::String& text) override { calls.add ("type " + text); }
    void focusCommandLine() override { calls.add ("focus"); }
    void toggleWindowForAction (int action) override { calls.add ("toggle " + juce::String (action)); }
    void resetWindowLayout() override { calls.add ("reset layout"); }
    void submasterRunPause (int n) override { calls.add ("run/pause " + juce::String (n)); }
    void submasterNext (int n) override { calls.add ("next " + juce::String (n)); }
    void submasterPrevious (int n) override { calls.add ("previous " + juce::String (n)); }
    void setGrandMaster (double level) override { calls.add ("grand master " + juce::String (level, 2)); }
    void setSpeedPercent (double percent) override { calls.add ("speed " + juce::String (percent, 2)); }
    void setTempoBpm (double bpm) override { calls.add ("tempo " + juce::String (bpm, 2)); }
    void tapTempo() override { calls.add ("tap"); }
    void resyncFx() override { calls.add ("resync"); }
    void resetOutput() override { calls.add ("reset output"); }
    void setDirectControl (const juce::String& list, float level) override
    {
        directControl.add ("set '" + list + "' " + juce::String (level, 2));
    }
    void cancelDirectControl (const juce::String& list) override { directControl.add ("cancel '" + list + "'"); }
};

// Writes down every event offered to it; keeps it or passes it on.
class RecordingObserver : public HalvixEventObserver
{
public:
    explicit RecordingObserver (bool keep = true) : keeps (keep) {}

    // The text is recorded before onEvent runs, so a callback finds the current event as the last
    // entry of seen. Keys are written with their modifiers, MIDI and surface events as their
    // trigger strings.
    bool eventReceived (const HalvixEvent& event) override
    {
        if (auto* k = dynamic_cast<const HalvixEventKbd*> (&event))
            seen.add ((k->isDown ? "press " : "release ") + k->key.getTextDescription());
        else if (auto* m = dynamic_cast<const HalvixEventMidi*> (&event))
            seen.add ("midi " + m->toTriggerString());
        else if (auto* p = dynamic_cast<const HalvixEventPendra*> (&event))
            seen.add ("pendra " + p->toTriggerString());
        if (onEvent)
            onEvent();
        // True passes the event on to the next older observer, false ends the offer here, hence
        // the negation.
        return ! keeps;
    }

    bool keeps;
    juce::StringArray seen;
    // Runs in the middle of the handler's dispatch, which lets a test remove observers or reload
    // mappings while an event is being offered.
    std::function<void()> onEvent;
};

// Stands in for the system's MIDI inputs. It delivers no messages: tests hand those to the handler
// directly, and this class only tracks which inputs exist, which are enabled and which have a
// callback.
class FakeMidiPort : public MidiInputPort
{
public:
    juce::Array<juce::MidiDeviceInfo> devices;
    // Set by the test as the user's choice of inputs; listened below is the handler's response to
    // it. Both hold device identifiers, not names.
    std::set<juce::String> enabled;
    // An identifier is here from addCallback until removeCallback. Being a set, it does not show
    // whether an input was added twice.
    std::set<juce::String> listened;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return devices; }
    bool isEnabled (const juce::String& id) override { return enabled.count (id) != 0; }
    void addCallback (const juce::String& id, juce::MidiInputCallback*) override { listened.insert (id); }
    void removeCallback (const juce::String& id, juce::MidiInputCallback*) override { listened.erase (id); }
};

class FakePendraLink : public PendraLink
{
public:
    PendraObserver* attached = nullptr;
    void attach (PendraObserver* o) override { attached = o; }
    // Only the observer that is attached can clear the link, so a late detach by another one would
    // leave the current one in place.
    void detach (PendraObserver* o) override { if (attached == o) attached = nullptr; }
};

juce::MidiMessage cc (int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

// A key event with one pressed key. Its trigger string is surface, element type, page and index:
// surfaceKey (8, 1, 10) reads "8:1:1:10".
PendraEvent surfaceKey (int surface, int page, int index)
{
    PendraEvent e (surface, PendraElementType::key);
    e.keys.push_back ({ page, index, 1 });
    return e;
}

// A fader event with one fader. The level covers 0 to 255 and is not part of the trigger: surface
// 8, page 1, index 3 matches a row "8:2:1:3" at any level.
PendraEvent surfaceFader (int surface, int page, int index, juce::uint8 level)
{
    PendraEvent e (surface, PendraElementType::fader);
    e.faders.push_back ({ page, index, level });
    return e;
}

// GoogleTest builds a new fixture for each test, so the recorded calls, rows and held keys start
// empty. No target is registered until a test asks for it, which leaves the closed-window cases
// testable.
class HalvixEventHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both fakes must be in place before getInstance(), because the handler attaches itself to
        // the surface link when it is created.
        PendraLink::install (&pendraLink);
        MidiInputPort::install (&midiPort);
        handler = HalvixEventHandler::getInstance();
        // The handler asks this reader whether a key is still down, in place of the real keyboard.
        // A test that wants a key held must put its code in keysHeld before the press, or the next
        // check would count it as released.
        handler->setKeyStateReader ([this] (int code) { return keysHeld.count (code) != 0; });
        // The fixture's observer is the oldest, so it sees only what observers added later pass
        // on. It keeps what it gets.
        handler->addObserver (&observer);
    }

    void TearDown() override
    {
        // The handler goes first, while the fakes it detaches from and the observer and key reader
        // it points to still exist.
        HalvixEventHandler::deleteInstance();
        RemoteActionTargets::commandLine = nullptr;
        RemoteActionTargets::mainWindow = nullptr;
        RemoteActionTargets::showControl = nullptr;
        RemoteActionTargets::directControl = nullptr;
        MidiInputPort::install (nullptr);
        PendraLink::install (nullptr);
    }

    void openAllTargets()
    {
        RemoteActionTargets::commandLine = &targets;
        RemoteActionTargets::mainWindow = &targets;
        RemoteActionTargets::showControl = &targets;
        RemoteActionTargets::directControl = &targets;
    }

    // Adds one row and loads the whole list again, because loading replaces the table. Two calls
    // with the same trigger therefore give two active rows, in the order they were added.
    void map (int source, const char* event, int action, const char* param = "")
    {
        rows.push_back ({ source, event, action, param });
        HalvixEventHandler::loadActionMappings (rows);
    }

    // Declared first so that it is built before the other members and destroyed after them.
    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    LogCapture log;
    FakePendraLink pendraLink;
    FakeMidiPort midiPort;
    FakeTargets targets;
    RecordingObserver observer;
    // Key codes that count as physically down. Keys sent with postKeyPress need no entry, as they
    // are single presses with no release to follow.
    std::set<int> keysHeld;
    std::vector<EventMappingRecord> rows;
    HalvixEventHandler* handler = nullptr;
};
} // namespace

// The input is sent in the reverse of the expected order, so the result shows that the kind of
// event decides and not the time of arrival. The second tick adds nothing: the queues were
// emptied, and a posted key brings no release.
TEST_F (HalvixEventHandlerTest, dispatchesPendraThenKeysThenMidiAndAttachesToTheSurfaces)
{
    EXPECT_EQ (pendraLink.attached, handler);

    handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    handler->postKeyPress (KeyStroke ('a'));
    handler->pendraEventReceived (surfaceKey (8, 1, 10));
    handler->timerCallback();

    EXPECT_EQ (observer.seen, (juce::StringArray { "pendra 8:1:1:10", "press A", "midi 144:60:100" }));

    handler->timerCallback();
    EXPECT_EQ (observer.seen.size(), 3);
}

// Six messages leave four waiting. The value 90 for controller 7 replaces the 10 where it stood,
// so it still comes before the note sent between them. Channel 2 has its own entry for controller
// 7, seen as status 177 instead of 176.
TEST_F (HalvixEventHandlerTest, controlChangesMergePerChannelAndControllerInPlace)
{
    handler->handleIncomingMidiMessage (nullptr, cc (1, 7, 10));
    handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    handler->handleIncomingMidiMessage (nullptr, cc (1, 7, 90));
    handler->handleIncomingMidiMessage (nullptr, cc (1, 8, 5));
    handler->handleIncomingMidiMessage (nullptr, cc (2, 7, 3));
    handler->handleIncomingMidiMessage (nullptr, cc (1, 8, 6));
    EXPECT_EQ (handler->getPendingMidiCount(), 4);

    handler->timerCallback();
    EXPECT_EQ (observer.seen, (juce::StringArray { "midi 176:7:90", "midi 144:60:100", "midi 176:8:6", "midi 177:7:3" }));
}

TEST_F (HalvixEventHandlerTest, aFloodOfControlChangesFromAnotherThreadStaysBounded)
{
    std::map<juce::String, juce::String> lastSeen;
    // Keeps the last text for each channel and controller by cutting off the value: "midi
    // 176:7:90" is stored under "midi 176:7".
    observer.onEvent = [&] { auto t = observer.seen[observer.seen.size() - 1]; lastSeen[t.upToLastOccurrenceOf (":", false, false)] = t; };

    std::atomic<int> maxPending { 0 };
    std::atomic<bool> done { false };
    std::thread sender ([&]
    {
        for (int i = 0; i < 100000; ++i)
        {
            // The index walks through 2 channels times 4 controllers, so any 8 messages in a row
            // cover the 8 different pairs once each.
            handler->handleIncomingMidiMessage (nullptr, cc (1 + i % 2, 1 + (i / 2) % 4, i % 128));
            // Only this thread writes maxPending, so reading and storing it in two steps loses
            // nothing.
            maxPending = std::max (maxPending.load(), handler->getPendingMidiCount());
        }
        done = true;
    });

    // The message thread keeps dispatching on its own timer meanwhile.
    const bool finished = MessageLoop::runUntil ([&] { return done.load(); }, 60000);
    // Joined before the assertion, because ASSERT_TRUE returns from the test on failure, and
    // destroying a thread that is still joinable ends the process.
    sender.join();
    ASSERT_TRUE (finished);
    // Takes what arrived after the last timer tick, so the checks below see the final values.
    handler->timerCallback();

    // One waiting entry for each of the 8 pairs is the most that merging allows, whatever the
    // speed of the two threads.
    EXPECT_LE (maxPending.load(), 8);
    EXPECT_EQ (handler->getPendingMidiCount(), 0);
    // Every channel and controller ends at the value last sent for it.
    for (int i = 99992; i < 100000; ++i)
    {
        // The last 8 indices cover the pairs once more and so hold their final values. For i =
        // 99992 that is channel 1, controller 1, value 99992 % 128 = 24, expected as "midi
        // 176:1:24".
        const auto m = cc (1 + i % 2, 1 + (i / 2) % 4, i % 128);
        const auto text = HalvixEventMidi (m).toTriggerString();
        EXPECT_EQ (lastSeen["midi " + text.upToLastOccurrenceOf (":", false, false)], "midi " + text);
    }
}

TEST_F (HalvixEventHandlerTest, newestObserverFirstAndAKeepingObserverEndsTheOffer)
{
    // a passes events on and b keeps them. b is added last and so is asked first, which hides the
    // key from a and from the fixture's observer.
    RecordingObserver a (false), b (true);
    handler->addObserver (&a);
    handler->addObserver (&b);

    handler->postKeyPress (KeyStroke ('x'));
    handler->timerCallback();
    EXPECT_EQ (b.seen.size(), 1);
    EXPECT_EQ (a.seen.size(), 0);
    EXPECT_EQ (observer.seen.size(), 0);

    // With b passing on, the same event goes through a to the fixture's observer.
    b.keeps = false;
    handler->postKeyPress (KeyStroke ('y'));
    handler->timerCallback();
    EXPECT_EQ (a.seen, juce::StringArray { "press Y" });
    EXPECT_EQ (observer.seen, juce::StringArray { "press Y" });

    // An observer removed during an offer is not called afterwards.
    b.onEvent = [&] { handler->removeObserver (&a); };
    handler->postKeyPress (KeyStroke ('z'));
    handler->timerCallback();
    EXPECT_EQ (a.seen.size(), 1);
    EXPECT_EQ (observer.seen.size(), 2);

    // The handler outlives these local observers, so they must be off its list before the test
    // returns. The second call checks that removing one that is not registered does no harm.
    handler->removeObserver (&b);
    handler->removeObserver (&b);
}

// The framework can report a focus gain twice without a loss between; the command line
// registers on each gain and leaves on the loss, after which it must hear nothing.
TEST_F (HalvixEventHandlerTest, anObserverAddedTwiceHasOnePlaceAndOneRemovalEndsIt)
{
    RecordingObserver a (true), b (false);
    handler->addObserver (&a);
    handler->addObserver (&b);
    handler->addObserver (&a); // to the front again, not a second place
    handler->postKeyPress (KeyStroke ('x'));
    handler->timerCallback();
    EXPECT_EQ (a.seen.size(), 1);
    EXPECT_EQ (b.seen.size(), 0);

    // If the second addObserver had made a second place, a would still hear the next key and, as
    // it keeps events, b would not.
    handler->removeObserver (&a);
    handler->postKeyPress (KeyStroke ('y'));
    handler->timerCallback();
    EXPECT_EQ (a.seen.size(), 1);
    EXPECT_EQ (b.seen, juce::StringArray { "press Y" });
    handler->removeObserver (&b);
}

// A key goes down once and comes up once, however often the keyboard repeats it. The release is
// reported with the modifiers of its press, even though nothing is held by then.
TEST_F (HalvixEventHandlerTest, keysCarryTheirModifiersAndAHeldKeyIsOnePress)
{
    const KeyStroke shiftA ('A', KeyStroke::shiftModifier, 'A');

    keysHeld.insert ('A');
    // False tells the window that the handler did not use the key up, although it has noted the
    // press and will report it.
    EXPECT_FALSE (handler->keyPressed (shiftA));
    EXPECT_FALSE (handler->keyPressed (shiftA)); // the keyboard's repeat
    handler->timerCallback();
    EXPECT_EQ (observer.seen, juce::StringArray { "press shift + A" });

    keysHeld.clear();
    handler->keyStateChanged();
    handler->timerCallback();
    EXPECT_EQ (observer.seen, (juce::StringArray { "press shift + A", "release shift + A" }));

    // A release the window never reported is found on the next tick.
    keysHeld.insert (KeyStroke::F5Key);
    // No keyStateChanged() follows this press, so the tick itself has to ask the key reader and
    // notice that F5 is up. The total of four is the press and release of shift + A and of F5.
    handler->keyPressed (KeyStroke (KeyStroke::F5Key));
    keysHeld.clear();
    handler->timerCallback();
    handler->timerCallback();
    EXPECT_EQ (observer.seen.size(), 4);
    EXPECT_EQ (observer.seen[3], "release F5");
}

TEST_F (HalvixEventHandlerTest, ctrlShiftRResetsTheLayoutAndAltF4IsLeftToTheWindow)
{
    openAllTargets();
    const int ctrlShift = KeyStroke::ctrlModifier | KeyStroke::shiftModifier;

    // This combination is built in and needs no mapping. It returns true because it is used up
    // here; Alt+F4 returns false so that the window can still act on it. Neither is offered to
    // observers.
    EXPECT_TRUE (handler->keyPressed (KeyStroke ('R', ctrlShift, 0)));
    EXPECT_FALSE (handler->keyPressed (KeyStroke (KeyStroke::F4Key, KeyStroke::altModifier, 0)));
    handler->timerCallback();

    EXPECT_EQ (targets.calls, juce::StringArray { "reset layout" });
    EXPECT_EQ (observer.seen.size(), 0);
}

TEST_F (HalvixEventHandlerTest, aMappedKeyActsOncePerPressAndItsReleaseIsTakenToo)
{
    openAllTargets();
    map (EventSource::keyboard, "ctrl + P", RemoteAction::toggleProgrammerWindow);
    // A second action on the same key: both rows run, in the order they were loaded.
    map (EventSource::keyboard, "ctrl + P", RemoteAction::tapTempo);

    const KeyStroke ctrlP ('p', KeyStroke::ctrlModifier, 0);
    keysHeld.insert ('p');
    handler->keyPressed (ctrlP);
    // The key is still in keysHeld at this tick, so press and release are handled at separate
    // moments. The release runs no action and is not offered to the observer either.
    handler->timerCallback();
    keysHeld.clear();
    handler->keyStateChanged();
    handler->timerCallback();

    EXPECT_EQ (targets.calls, (juce::StringArray { "toggle 5", "tap" }));
    EXPECT_EQ (observer.seen.size(), 0);

    // Without the modifier the mapping does not match.
    handler->postKeyPress (KeyStroke ('P'));
    handler->timerCallback();
    EXPECT_EQ (targets.calls.size(), 2);
    EXPECT_EQ (observer.seen, juce::StringArray { "press P" });
}

// A slow program takes a window's keys in one batch: Escape's action must be done before
// the window is handed the key typed after it, and what was posted before goes first.
TEST_F (HalvixEventHandlerTest, aWindowsKeyActsBeforeTheNextKeyReachesAWindow)
{
    openAllTargets();
    map (EventSource::keyboard, "escape", RemoteAction::focusCommandLine);
    // Writes into the same list as the targets, so a single comparison shows whether the posted
    // key or the mapped action came first.
    observer.onEvent = [this] { targets.calls.add ("observer"); };

    handler->postKeyPress (KeyStroke ('a', 0, 'a'));
    keysHeld.insert (KeyStroke::escapeKey);
    // No timerCallback() follows. keyPressed() itself must dispatch the waiting 'A' and then run
    // the action for Escape before it returns.
    handler->keyPressed (KeyStroke (KeyStroke::escapeKey));

    EXPECT_EQ (targets.calls, (juce::StringArray { "observer", "focus" }));
    EXPECT_EQ (observer.seen, juce::StringArray { "press A" });
}

TEST_F (HalvixEventHandlerTest, aPlainKeyMappingFiresWhateverModifiersAreHeld)
{
    openAllTargets();
    map (EventSource::keyboard, "T", RemoteAction::tapTempo);
    map (EventSource::keyboard, "ctrl + P", RemoteAction::toggleProgrammerWindow);

    // A row without modifiers matches under any of them, and the case of the letter does not
    // matter. A row with modifiers needs exactly those: "ctrl + P" matches neither P alone nor
    // ctrl + shift + P. A null call means that no action is expected.
    const struct { KeyStroke key; const char* call; } cases[] = {
        { KeyStroke ('t', 0, 't'), "tap" },
        { KeyStroke ('T', KeyStroke::shiftModifier, 'T'), "tap" },
        { KeyStroke ('t', KeyStroke::ctrlModifier, 0), "tap" },
        { KeyStroke ('t', KeyStroke::ctrlModifier | KeyStroke::altModifier, 0), "tap" },
        { KeyStroke ('p', KeyStroke::ctrlModifier, 0), "toggle 5" },
        { KeyStroke ('p', 0, 'p'), nullptr },
        { KeyStroke ('P', KeyStroke::ctrlModifier | KeyStroke::shiftModifier, 0), nullptr },
    };
    for (auto& c : cases)
    {
        targets.calls.clear();
        handler->postKeyPress (c.key);
        handler->timerCallback();
        EXPECT_EQ (targets.calls, c.call != nullptr ? juce::StringArray { c.call } : juce::StringArray())
            << c.key.getTextDescription();
    }
}

TEST_F (HalvixEventHandlerTest, midiAndSurfaceMappingsBringTheirValues)
{
    openAllTargets();
    // The velocity 100 in the row plays no part in matching. The velocity that arrives becomes the
    // value of the action: 127 gives full level, 255.
    map (EventSource::midi, "144:60:100", RemoteAction::setGrandMaster);
    map (EventSource::midi, "176:7:0", RemoteAction::setSpeed);
    map (EventSource::pendra, "8:1:1:10", RemoteAction::setSpeed);
    map (EventSource::pendra, "8:1:1:11", RemoteAction::tapTempo);
    map (EventSource::pendra, "8:2:1:3", RemoteAction::setGrandMaster);

    // offered tells apart two cases without a call: an event that matched no row goes to the
    // observer, while a matched event whose action ignored its value was still taken and does not.
    // A note off counts as value 0 whatever its velocity. The surface key cases expect the row
    // written for surface 8 to match surface 9 as well, and a key to bring value 0, which setSpeed
    // turns into 10.
    struct Case { std::function<void()> send; const char* call; bool offered; };
    const Case cases[] = {
        { [&] { handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)); }, "grand master 255.00", false },
        { [&] { handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64)); }, "grand master 0.00", false },
        { [&] { handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)); }, "grand master 0.00", false },
        { [&] { handler->handleIncomingMidiMessage (nullptr, cc (1, 60, 127)); }, nullptr, true },
        { [&] { handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127)); }, nullptr, true },
        { [&] { handler->handleIncomingMidiMessage (nullptr, cc (1, 7, 127)); }, "speed 400.00", false },
        { [&] { handler->handleIncomingMidiMessage (nullptr, cc (1, 7, 0)); }, "speed 10.00", false },
        { [&] { handler->pendraEventReceived (surfaceKey (9, 1, 10)); }, "speed 10.00", false },
        { [&] { handler->pendraEventReceived (surfaceKey (8, 1, 11)); }, nullptr, false }, // value 0 taps nothing
        // A surface fader brings its level, not 0.
        { [&] { handler->pendraEventReceived (surfaceFader (8, 1, 3, 255)); }, "grand master 255.00", false },
        { [&] { handler->pendraEventReceived (surfaceFader (8, 1, 3, 51)); }, "grand master 51.00", false },
    };

    for (auto& c : cases)
    {
        targets.calls.clear();
        observer.seen.clear();
        c.send();
        handler->timerCallback();
        EXPECT_EQ (targets.calls, c.call != nullptr ? juce::StringArray { c.call } : juce::StringArray());
        EXPECT_EQ (observer.seen.size(), c.offered ? 1 : 0);
    }
}

// Bytes as an input port delivers them, cut into messages by the framework's
// reader: a status byte cutting a system-exclusive message starts a message
// that may take the next status byte as its data.
TEST_F (HalvixEventHandlerTest, aMessageWithAStatusByteAsDataIsDropped)
{
    openAllTargets();
    map (EventSource::midi, "144:60:100", RemoteAction::setGrandMaster);

    // The framework's reader calls these two functions on whatever type it is given, so a small
    // struct is enough. It passes whole messages to the handler and drops partial system-exclusive
    // data.
    struct Port
    {
        HalvixEventHandler* handler;
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& m) { handler->handleIncomingMidiMessage (nullptr, m); }
        void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
    };
    struct Case { std::vector<juce::uint8> bytes; const char* call; };
    // In the first case 0x90 cuts the system-exclusive message and takes 0x3C and 0xF7 as its
    // data; 0xF7 is no valid velocity, so nothing may run. In the third the 0xF7 closes the
    // message properly and the note after it is good. In the last, velocity 0x40 is 64, and 64 /
    // 127 * 255 is 128.50.
    const Case cases[] = {
        { { 0xF0, 0x01, 0x90, 0x3C, 0xF7 }, nullptr },
        { { 0xF0, 0x01, 0x90, 0xF7 }, nullptr },
        { { 0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x7F }, "grand master 255.00" },
        { { 0x90, 0x3C, 0x40 }, "grand master 128.50" },
    };

    for (auto& c : cases)
    {
        Port port { handler };
        // A new reader for each case, so that bytes of an unfinished message are not carried into
        // the next one.
        juce::MidiDataConcatenator reader (64);
        targets.calls.clear();
        reader.pushMidiData (c.bytes.data(), (int) c.bytes.size(), 0.0, (void*) nullptr, port);
        handler->timerCallback();
        EXPECT_EQ (targets.calls, c.call != nullptr ? juce::StringArray { c.call } : juce::StringArray());
    }
}

TEST_F (HalvixEventHandlerTest, remoteActionsApplyTheirValueRules)
{
    openAllTargets();

    struct Case { int action; const char* param; float value; juce::StringArray calls; };
    // Window toggles and submaster steps act at value 0 too. Tap, resync and output reset need
    // more than one half: 0.6 taps, 0.5 does not. Grand master is the value times 255, so 0.5
    // gives 127.50; speed runs from 10 to 400 and tempo from 60 to 187. An action number that is
    // not known does nothing and shows no box.
    const Case cases[] = {
        { RemoteAction::undefined, "", 1.0f, {} },
        { 21, "", 1.0f, {} },
        { RemoteAction::typeOnCommandLine, "12 @ 50", 1.0f, { "type 12 @ 50" } },
        { RemoteAction::focusCommandLine, "", 1.0f, { "focus" } },
        { RemoteAction::toggleLibraryWindow, "", 1.0f, { "toggle 3" } },
        { RemoteAction::toggleShowControl, "", 0.0f, { "toggle 9" } },
        { RemoteAction::submasterRunPause, "3", 1.0f, { "run/pause 3" } },
        { RemoteAction::submasterNext, "0", 0.0f, { "next 0" } },
        { RemoteAction::submasterPrevious, "9", 1.0f, { "previous 9" } },
        { RemoteAction::setGrandMaster, "", 0.5f, { "grand master 127.50" } },
        { RemoteAction::setSpeed, "", 1.0f, { "speed 400.00" } },
        { RemoteAction::setSpeed, "", 0.0f, { "speed 10.00" } },
        { RemoteAction::setTempo, "", 0.0f, { "tempo 60.00" } },
        { RemoteAction::setTempo, "", 1.0f, { "tempo 187.00" } },
        { RemoteAction::tapTempo, "", 0.6f, { "tap" } },
        { RemoteAction::tapTempo, "", 0.5f, {} },
        { RemoteAction::resyncFx, "", 1.0f, { "resync" } },
        { RemoteAction::resyncFx, "", 0.0f, {} },
        { RemoteAction::resetOutput, "", 1.0f, { "reset output" } },
        { RemoteAction::resetOutput, "", 0.5f, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.action) + " " + c.param);
        targets.calls.clear();
        // Runs the action at once, without the queue. The parameter comes before the action here,
        // the other way round from map().
        HalvixEventHandler::performAction (c.param, c.action, c.value);
        EXPECT_EQ (targets.calls, c.calls);
    }
    EXPECT_EQ (dialogs->count(), 0u);
}

TEST_F (HalvixEventHandlerTest, typingSpecialTextsPostsTheirKeys)
{
    openAllTargets();
    for (auto* text : { "<ENTER>", "<BS>", "<UP>", "<DOWN>", "<LEFT>", "<RIGHT>" })
        HalvixEventHandler::performAction (text, RemoteAction::typeOnCommandLine, 1.0f);
    // The special texts become posted key presses, so they need a tick to arrive and go through
    // the mappings and observers like typed keys. Nothing is typed on the command line target.
    handler->timerCallback();

    EXPECT_EQ (targets.calls.size(), 0);
    EXPECT_EQ (observer.seen, (juce::StringArray { "press return", "press backspace", "press cursor up",
                                                   "press cursor down", "press cursor left", "press cursor right" }));
}

TEST_F (HalvixEventHandlerTest, aSubmasterParameterThatIsNoNumberShowsTheRemoteControlError)
{
    openAllTargets();
    // Only plain digits count as a number: trailing letters, an empty text, a leading space and a
    // minus sign are refused, with one box for each call.
    for (auto* param : { "1a", "", " 1", "-1" })
        HalvixEventHandler::performAction (param, RemoteAction::submasterRunPause, 1.0f);
    // The boxes come up through the message loop and not inside performAction(). If they fail to
    // come, the wait times out and the count check below reports it.
    MessageLoop::runUntil ([&] { return dialogs->count() == 4; });

    EXPECT_EQ (targets.calls.size(), 0);
    ASSERT_EQ (dialogs->count(), 4u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Remote Control error");
    EXPECT_EQ (dialogs->boxes()[0].text, "Action parameter must contain a submaster number.\n\n"
                                         "Please edit the event from the Preferences window.");

    // A number too long for the faders reaches the window, which ignores it.
    HalvixEventHandler::performAction ("99999999999", RemoteAction::submasterNext, 1.0f);
    // The number does not fit an int and is expected to arrive as the largest one, not wrapped
    // round to some other submaster.
    EXPECT_EQ (targets.calls, juce::StringArray { "next 2147483647" });
}

TEST_F (HalvixEventHandlerTest, withShowControlClosedItsActionsDoNothingButDirectControlWorks)
{
    RemoteActionTargets::directControl = &targets;

    // Walks the action numbers from first to last, so it relies on the show control actions lying
    // within this range. Although several of them find the window closed, the log is expected to
    // hold the message once.
    for (int action = RemoteAction::submasterRunPause; action <= RemoteAction::resetOutput; ++action)
        HalvixEventHandler::performAction ("1", action, 1.0f);
    HalvixEventHandler::performAction ("1", RemoteAction::typeOnCommandLine, 1.0f);
    HalvixEventHandler::performAction ("1", RemoteAction::directControl, 1.0f);
    HalvixEventHandler::performAction ("1", RemoteAction::cancelDirectControl, 1.0f);

    EXPECT_EQ (targets.calls.size(), 0);
    EXPECT_EQ (targets.directControl, (juce::StringArray { "set '1' 1.00", "cancel '1'" }));
    EXPECT_EQ (log.lines(), (juce::StringArray { "[Event handler] The show control window is not open",
                                               "[Event handler] The command line is not open" }));
    // Gives a box that was posted to the message loop the chance to come up, so the count of 0
    // means something.
    MessageLoop::runFor (20);
    EXPECT_EQ (dialogs->count(), 0u);
}

// The engine parses the lists (tests/engine/DmxEngineMergeTest.cpp); the actions hand them over as written.
TEST_F (HalvixEventHandlerTest, directControlActionsHandTheListAndValueToTheEngine)
{
    RemoteActionTargets::directControl = &targets;

    HalvixEventHandler::performAction ("1, 2,4096", RemoteAction::directControl, 0.5f);
    // A value above 1 is handed over unchanged; it is not limited on the way. Cancelling uses only
    // the list and ignores the value.
    HalvixEventHandler::performAction ("1 2", RemoteAction::directControl, 1.7f);
    HalvixEventHandler::performAction ("3, 0, 5", RemoteAction::cancelDirectControl, 0.0f);

    EXPECT_EQ (targets.directControl,
               (juce::StringArray { "set '1, 2,4096' 0.50", "set '1 2' 1.70", "cancel '3, 0, 5'" }));
    EXPECT_TRUE (targets.calls.isEmpty());
    EXPECT_TRUE (log.lines().isEmpty());
}

TEST_F (HalvixEventHandlerTest, mappingsLoadFromTheOpenShowAndMayReloadWhileRunning)
{
    openAllTargets();
    handler->reloadSettings();
    // With no show open there is nothing to read, which must give an empty table and no error.
    EXPECT_TRUE (HalvixEventHandler::getActionMappings().empty());

    const juce::TemporaryFile show (".lsf");
    ASSERT_TRUE (createShowDatabase (show.getFile().getFullPathName()));
    // One row from a source that is not loaded and one MIDI row whose trigger cannot be read,
    // added on top of the rows a new show starts with.
    EventMappingModel().create (EventSource::audio, "x", RemoteAction::focusCommandLine, "");
    EventMappingModel().create (EventSource::midi, "garbage", RemoteAction::setSpeed, "");
    handler->reloadSettings();

    // The new show's default rows, keyboard first; other sources are left out.
    const auto& mappings = HalvixEventHandler::getActionMappings();
    ASSERT_EQ (mappings.size(), 64u);
    EXPECT_EQ (mappings.front().source, EventSource::keyboard);
    EXPECT_EQ (mappings.back().source, EventSource::pendra);

    handler->pendraEventReceived (surfaceKey (EventSource::playbackPendra, 1, 3));
    handler->postKeyPress (KeyStroke (KeyStroke::escapeKey));
    handler->postKeyPress (KeyStroke ('d', KeyStroke::ctrlModifier, 0));
    // A row that reads as no trigger never matches anything.
    handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 0, (juce::uint8) 1));
    handler->pendraEventReceived (PendraEvent (EventSource::programPendra, PendraElementType::pageChange));
    handler->timerCallback();
    // The order follows the dispatch and not only the sending: the surface key first, then the two
    // keyboard keys in the order they were posted.
    EXPECT_EQ (targets.calls, (juce::StringArray { "next 3", "focus", "toggle 4" }));
    EXPECT_EQ (observer.seen, (juce::StringArray { "pendra 7:0:0", "midi 144:0:1" }));

    // An observer (or action) that reloads the mappings mid-dispatch is safe.
    observer.onEvent = [] { HalvixEventHandler::loadActionMappings ({}); };
    targets.calls.clear();
    handler->postKeyPress (KeyStroke ('q'));
    handler->postKeyPress (KeyStroke (KeyStroke::escapeKey));
    handler->timerCallback();
    EXPECT_TRUE (targets.calls.isEmpty());
    EXPECT_TRUE (HalvixEventHandler::getActionMappings().empty());

    // The database is a shared instance, so it is closed before the temporary show file is deleted
    // and before another test expects to find no show open.
    HalvixDatabase::getInstance()->close();
    EXPECT_EQ (dialogs->count(), 0u);
}

TEST_F (HalvixEventHandlerTest, listensOnlyToEnabledMidiInputsAndSaysWhenAllAreDisabled)
{
    midiPort.devices.add ({ "Keys", "id-keys" });
    midiPort.devices.add ({ "Faders", "id-faders" });

    // Called twice on purpose: the notice comes each time the inputs are checked with all of them
    // disabled, so two are expected.
    handler->updateMidiInputs();
    handler->updateMidiInputs();
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].title, "All MIDI inputs disabled");
    EXPECT_EQ (dialogs->boxes()[0].kind, "notice"); // shown without waiting for a click
    EXPECT_TRUE (midiPort.listened.empty());

    midiPort.enabled.insert ("id-faders");
    handler->updateMidiInputs();
    EXPECT_EQ (midiPort.listened, std::set<juce::String> { "id-faders" });
    EXPECT_TRUE (log.lines().contains ("[Event handler] Listening to MIDI input 'Faders'"));
    EXPECT_TRUE (log.lines().contains ("[Event handler] Ignoring MIDI input 'Keys'"));

    midiPort.enabled.clear();
    // With no device at all there is nothing disabled to warn about. The count stays at 2, and the
    // callback on the input that disappeared is removed.
    midiPort.devices.clear();
    handler->updateMidiInputs();
    MessageLoop::runFor (20);
    EXPECT_EQ (dialogs->count(), 2u);
    EXPECT_TRUE (midiPort.listened.empty());

    midiPort.enabled.insert ("id-faders");
    midiPort.devices.add ({ "Faders", "id-faders" });
    handler->updateMidiInputs();
    // Deleting the handler must take its callbacks off the port and detach it from the surfaces.
    // TearDown() deletes it again, so deleteInstance() also has to cope with no instance being
    // there. The handler pointer must not be used after this.
    HalvixEventHandler::deleteInstance();
    EXPECT_TRUE (midiPort.listened.empty());
    EXPECT_EQ (pendraLink.attached, nullptr);
}

TEST_F (HalvixEventHandlerTest, theAlsaPortOfAFreshDeviceManagerHasNoInputEnabled)
{
    // Takes the fake port away, so the handler works with the real inputs. The check holds on a
    // machine without any MIDI device too, since it only requires that no input is reported as
    // listened to.
    MidiInputPort::install (nullptr);
    handler->updateMidiInputs();
    handler->updateMidiInputs();

    for (auto& line : log.lines())
        EXPECT_FALSE (line.contains ("Listening to MIDI input")) << line;
}
