// The submaster faders on real show files: levels as layer masters on the
// engine's output, cue lists with their timelines, the strip's settings,
// triggers, drops, snapshots, stop-all and the remote entry points.
#include "OscLoopback.h"
#include "ShowControlFixture.h"
#include "app/LoopbackReceiver.h"
#include "database/ShowControlModel.h"
#include "database/ThingModel.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "showcontrol/ElementKeys.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SubUpDownSlider.h"
#include "showcontrol/SubmasterStrip.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscFeedbackSender.h"
#include "events/RemoteActionTargets.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// Faders: 0 look 1 (ch 1 at 255), 1 cue list 1 (ch 3 at 200), 2 look 2 "Blue" with a
// controller and a key trigger, 4 look 3 with a note trigger; one button row, not a fader.
const char* const fadersSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
    " VALUES (1, 1, -1, 0, 0, ''), (2, -1, 1, 1, 0, ''), (3, 2, -1, 2, 0, 'Blue'), (4, 3, -1, 4, 0, ''),"
    " (5, 1, -1, 0, 1, '');"
    "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (3, 2, '176:16:0'), (3, 1, '65:0'), (4, 2, '144:60:0');";

struct SubmasterStripTest : ShowControlFixture
{
    SubmasterStrip& strip() { return getShowControlWindow()->getSubmasterStrip(); }
    ShowControlSlider& fader (int i) { return *strip().getFaders()[(size_t) i]; }
};
} // namespace

TEST_F (SubmasterStripTest, faderLevelsAreTheLayerMasterAndZeroReleasesTheLook)
{
    open (fadersSql);
    auto* layer = engine().getLookLayer (ElementKeys::faderKey (0));
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (strip().getLayer (0), layer);
    EXPECT_TRUE (layer->isStopped());
    EXPECT_EQ (fader (0).getTextFromValue (0), " Red wash") << "a look's label has a blank after the trigger text";
    EXPECT_TRUE (fader (2).label.contains (" | ")) << fader (2).label;
    EXPECT_TRUE (fader (2).label.endsWith ("\n Blue"));
    EXPECT_FALSE (fader (3).isEnabled()) << "no row at position 3";

    struct Case { double level; int master; };
    for (auto c : { Case { 255, 65535 }, Case { 1, 257 }, Case { 128, 32896 } })
    {
        SCOPED_TRACE (c.level);
        fader (0).setValue (c.level, juce::sendNotificationSync);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->getMaster() == c.master; }));
    }
    fader (0).setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (0, 255));
    EXPECT_EQ (strip().getLevelBox (0)->getTextFromValue (255), "100%");

    fader (0).setValue (0, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (0, 0));
    EXPECT_EQ (strip().getLevelBox (0)->getTextFromValue (0), "OFF");

    // The box moves its fader.
    strip().getLevelBox (0)->setValue (255, juce::sendNotificationSync);
    EXPECT_EQ (fader (0).getValue(), 255);
    EXPECT_TRUE (outputReaches (0, 255));
}

TEST_F (SubmasterStripTest, aCuelistFaderStartsWithItsTimelineAndZeroReleasesIt)
{
    open (fadersSql);
    auto* layer = strip().getLayer (1);
    ASSERT_EQ (layer, engine().getCuelistLayer (ElementKeys::faderKey (1)));
    EXPECT_EQ (fader (1).getTextFromValue (0), "Song") << "a cue list's label has no blank";

    fader (1).setValue (1, juce::sendNotificationSync);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->getMaster() == 257; }));
    EXPECT_NE (layer->getState(), layerIdle);
    EXPECT_NE (getElementTimeline (&fader (1)), nullptr);

    fader (1).setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (2, 200));

    // Saving the cue list while it plays pauses it where it is.
    showControlCuelistChanged (1);
    EXPECT_EQ (layer->getState(), layerPaused);
    EXPECT_EQ (strip().getLayer (1), layer);

    fader (1).setValue (0, juce::sendNotificationSync);
    EXPECT_EQ (getElementTimeline (&fader (1)), nullptr);
    EXPECT_TRUE (outputReaches (2, 0));
}

