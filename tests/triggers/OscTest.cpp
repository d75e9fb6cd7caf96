/*
 * Tests OSC control of the show from the parsing of single messages up to real UDP traffic on the
 * loopback. In the OscTest fixture a controller socket sends to the event handler's receiver, the
 * handler acts on FakeShowControl, which notes its calls as text, and answers go through
 * OscFeedbackSender to FeedbackCatcher. Tests call switchOscOn first and mostly point
 * RemoteActionTargets::showControl at the fake themselves. Because sending and handling are
 * asynchronous, they run the message loop until a marker, an answer or a log line shows that the
 * work is done.
 */
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscControlMessage.h"
#include "triggers/OscFeedbackSender.h"
#include "events/RemoteActionTargets.h"
#include "triggers/ShowControlTarget.h"

#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "support/FakeSteadyClock.h"
#include "support/MessageLoopEnvironment.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"

#include "tests/triggers/OscPacketCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace
{
using Kind = OscControlMessage::Kind;

juce::OSCMessage floatMessage (const juce::String& address, float v)
{
    return juce::OSCMessage (juce::OSCAddressPattern (address), v);
}

// A show control window of 2 pages of 2 x 2 buttons (and snapshots) and 2 pages of 4 faders.
class FakeShowControl : public ShowControlTarget
{
public:
    juce::StringArray calls;
    // Index 0 is page 1, row 1, column 1. It is the one filled button, and no snapshot is filled,
    // so other positions take the path for empty ones.
    std::set<int> filledButtons { 0 };
    std::set<int> filledSnapshots;

    void submasterRunPause (int) override {}
    void submasterNext (int) override {}
    void submasterPrevious (int) override {}
    void setGrandMaster (double level) override { calls.add ("gm " + juce::String (level, 1)); }
    void setSpeedPercent (double percent) override { calls.add ("speed " + juce::String (percent, 1)); }
    void setTempoBpm (double bpm) override { calls.add ("tempo " + juce::String (bpm, 1)); }
    void tapTempo() override { calls.add ("tap"); }
    void resyncFx() override { calls.add ("sync"); }
    void resetOutput() override { calls.add ("reset"); }

    bool switchButton (int page, int row, int column, bool on) override
    {
        // A position outside the panel gives -1, which is not in the set, so it returns false just
        // as an empty button does. Page 2, row 2, column 2 is inside and gives (2 + 1) * 2 + 1 =
        // 7.
        const int i = OscControlMessage::gridIndex (page, row, column, 2, 2, 2);
        if (filledButtons.count (i) == 0)
            return false;
        calls.add ("button " + juce::String (i) + (on ? " on" : " off"));
        return true;
    }

    bool switchSnapshot (int page, int row, int column, bool on) override
    {
        const int i = OscControlMessage::gridIndex (page, row, column, 2, 2, 2);
        if (filledSnapshots.count (i) == 0)
            return false;
        calls.add ("snapshot " + juce::String (i) + (on ? " on" : " off"));
        return true;
    }

    void setFaderLevel (int page, int fader, double level) override
    {
        // Counts on across pages of four: page 1 fader 3 is index 2, page 2 fader 1 is index 4.
        // Positions outside give -1 and leave no call.
        const int i = OscControlMessage::faderIndex (page, fader, 2, 4);
        if (i >= 0)
            calls.add ("fader " + juce::String (i) + " " + juce::String (level, 1));
    }

    void setButtonEffectSpeed (int page, int row, int column, float v) override
    {
        // The position is noted as sent, with its digits run together: page 1, row 2, column 1
        // reads "121". No index is worked out here.
        calls.add ("button speed " + juce::String (page) + juce::String (row) + juce::String (column) + " " + juce::String (v, 2));
    }

    void setFaderEffectPhase (int page, int fader, float v) override
    {
        calls.add ("fader phase " + juce::String (page) + juce::String (fader) + " " + juce::String (v, 2));
    }
};

// Stands in for the OSC controller: collects what the feedback sender sends.
class FeedbackCatcher : private juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>
{
public:
    FeedbackCatcher()
    {
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        // Port 0 lets the system choose a free port, which port() then reports for the OscOut
        // setting.
        EXPECT_TRUE (socket.bindToPort (0, "127.0.0.1"));
        receiver.addListener (this);
        EXPECT_TRUE (receiver.connectToSocket (socket));
    }

    ~FeedbackCatcher() override
    {
        // Disconnecting comes first so that the receiver no longer reads the socket or delivers
        // messages while the listener is being taken away.
        receiver.disconnect();
        receiver.removeListener (this);
    }

    int port() const { return socket.getBoundPort(); }

    juce::StringArray received;

private:
    void oscMessageReceived (const juce::OSCMessage& m) override
    {
        juce::String text = m.getAddressPattern().toString();
        // Floats are written with three decimals, so 0.456 reads "0.456" and a dark answer
        // "0.000". A type other than float or string shows as "?", which makes a comparison fail
        // visibly.
        for (const auto& a : m)
            text << " " << (a.isFloat32() ? juce::String (a.getFloat32(), 3) : a.isString() ? a.getString() : "?");
        received.add (text);
    }

    // Declared before the receiver, which reads from it, so that it is destroyed after the
    // receiver.
    juce::DatagramSocket socket { false };
    juce::OSCReceiver receiver;
};

// A port that was free a moment ago (the receiver must bind the configured port).
// Hears of each message in the same callback as the handler: once it has, the handler is done with it.
class HandledMessages : public OscInput::Listener
{
public:
    void oscMessageReceived (const juce::OSCMessage& m) override { addresses.add (m.getAddressPattern().toString()); }
    juce::StringArray addresses;
};

// The system picks the port and the number is read while the probe is still bound. The probe
// closes on return, so the port is free but not reserved, which is why switchOscOn may need more
// than one attempt.
int freeUdpPort()
{
    juce::DatagramSocket probe (false);
    probe.setEnablePortReuse (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

class OscTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (createShowDatabase (show.getFile().getFullPathName()));
        handler = HalvixEventHandler::getInstance();
    }

    void TearDown() override
    {
        // The target is a global pointer to a member of this fixture and would dangle once the
        // fixture is gone. The handler and the sender go next, while the database and the message
        // loop still exist.
        RemoteActionTargets::showControl = nullptr;
        HalvixEventHandler::deleteInstance();
        OscFeedbackSender::deleteInstance();
        HalvixDatabase::getInstance()->close();
    }

    // OSC on, the receiver on a fresh port and the feedback to the catcher.
    void switchOscOn()
    {
        // The catcher keeps its port for the whole test, so OscOut is set once, while OscIn gets a
        // new port on each attempt. A port of 0 from the handler means that it is not listening,
        // and that drives the loop.
        ThingModel::setIntValue ("OscOn", 1);
        ThingModel::setIntValue ("OscOut", catcher.port());
        // Another test process may take the freed port before the receiver binds it: try again.
        for (int attempt = 0; attempt < 5 && handler->getOscPort() == 0; ++attempt)
        {
            ThingModel::setIntValue ("OscIn", freeUdpPort());
            handler->reloadSettings();
        }
        ASSERT_NE (handler->getOscPort(), 0);
        ASSERT_TRUE (controller.connect ("127.0.0.1", handler->getOscPort()));
    }

    void send (const juce::String& address, float v) { ASSERT_TRUE (controller.send (floatMessage (address, v))); }

    // Sends a grand master message after the others and waits until it has
    // been handled: UDP on the loopback keeps the order of one sender.
    void sendMarkerAndWait()
    {
        // The marker is seen through the fake, so showControl must point to it or the wait fails.
        // All "gm 0.0" entries are removed afterwards, so a test that checks for a grand master
        // level of its own must use another value.
        send ("/sc/gm", 0.0f);
        ASSERT_TRUE (MessageLoop::runUntil ([this] { return fake.calls.contains ("gm 0.0"); }));
        fake.calls.removeString ("gm 0.0");
    }

    bool logged (const juce::String& line) const { return log.lines().contains (line); }

    // Sends a datagram as it is, from outside the framework's OSC classes.
    void sendRaw (const std::vector<uint8_t>& bytes)
    {
        // Sent from a socket of its own because the controller can send nothing but well-formed
        // OSC. A datagram goes out whole, so the byte count must match.
        ASSERT_EQ (raw.write ("127.0.0.1", handler->getOscPort(), bytes.data(), (int) bytes.size()), (int) bytes.size());
    }

    int64_t invalidCount() { return handler->getOscInput().getInvalidPacketCount(); }

    juce::DatagramSocket raw { false };

    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    LogCapture log;
    juce::TemporaryFile show { ".lsf" };
    FakeShowControl fake;
    FeedbackCatcher catcher;
    juce::OSCSender controller;
    HalvixEventHandler* handler = nullptr;
};
} // namespace

