// The show control window on real show files: opening and closing through the
// main window, the elements in the engine's registry, the panels the settings
// choose, and the notifications of edited looks and cue lists.
#include "ShowControlFixture.h"
#include "core/OutsideText.h"
#include "app/HalvixLookAndFeel.h"
#include "app/LoopbackReceiver.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowControlModel.h"
#include "database/ThingModel.h"
#include "editors/CuelistWindow.h"
#include "editors/Timeline.h"
#include "engine/MediaFolder.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlSettings.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "events/RemoteActionTargets.h"
#include "support/TestAudioFiles.h"

#include <array>
#include <set>

namespace
{
// Buttons: 0 look 1, 1 look 2 "Blue" (radio 2), 2 look 3 (radio 2), 3 cue list 1, 4 look 1 "Flash" (momentary);
// one row outside the grid and one fader row, neither a button of the grid.
const char* const buttonsSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, RadioGroup, Momentary)"
    " VALUES (1, 1, -1, 0, 1, '', 0, 0), (2, 2, -1, 1, 1, 'Blue', 2, 0), (3, 3, -1, 2, 1, '', 2, 0),"
    " (4, -1, 1, 3, 1, '', 0, 0), (5, 1, -1, 4, 1, 'Flash', 0, 1), (6, 2, -1, 999, 1, '', 0, 0),"
    " (7, 2, -1, 0, 0, '', 0, 0);";

using ShowControlWindowTest = ShowControlFixture;
} // namespace

TEST_F (ShowControlWindowTest, theMainWindowButtonOpensItWithEveryButtonLoadedStoppedAndClosingUnloadsThem)
{
    auto& sc = open (buttonsSql);
    EXPECT_EQ (RemoteActionTargets::showControl, &sc);
    EXPECT_EQ (sc.getName(), "Show Control");
    EXPECT_FALSE (consoleText().contains ("show control window is not available"));

    struct Expected { int index; int key; bool look; const char* text; };
    const Expected loaded[] = { { 0, 0, true, "Red wash" }, { 1, 1, true, "Blue" }, { 2, 2, true, "Song look" },
                                { 3, 3, false, "Song" }, { 4, 4, true, "Flash" } };
    for (auto& e : loaded)
    {
        SCOPED_TRACE (e.index);
        auto& b = button (e.index);
        EXPECT_EQ (b.getElementKey(), e.key);
        EXPECT_EQ (b.getButtonText(), e.text);
        EXPECT_TRUE (b.isEnabled());
        auto* layer = e.look ? engine().getLookLayer (e.key) : engine().getCuelistLayer (e.key);
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (b.getLayer(), layer);
        EXPECT_TRUE (layer->isStopped());
        EXPECT_EQ (layer->getState(), layerIdle);
    }
    EXPECT_EQ (engine().getLookLayer (5), nullptr) << "the row outside the grid is not loaded";
    EXPECT_FALSE (button (5).isEnabled());

    // Stopped layers are layers all the same: closing asks, and "No" keeps the window.
    dialogs->answer (2);
    sc.closeButtonPressed();
    EXPECT_NE (getShowControlWindow(), nullptr);
    EXPECT_TRUE (hasBox ("Really stop show?"));

    dialogs->answer (1);
    getShowControlWindow()->closeButtonPressed();
    EXPECT_EQ (showControlWindow, nullptr);
    EXPECT_EQ (RemoteActionTargets::showControl, nullptr);
    EXPECT_FALSE (window().getButton (ToolWindowKind::showControl).getToggleState());
    EXPECT_EQ (engine().getLookLayer (0), nullptr);
    EXPECT_FALSE (engine().hasLayers());

    // Reopened: keys from 0 again, nothing plays.
    openWindow();
    EXPECT_EQ (button (0).getElementKey(), 0);
    ASSERT_NE (engine().getLookLayer (0), nullptr);
    EXPECT_TRUE (engine().getLookLayer (0)->isStopped());
}

TEST_F (ShowControlWindowTest, aClickPlaysTheLookOnTheOutputsAndASecondClickReleasesIt)
{
    LoopbackReceiver node;
    open (buttonsSql + juce::String ("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'ARTNET|1|")
          + juce::String (node.port()) + "|127.0.0.1|0|0');");

    click (button (0));
    EXPECT_TRUE (button (0).getToggleState());
    EXPECT_TRUE (outputReaches (0, 255));
    const auto packet = node.receiveUntil ([] (auto& p) { return p.size() == 530 && p[18] == 255; });
    ASSERT_EQ (packet.size(), 530u) << "channel 1 at full in an Art-Net packet on 127.0.0.1";

    click (button (0));
    EXPECT_FALSE (button (0).getToggleState());
    EXPECT_TRUE (outputReaches (0, 0));
}