TEST_F (SubmasterStripTest, editedLooksAndCuelistsReloadTheirFaders)
{
    open (fadersSql);
    fader (0).setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (0, 255));

    // A raised look fader plays the edited look at its level; a lowered one stays silent.
    runSql (folder.file ("ShowControl.lsf"), "UPDATE AttributeValues SET Value = 90 WHERE TweakID = 1;"
                                             "UPDATE AttributeValues SET Value = 70 WHERE TweakID = 2;");
    showControlLookChanged (1);
    showControlLookChanged (2);
    EXPECT_TRUE (outputReaches (0, 90));
    EXPECT_EQ (fader (0).getValue(), 255);
    EXPECT_TRUE (strip().getLayer (2)->isStopped());
    EXPECT_EQ (engine().getOutput()[1], 0);

    // An idle cue list stays idle after an edit, and its fader's next rise starts it.
    auto* cuelistLayer = strip().getLayer (1);
    showControlCuelistChanged (1);
    EXPECT_EQ (cuelistLayer->getState(), layerIdle);
    fader (1).setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (2, 200)) << "the edit left nothing behind on the idle layer";

    // A playing one takes the edited look of its cue at once and holds there.
    runSql (folder.file ("ShowControl.lsf"), "UPDATE AttributeValues SET Value = 60 WHERE TweakID = 3;");
    showControlLookChanged (3);
    EXPECT_TRUE (outputReaches (2, 60));
    EXPECT_EQ (cuelistLayer->getState(), layerPaused);
    EXPECT_EQ (strip().getLayer (1), cuelistLayer);
}

TEST_F (SubmasterStripTest, anEmptyLookOrCuelistIsLoadedAnyway)
{
    open ("INSERT INTO Looks (LookID, Name, Number) VALUES (4, 'Empty', 4);"
          "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'No cues', 2);"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
          " VALUES (1, 4, -1, 0, 0, ''), (2, -1, 2, 1, 0, '');");
    ASSERT_NE (engine().getLookLayer (ElementKeys::faderKey (0)), nullptr);
    ASSERT_NE (engine().getCuelistLayer (ElementKeys::faderKey (1)), nullptr);
    EXPECT_TRUE (fader (0).isEnabled());
    EXPECT_TRUE (fader (1).isEnabled());

    for (int i : { 0, 1 })
    {
        fader (i).setValue (255, juce::sendNotificationSync);
        fader (i).setValue (0, juce::sendNotificationSync);
    }
    EXPECT_EQ (strip().reloadFadersForCuelist (2), (int) strip().getFaders().size());
    EXPECT_EQ (strip().getLayer (1)->getState(), layerIdle);
}

TEST_F (SubmasterStripTest, theSettingsChooseFadersAndPages)
{
    struct Case { const char* sql; int perPage, pages, tabDepth; };
    const Case cases[] = {
        { "", 10, 3, 30 },
        { "INSERT INTO Things (Name, Value) VALUES ('ShowControlSubmasters', '0|99');", 1, 50, 30 },
        { "INSERT INTO Things (Name, Value) VALUES ('ShowControlSubmasters', '4|1');", 4, 1, 0 },
        { "INSERT INTO Things (Name, Value) VALUES ('ShowControlSubmasters', '4|1'), ('ShowControlSubmasters', '5|2');", 10, 3, 30 },
        { "INSERT INTO Things (Name, Identifier, Value) VALUES ('SubmasterTabName', 1, 'Band');", 10, 3, 30 },
    };
    open ("");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        dialogs->answer (1);
        getShowControlWindow()->closeButtonPressed();
        auto* db = HalvixDatabase::getInstance();
        db->execQuery ("DELETE FROM Things WHERE Name IN ('ShowControlSubmasters', 'SubmasterTabName');");
        if (juce::String (c.sql).isNotEmpty())
            db->execQuery (c.sql);
        openWindow();
        EXPECT_EQ (strip().getFadersPerPage(), c.perPage);
        EXPECT_EQ (strip().getPageCount(), c.pages);
        EXPECT_EQ ((int) strip().getFaders().size(), c.perPage * c.pages);
        EXPECT_EQ (strip().getTabBarDepth(), c.tabDepth);
        if (c.pages == 3)
        {
            EXPECT_EQ (strip().getTabNames()[1], juce::String (c.sql).contains ("Band") ? "Band" : "Page 2");
        }
    }
}