TEST (OscControlMessageTest, readsAddressesNumbersAndTheOneFloatArgument)
{
    struct Case { juce::OSCMessage message; Kind kind; int page, row, column; };
    auto twoArgs = floatMessage ("/sc/gm", 1.0f);
    twoArgs.addFloat32 (1.0f);
    // Positions are read from their leading digits: "2x" gives 2, "b" gives 0 and "04" gives 4,
    // while a huge number stops at 1000000. Faders have no row, so row stays 0 and the fader
    // number is in column. Extra parts after "/sc/tempo" do not matter, but a missing position
    // part gives Kind::none.
    const Case cases[] = {
        { floatMessage ("/sc/gm", 1.0f), Kind::grandMaster, 0, 0, 0 },
        { floatMessage ("/sc/tempo/extra", 1.0f), Kind::tempo, 0, 0, 0 },
        { juce::OSCMessage (juce::OSCAddressPattern ("/sc/gm"), (juce::int32) 1), Kind::none, 0, 0, 0 },
        { twoArgs, Kind::none, 0, 0, 0 },
        { juce::OSCMessage (juce::OSCAddressPattern ("/sc/gm")), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/gm", std::numeric_limits<float>::quiet_NaN()), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/gm", std::numeric_limits<float>::infinity()), Kind::none, 0, 0, 0 },
        { floatMessage ("/xx/gm", 1.0f), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc", 1.0f), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/btn/run/1/2/3", 1.0f), Kind::buttonRun, 1, 2, 3 },
        { floatMessage ("/sc/btn/run/1/2", 1.0f), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/btn/walk/1/2/3", 1.0f), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/snap/run/2x/b/04", 1.0f), Kind::snapshotRun, 2, 0, 4 },
        { floatMessage ("/sc/btn/phase/1/1/99999999999999", 1.0f), Kind::buttonPhase, 1, 1, 1000000 },
        { floatMessage ("/sc/fade/run/1/3", 1.0f), Kind::faderRun, 1, 0, 3 },
        { floatMessage ("/sc/fade/run/1", 1.0f), Kind::none, 0, 0, 0 },
        { floatMessage ("/sc/fade/speed/2/4", 1.0f), Kind::faderSpeed, 2, 0, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.getAddressPattern().toString().toStdString());
        const auto m = OscControlMessage::parse (c.message);
        EXPECT_EQ (m.kind, c.kind);
        // For Kind::none the position fields are left unchecked, so callers should not rely on
        // them.
        if (c.kind != Kind::none)
        {
            EXPECT_EQ (m.page, c.page);
            EXPECT_EQ (m.row, c.row);
            EXPECT_EQ (m.column, c.column);
        }
    }
}

