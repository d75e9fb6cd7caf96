/*
 * Runs short Python snippets against the DmxApi module and checks what they log, which channel
 * levels they set and which oscillators they start. The fixture patches a small rig into group 1.
 * A snippet goes through a query that only completes phase one, and then through a run that
 * executes it, so the log lines handed back come from the run alone. Levels and oscillators gather
 * in the shared channels object, where the tests look them up by channel number. Scripts address
 * devices by their position in the group, counted from 0, while the device filter takes device
 * numbers.
 */
#include "ScriptRig.h"
#include <limits>

namespace
{
using C = ScriptAttribute;

// Device numbers 1 to 5, 11 and 12 patched, 99 in the group but not patched.
class DmxApiTest : public ScriptingTest
{
public:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        // 1: dimmer and RGB.
        source.addDevice (1).add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, 0)
            .add<RigColour> (channels, std::array<int, 8> { 1, 2, 3, -1, -1, -1, -1, -1 });
        // 2: RGBW without a dimmer, then a strobe channel.
        source.addDevice (2).add<RigColour> (channels, std::array<int, 8> { 10, 11, 12, -1, 13, -1, -1, -1 })
            .add<RigChannel> (channels, C::Kind::plain, "Strobe", AttributeCategory::beam, 14);
        // 3: CMY and a shutter.
        source.addDevice (3).add<RigColour> (channels, std::array<int, 8> { -1, -1, -1, -1, -1, 20, 21, 22 })
            .add<RigChannel> (channels, C::Kind::stepped, "Shutter", AttributeCategory::beam, 23);
        // 4: RGB only.
        source.addDevice (4).add<RigColour> (channels, std::array<int, 8> { 30, 31, 32, -1, -1, -1, -1, -1 });
        // 5: a moving head with a fine dimmer and 16-bit position.
        auto& head = source.addDevice (5);
        // The eight colour entries stand for red, green, blue, amber, white, cyan, magenta and
        // yellow, with -1 for a colour the fixture lacks. The position takes coarse pan, coarse
        // tilt, fine pan and fine tilt in that order, so pan is 41 with 43 and tilt is 42 with 44.
        head.add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, 40)
            .add<RigPosition> (channels, 41, 42, 43, 44)
            .add<RigColour> (channels, std::array<int, 8> { 45, 46, 47, 48, 49, -1, -1, -1 })
            .add<RigChannel> (channels, C::Kind::plain, "Dimmer fine", AttributeCategory::dimmer, 50)
            .add<RigChannel> (channels, C::Kind::stepped, "Gobo", AttributeCategory::gobo, 51);
        // Of the rig's devices this one alone carries the flag; the filter test expects
        // hasDimmer(5) to be True.
        head.dimmerInLibrary = true;
        source.addDevice (11).add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, 60);
        source.addDevice (12).add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, 61);
        // The order here fixes the indexes the scripts use: index 0 is device 1, index 4 is device
        // 5, index 5 is device 11, index 6 is device 12 and index 7 is the unpatched 99. Inserting
        // a number shifts the indexes behind it in the tests.
        source.groups[1] = { 1, 2, 3, 4, 5, 11, 12, 99 };
    }

    // Runs the body in phase two for group 1 and returns the lines it logged.
    juce::StringArray runBody (const juce::String& body, std::vector<int> filter = {})
    {
        // Each line of the body is indented by four spaces to sit in the else branch, so nothing
        // in it runs during the query. Line feeds inside a Python string literal must therefore be
        // written as escapes, or the indentation would end up in the string.
        query ("Body.py", "import DmxApi\nif DmxApi.QueryParams():\n    DmxApi.QueryParamsComplete()\nelse:\n"
                              + body.replace ("\n", "\n    ").replaceFirstOccurrenceOf ("", "    ") + "\n", 1);
        // The run names the same group as the query, so device indexes mean the same in both; an
        // empty filter leaves all devices writable.
        return run ({}, 1, std::move (filter));
    }

    // Compares the scaled integers, not the script's arguments. A fine channel of -1, the default,
    // means that the oscillator drives a single 8-bit channel.
    void expectOscillator (int channel, ScriptOscillator expected, int fine = -1)
    {
        // The count is checked before the lookup because operator[] would insert an empty
        // oscillator for a missing channel, and that entry would then show up in
        // oscillatedChannels().
        ASSERT_EQ (channels.oscillators.count (channel), 1u) << "channel " << channel;
        auto& o = channels.oscillators[channel];
        EXPECT_EQ (o.values.waveform, expected.waveform);
        EXPECT_EQ (o.values.periodMs, expected.periodMs);
        EXPECT_EQ (o.values.phase, expected.phase);
        EXPECT_EQ (o.values.amplitude, expected.amplitude);
        EXPECT_EQ (o.values.pulseWidth, expected.pulseWidth);
        EXPECT_EQ (o.fineChannel, fine);
    }

    // The expected lists are in ascending channel order and nothing is sorted here, so the tests
    // rely on the container iterating by channel number.
    std::vector<int> oscillatedChannels()
    {
        std::vector<int> list;
        for (auto& [channel, o] : channels.oscillators)
            list.push_back (channel);
        return list;
    }
};
} // namespace

