/*
 * Runs the effect scripts that ship with the program and checks the oscillators and levels they
 * produce on three fixtures. A test first calls declared(), which loads an effect and lists its
 * parameters, then runEffect(), which runs whatever script was loaded last, with the declared
 * defaults or with new values. Values are matched to parameters by position, and the title takes
 * the first place, hence the empty string at the front.
 */
#include "ScriptRig.h"

namespace
{
using C = ScriptAttribute;

// Two moving heads with dimmer, 16-bit position and RGB, and an RGB fixture without a dimmer.
class EffectScriptsTest : public ScriptingTest
{
public:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        for (int d = 0; d < 2; ++d)
        {
            // Channels are spaced ten apart: the first head has its dimmer on 0, pan and tilt on 1
            // and 2 with fine channels 3 and 4, and red on 5; the second has the same from 10.
            const int base = d * 10;
            source.addDevice (d + 1)
                .add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, base)
                .add<RigPosition> (channels, base + 1, base + 2, base + 3, base + 4)
                .add<RigColour> (channels, std::array<int, 8> { base + 5, base + 6, base + 7, -1, -1, -1, -1, -1 });
        }
        source.addDevice (3).add<RigColour> (channels, std::array<int, 8> { 20, 21, 22, -1, -1, -1, -1, -1 });
        source.groups[1] = { 1, 2, 3 };
    }

    // Queries a shipped effect and returns its parameters' names and value texts.
    juce::StringArray declared (const juce::String& effect)
    {
        engine().queryScriptParams (1, "/Effects/" + effect, 1, channels.layer());
        // The flag must be down already when the query returns; otherwise the following run would
        // declare the parameters again instead of playing the effect.
        EXPECT_FALSE (engine().isQueryingParams()) << effect;
        juce::StringArray list;
        for (auto* p : engine().getParams())
            list.add (p->name + "=" + p->getValueAsString());
        return list;
    }

    // Needs a preceding declared() call, as it names no script itself.
    juce::StringArray runEffect (std::vector<juce::String> values = {})
    {
        // Both maps are emptied so that a second run in the same test cannot pass on results left
        // by the first.
        channels.levels.clear();
        channels.oscillators.clear();
        return run (std::move (values), 1);
    }
};
} // namespace

TEST_F (EffectScriptsTest, dimmerChaseRunsAnOscillatorAlongTheDimmers)
{
    EXPECT_EQ (declared ("DimmerChase.py"),
               (juce::StringArray { "Dimmer chase=", "Period=2", "Level=100", "Shape=0", "Direction=0" }));
    EXPECT_TRUE (runEffect().isEmpty());

    EXPECT_EQ (channels.get (0), 127);
    EXPECT_EQ (channels.get (10), 127);
    EXPECT_EQ (channels.oscillators[0].values.phase, 0);
    // Three devices share one turn of 65535, so they start at 0, 21845 and 43690.
    EXPECT_EQ (channels.oscillators[10].values.phase, 21845);
    EXPECT_EQ (channels.oscillators[10].values.periodMs, 2000);
    // The fixture without a dimmer chases on its colour channels.
    EXPECT_EQ (channels.oscillators[21].values.phase, 43690);

    runEffect ({ "", "1", "50", "1", "1" });
    // Level 50 halves the resting level, 0.5 * 0.5 * 255 = 63 after truncation, and the amplitude
    // along with it.
    EXPECT_EQ (channels.get (0), 63);
    EXPECT_EQ (channels.oscillators[0].values.waveform, 1);
    EXPECT_EQ (channels.oscillators[0].values.amplitude, 500);
    // Direction 1 reverses the order, so the first device now has the phase that the last one had.
    EXPECT_EQ (channels.oscillators[0].values.phase, 43690);
}

TEST_F (EffectScriptsTest, colourRainbowSpreadsHuesAcrossTheDevices)
{
    EXPECT_EQ (declared ("ColourRainbow.py"),
               (juce::StringArray { "Colour rainbow=", "Start hue=0", "Spread=100", "Direction=0" }));
    EXPECT_TRUE (runEffect().isEmpty());

    // A spread of 100 percent over three devices puts their hues a third of the circle apart,
    // which gives pure red, green and blue.
    const int expected[][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    const int redChannels[] = { 5, 15, 20 };
    for (int d = 0; d < 3; ++d)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ (channels.get (redChannels[d] + c), expected[d][c]) << "device " << d << " colour " << c;
}

TEST_F (EffectScriptsTest, panTiltCircleCirclesAroundTheCentre)
{
    EXPECT_EQ (declared ("PanTiltCircle.py"),
               (juce::StringArray { "Pan/tilt circle=", "Period=4", "Size=25", "Centre pan=50", "Centre tilt=50",
                                    "Spread=1" }));
    EXPECT_TRUE (runEffect().isEmpty());

    EXPECT_EQ (channels.get (1), 127);
    EXPECT_EQ (channels.get (2), 127);
    EXPECT_EQ (channels.oscillators[1].values.periodMs, 4000);
    EXPECT_EQ (channels.oscillators[1].values.amplitude, 250);
    EXPECT_EQ (channels.oscillators[1].fineChannel, 3);
    EXPECT_EQ (channels.oscillators[2].values.phase, 16383); // tilt a quarter behind pan
    EXPECT_EQ (channels.oscillators[11].values.phase, 21845); // the second of three devices a third on
    // The two offsets add up: a third for the second device and a quarter for tilt make 7/12 of
    // 65535, which is 38228 after truncation.
    EXPECT_EQ (channels.oscillators[12].values.phase, 38228);
}

TEST_F (EffectScriptsTest, strobeFlashesTheDimmersWithASquareWave)
{
    EXPECT_EQ (declared ("Strobe.py"),
               (juce::StringArray { "Strobe=", "Rate=5", "Flash length=30", "Timing=0" }));
    EXPECT_TRUE (runEffect().isEmpty());

    // Channels 0 and 10 are the dimmers; 20 to 22 are the colours of the fixture that has none.
    for (int channel : { 0, 10, 20, 21, 22 })
    {
        auto& o = channels.oscillators[channel].values;
        EXPECT_EQ (o.waveform, 1) << channel;
        // Five flashes a second give a period of 1000 / 5 = 200 ms, and a flash length of 30
        // percent gives a pulse width of 3000.
        EXPECT_EQ (o.periodMs, 200) << channel;
        EXPECT_EQ (o.pulseWidth, 3000) << channel;
        EXPECT_EQ (o.amplitude, 1000) << channel;
    }
    EXPECT_EQ (channels.get (0), 127);

    runEffect ({ "", "2", "50", "1" });
    EXPECT_EQ (channels.oscillators[0].values.periodMs, 500);
    // With timing 1 the devices no longer flash together; the test asks only that their phases
    // differ.
    EXPECT_NE (channels.oscillators[0].values.phase, channels.oscillators[10].values.phase);
}