TEST (OscControlMessageTest, positionsOutsideThePanelNameNoElement)
{
    // The last three arguments are pages, rows and columns. Positions count from 1 and the index
    // from 0, so page 2, row 3, column 4 skips four rows of page 1 and two of its own: 6 * 5 + 3 =
    // 33.
    EXPECT_EQ (OscControlMessage::gridIndex (1, 1, 1, 3, 4, 5), 0);
    EXPECT_EQ (OscControlMessage::gridIndex (2, 3, 4, 3, 4, 5), (4 + 2) * 5 + 3);
    EXPECT_EQ (OscControlMessage::gridIndex (0, 1, 1, 3, 4, 5), -1);
    EXPECT_EQ (OscControlMessage::gridIndex (4, 1, 1, 3, 4, 5), -1);
    EXPECT_EQ (OscControlMessage::gridIndex (1, 5, 1, 3, 4, 5), -1);
    EXPECT_EQ (OscControlMessage::gridIndex (1, 1, 6, 3, 4, 5), -1);
    // Ten faders of page 1 come first, then two on page 2, which gives 12.
    EXPECT_EQ (OscControlMessage::faderIndex (2, 3, 3, 10), 12);
    EXPECT_EQ (OscControlMessage::faderIndex (1, 11, 3, 10), -1);
    EXPECT_EQ (OscControlMessage::faderIndex (1, 0, 3, 10), -1);
}

TEST (OscFeedbackSenderTest, levelTextsTruncateOrRound)
{
    // Without decimals 45.6 is cut to 45 and not rounded to 46; one decimal keeps "45.6%". NaN
    // reads as "0%".
    EXPECT_EQ (OscFeedbackSender::levelText (0.456f, 0), "45%");
    EXPECT_EQ (OscFeedbackSender::levelText (0.456f, 1), "45.6%");
    EXPECT_EQ (OscFeedbackSender::levelText (1.0f, 0), "100%");
    EXPECT_EQ (OscFeedbackSender::levelText (std::numeric_limits<float>::quiet_NaN(), 0), "0%");
}