TEST_F (DmxApiTest, argumentErrorsNameTheMethodTheArgumentAndItsType)
{
    // A call that raised nothing would log 'no error', which the expected lines do not contain, so
    // all eight calls must raise. The calls after the loop show what is accepted: None as a title
    // and True as the integer 1.
    const auto lines = runBody (R"PY(calls = [
    lambda: DmxApi.AddParam('Bad', '', 0.0, 1.0, 0.5, 0),
    lambda: DmxApi.OscTilt(0, 1, 'x', 0.0, 1.0, 0.5),
    lambda: DmxApi.GetParamVal(5),
    lambda: DmxApi.SetDimmer(2**40, 0.5),
    lambda: DmxApi.SetDimmer(0, 1e39),
    lambda: DmxApi.SetRgbColour(0, 1.5, 0, 0),
    lambda: DmxApi.AddTitle(),
    lambda: DmxApi.GetAttributeVal(1.5, 2),
]
for call in calls:
    try:
        call()
        DmxApi.HalvixWrite('no error')
    except Exception as error:
        DmxApi.HalvixWrite(type(error).__name__ + ': ' + str(error))
DmxApi.AddParam('Good', '', 0.0, 1.0, 0.5, False)
DmxApi.AddTitle('Gr\u00f6\u00dfe')
DmxApi.AddTitle(None)
DmxApi.SetDimmer(True, 0.5)
DmxApi.HalvixWrite('%r %r' % (DmxApi.GetAttributeVal('Nothing'), DmxApi.GetAttributeVal(0, 0)))
)PY");
    // A message of several lines gets the engine's prefix on its first line only. The unknown name
    // is logged before the last line because Python evaluates the arguments before it calls
    // HalvixWrite; that lookup gives the integer 0, while the lookup by device and slot gives a
    // float.
    EXPECT_EQ (lines, (juce::StringArray {
        "[Python engine] TypeError: in method 'AddParam', argument 6 of type 'bool'",
        "[Python engine] TypeError: in method 'OscTilt', argument 3 of type 'float'",
        "[Python engine] TypeError: in method 'GetParamVal', argument 1 of type 'char *'",
        "[Python engine] OverflowError: in method 'SetDimmer', argument 1 of type 'int'",
        "[Python engine] OverflowError: in method 'SetDimmer', argument 2 of type 'float'",
        "[Python engine] TypeError: in method 'SetRgbColour', argument 2 of type 'int'",
        "[Python engine] TypeError: AddTitle() missing 1 required positional argument: 'name'",
        "[Python engine] NotImplementedError: Wrong number or type of arguments for overloaded function 'GetAttributeVal'.",
        "  Possible C/C++ prototypes are:",
        "    GetAttributeVal(char *)",
        "    GetAttributeVal(int,int)",
        "[Python engine] Python error in /Test/Body.py (GetSwitchVal call) 'Nothing' not recognised",
        "[Python engine] 0 0.0" }));

    auto& params = engine().getParams();
    ASSERT_EQ (params.size(), 3u); // the failed declarations declared nothing
    EXPECT_EQ (params[0]->name, "Good");
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, so \x9fe would be read as one number.
    EXPECT_EQ (params[1]->name, juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f" "e")));
    EXPECT_EQ (params[2]->name, "");
    EXPECT_EQ (channels.get (10), 0); // SetDimmer on device index 1 (True) has no dimmer
}

