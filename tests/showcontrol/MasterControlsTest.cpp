// The master controls on a real show: grand master and speed on the engine
// and its output, their texts, tap tempo, the stored tempo, stop-all, and
// the remote actions and OSC messages that move them.
#include "OscLoopback.h"
#include "ShowControlFixture.h"
#include "database/ThingModel.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SubmasterStrip.h"

namespace
{
// Fader 0 plays look 1 (ch 1 at 255).
const char* const mastersSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
    " VALUES (1, 1, -1, 0, 0, '');";

struct MasterControlsTest : ShowControlFixture
{
    MasterControls& masters() { return *getShowControlWindow()->getVertPanel().masterControls; }
    ShowControlSlider& fader (int i) { return *getShowControlWindow()->getSubmasterStrip().getFaders()[(size_t) i]; }

    // Grand master and speed belong to the engine, not to the window, so they would carry over
    // into the next test: a master left at 128 would halve its levels. 255 is full and 10000 is
    // 100 %.
    ~MasterControlsTest() override
    {
        DmxEngine::setGrandMaster (255);
        DmxEngine::getInstance()->setSpeed (10000);
    }
};
} // namespace

TEST_F (MasterControlsTest, theGrandMasterScalesTheOutputAndTheSpeedReachesTheEngine)
{
    open (mastersSql);
    // The synchronous notification makes the fader's listeners run before setValue returns; the
    // output still follows later, on the engine's thread.
    fader (0).setValue (255, juce::sendNotificationSync);
    ASSERT_TRUE (outputReaches (0, 255));

    // Remote action 13 at 0.5: 127.5, snapped to 128, applied before the call returns.
    HalvixEventHandler::performAction ({}, 13, 0.5f);
    EXPECT_EQ (masters().grandMaster->getValue(), 128);
    EXPECT_EQ (DmxEngine::getGrandMaster(), 128);
    EXPECT_TRUE (outputReaches (0, 128));

    masters().grandMaster->setValue (255, juce::sendNotificationSync);
    EXPECT_TRUE (outputReaches (0, 255));

    // Speeds are hundredths of a percent, with 120 BPM as 100 %: 187 / 120 * 10000 gives 15583,
    // and 60 BPM gives 5000. Action 14 sets a percentage and action 17 a tempo, but both end on
    // the same speed fader.
    struct Case { int action; float value; int speed; };
    const Case cases[] = {
        { 14, 0.0f, 2500 },   // 10 % is held at the fader's 25 %
        { 14, 1.0f, 40000 },
        { 17, 1.0f, 15583 },  // 187 BPM
        { 17, 0.0f, 5000 },   // 60 BPM
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        HalvixEventHandler::performAction ({}, c.action, c.value);
        // Unlike the grand master above, the engine's speed is waited for and not read straight
        // after the action.
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return DmxEngine::getSpeed() == c.speed; }));
        EXPECT_EQ (masters().speed->getValue(), c.speed);
    }
}

TEST_F (MasterControlsTest, textsShowAndReadPercentagesAndBeatsPerMinute)
{
    open ("");
    auto& gm = *masters().grandMaster;
    auto& speed = *masters().speed;
    EXPECT_EQ (gm.getTextFromValue (255), "Grand Master 100.0%");
    // A typed percentage is taken of 255, so 50 gives 127.5; the text conversion does not snap to
    // whole steps.
    EXPECT_EQ (gm.getValueFromText ("50"), 127.5);
    EXPECT_EQ (speed.getTextFromValue (10000), "Speed 100% | 120.0 bpm");
    // A bare number typed into the speed fader counts as beats per minute, not as a percentage: 90
    // / 120 * 10000 = 7500.
    EXPECT_EQ (speed.getValueFromText ("90"), 7500);
    EXPECT_EQ (speed.getTextFromValue (7500), "Speed 75% | 90.0 bpm");
    speed.setLearning (true);
    EXPECT_EQ (speed.getTextFromValue (10000), "Learning: 120.00");
    speed.setLearning (false);
}