TEST_F (OscTest, mastersFadersAndEffectsArePlayedFromTheController)
{
    switchOscOn();
    RemoteActionTargets::showControl = &fake;

    // A level of 1.0 becomes 255. The same address with an int32 leaves no call, since the
    // argument must be a float.
    send ("/sc/gm", 1.0f);
    controller.send (juce::OSCMessage (juce::OSCAddressPattern ("/sc/gm"), (juce::int32) 1));
    send ("/sc/speed", 2.0f);
    send ("/sc/tempo", 60.0f);
    // A tap of 0.5 does nothing and 1.0 counts, so two messages give one "tap".
    send ("/sc/tap", 0.5f);
    send ("/sc/tap", 1.0f);
    send ("/sc/sync", 1.0f);
    send ("/sc/reset", 1.0f);
    send ("/sc/fade/run/1/3", 1.0f);
    // Levels above 1.0 are limited: 7.0 arrives as 255, not 1785.
    send ("/sc/fade/run/2/1", 7.0f);
    send ("/sc/fade/run/1", 1.0f);
    send ("/sc/btn/speed/1/2/1", 0.25f);
    send ("/sc/fade/phase/2/4", 0.75f);
    sendMarkerAndWait();

    EXPECT_EQ (fake.calls, juce::StringArray ({ "gm 255.0", "speed 200.0", "tempo 60.0", "tap", "sync", "reset",
                                                "fader 2 255.0", "fader 4 255.0",
                                                "button speed 121 0.25", "fader phase 24 0.75" }));
    // Answers are for empty buttons and snapshots. Even the fader message without a fader number
    // gets none.
    EXPECT_TRUE (catcher.received.isEmpty());
}

TEST_F (OscTest, runMessagesSwitchButtonsAndEmptyOnesAreAnsweredDark)
{
    switchOscOn();
    RemoteActionTargets::showControl = &fake;

    // Bundles, nested too, are handled message by message in order.
    juce::OSCBundle inner;
    // The value 0.5 is not full on, so it switches the button off. The outer element comes first
    // with 1.0, so the order "on", "off" shows that the nested bundle is handled in its place.
    inner.addElement (floatMessage ("/sc/btn/run/1/1/1", 0.5f));
    juce::OSCBundle outer;
    outer.addElement (floatMessage ("/sc/btn/run/1/1/1", 1.0f));
    outer.addElement (inner);
    ASSERT_TRUE (controller.send (outer));

    send ("/sc/btn/run/1/1/2", 1.0f);  // empty
    send ("/sc/btn/run/0/1/1", 1.0f);  // no page 0
    send ("/sc/btn/run/99/1/1", 1.0f); // beyond the page count
    send ("/sc/snap/run/1/1/1", 1.0f); // no snapshot there
    sendMarkerAndWait();

    EXPECT_EQ (fake.calls, juce::StringArray ({ "button 0 on", "button 0 off" }));
    // The marker shows that the messages were handled, but the answers travel back over another
    // socket and need a wait of their own.
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return catcher.received.size() >= 4; }));
    EXPECT_EQ (catcher.received, juce::StringArray ({ "/sc/btn/run/1/1/2 0.000", "/sc/btn/run/0/1/1 0.000",
                                                      "/sc/btn/run/99/1/1 0.000", "/sc/snap/run/1/1/1 0.000" }));
}

TEST_F (OscTest, withTheShowControlWindowClosedEveryMessageIsIgnored)
{
    switchOscOn();
    // With no target the marker would never reach the fake, so a listener on the input shows when
    // both messages have been handled.
    HandledMessages handled;
    handler->getOscInput().addListener (&handled);

    send ("/sc/gm", 1.0f);
    send ("/sc/btn/run/1/1/2", 1.0f);
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return handled.addresses.size() == 2; }));

    // The window opens: an empty button is answered now.
    RemoteActionTargets::showControl = &fake;
    send ("/sc/btn/run/1/1/1", 1.0f);
    // This button is empty, so its answer also shows that the message sent before it has been
    // handled.
    send ("/sc/btn/run/2/2/2", 1.0f);
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return ! catcher.received.isEmpty(); }));
    // The listener is local to this test while the input belongs to the handler, so it has to be
    // taken off before it goes out of scope.
    handler->getOscInput().removeListener (&handled);

    EXPECT_EQ (fake.calls, juce::StringArray ({ "button 0 on" }));
    // The message to 1/1/2 came while the window was closed. It gets no answer, not even a late
    // one.
    EXPECT_EQ (catcher.received, juce::StringArray ({ "/sc/btn/run/2/2/2 0.000" }));
}