TEST_F (DmxApiTest, levelsAreScaledAndTruncated)
{
    runBody ("DmxApi.SetDimmer(0, 0.5)\n"
             "DmxApi.SetDimmer(4, 1.2)\n"
             "DmxApi.SetRgbColour(1, 300, 128, -5)\n"
             "DmxApi.SetAttributeVal(5, 0, -0.3)\n"
             "DmxApi.SetAttributeVal(6, 0, 1.7)\n"
             "DmxApi.SetPanTilt(4, 0.5, 0.25)\n");
    // 0.5 * 255 is 127.5, and the fraction is dropped, not rounded. At index 4, 1.2 * 255 is 306
    // and is clamped to 255.
    EXPECT_EQ (channels.get (0), 127);
    EXPECT_EQ (channels.get (40), 255);
    EXPECT_EQ (channels.get (50), 255); // the fine dimmer gets the same value
    EXPECT_EQ (channels.get (10), 255);
    EXPECT_EQ (channels.get (11), 128);
    EXPECT_EQ (channels.get (12), 0);
    EXPECT_EQ (channels.get (13), 0);
    // A level of 0 is also what an unwritten channel reads as, so has() is needed to prove that
    // the negative value was clamped and written.
    EXPECT_TRUE (channels.has (60));
    EXPECT_EQ (channels.get (60), 0);
    EXPECT_EQ (channels.get (61), 255);
    EXPECT_EQ (channels.get (41), 127); // coarse channels only
    EXPECT_EQ (channels.get (42), 63);
    EXPECT_FALSE (channels.has (43));

    // Position slots go through the 16-bit form on a fixture with fine channels.
    runBody ("DmxApi.SetAttributeVal(4, 1, 0.5)\nDmxApi.SetAttributeVal(4, 2, 1.0)\n"
             "DmxApi.HalvixWrite('%.4f %.4f' % (DmxApi.GetAttributeVal(4, 1), DmxApi.GetAttributeVal(4, 2)))");
    // 0.5 * 65535 is 32767 after truncation, split as 127 * 256 + 255. SetPanTilt above left the
    // fine channel alone, so this checks the other path.
    EXPECT_EQ (channels.get (41) * 256 + channels.get (43), 32767);
    EXPECT_EQ (channels.get (42) * 256 + channels.get (44), 65535);

    // Products beyond the int range saturate before the proxy clamps; no number gives 0.
    runBody ("DmxApi.SetDimmer(0, 3e38)\nDmxApi.SetDimmer(5, float('inf'))\nDmxApi.SetDimmer(6, float('nan'))\n"
             "DmxApi.SetAttributeVal(4, 0, float('nan'))\nDmxApi.OscDimmer(3, 0, float('inf'), 0.0, 1.0, 0.0)");
    EXPECT_EQ (channels.get (0), 255);
    EXPECT_EQ (channels.get (60), 255);
    EXPECT_EQ (channels.get (61), 0);
    EXPECT_EQ (channels.get (40), 0);
    // Device index 3 has no dimmer, so its oscillator sits on the red channel 30. An infinite
    // period saturates at the largest int.
    EXPECT_EQ (channels.oscillators[30].values.periodMs, std::numeric_limits<int>::max());
}

TEST_F (DmxApiTest, oscillatorValuesAreScaled)
{
    runBody ("DmxApi.OscTilt(4, 1, 2.0, 0.25, 0.5, 0.3)\nDmxApi.OscPan(4, 0, 1.5, 0.0, 1.0, 0.5)");
    // The fields are waveform, period in milliseconds, phase in 65535ths of a turn, amplitude in
    // thousandths and pulse width in ten-thousandths: 2.0 s gives 2000, 0.25 gives 16383, 0.5
    // gives 500 and 0.3 gives 3000.
    expectOscillator (42, { 1, 2000, 16383, 500, 3000 }, 44);
    expectOscillator (41, { 0, 1500, 0, 1000, 5000 }, 43);
}