TEST_F (SubmasterStripTest, triggersMoveTheirFaders)
{
    open (fadersSql);
    auto cc = [] (int value) { return HalvixEventMidi (juce::MidiMessage::controllerEvent (1, 16, value)); };
    auto note = [] (int velocity) { return HalvixEventMidi (juce::MidiMessage (0x90, 60, velocity)); };

    struct Case { const char* what; HalvixEventMidi event; int fader; double level; };
    const Case cases[] = { { "controller 127", cc (127), 2, 254 }, { "controller 0", cc (0), 2, 0 },
                           { "note on", note (100), 4, 255 }, { "note on velocity 0", note (0), 4, 0 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (strip().eventReceived (c.event)) << "a matching trigger keeps the event";
        JuceTestEnvironment::runFor (5);
        EXPECT_EQ (fader (c.fader).getValue(), c.level);
    }
    EXPECT_TRUE (strip().eventReceived (HalvixEventMidi (juce::MidiMessage::controllerEvent (1, 17, 100))));

    // A key toggles on its press and back on its release.
    const HalvixEventKbd down (KeyStroke ('A'), true), up (KeyStroke ('A'), false);
    EXPECT_FALSE (strip().eventReceived (down));
    EXPECT_EQ (fader (2).getValue(), 255);
    EXPECT_FALSE (strip().eventReceived (up));
    EXPECT_EQ (fader (2).getValue(), 0);

    // Surface faders count from 0 within pages from 1; empty faders and pages past the strip are left alone.
    PendraEvent surfaceFader ((int) EventSource::playbackPendra, PendraElementType::fader);
    surfaceFader.faders.push_back ({ 1, 0, 77 });
    EXPECT_FALSE (strip().eventReceived (HalvixEventPendra (surfaceFader)));
    JuceTestEnvironment::runFor (5);
    EXPECT_EQ (fader (0).getValue(), 77);

    PendraEvent page ((int) EventSource::playbackPendra, PendraElementType::pageChange);
    page.page = 4;
    strip().eventReceived (HalvixEventPendra (page));
    EXPECT_EQ (strip().getCurrentTabIndex(), 0);
    page.page = 2;
    strip().eventReceived (HalvixEventPendra (page));
    EXPECT_EQ (strip().getCurrentTabIndex(), 1);

    // In edit mode every event goes on.
    setEditMode (true);
    EXPECT_TRUE (strip().eventReceived (cc (127)));
}

TEST_F (SubmasterStripTest, feedbackGoesToMidiAndOscOnLoopback)
{
    LoopbackReceiver node;
    std::vector<juce::MidiMessage> sent;
    setMidiFeedbackSink ([&] (const juce::MidiMessage& m) { sent.push_back (m); });
    open (fadersSql);
    // Feedback from here on only: the opening's hundreds of labels would fill the socket.
    ThingModel::setIntValue ("OscOn", 1);
    ThingModel::setIntValue ("OscOut", node.port());
    ThingModel::setStringValue ("OscOutAdd", "127.0.0.1");
    HalvixEventHandler::getInstance()->reloadSettings();
    ASSERT_TRUE (OscFeedbackSender::getInstance()->isConnected()) << consoleText();

    struct Case { int fader; double level; int status; int data2; };
    const Case cases[] = { { 4, 1, 0x90, 0 }, { 4, 2, 0x90, 127 }, { 2, 255, 0xB0, 127 }, { 2, 100, 0xB0, 50 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        sent.clear();
        fader (c.fader).setValue (c.level, juce::sendNotificationSync);
        ASSERT_FALSE (sent.empty());
        EXPECT_EQ (sent.back().getRawData()[0], c.status);
        EXPECT_EQ (sent.back().getRawData()[2], c.data2);
    }

    fader (0).setValue (255, juce::sendNotificationSync);
    EXPECT_FALSE (node.receiveUntil ([] (auto& p) { return OscLoopback::floatAt (p, "/sc/fade/run/1/1") == 1.0f; }).empty())
        << "the first fader's level address with level / 255";
}

TEST_F (SubmasterStripTest, remoteActionsRunPauseAndStepTheFadersCuelist)
{
    open (fadersSql);
    auto* layer = strip().getLayer (1);
    ASSERT_NE (layer, nullptr);

    HalvixEventHandler::performAction ("1", 10, 1.0f);
    EXPECT_EQ (layer->getState(), layerRunning);
    HalvixEventHandler::performAction ("1", 10, 0.0f);
    EXPECT_EQ (layer->getState(), layerPaused);
    HalvixEventHandler::performAction ("1", 10, 1.0f);
    EXPECT_EQ (layer->getState(), layerRunning);
    EXPECT_EQ (fader (1).getValue(), 0) << "the actions never move the fader";

    for (const char* bad : { "1a", "", "99" })
    {
        SCOPED_TRACE (bad);
        dialogs->clear();
        HalvixEventHandler::performAction (bad, 10, 1.0f);
        JuceTestEnvironment::runFor (20);
        EXPECT_EQ (layer->getState(), layerRunning);
        EXPECT_EQ (hasBox ("Remote Control error"), juce::String (bad) != "99");
    }

    // OSC fader levels: page and fader from 1, synchronous.
    getShowControlWindow()->setFaderLevel (1, 1, 127.5);
    EXPECT_EQ (fader (0).getValue(), 128);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return engine().getLookLayer (ElementKeys::faderKey (0))->getMaster() == 128 * 257; }));
    getShowControlWindow()->setFaderLevel (4, 1, 255);
    getShowControlWindow()->setFaderLevel (1, 11, 255);
    EXPECT_EQ (fader (0).getValue(), 128);
}