TEST_F (OscTest, feedbackGoesToTheConfiguredHostAndPortWhileOscIsOn)
{
    auto* sender = OscFeedbackSender::getInstance();
    EXPECT_FALSE (sender->isConnected()); // a new show has OSC off
    EXPECT_FALSE (sender->sendFloat ("/sc/gm", "", 1.0f));

    switchOscOn();
    EXPECT_TRUE (logged ("[OSC] OSC activated, listening to port " + juce::String (handler->getOscPort())));
    EXPECT_TRUE (logged ("[OSC] Transmitting to 127.0.0.1:" + juce::String (catcher.port())));
    // Switching OSC on reconnects the same sender object, so a pointer taken earlier stays usable.
    EXPECT_EQ (OscFeedbackSender::getInstance(), sender);
    ASSERT_TRUE (sender->isConnected());

    EXPECT_TRUE (sender->sendLevel ("/sc/gm", 0.456f, 0));
    EXPECT_TRUE (sender->sendLevel ("/sc/speed", 0.456f, 1));
    EXPECT_TRUE (sender->sendFloat ("/sc/tempo", "120.0 bpm", 120.0f));
    EXPECT_TRUE (sender->sendString ("/sc/btn/label/1/1/1", "Intro"));
    // A level goes out as two messages, the number and a text under "/label", and so does a float
    // with a text. A string is one message, so seven are due: 2 + 2 + 2 + 1.
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return catcher.received.size() >= 7; }));
    EXPECT_EQ (catcher.received, juce::StringArray ({ "/sc/gm 0.456", "/sc/gm/label 45%",
                                                      "/sc/speed 0.456", "/sc/speed/label 45.6%",
                                                      "/sc/tempo 120.000", "/sc/tempo/label 120.0 bpm",
                                                      "/sc/btn/label/1/1/1 Intro" }));

    // An address that is no OSC address goes nowhere and says so.
    EXPECT_FALSE (sender->sendString ("no address", "x"));
    EXPECT_TRUE (logged ("[OSC] Failed sending message: no address"));
}

TEST_F (OscTest, switchingOscOffStopsReceiverAndSender)
{
    switchOscOn();
    ThingModel::setIntValue ("OscOn", 0);
    handler->reloadSettings();

    EXPECT_TRUE (logged ("[OSC] OSC communication is OFF"));
    // Port 0 stands for a stopped receiver.
    EXPECT_EQ (handler->getOscPort(), 0);
    EXPECT_FALSE (OscFeedbackSender::getInstance()->isConnected());
    EXPECT_FALSE (OscFeedbackSender::getInstance()->sendFloat ("/sc/gm", "", 1.0f));
}

TEST_F (OscTest, aPortInUseIsLoggedAndTheFeedbackStillConnects)
{
    juce::DatagramSocket taken (false);
    // The socket stays open until the test ends, so the handler finds the port occupied when it
    // reloads.
    ASSERT_TRUE (taken.bindToPort (0));
    ThingModel::setIntValue ("OscOn", 1);
    ThingModel::setIntValue ("OscIn", taken.getBoundPort());
    ThingModel::setIntValue ("OscOut", catcher.port());
    handler->reloadSettings();

    EXPECT_TRUE (logged ("[Event handler] FAILED connecting to OSC port " + juce::String (taken.getBoundPort())));
    EXPECT_EQ (handler->getOscPort(), 0);
    EXPECT_TRUE (OscFeedbackSender::getInstance()->isConnected());

    // No port outside the UDP range is bound or written to.
    ThingModel::setIntValue ("OscIn", 70000);
    // UDP ports run from 1 to 65535, so 70000 lies above the range and 0 below it. Both failures
    // are logged, and the sender that was connected a moment ago must now report that it is not.
    ThingModel::setIntValue ("OscOut", 0);
    handler->reloadSettings();
    EXPECT_TRUE (logged ("[Event handler] FAILED connecting to OSC port 70000"));
    EXPECT_TRUE (logged ("[OSC] Failed to connect to 127.0.0.1:0"));
    EXPECT_FALSE (OscFeedbackSender::getInstance()->isConnected());
}