TEST_F (ShowControlWindowTest, aRadioGroupReleasesItsOtherMembersAndShowsTheGroupColour)
{
    open (buttonsSql);
    click (button (1));
    EXPECT_TRUE (outputReaches (1, 128));
    click (button (2));
    EXPECT_TRUE (button (2).getToggleState());
    EXPECT_FALSE (button (1).getToggleState());
    EXPECT_TRUE (outputReaches (2, 200));
    EXPECT_TRUE (outputReaches (1, 0));

    const auto green = juce::Colour (68, 255, 68);
    for (int i : { 1, 2 })
    {
        EXPECT_EQ (button (i).getBodyColour (false), green.withAlpha (0.2f));
        EXPECT_EQ (button (i).getBodyColour (true), green.withAlpha (0.8f));
    }
}

TEST_F (ShowControlWindowTest, aMomentaryButtonPlaysWhileTheMouseIsDown)
{
    open (buttonsSql);
    mouse (button (4), false);
    mouse (button (4), true);
    EXPECT_TRUE (button (4).getToggleState());
    EXPECT_TRUE (outputReaches (0, 255));
    mouse (button (4), false);
    EXPECT_FALSE (button (4).getToggleState());
    EXPECT_TRUE (outputReaches (0, 0));
}

// A click is one click: a button filled by a drop, pressed while the focus moves to another
// component (as when the press brings the window to the front), which marks the framework's
// button down; the release plays nothing a second time and releases nothing.
TEST_F (ShowControlWindowTest, aFocusChangeDuringAPressLeavesTheLookPlayingOnTheRelease)
{
    open (buttonsSql);
    grid().dropLibraryItems ("Cue", 5, { 2 }); // an empty cell
    auto& b = button (5);
    ASSERT_TRUE (b.hasLook());
    // The display's pointer on the button too, as the framework asks it whether the mouse is over.
    juce::Desktop::setMousePosition (b.getScreenBounds().getCentre());
    mouse (b, false, {}, false);
    mouse (b, true, {}, false);
    ASSERT_TRUE (b.getToggleState()) << "played on the press";
    button (0).grabKeyboardFocus();
    ASSERT_TRUE (button (0).hasKeyboardFocus (false));
    ASSERT_TRUE (b.isDown()) << "the focus change put the framework's button down";
    mouse (b, false);
    juce::Desktop::setMousePosition ({ 1599, 999 });

    EXPECT_TRUE (b.getToggleState());
    EXPECT_TRUE (outputReaches (1, 128));
    EXPECT_EQ (b.getLayer()->getMaster(), 65535);
    EXPECT_FALSE (b.getLayer()->hasMasterFade());

    click (b);
    EXPECT_FALSE (b.getToggleState()) << "the next click releases it";
    EXPECT_TRUE (outputReaches (1, 0));
}

TEST_F (ShowControlWindowTest, aCuelistButtonShowsItsCompactTimelineWhilePlayingAndStaysLitThroughTheFadeOut)
{
    open (buttonsSql);
    auto& b = button (3);
    click (b);
    EXPECT_TRUE (outputReaches (2, 200));
    ASSERT_NE (getElementTimeline (&b), nullptr);
    auto* timeline = getElementTimeline (&b);
    EXPECT_TRUE (timeline->isCompact());
    EXPECT_EQ (timeline->getCuelistId(), 1);
    EXPECT_EQ (timeline->getParentComponent(), timelineContainer);

    click (b);
    EXPECT_TRUE (b.getToggleState()) << "lit while the cue list fades out";
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! b.getToggleState(); }));
    EXPECT_EQ (getElementTimeline (&b), nullptr);
    EXPECT_TRUE (outputReaches (2, 0));
}

TEST_F (ShowControlWindowTest, aReloadedCuelistButtonsTimelineFollowsTheNewLayer)
{
    // Reloading a button (its properties edited, a long press) replaces the layer under its key
    // and deletes the old one while the compact timeline stays on screen.
    open (buttonsSql);
    auto& b = button (3);
    click (b);
    EXPECT_TRUE (outputReaches (2, 200));
    ASSERT_NE (getElementTimeline (&b), nullptr);
    auto* timeline = getElementTimeline (&b);

    grid().loadButton (ShowControlModel (b.getRow()->getId()), b.getElementKey(), true);
    auto* newLayer = engine().getCuelistLayer (b.getElementKey());
    ASSERT_NE (newLayer, nullptr);
    ASSERT_NE (getElementTimeline (&b), nullptr);
    EXPECT_EQ (timeline->getTransport().getLayer(), newLayer);
    EXPECT_EQ (timeline->getCueCount(), 1) << "not blank for the new layer";

    // A repaint reads the layer the timeline follows now.
    timeline->setSize (400, 120);
    timeline->createComponentSnapshot (timeline->getLocalBounds());
    timeline->timerCallback();
}