TEST_F (SubmasterStripTest, stopAllAndSnapshotsSetEveryFader)
{
    open (fadersSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name) VALUES (1, 'S');"
                                    "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 1, 200);"));
    fader (2).setValue (255, juce::sendNotificationSync);
    strip().recallSnapshot (1);
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (fader (0).getValue(), 200);
    EXPECT_EQ (fader (2).getValue(), 0) << "a fader the snapshot does not name goes to 0";
    EXPECT_TRUE (outputReaches (0, 255 * 200 / 255));

    fader (1).setValue (255, juce::sendNotificationSync);
    getShowControlWindow()->resetOutput();
    EXPECT_EQ (fader (0).getValue(), 0);
    EXPECT_EQ (fader (1).getValue(), 0);
    EXPECT_EQ (strip().getLayer (1)->getState(), layerIdle);
    EXPECT_EQ (getElementTimelineCount(), 0);
    EXPECT_TRUE (outputReaches (0, 0));
}

TEST_F (SubmasterStripTest, libraryDropsFillFadersWithNewKeysAndStopAtTheLastOne)
{
    open (fadersSql + juce::String ("INSERT INTO Things (Name, Value) VALUES ('ShowControlSubmasters', '3|2');"));
    // Fader 3 (the first of page 2) is empty, fader 4 holds look 3; three cues dropped on fader 3.
    dialogs->answer (2);
    strip().dropLibraryItems ("Cue", 3, { 1, 2, 3 });
    EXPECT_TRUE (hasBox ("Overwrite sliders"));
    EXPECT_FALSE (fader (3).hasRow()) << "\"No\" assigns nothing";

    dialogs->answer (1);
    strip().dropLibraryItems ("Cue", 3, { 1, -1, 2, 3 });
    EXPECT_EQ (fader (3).lookId, 1);
    EXPECT_EQ (fader (4).lookId, 3) << "-1 skips its fader";
    EXPECT_EQ (fader (5).lookId, 2);
    EXPECT_GT (fader (3).key, ElementKeys::faderKey (3));
    EXPECT_GT (fader (5).key, fader (3).key);
    EXPECT_EQ (ShowControlModel::getAllSubmasters().size(), 6u) << "nothing written past the last fader";

    fader (5).setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (1, 128));
}

TEST_F (SubmasterStripTest, noContentPlaysOnOutOfReachAfterADropARenameOrAClear)
{
    open (fadersSql);
    const auto sync = juce::sendNotificationSync;
    auto everyChannelAtZero = [] {
        for (int channel = 0; channel < 3; ++channel)
            if (engine().getOutput()[(size_t) channel] != 0)
                return false;
        return true;
    };

    // A drop onto a raised fader releases what it played.
    fader (0).setValue (255, sync);
    EXPECT_TRUE (outputReaches (0, 255));
    dialogs->answer (1);
    strip().dropLibraryItems ("Cue", 0, { 2 });
    EXPECT_EQ (fader (0).lookId, 2);
    EXPECT_EQ (fader (0).getValue(), 0);
    EXPECT_TRUE (outputReaches (0, 0));

    // Its page renamed while it and a cue list play: every fader's key still names its layer.
    fader (0).setValue (255, sync);
    fader (1).setValue (255, sync);
    EXPECT_TRUE (outputReaches (1, 128));
    EXPECT_TRUE (outputReaches (2, 200));
    dialogs->answerText ("Songs");
    strip().popupMenuClickOnTab (0, "Page 1");
    EXPECT_EQ (strip().getTabNames()[0], "Songs");
    // A rename changes the name only: both keep playing at their level.
    EXPECT_NE (strip().getLayer (1)->getState(), layerIdle);
    for (int i : { 0, 1 })
    {
        auto* layer = strip().getLayer (i);
        ASSERT_NE (layer, nullptr) << i;
        EXPECT_FALSE (layer->isStopped()) << i;
        EXPECT_EQ (layer->getMaster(), 65535) << i;
        EXPECT_EQ (fader (i).getValue(), 255) << i;
    }
    EXPECT_TRUE (outputReaches (1, 128));
    EXPECT_TRUE (outputReaches (2, 200));
    for (int i : { 0, 1, 2, 4 })
    {
        auto& f = fader (i);
        EXPECT_EQ (strip().getLayer (i), f.hasLook() ? engine().getLookLayer (f.key) : engine().getCuelistLayer (f.key)) << i;
    }
    // At 200 of 255 the look's 128 plays 100, the cue list's 200 plays 156.
    fader (0).setValue (200, sync);
    fader (1).setValue (200, sync);
    EXPECT_TRUE (outputReaches (1, 100));
    EXPECT_TRUE (outputReaches (2, 156));
    getShowControlWindow()->resetOutput();
    EXPECT_TRUE (JuceTestEnvironment::runUntil (everyChannelAtZero));

    // A cleared fader releases what it played.
    fader (4).setValue (255, sync);
    EXPECT_TRUE (outputReaches (2, 200));
    fader (4).clear();
    EXPECT_TRUE (JuceTestEnvironment::runUntil (everyChannelAtZero));
}