TEST_F (OscTest, everyBadPacketIsDroppedAndCountedAndTheNextGoodMessageStillActs)
{
    switchOscOn();
    RemoteActionTargets::showControl = &fake;

    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    for (const auto& c : oscPacketCases())
        if (! c.ok)
            bad.push_back ({ c.name, c.bytes });

    // Random bytes after "/", at least one of them outside printable ASCII.
    std::mt19937 rng (36);
    for (int i = 0; i < 20; ++i)
    {
        // The second byte lies between 0x80 and 0xff, so the address is bad whatever follows. The
        // bytes after it are never zero, which would end the address early.
        std::vector<uint8_t> p { '/', (uint8_t) (0x80 + rng() % 0x80) };
        for (int n = (int) (rng() % 12); n > 0; --n)
            p.push_back ((uint8_t) (1 + rng() % 255));
        do p.push_back (0); while (p.size() % 4 != 0);
        // A correct type tag and the float 1.0 follow, so the address is the one thing wrong with
        // the packet.
        p.insert (p.end(), { ',', 'f', 0x00, 0x00, 0x3f, 0x80, 0x00, 0x00 });
        bad.push_back ({ "random bytes after the slash", p });
    }

    for (const auto& [name, bytes] : bad)
    {
        SCOPED_TRACE (name);
        // Read afresh for each packet, so one that is missed or counted twice is reported under
        // its own name.
        const auto before = invalidCount();
        sendRaw (bytes);
        // The receiver reads in order: once the good message acts, the bad one was counted.
        sendMarkerAndWait();
        EXPECT_EQ (invalidCount(), before + 1);
    }
    // sendMarkerAndWait takes its own calls out again, so anything left here would come from a bad
    // packet.
    EXPECT_TRUE (fake.calls.isEmpty());
    EXPECT_TRUE (logged ("[OSC] Dropped invalid packets: 1"));

    // Good packets sent as raw bytes act as the framework's sender's do.
    for (const auto& c : oscPacketCases())
        if (c.ok && c.name == std::string ("a bundle, in order"))
            sendRaw (c.bytes);
    sendMarkerAndWait();
    EXPECT_EQ (fake.calls, juce::StringArray ({ "tap" })); // "/sc/sync" with an int32 is ignored
}

TEST_F (OscTest, droppedPacketsAreLoggedAtMostOnceASecondWithTheirCount)
{
    FakeSteadyClock clock;
    // Set before OSC is switched on, so that the time between log lines is measured on the fake
    // clock from the first packet. It stands still until the test advances it.
    setSteadyClock (&clock);
    switchOscOn();
    RemoteActionTargets::showControl = &fake;
    const auto crash = nonAsciiAddress();

    sendRaw (crash);
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return logged ("[OSC] Dropped invalid packets: 1"); }));

    for (int i = 0; i < 3; ++i)
        sendRaw (crash);
    sendMarkerAndWait();
    // The counter runs over all four packets, while the next log line covers the three since the
    // last one.
    EXPECT_EQ (invalidCount(), 4);
    // Within the second nothing more is logged; once it has passed, the count is.
    EXPECT_FALSE (logged ("[OSC] Dropped invalid packets: 3"));
    // One second in microseconds. No packet follows, so the held-back count has to be logged while
    // the message loop runs, without a new arrival to prompt it.
    clock.advance (1'000'000);
    EXPECT_TRUE (MessageLoop::runUntil ([this] { return logged ("[OSC] Dropped invalid packets: 3"); }));

    // The clock is local to this test, so the pointer to it must be reset before it goes.
    setSteadyClock (nullptr);
}

TEST (OscInputTest, messagesBeyondWhatTheMessageThreadCanTakeAreCountedNotQueued)
{
    MessageLoopEnvironment env;
    struct Counter : OscInput::Listener
    {
        void oscMessageReceived (const juce::OSCMessage&) override { ++count; }
        size_t count = 0;
    } counter;

    OscInput input;
    input.addListener (&counter);
    const auto packet = validGrandMaster();
    const auto sent = OscInput::maxPendingMessages + 10;
    // Datagrams are handed in directly, without a socket. The message loop does not run meanwhile,
    // so nothing is delivered: the queue fills up to its limit and the last ten messages are
    // counted as overflow.
    for (size_t i = 0; i < sent; ++i)
        input.handleDatagram (packet.data(), packet.size());

    EXPECT_EQ (input.getOverflowCount(), 10);
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return counter.count == OscInput::maxPendingMessages; }));
    input.removeListener (&counter);
}