TEST_F (ShowControlWindowTest, editedLooksAndCuelistsReachTheirButtonsWhileTheyPlay)
{
    open (buttonsSql);
    click (button (0));
    EXPECT_TRUE (outputReaches (0, 255));

    runSql (folder.file ("ShowControl.lsf"), "UPDATE AttributeValues SET Value = 90 WHERE TweakID = 1;"
                                             "UPDATE AttributeValues SET Value = 60 WHERE TweakID = 3;");
    // Told as the programmer and the cue list editor tell the open windows when they save.
    toolWindowsLookSaved (1);
    EXPECT_TRUE (outputReaches (0, 90));
    EXPECT_TRUE (button (0).getToggleState());

    click (button (3));
    EXPECT_TRUE (outputReaches (2, 200));
    toolWindowsLookSaved (3); // the cue list uses the look
    EXPECT_TRUE (outputReaches (2, 60));
    EXPECT_EQ (engine().getCuelistLayer (3), button (3).getLayer()) << "the layer and its play position stay";
    toolWindowsCuelistSaved (1);
    EXPECT_TRUE (button (3).getToggleState());
}

// A button's cue list plays a song on its timeline; a cue of the list edited and saved in the
// cue list editor: the song plays on, neither stopped nor opened anew, and keeps its row.
TEST_F (ShowControlWindowTest, aSongPlaysOnThroughAnEditorSaveOfItsList)
{
    registerCuelistWindow();
    const auto media = MediaFolder::forShow (folder.file ("ShowControl.lsf").getFullPathName());
    ASSERT_TRUE (media.createDirectory());
    ASSERT_TRUE (writeTestWav (media.getChildFile ("song.wav"), 30.0));
    open (juce::String (buttonsSql)
          + "INSERT INTO AudioEvents (AudioEventID, CuelistID, Path, StartTimeMs, LengthMs) VALUES (7, 1, 'song.wav', 0, 30000);");
    auto& b = button (3);
    click (b);
    EXPECT_TRUE (outputReaches (2, 200));
    auto* timeline = getElementTimeline (&b);
    ASSERT_NE (timeline, nullptr);
    auto& transport = timeline->getTransport();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return transport.isTransportPlaying(); }));

    window().openCuelistWindow (1);
    auto* editorWindow = getCuelistWindow();
    ASSERT_NE (editorWindow, nullptr);
    auto& editor = editorWindow->getComponent();
    editor.getTable().selectRow (0, false, true);
    editor.clickCell (0, 3);
    dialogs->answerForm (1, { "verse" });
    editor.doubleClickCell (0, 3);
    ASSERT_TRUE (editor.hasChanges());
    ASSERT_TRUE (transport.isTransportPlaying());

    // The save button's own handler: the show control takes the saved list before it returns.
    dialogs->answer (1);
    editor.buttonClicked (saveButton);
    ASSERT_FALSE (editor.hasChanges());
    ASSERT_EQ (CuelistModel (1).getCues()[0].getStringColumn ("Name"), "verse");
    EXPECT_EQ (timeline->getCuelistId(), 1);
    EXPECT_EQ (transport.getLayer(), b.getLayer());
    EXPECT_TRUE (transport.isTransportPlaying());
    EXPECT_EQ (transport.getPlayingState(), TimelineTransport::audioPlaying);
    EXPECT_EQ (transport.getCurrentAudioEvent(), 0);
    ASSERT_EQ (transport.getAudioEvents().size(), 1u);
    EXPECT_EQ (transport.getAudioEvents()[0].audioEventId, 7);
    JuceTestEnvironment::runFor (50);
    EXPECT_TRUE (transport.isTransportPlaying());
    EXPECT_TRUE (b.getToggleState());
}

TEST_F (ShowControlWindowTest, resetOutputStopsEveryButtonAtOnce)
{
    open (buttonsSql);
    click (button (0));
    click (button (3));
    EXPECT_TRUE (outputReaches (2, 200));
    getShowControlWindow()->resetOutput();
    EXPECT_FALSE (button (0).getToggleState());
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! button (3).getToggleState(); }));
    EXPECT_TRUE (outputReaches (0, 0));
    EXPECT_TRUE (outputReaches (2, 0));
}

namespace
{
// Device 4, a moving head at 1:11: pan 10 (default 128), dimmer 15, colour wheel 17 (both default 0).
// Buttons: 0 look 4 (pan 77, wheel 99, dimmer 200, momentary), 1 look 5 (pan 66), 2 cue list 2 playing look 4.
const char* const movingHeadSql =
    "INSERT INTO PatchedFixtures (PatchedFixtureID, FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber)"
    " VALUES (4, 900007, 'Head', 0, 10, 4);"
    "INSERT INTO Groups (GroupID, IsLibraryGroup, Name) VALUES (4, 0, '');"
    "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (4, 4, 0);"
    "INSERT INTO Looks (LookID, Name, Number) VALUES (4, 'Head left', 4), (5, 'Head right', 5);"
    "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (4, 4, 4), (5, 5, 4);"
    "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (4, 0, 77), (4, 7, 99), (4, -1, 200), (5, 0, 66);"
    "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'Head cues', 2);"
    "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime)"
    " VALUES (2, 2, 4, 1, 0, 3600, 0.2);"
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, RadioGroup, Momentary)"
    " VALUES (1, 4, -1, 0, 1, '', 0, 1), (2, 5, -1, 1, 1, '', 0, 0), (3, -1, 2, 2, 1, '', 0, 0);";