TEST_F (SubmasterStripTest, faderChangesAgainstAPlayingEngineNeverDeadlock)
{
    open (fadersSql);
    // The engine thread reports idle layers under its layer lock while the
    // message thread moves faders and takes the reports.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    int rounds = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        fader (1).setValue (rounds % 2 == 0 ? 255 : 0, juce::sendNotificationSync);
        fader (0).setValue ((rounds * 37) % 256, juce::sendNotificationSync);
        if (rounds % 3 == 0)
            HalvixEventHandler::performAction ("1", 11, 1.0f);
        strip().takeIdleLayers();
        JuceTestEnvironment::runFor (1);
        ++rounds;
    }
    EXPECT_GT (rounds, 10);
}

namespace
{
// Mouse gestures on the strip through the show control window's peer.
struct FaderMoves : SubmasterStripTest
{
    void mouseAt (juce::Point<float> at, bool down)
    {
        auto& peer = *getShowControlWindow()->getPeer();
        time += 40;
        // The shared display can change the modifiers between events: no keys held for each one.
        juce::ModifierKeys::currentModifiers = {};
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                               down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        JuceTestEnvironment::runFor (5);
    }

    juce::Point<float> centreOf (int faderIndex)
    {
        auto& f = fader (faderIndex);
        return getShowControlWindow()->getPeer()->getComponent().getLocalPoint (&f, f.getLocalBounds().getCentre()).toFloat();
    }

    // Presses on one fader, drags in steps onto another and lets go there.
    void drag (int from, int to)
    {
        const auto start = centreOf (from), end = centreOf (to);
        mouseAt (start, false);
        mouseAt (start, true);
        for (int step = 1; step <= 6; ++step)
            mouseAt (start + (end - start) * (float) step / 6.0f, true);
        mouseAt (end, false);
        JuceTestEnvironment::runFor (400); // the faders glide to their new places
    }

    int storedPosition (int rowId) { return ShowControlModel (rowId).getIntColumn ("PositionInGrid"); }
};
} // namespace

TEST_F (FaderMoves, draggingAFaderInEditModeSwapsItWithTheOneUnderThePointer)
{
    open (fadersSql);
    auto* look1 = &fader (0);
    auto* blue = &fader (2);
    auto* song = &fader (4);

    drag (0, 3);
    EXPECT_EQ (&fader (0), look1) << "out of edit mode a drag only moves the level";
    EXPECT_GT (look1->getValue(), 0.0);
    look1->setValue (0, juce::sendNotificationSync);

    setEditMode (true);
    struct Case { int from, to; std::vector<std::pair<int, int>> rowPositions; };
    const Case cases[] = {
        { 0, 3, { { 1, 3 } } },               // onto an empty fader
        { 2, 4, { { 3, 4 }, { 4, 2 } } },     // two assigned faders change places
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        auto* moved = &fader (c.from);
        auto* other = &fader (c.to);
        drag (c.from, c.to);
        EXPECT_EQ (&fader (c.to), moved);
        EXPECT_EQ (&fader (c.from), other);
        EXPECT_EQ (strip().getLevelBox (c.to)->partner, moved) << "the level box moved with its fader";
        EXPECT_EQ (fader (c.to).getBounds().getY() > fader (c.from).getBounds().getY(), c.to > c.from);
        for (auto [row, position] : c.rowPositions)
            EXPECT_EQ (storedPosition (row), position) << row;
    }
    EXPECT_EQ (look1->getLevelAddress(), "/sc/fade/run/1/4");
    EXPECT_EQ (&fader (2), song);
    EXPECT_EQ (blue->getLabelAddress(), "/sc/fade/label/1/5");

    // Out of edit mode the moved faders play their own content from their new places.
    setEditMode (false);
    strip().setFaderLevel (1.0f, 0, 3);
    EXPECT_TRUE (outputReaches (0, 255));
    EXPECT_FALSE (strip().eventReceived (HalvixEventMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100))));
    EXPECT_EQ (song->getValue(), 255) << "the note trigger moved with its fader";

    // The stored places hold when the strip loads again.
    strip().reloadFaders();
    EXPECT_EQ (fader (3).lookId, 1);
    EXPECT_EQ (fader (4).row->getId(), 3);
    EXPECT_EQ (fader (2).row->getId(), 4);
    EXPECT_FALSE (fader (0).hasRow());
}