TEST_F (MasterControlsTest, tapTempoLearnsARunningAverageAndStoresTheTempo)
{
    open ("");
    auto& m = masters();
    // Tap times are passed in, so the gaps are exact and the test need not wait between taps.
    // Starting 5 seconds ahead of the clock keeps the first tap well apart from anything earlier.
    const juce::uint32 t0 = juce::Time::getMillisecondCounter() + 5000;
    m.tapTempo (t0);
    EXPECT_TRUE (m.speed->isLearning()) << "the first tap after a pause only starts learning";
    // A gap of 500 ms is 60000 / 500 = 120 BPM, which is speed 10000.
    m.tapTempo (t0 + 500);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return m.speed->getValue() == 10000; })) << "120 bpm, 100 %";
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return DmxEngine::getSpeed() == 10000; }));
    // The gap of 600 ms is 100 BPM; averaged with 120 that makes 110, and 110 / 120 * 10000 rounds
    // to 9167.
    m.tapTempo (t0 + 1100);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return m.speed->getValue() == 9167; })) << "the average of 120 and 100 bpm";

    // A gap of zero has no finite tempo; the speed must end at the fader's top, 40000.
    m.tapTempo (t0 + 1100);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return m.speed->getValue() == 40000; })) << "two taps in one millisecond";

    // About two seconds of ticks later learning ends and the show holds the tempo.
    for (int i = 0; i < 21; ++i)
        m.tick();
    EXPECT_FALSE (m.speed->isLearning());
    // The tempo is stored in the fader's unit, 40000 for 400 %, and not in beats per minute.
    EXPECT_EQ (ThingModel::getFloatValue ("MasterTempo", 0), 40000.0f);

    // A remote tap with a Pendra's value never taps.
    HalvixEventHandler::performAction ({}, 15, 0.0f);
    // The loop gets time to run first; otherwise a tap still waiting in the queue would go
    // unnoticed.
    JuceTestEnvironment::runFor (20);
    EXPECT_FALSE (m.speed->isLearning());
}

TEST_F (MasterControlsTest, theStoredTempoAppliesWhenTheWindowOpens)
{
    // 20000 is 200 %, or 240 BPM. The row is in the file before the window opens, so nothing but
    // loading the show can set this speed.
    open ("INSERT INTO Things (Name, Value) VALUES ('MasterTempo', '20000');");
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return DmxEngine::getSpeed() == 20000; }));
    EXPECT_EQ (masters().speed->getValue(), 20000);
}

TEST_F (MasterControlsTest, stopAllAsksAndYesStopsEveryFader)
{
    open (mastersSql);
    fader (0).setValue (255, juce::sendNotificationSync);
    ASSERT_TRUE (outputReaches (0, 255));

    dialogs->answer (2);
    masters().stopButton->triggerClick();
    // triggerClick only posts the click, so the question and its answer come while the loop runs
    // here.
    JuceTestEnvironment::runFor (20);
    EXPECT_TRUE (hasBox ("Reset Output"));
    EXPECT_EQ (fader (0).getValue(), 255) << "\"No\" changes nothing";

    dialogs->answer (1);
    masters().stopButton->triggerClick();
    JuceTestEnvironment::runFor (20);
    // "Yes" moves the fader itself down to 0 and does not merely darken the output, so fader and
    // stage agree afterwards.
    EXPECT_EQ (fader (0).getValue(), 0);
    EXPECT_TRUE (outputReaches (0, 0));
}

TEST_F (MasterControlsTest, theEditToggleShowsAndHidesThePropertiesDialog)
{
    open ("");
    masters().editButton->triggerClick();
    // Needed after each click: without the loop running, the posted click would not yet have
    // switched the mode.
    JuceTestEnvironment::runFor (20);
    EXPECT_TRUE (isShowControlEditMode());
    masters().editButton->triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_FALSE (isShowControlEditMode());
}

TEST_F (MasterControlsTest, oscMovesTheMastersAndTheirFeedbackComesBack)
{
    OscLoopback osc;
    open (mastersSql);
    // Comes after open because the OSC settings are written into the open show.
    osc.switchOn();

    osc.send ("/sc/gm", 0.5f);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return DmxEngine::getGrandMaster() == 128; }));
    // The speed address takes a factor, so 2.0 is 20000, while the tempo address below takes beats
    // per minute, so 120 is 10000.
    osc.send ("/sc/speed", 2.0f);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return DmxEngine::getSpeed() == 20000; }));
    EXPECT_TRUE (osc.receives ("/sc/speed", 2.0f));
    osc.send ("/sc/tempo", 120.0f);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return DmxEngine::getSpeed() == 10000; }));
    EXPECT_TRUE (osc.receives ("/sc/tempo", 120.0f));

    // Addresses count from 1, so 1/1 is fader 0, and 1.0 is its full 255. The grand master is
    // still at 128 from the first message, which the output check below relies on.
    osc.send ("/sc/fade/run/1/1", 1.0f);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return fader (0).getValue() == 255; }));
    EXPECT_TRUE (outputReaches (0, 128)) << "full fader under the grand master at 128";
    EXPECT_TRUE (osc.receives ("/sc/fade/run/1/1", 1.0f));
}