constexpr int headPan = 10, headDimmer = 15, headWheel = 17;

std::array<int, 3> headOutput()
{
    const auto out = DmxEngine::getInstance()->getOutput();
    return { out[headPan], out[headDimmer], out[headWheel] };
}
} // namespace

// A released look's master falls to 0: it scales the dimmer, not the position or the colour
// wheel (a wheel picks a slot), which keep the last level the look gave them once the layer
// stops. Stop all puts every channel back to its default.
TEST_F (ShowControlWindowTest, aReleasedLookLetsTheDimmerGoAndTheHeadHoldsItsPositionAndWheel)
{
    open (movingHeadSql);
    ASSERT_TRUE (outputReaches (headPan, 128));

    auto& left = button (0);
    mouse (left, false);
    mouse (left, true);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return headOutput() == std::array { 77, 200, 99 }; }));
    mouse (left, false);
    EXPECT_FALSE (left.getToggleState());
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return left.getLayer()->isStopped(); }));
    EXPECT_EQ (headOutput(), (std::array { 77, 0, 99 })) << "pan, dimmer, colour wheel";

    auto& right = button (1);
    click (right);
    ASSERT_TRUE (outputReaches (headPan, 66));
    click (right);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return right.getLayer()->isStopped(); }));
    EXPECT_EQ (headOutput(), (std::array { 66, 0, 99 }));

    dialogs->answer (1);
    getShowControlWindow()->getVertPanel().masterControls->stopButton->triggerClick();
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return headOutput() == std::array { 128, 0, 0 }; }));
    EXPECT_TRUE (hasBox ("Reset Output"));
}

// With override the look's level crossfades every channel it drives, the position too, against what
// the layers below give: released over a running cue list, the head fades from the look's pan back to
// the list's and never swings outside the two.
TEST_F (ShowControlWindowTest, aReleasedOverrideLookFadesThePositionBackToWhatLiesBelow)
{
    open (movingHeadSql + juce::String ("UPDATE ShowControls SET Override = 1, FadeOut = 2 WHERE ShowControlID = 2;"));
    click (button (2)); // the cue list: pan 77
    ASSERT_TRUE (outputReaches (headPan, 77));
    auto& right = button (1);
    ASSERT_TRUE (right.isOverride());
    click (right);
    ASSERT_TRUE (outputReaches (headPan, 66));
    click (right);
    std::set<int> pans;
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] {
        pans.insert (headOutput()[0]);
        return right.getLayer()->isStopped();
    }, 10000));
    // Each share of the mix is truncated: one below the look's pan is the mix, not a swing.
    EXPECT_GE (*pans.begin(), 65) << "the pan swung below the look's: " << ::testing::PrintToString (pans);
    EXPECT_LE (*pans.rbegin(), 77) << "the pan swung above the list's";
    EXPECT_TRUE (outputReaches (headPan, 77));
}

// Over a head that a released look left where it was, an override look fades the position from
// there and back to it: no layer below drives it, and the stage holds it, so it never swings to 0.
TEST_F (ShowControlWindowTest, anOverrideLookOverAHeldPositionFadesFromWhereTheHeadIs)
{
    open (movingHeadSql + juce::String ("UPDATE ShowControls SET Override = 1, FadeIn = 2, FadeOut = 2 WHERE ShowControlID = 2;"));
    auto& left = button (0);
    mouse (left, false);
    mouse (left, true);
    ASSERT_TRUE (outputReaches (headPan, 77));
    mouse (left, false);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return left.getLayer()->isStopped(); }));
    ASSERT_EQ (headOutput()[0], 77);

    auto& right = button (1);
    ASSERT_TRUE (right.isOverride());
    std::set<int> pans;
    const auto watchUntil = [&] (auto done) {
        return JuceTestEnvironment::runUntil ([&] {
            pans.insert (headOutput()[0]);
            return done();
        }, 10000);
    };
    click (right);
    ASSERT_TRUE (watchUntil ([&] { return headOutput()[0] == 66; }));
    click (right);
    ASSERT_TRUE (watchUntil ([&] { return right.getLayer()->isStopped(); }));
    EXPECT_GE (*pans.begin(), 65) << "the pan swung towards 0: " << ::testing::PrintToString (pans);
    EXPECT_LE (*pans.rbegin(), 77) << ::testing::PrintToString (pans);
    EXPECT_EQ (headOutput()[0], 77) << "back where the head was";
}