// A fader holding an override cue list, let go at full by a clear or by other content dropped on
// it, fades the dimmer back to what lies below it (a look a button plays at 100) and then leaves
// the merge: with the fader empty, the dimmer is the button's, for good.
TEST_F (SubmasterStripTest, anOverrideCuelistLetGoAtFullGivesBackWhatLiesBelow)
{
    open ("INSERT INTO Looks (LookID, Name, Number) VALUES (4, 'Hundred', 4);"
          "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (4, 4, 3);"
          "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (4, 0, 100);"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, Override)"
          " VALUES (1, 4, -1, 0, 1, '', 0), (2, -1, 1, 0, 0, '', 1), (3, -1, 1, 1, 0, '', 1);");
    constexpr int dimmer = 2;
    click (button (0));
    ASSERT_TRUE (outputReaches (dimmer, 100));

    struct Case
    {
        const char* name;
        int fader;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        { "cleared", 0, [&] { fader (0).clear(); } },
        { "other content dropped on it", 1, [&] {
              dialogs->answer (1);
              strip().dropLibraryItems ("Cue", 1, { 2 });
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (fader (c.fader).override);
        fader (c.fader).setValue (255, juce::sendNotificationSync);
        ASSERT_TRUE (outputReaches (dimmer, 200));
        auto* layer = engine().getCuelistLayer (fader (c.fader).key);
        ASSERT_NE (layer, nullptr);

        c.letGo();
        int lowest = 255;
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
            lowest = std::min (lowest, (int) engine().getOutput()[dimmer]);
            return layer->getState() == layerIdle && ! layer->hasChannel (dimmer);
        }));
        EXPECT_GE (lowest, 100) << "the dimmer fell below what lies below the list";
        EXPECT_TRUE (outputReaches (dimmer, 100));
    }
}

// A fader's reload of its cue list (the list saved in the editor) while the list ends lights no
// cue and holds nothing still: the ending cue's fades run out and the list goes idle.
TEST_F (SubmasterStripTest, aReloadWhileTheListEndsLetsItEnd)
{
    open ("INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'Ending', 2);"
          "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime, FinishAction)"
          " VALUES (2, 2, 3, 1, 0, 0.3, 1, 1), (3, 2, 1, 2, 0, 3600, 0, 0);"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
          " VALUES (1, -1, 2, 0, 0, '');");
    fader (0).setValue (255, juce::sendNotificationSync);
    ASSERT_TRUE (outputReaches (2, 200));
    auto* layer = strip().getLayer (0);
    ASSERT_NE (layer, nullptr);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->getState() == layerFadingOutLastCue; }));

    strip().reloadFadersForCuelist (2);
    bool secondCueLit = false;
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
        secondCueLit = secondCueLit || engine().getOutput()[0] != 0;
        return layer->getState() == layerIdle;
    }));
    EXPECT_FALSE (secondCueLit) << "the cue after the ending one lit";
    EXPECT_TRUE (outputReaches (2, 0));
}