TEST_F (DmxApiTest, attributeSlotsCountColoursAsTheMenuAndTheValueFunctionsDo)
{
    // Device index 1 has red, green, blue, white and a strobe. OscAttribute counts white as slot 3
    // and the strobe as slot 4, whereas SetAttributeVal counts three colours only, so its slot 3
    // is the strobe.
    const auto lines = runBody (R"PY(DmxApi.AddAttributeMenu('Rgbw', 4)
DmxApi.OscAttribute(1, 3, 0, 1.0, 0.0, 1.0, 0.5)
DmxApi.OscAttribute(1, 4, 2, 1.0, 0.0, 1.0, 0.5)
DmxApi.SetAttributeVal(1, 3, 0.5)
DmxApi.SetAttributeVal(1, 0, 1.0)
DmxApi.HalvixWrite('%r %r %r' % (DmxApi.GetSwitchVal('Rgbw'), DmxApi.GetAttributeVal('Rgbw'), DmxApi.GetAttributeVal(1, 0)))
)PY");
    EXPECT_EQ (lines, juce::StringArray { "[Python engine] 4 4 1.0" });

    EXPECT_EQ (oscillatedChannels(), (std::vector<int> { 13, 14 })); // white, then the strobe
    EXPECT_EQ (channels.oscillators[14].values.waveform, 2);
    // This level comes from SetAttributeVal with slot 3, the same number that made OscAttribute
    // pick the white channel 13.
    EXPECT_EQ (channels.get (14), 127);
    EXPECT_EQ (channels.get (10), 255);
}

TEST_F (DmxApiTest, theAttributeMenuListsTheFirstDevicesSlots)
{
    struct Case { std::vector<int> group; juce::StringArray labels; };
    // The labels skip absent colours and follow the order in which the attributes were added. Only
    // the group's first device counts: with 5 before 2 the head's slots are listed, and with the
    // unpatched 99 first no parameter is declared at all.
    const Case cases[] = {
        { { 2 }, { "Red", "Green", "Blue", "White", "Strobe" } },
        { { 3 }, { "Cyan", "Magenta", "Yellow", "Shutter" } },
        { { 5, 2 }, { "Dimmer", "Pan", "Tilt", "Red", "Green", "Blue", "Amber", "White", "Dimmer fine", "Gobo" } },
        { { 99, 2 }, {} },
    };
    for (auto& c : cases)
    {
        source.groups[7] = c.group;
        query ("Menu.py", "import DmxApi\nDmxApi.AddAttributeMenu('Attribute', 2)\n", 7);
        auto& params = engine().getParams();
        if (c.labels.isEmpty())
        {
            EXPECT_TRUE (params.empty());
            continue;
        }
        ASSERT_EQ (params.size(), 1u);
        auto* menu = dynamic_cast<PythonParamEnum*> (params[0]);
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menu->labels, c.labels);
        EXPECT_EQ (menu->selectedIndex, 2);
    }
}

TEST_F (DmxApiTest, cmyColoursOscillateButReadAndWriteAsAbsentRgb)
{
    channels.set (20, 40);
    channels.set (21, 50);
    const auto lines = runBody (R"PY(for slot in range(3):
    DmxApi.OscAttribute(2, slot, 0, 1.0, 0.0, 1.0, 0.5)
    DmxApi.SetAttributeVal(2, slot, 1.0)
DmxApi.HalvixWrite('%r %r %r' % tuple(DmxApi.GetAttributeVal(2, slot) for slot in range(3)))
DmxApi.OscDimmer(3, 4, 1.0, 0.5, 1.0, 0.5)
)PY");
    // Channels 20 and 21 hold 40 and 50, yet the reads give 0.0, since slots 0 to 2 mean red,
    // green and blue here and this fixture has none. The writes of 1.0 are dropped for the same
    // reason.
    EXPECT_EQ (lines, juce::StringArray { "[Python engine] 0.0 0.0 0.0" });
    EXPECT_EQ (channels.get (20), 40);
    EXPECT_EQ (channels.get (21), 50);
    EXPECT_EQ (channels.get (22), 0);
    // The RGB fixture without a dimmer dims through its colour channels.
    EXPECT_EQ (oscillatedChannels(), (std::vector<int> { 20, 21, 22, 30, 31, 32 }));
    expectOscillator (31, { 4, 1000, 32767, 1000, 5000 });
}