// Two override looks over a head a released look left at 77: released lower one first, the
// upper still fades from 77, and with both released the head is back there.
TEST_F (ShowControlWindowTest, twoOverrideLooksReleasedLowerFirstLeaveTheHeadWhereItWas)
{
    open (movingHeadSql + juce::String ("INSERT INTO Looks (LookID, Name, Number) VALUES (6, 'Head down', 6);"
                                        "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (6, 6, 4);"
                                        "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (6, 0, 30);"
                                        "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, "
                                        "IsButton, Name, RadioGroup, Momentary) VALUES (4, 6, -1, 3, 1, '', 0, 0);"
                                        "UPDATE ShowControls SET Override = 1, FadeIn = 0.3, FadeOut = 0.3 "
                                        "WHERE ShowControlID IN (2, 4);"));
    auto& held = button (0);
    mouse (held, false);
    mouse (held, true);
    ASSERT_TRUE (outputReaches (headPan, 77));
    mouse (held, false);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return held.getLayer()->isStopped(); }));

    auto& lower = button (1);
    auto& upper = button (3);
    ASSERT_TRUE (lower.isOverride() && upper.isOverride());
    click (lower);
    ASSERT_TRUE (outputReaches (headPan, 66));
    click (upper);
    ASSERT_TRUE (outputReaches (headPan, 30));
    click (lower);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return lower.getLayer()->isStopped(); }));
    EXPECT_TRUE (outputReaches (headPan, 30)) << "the upper look at full";
    click (upper);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return upper.getLayer()->isStopped(); }));
    EXPECT_TRUE (outputReaches (headPan, 77)) << "back where the head was: " << headOutput()[0];
}

// A fader lowered to 0 lets its content go as its override setting says. Over two heads (one
// inverted) that a released look left at pan 77, tilt 140, a fader plays "Head down" (pan 30,
// tilt 100), fades 0: as an override look or cue list it gives the heads back to where the stage
// held them; a plain look leaves its own positions, which its level never scaled.
TEST_F (ShowControlWindowTest, aFaderLoweredToZeroLetsItsContentGoAsItsOverrideSays)
{
    open (movingHeadSql + juce::String ("INSERT INTO PatchedFixtures (PatchedFixtureID, FixtureModeID, CustomName, "
                                        "DmxUniverse, DmxChannel, DeviceNumber, PanMode, TiltMode)"
                                        " VALUES (5, 900007, 'Inverted head', 0, 30, 5, 1, 1);"
                                        "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (4, 5, 1);"
                                        "INSERT INTO Looks (LookID, Name, Number) VALUES (6, 'Head down', 6);"
                                        "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (6, 6, 4);"
                                        "INSERT INTO AttributeValues (TweakID, Channel, Value)"
                                        " VALUES (4, 2, 140), (6, 0, 30), (6, 2, 100);"
                                        "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (3, 'Down cues', 3);"
                                        "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime,"
                                        " FadeOutTime) VALUES (3, 3, 6, 1, 0, 3600, 0);"
                                        "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, "
                                        "IsButton, Name, Override) VALUES (4, 6, -1, 0, 0, '', 1), (5, -1, 3, 1, 0, '', 1),"
                                        " (6, 6, -1, 2, 0, '', 0);"));
    constexpr int invertedPan = 30, invertedTilt = 32, headTilt = 12;
    const auto heads = [] {
        const auto out = DmxEngine::getInstance()->getOutput();
        return std::array<int, 4> { out[headPan], out[headTilt], out[invertedPan], out[invertedTilt] };
    };
    const std::array held { 77, 140, 255 - 77, 255 - 140 };
    const std::array down { 30, 100, 255 - 30, 255 - 100 };

    struct Case
    {
        const char* name;
        int fader;
        std::array<int, 4> left;
    };
    const Case cases[] = { { "override look", 0, held }, { "override cue list", 1, held }, { "plain look", 2, down } };
    auto& strip = getShowControlWindow()->getSubmasterStrip();
    auto& holder = button (0);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mouse (holder, false);
        mouse (holder, true);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return heads() == held; }));
        mouse (holder, false);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return holder.getLayer()->isStopped(); }));

        auto& fader = *strip.getFaders()[(size_t) c.fader];
        fader.setValue (128, juce::sendNotificationSync);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return heads()[0] != held[0]; }));
        fader.setValue (64, juce::sendNotificationSync);
        fader.setValue (0, juce::sendNotificationSync);
        auto* layer = strip.getLayer (c.fader);
        ASSERT_NE (layer, nullptr);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->isStopped(); }));
        EXPECT_EQ (heads(), c.left) << "pan, tilt, inverted pan, inverted tilt: " << ::testing::PrintToString (heads());
    }
}