// Override switched on in the properties box while an element plays: what plays lets go the way
// it plays when the fader goes to 0 or the button is clicked off, and nothing of it stays on stage.
TEST_F (SubmasterStripTest, anOverrideSwitchedOnWhileAnElementPlaysLetsItGo)
{
    // Button 1 plays cue list 1 as well.
    open ((std::string (fadersSql)
           + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
             " VALUES (6, -1, 1, 1, 1, '');").c_str());
    const auto sync = juce::sendNotificationSync;
    struct Case
    {
        const char* name;
        juce::Component& element;
        std::function<ShowControlModel*()> row;
        std::function<void (bool)> play;
        int channel, level;
    };
    const Case cases[] = {
        { "look fader", fader (0), [&] { return fader (0).row.get(); }, [&] (bool on) { fader (0).setValue (on ? 255 : 0, sync); }, 0, 255 },
        { "cue list fader", fader (1), [&] { return fader (1).row.get(); }, [&] (bool on) { fader (1).setValue (on ? 255 : 0, sync); }, 2, 200 },
        { "cue list button", button (1), [&] { return button (1).getRow(); }, [&] (bool) { click (button (1)); }, 2, 200 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.play (true);
        ASSERT_TRUE (outputReaches (c.channel, c.level));

        setEditMode (true);
        clickAt (c.element);
        clickAt (showPrefsWindow->override);
        EXPECT_EQ (ShowControlModel (c.row()->getId()).getIntColumn ("Override"), 1);
        setEditMode (false);

        c.play (false);
        EXPECT_TRUE (outputReaches (c.channel, 0)) << "left at " << (int) engine().getOutput()[(size_t) c.channel];
    }
}

namespace
{
// The engine's thread stopped, so a test runs the frames itself; started again after.
struct ManualFrames
{
    ManualFrames() { DmxEngine::getInstance()->stopThread (-1); }
    ~ManualFrames() { DmxEngine::getInstance()->startThread(); }
};
} // namespace

// A save in the cue list editor holds the fader's playing list on its cue; the remote Run/Pause
// plays on from there: the cue plays out what was left of it by its saved times, no less.
TEST_F (SubmasterStripTest, aListHeldByASavePlaysOutWhatWasLeftOfItsCue)
{
    // Three cues of 2 s in and 8 s hold; the list saved 6.6 s into the second.
    open ("INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'Three', 2);"
          "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime)"
          " VALUES (11, 2, 1, 1, 2, 8, 1), (12, 2, 2, 2, 2, 8, 1), (13, 2, 3, 3, 2, 8, 1);"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
          " VALUES (1, -1, 2, 0, 0, '');");
    registerCuelistWindow();
    const ManualFrames manual;
    const auto step = (int64_t) DmxEngine::getLayerStep().micros;
    auto* layer = strip().getLayer (0);
    ASSERT_NE (layer, nullptr);

    struct Case
    {
        const char* name;
        int row;
        const char* fadeIn;
        int64_t playingCueUs; // the second cue's length after the save
    };
    const Case cases[] = {
        { "the next cue's fade-in", 2, "4", 10'000'000 },
        { "the first cue's fade-in", 0, "5", 10'000'000 },
        { "its own fade-in, shorter", 1, "1", 9'000'000 },
        { "its own fade-in, longer", 1, "3", 11'000'000 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        runSql (folder.file ("ShowControl.lsf"), "UPDATE Cues SET FadeInTime = 2 WHERE CuelistID = 2;");
        showControlCuelistChanged (2);
        fader (0).setValue (255, juce::sendNotificationSync);
        for (int frame = 0; frame < 2000 && layer->getCurrentCue() != 1; ++frame)
            engine().runFrame();
        ASSERT_EQ (layer->getCurrentCue(), 1);
        for (int frame = 0; frame < 2000 && layer->getCueClock() < layer->getCueStarts()[1] + 6'600'000; ++frame)
            engine().runFrame();

        window().openCuelistWindow (2);
        JuceTestEnvironment::runFor (20);
        auto* editorWindow = dynamic_cast<CuelistWindow*> (getToolWindow (ToolWindowKind::cuelist));
        ASSERT_NE (editorWindow, nullptr);
        auto& editor = editorWindow->getComponent();
        editor.getTable().selectRow (c.row, false, true);
        editor.clickCell (c.row, 6);
        dialogs->answerForm (1, { c.fadeIn });
        editor.doubleClickCell (c.row, 6);
        ASSERT_TRUE (editor.hasChanges());
        const int64_t elapsed = layer->getCueClock() - layer->getCueStarts()[1];
        dialogs->answer (1);
        saveButton->triggerClick();
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->getState() == layerPaused; }));
        for (int frame = 0; frame < 20; ++frame)
            engine().runFrame();
        ASSERT_EQ (layer->getCurrentCue(), 1);

        getShowControlWindow()->submasterRunPause (0);
        int frames = 0;
        for (; frames < 2000 && layer->getCurrentCue() == 1; ++frames)
            engine().runFrame();
        // What was left in whole frames, the frame the pause gave back and the one that starts the next cue.
        const int64_t leftFrames = (c.playingCueUs - elapsed + step - 1) / step;
        EXPECT_NEAR (frames, leftFrames + 2, 1);

        closeToolWindow (editorWindow);
        JuceTestEnvironment::runFor (20);
        fader (0).setValue (0, juce::sendNotificationSync);
        for (int frame = 0; frame < 2000 && layer->getState() != layerIdle; ++frame)
            engine().runFrame();
        ASSERT_EQ (layer->getState(), layerIdle);
    }
}