TEST_F (DmxApiTest, theDeviceFilterLimitsWritesButNotReads)
{
    channels.set (60, 200);
    const auto lines = runBody (R"PY(for i in range(DmxApi.GetNumSelDevices()):
    DmxApi.SetDimmer(i, 0.2)
    DmxApi.OscDimmer(i, 0, 1.0, 0.0, 1.0, 0.5)
DmxApi.HalvixWrite('%d %.4f %r %r %r' % (DmxApi.GetNumSelDevices(), DmxApi.GetAttributeVal(5, 0),
    DmxApi.hasDimmer(5), DmxApi.hasDimmer(4), DmxApi.hasDimmer(99)))
DmxApi.SetDimmer(-1, 1.0)
DmxApi.SetDimmer(8, 1.0)
)PY", { 12 });
    // The reads reach device 11 although the filter names only 12: 200 / 255 is 0.7843. The
    // hasDimmer answers fit device numbers, not indexes: 5 is the head, 4 the RGB fixture and 99
    // is not patched.
    EXPECT_EQ (lines, juce::StringArray { "[Python engine] 8 0.7843 True False False" });
    EXPECT_EQ (channels.get (60), 200);
    // 0.2 * 255 is 51, written to device 12 alone. The later calls with indexes -1 and 8 lie
    // outside the eight entries and are ignored without a log line.
    EXPECT_EQ (channels.get (61), 51);
    EXPECT_EQ (channels.get (0), 0);
    EXPECT_EQ (oscillatedChannels(), std::vector<int> { 61 });
    EXPECT_EQ (engine().getDevices().size(), 8u);
    // An unpatched device keeps its place as a null entry, so the indexes of a group do not shift;
    // code that walks the list has to check for it.
    EXPECT_EQ (engine().getDevices()[7], nullptr);
}

TEST_F (DmxApiTest, withoutATargetLayerNothingIsWrittenAndReadsGiveZero)
{
    channels.set (0, 90);
    query ("NoLayer.py", "import DmxApi\nif DmxApi.QueryParams():\n    DmxApi.QueryParamsComplete()\nelse:\n"
                         "    DmxApi.SetDimmer(0, 1.0)\n    DmxApi.OscDimmer(0, 0, 1.0, 0.0, 1.0, 0.5)\n"
                         "    DmxApi.HalvixWrite(repr(DmxApi.GetAttributeVal(0, 1)) + repr(DmxApi.GetAttributeVal(0, 0)))\n", 1);
    const int mark = console().mark();
    // The null layer is the point of the test: the same script and group with a layer would read
    // 90 / 255 from channel 0.
    engine().runScript (1, {}, 1, nullptr, {});
    EXPECT_EQ (console().linesSince (mark), juce::StringArray { "[Python engine] 0.00.0" });
    EXPECT_EQ (channels.get (0), 90);
    EXPECT_TRUE (channels.oscillators.empty());
}

TEST_F (DmxApiTest, halvixWriteDropsTrailingLineFeedsAndEmptyLines)
{
    // The doubled backslashes reach Python as escapes, so the indentation added by runBody does
    // not touch them. Text that is empty once its line feeds are dropped logs no line, and the
    // call still returns 0.
    EXPECT_EQ (runBody ("results = [DmxApi.HalvixWrite('done\\n\\n'), DmxApi.HalvixWrite('\\n\\n'), DmxApi.HalvixWrite('')]\n"
                        "DmxApi.HalvixWrite(repr(results))"),
               (juce::StringArray { "[Python engine] done", "[Python engine] [0, 0, 0]" }));
}