// Stop all puts every channel back to its default, also a position that a fader's look drives
// at any level: the faders' layers stop before the defaults come back, so no last frame of
// theirs writes the position again.
TEST_F (ShowControlWindowTest, stopAllPutsAPositionAFaderDroveBackToItsDefault)
{
    open (movingHeadSql + juce::String ("INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, "
                                        "IsButton, Name) VALUES (4, 4, -1, 0, 0, '');"));
    auto& fader = *getShowControlWindow()->getSubmasterStrip().getFaders()[0];
    for (double level : { 3.0, 255.0 })
    {
        SCOPED_TRACE (level);
        fader.setValue (level, juce::sendNotificationSync);
        ASSERT_TRUE (outputReaches (headPan, 77));
        dialogs->answer (1);
        getShowControlWindow()->getVertPanel().masterControls->stopButton->triggerClick();
        auto* layer = engine().getLookLayer (fader.key);
        ASSERT_NE (layer, nullptr);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer->isStopped(); }));
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return headOutput() == std::array { 128, 0, 0 }; }))
            << "pan, dimmer, colour wheel: " << ::testing::PrintToString (headOutput());
    }
}

// A released cue list fades every channel it drove back to its default, the position too.
TEST_F (ShowControlWindowTest, aReleasedCuelistFadesTheHeadsPositionBackToItsDefault)
{
    open (movingHeadSql);
    auto& cues = button (2);
    click (cues);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return headOutput() == std::array { 77, 200, 99 }; }));
    click (cues);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! cues.getToggleState(); }));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return headOutput() == std::array { 128, 0, 0 }; }));
}

// A button with a trigger shows two lines (the demo show's "F1\nWarm wash"). In the
// default layout of the desktops the manual shows, both lines stay whole inside the
// button's body at a readable size: they were set for one line and cut at both edges.
TEST_F (ShowControlWindowTest, aTriggerLineAndTheNameStayWholeInTheDefaultLayout)
{
    auto& sc = open (buttonsSql + juce::String ("UPDATE ShowControls SET Name = 'Warm wash' WHERE ShowControlID = 1;"
                                                "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (1, 1, '268435646:0');"));
    auto& b = button (0);
    ASSERT_EQ (b.getButtonText(), "F1\nWarm wash");
    for (auto desktop : { juce::Rectangle<int> (0, 0, 1600, 1000), juce::Rectangle<int> (0, 0, 1920, 1080) })
    {
        SCOPED_TRACE (desktop.toString());
        sc.setBounds (*SnapWindow::getDefaultBounds (sc.getWindowKind(), desktop));
        // The words as the button draws them: its look's font, fitted into its look's text area.
        const auto font = b.getLookAndFeel().getTextButtonFont (b, b.getHeight());
        const auto area = HalvixLookAndFeel::getTextButtonTextArea (b, font).toFloat();
        juce::GlyphArrangement words;
        words.addFittedText (font, b.getButtonText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             juce::Justification::centred, 2);
        EXPECT_GE (font.getHeight(), 9.0f);
        const auto drawn = words.getBoundingBox (0, -1, true);
        EXPECT_TRUE (b.getLocalBounds().toFloat().reduced (1.0f).contains (drawn))
            << drawn.toString() << " in a button of " << b.getLocalBounds().toString();
        std::set<float> baselines;
        for (auto& glyph : words)
            baselines.insert (glyph.getBaselineY());
        EXPECT_EQ (baselines.size(), 2u) << "no line wrapped";
    }
}

// A name of a megabyte from the show file, the element's own or its look's, is shown cut:
// the framework lays out a button's whole text on every paint. So are a fader's look
// name and page names on the tabs; a page's rename box starts from the whole stored name.
TEST_F (ShowControlWindowTest, aMegabyteNameIsShownCut)
{
    const auto megabyte = juce::String::repeatedString ("W", 1 << 20);
    auto& sc = open (buttonsSql + juce::String ("UPDATE ShowControls SET Name = '") + megabyte + "' WHERE ShowControlID = 2;"
                     + "UPDATE Looks SET Name = '" + megabyte + "' WHERE LookID IN (1, 2);"
                     + "INSERT INTO Things (Name, Identifier, Value) VALUES ('BtnTabName', 1, '" + megabyte + "'),"
                     + " ('SubmasterTabName', 0, '" + megabyte + "'), ('SnapshotBtnTabName', 0, '" + megabyte + "');"
                     + "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (2, 3, '" + megabyte + "');");
    const auto isCut = [] (const juce::String& text) {
        return text.contains ("WWW") && text.length() <= maxShownOutsideChars + 20;
    };
    EXPECT_TRUE (isCut (button (0).getButtonText()));
    // The element's name and its audio trigger's text, each cut.
    const auto withTrigger = juce::StringArray::fromLines (button (1).getButtonText());
    ASSERT_EQ (withTrigger.size(), 2);
    for (auto& line : withTrigger)
        EXPECT_TRUE (isCut (line)) << line.length();
    auto& fader = *sc.getSubmasterStrip().getFaders()[0];
    EXPECT_TRUE (isCut (fader.getTextFromValue (fader.getValue())));
    ASSERT_NE (snapshotPanel, nullptr);
    EXPECT_TRUE (isCut (grid().getTabNames()[1]));
    EXPECT_TRUE (isCut (sc.getSubmasterStrip().getTabNames()[0]));
    EXPECT_TRUE (isCut (snapshotPanel->getTabNames()[0]));

    dialogs->clear();
    sc.getSubmasterStrip().popupMenuClickOnTab (0, {});
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].proposal, megabyte);
}