// Stop all leaves every fader as a drag to 0 does, however it is reached: the list it ends stays at
// master 0 and stopped, so the remote's Run/Pause plays nothing of it while the fader stands at 0,
// and the fader's next rise plays it as before.
TEST_F (SubmasterStripTest, stopAllLeavesNoListThatTheRemotePlaysWithItsFaderAtZero)
{
    // Fader 3 plays cue list 1 as an override.
    open ((std::string (fadersSql)
           + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, Override)"
             " VALUES (6, -1, 1, 3, 0, '', 1);").c_str());
    OscLoopback osc;
    osc.switchOn();
    constexpr int dimmer = 2;
    const auto runPause = [] (int faderIndex) { HalvixEventHandler::performAction (juce::String (faderIndex), 10, 1.0f); };

    struct Case
    {
        const char* name;
        int fader;
        bool pausedByTheRemote;
        std::function<void()> stopAll;
    };
    const Case cases[] = {
        { "the stop button", 1, false, [&] {
              dialogs->answer (1);
              getShowControlWindow()->getVertPanel().masterControls->stopButton->triggerClick();
          } },
        { "the remote's reset, the list paused", 1, true, [] { HalvixEventHandler::performAction ({}, 18, 1.0f); } },
        { "OSC reset, an override", 3, false, [&] { osc.send ("/sc/reset", 1.0f); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* layer = strip().getLayer (c.fader);
        ASSERT_NE (layer, nullptr);
        fader (c.fader).setValue (255, juce::sendNotificationSync);
        ASSERT_TRUE (outputReaches (dimmer, 200));
        if (c.pausedByTheRemote)
        {
            runPause (c.fader);
            ASSERT_EQ (layer->getState(), layerPaused);
        }

        c.stopAll();
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return fader (c.fader).getValue() == 0 && layer->getState() == layerIdle; }));
        ASSERT_TRUE (outputReaches (dimmer, 0));
        {
            const ManualFrames manual;
            runPause (c.fader);
            for (int frame = 0; frame < 48; ++frame)
            {
                engine().runFrame();
                ASSERT_EQ (engine().getOutput()[dimmer], 0) << "frame " << frame;
            }
        }

        fader (c.fader).setValue (255, juce::sendNotificationSync);
        EXPECT_TRUE (outputReaches (dimmer, 200)) << "the fader's rise plays the list again";
        fader (c.fader).setValue (0, juce::sendNotificationSync);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->getState() == layerIdle; }));
        ASSERT_TRUE (outputReaches (dimmer, 0));
    }
}

// Two override faders on the first dimmer, the second at half over the first at full: a slow
// drag of the first one down only lowers its level, so the dimmer goes down towards the second's
// mix, never up (the first does not come in front of the second). Looks and cue lists alike.
TEST_F (FaderMoves, draggingAnOverrideDownUnderAnotherTakesItsLevelDownOnly)
{
    open ("INSERT INTO Looks (LookID, Name, Number) VALUES (4, 'Two hundred', 4), (5, 'Fifty', 5);"
          "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (4, 4, 1), (5, 5, 1);"
          "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (4, 0, 200), (5, 0, 50);"
          "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'Two hundred', 2), (3, 'Fifty', 3);"
          "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime)"
          " VALUES (2, 2, 4, 1, 0, 3600, 0.3), (3, 3, 5, 1, 0, 3600, 0.3);"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, Override)"
          " VALUES (1, 4, -1, 0, 0, '', 1), (2, 5, -1, 1, 0, '', 1), (3, -1, 2, 2, 0, '', 1), (4, -1, 3, 3, 0, '', 1);");
    constexpr int dimmer = 0;
    struct Case { const char* name; int first, second; };
    for (auto c : { Case { "looks", 0, 1 }, Case { "cue lists", 2, 3 } })
    {
        SCOPED_TRACE (c.name);
        fader (c.first).setValue (255, juce::sendNotificationSync);
        ASSERT_TRUE (outputReaches (dimmer, 200));
        fader (c.second).setValue (128, juce::sendNotificationSync);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return std::abs (engine().getOutput()[dimmer] - 125) <= 1; }));

        {
            const ManualFrames manual;
            auto& first = fader (c.first);
            const auto pointAt = [&] (double value) {
                const auto local = juce::Point<float> ((float) first.getPositionOfValue (value), (float) first.getHeight() / 2.0f);
                return getShowControlWindow()->getPeer()->getComponent().getLocalPoint (&first, local);
            };
            int last = engine().getOutput()[dimmer];
            mouseAt (pointAt (250), false);
            for (double value = 250; value >= 30; value -= 20)
            {
                mouseAt (pointAt (value), true);
                for (int frame = 0; frame < 3; ++frame)
                {
                    engine().runFrame();
                    const int now = engine().getOutput()[dimmer];
                    EXPECT_LE (now, last) << "the fader at " << first.getValue();
                    last = now;
                }
            }
            mouseAt (pointAt (30), false);
            EXPECT_LT (first.getValue(), 40);
            EXPECT_LT (last, 100);
        }

        fader (c.first).setValue (0, juce::sendNotificationSync);
        fader (c.second).setValue (0, juce::sendNotificationSync);
        ASSERT_TRUE (outputReaches (dimmer, 0));
    }
}