TEST_F (ShowControlWindowTest, theSettingsChooseTheGridSizeAndTheBottomTabs)
{
    struct Case { const char* sql; int rows, columns, pages, tabs, depth; };
    const Case cases[] = {
        { "", 10, 5, 3, 2, 40 },
        { "INSERT INTO Things (Name, Value) VALUES ('ShowControlGridSize', '0|99|-4'), ('ShowSnapshotPanel', '0');",
          1, 50, 1, 1, 0 },
        { "INSERT INTO Things (Name, Value) VALUES ('ShowControlGridSize', '2|3|4'), ('ShowControlGridSize', '4|4|4'),"
          " ('ShowSnapshotPanel', '0'), ('ShowTimelinePanel', '2');",
          10, 5, 3, 0, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        open (c.sql);
        auto& g = grid();
        EXPECT_EQ (g.getRows(), c.rows);
        EXPECT_EQ (g.getColumns(), c.columns);
        EXPECT_EQ (g.getPages(), c.pages);
        EXPECT_EQ (g.getNumTabs(), c.pages);
        EXPECT_EQ (g.getTabBarDepth(), c.pages == 1 ? 0 : 30);
        EXPECT_EQ (g.getTabNames()[0], "Page 1");
        auto& tabs = *getShowControlWindow()->getVertPanel().bottomTabs;
        EXPECT_EQ (tabs.getNumTabs(), c.tabs);
        EXPECT_EQ (tabs.getTabBarDepth(), c.depth);
        deleteWindow();
    }
}

TEST_F (ShowControlWindowTest, aGridAtTheLimitsMakesAPageWhenItIsFirstShown)
{
    open (buttonsSql + juce::String ("INSERT INTO Things (Name, Value) VALUES ('ShowControlGridSize', '50|50|50');"));
    auto& g = grid();
    ASSERT_EQ (g.getButtons().size(), 125000u);
    EXPECT_TRUE (g.isPageBuilt (0));
    EXPECT_FALSE (g.isPageBuilt (49));
    EXPECT_EQ (g.getButtons()[124999], nullptr);
    EXPECT_EQ (getShowControlWindow()->switchButton (50, 50, 50, true), false) << "an empty cell of a page never shown";

    g.setCurrentTabIndex (49);
    EXPECT_TRUE (g.isPageBuilt (49));
    ASSERT_NE (g.getButtons()[124999], nullptr);
    EXPECT_EQ (g.getButtons()[124999]->getStateAddress(), "/sc/btn/run/50/50/50");
    EXPECT_GT (g.getButtons()[124999]->getWidth(), 0);
}

// On/off in quick bursts, by mouse and through the remote entry point, at several
// spacings: when the clicks stop, the cue list's button and the output agree. The
// button's timer is ticked right after each burst, as it may tick at any moment.
TEST_F (ShowControlWindowTest, rapidOnOffOnACuelistButtonEndsWithTheOutputAsTheButtonShows)
{
    auto& sc = open (buttonsSql);
    auto& b = button (3);
    auto* layer = b.getLayer();
    ASSERT_NE (layer, nullptr);
    int cellRow = 0, cellColumn = 0;
    for (int r = 1; r <= grid().getRows(); ++r)
        for (int c = 1; c <= grid().getColumns(); ++c)
            if (grid().getButtonAt (1, r, c) == &b)
                std::tie (cellRow, cellColumn) = std::make_pair (r, c);
    ASSERT_GT (cellRow, 0);
    ASSERT_EQ (RemoteActionTargets::showControl, &sc);

    // Lit: the cue list plays its look (200 on channel 3); dark: the layer stopped and the channel back at 0.
    auto agrees = [&]
    {
        const int level = engine().getOutput()[2];
        if (b.getToggleState())
            return layer->getState() == layerRunning && ! layer->isStopped() && level == 200;
        return layer->getState() == layerIdle && level == 0;
    };

    for (bool remote : { false, true })
        for (int spacingMs : { 0, 1, 5, 20, 40 })
        {
            SCOPED_TRACE ((remote ? "remote, " : "mouse, ") + juce::String (spacingMs) + " ms");
            for (int pair = 0; pair < 5; ++pair)
                for (bool on : { true, false })
                {
                    if (remote)
                        RemoteActionTargets::showControl->switchButton (1, cellRow, cellColumn, on);
                    else
                    {
                        mouse (b, false, {}, false);
                        mouse (b, true, {}, false);
                        mouse (b, false, {}, false);
                    }
                    if (spacingMs > 0)
                        JuceTestEnvironment::runFor (spacingMs);
                }
            grid().tickButtons (juce::Time::getMillisecondCounter());
            EXPECT_TRUE (JuceTestEnvironment::runUntil (agrees)) << "lit " << (int) b.getToggleState() << ", state "
                                                                 << layer->getState() << ", level "
                                                                 << (int) engine().getOutput()[2];
            if (b.getToggleState())
                click (b);
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! b.getToggleState() && agrees(); }));
        }
}

TEST_F (ShowControlWindowTest, theButtonsLooksRenderedTogetherAreEachLookRenderedAlone)
{
    open (buttonsSql);
    using Levels = std::vector<std::pair<int, int>>;
    auto levelsOf = [] (const LookContent& content) {
        Levels levels;
        for (auto& l : content.levels)
            levels.emplace_back (l.channel, l.level);
        return levels;
    };
    int withLevels = 0;
    for (auto [index, lookId] : { std::pair { 0, 1 }, { 1, 2 }, { 2, 3 }, { 4, 1 } })
    {
        SCOPED_TRACE (index);
        auto* layer = engine().getLookLayer (button (index).getElementKey());
        ASSERT_NE (layer, nullptr);
        LookContent loaded;
        layer->captureContent (loaded);
        const auto alone = LookModel (lookId).getContent();
        EXPECT_EQ (levelsOf (loaded), levelsOf (alone));
        EXPECT_EQ (loaded.oscillators.size(), alone.oscillators.size());
        withLevels += alone.levels.empty() ? 0 : 1;
    }
    EXPECT_GT (withLevels, 0);
}

// At the window's opening the buttons' and faders' looks and cue lists are rendered together,
// each look once: every element holds what it holds when rendered alone.
TEST_F (ShowControlWindowTest, theElementsRenderedTogetherAreEachElementRenderedAlone)
{
    // Look 4 on the groups of looks 1 and 2; cue list 2 shows looks 4, 1, 4 and 3.
    open ("INSERT INTO Looks (LookID, Name, Number) VALUES (4, 'Mix', 4);"
          "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (4, 4, 1), (5, 4, 2);"
          "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (4, 0, 50), (5, 0, 60);"
          "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (2, 'Set', 2);"
          "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, Name) VALUES"
          " (2, 2, 4, 1, 'a'), (3, 2, 1, 2, 'b'), (4, 2, 4, 3, 'c'), (5, 2, 3, 4, 'd');"
          "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton) VALUES"
          " (1, 1, -1, 0, 1), (2, 4, -1, 1, 1), (3, -1, 1, 2, 1), (4, -1, 2, 3, 1),"
          " (10, 4, -1, 0, 0), (11, -1, 2, 1, 0), (12, 2, -1, 2, 0), (13, -1, 1, 3, 0);");
    using Levels = std::vector<std::pair<int, int>>;
    auto levelsOf = [] (const std::vector<ChannelLevel>& levels) {
        Levels out;
        for (auto& l : levels)
            out.emplace_back (l.channel, l.level);
        return out;
    };
    auto expectLook = [&] (DmxEngineLayer* layer, int lookId) {
        ASSERT_NE (layer, nullptr);
        LookContent loaded;
        layer->captureContent (loaded);
        EXPECT_EQ (levelsOf (loaded.levels), levelsOf (LookModel (lookId).getContent().levels));
    };
    auto expectCuelist = [&] (DmxEngineLayer* layer, int cuelistId) {
        ASSERT_NE (layer, nullptr);
        const auto loaded = layer->getCuelistData();
        const auto alone = CuelistModel (cuelistId).getCuelistData();
        EXPECT_EQ (loaded.name, alone.name);
        ASSERT_EQ (loaded.cues.size(), alone.cues.size());
        for (size_t i = 0; i < loaded.cues.size(); ++i)
        {
            EXPECT_EQ (loaded.cues[i].cueId, alone.cues[i].cueId);
            EXPECT_EQ (levelsOf (loaded.cues[i].levels), levelsOf (alone.cues[i].levels)) << "cue " << i;
        }
    };
    {
        SCOPED_TRACE ("buttons");
        expectLook (button (0).getLayer(), 1);
        expectLook (button (1).getLayer(), 4);
        expectCuelist (button (2).getLayer(), 1);
        expectCuelist (button (3).getLayer(), 2);
    }
    {
        SCOPED_TRACE ("faders");
        auto& strip = getShowControlWindow()->getSubmasterStrip();
        expectLook (strip.getLayer (0), 4);
        expectCuelist (strip.getLayer (1), 2);
        expectLook (strip.getLayer (2), 2);
        expectCuelist (strip.getLayer (3), 1);
    }
    // What the looks alone give, so the comparisons above compare something.
    EXPECT_EQ (levelsOf (LookModel (4).getContent().levels), (Levels { { 0, 50 }, { 1, 60 } }));
    const auto set = CuelistModel (2).getCuelistData();
    ASSERT_EQ (set.cues.size(), 4u);
    EXPECT_EQ (levelsOf (set.cues[1].levels), (Levels { { 0, 255 } }));
    EXPECT_EQ (levelsOf (set.cues[3].levels), (Levels { { 2, 200 } }));
}
