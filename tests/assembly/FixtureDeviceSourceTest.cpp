// The shipped effect scripts on a real patched show: a temporary show file with
// the generated fixture library, the fixture proxies of a reload, and a real
// engine layer that is ticked frame by frame.
#include "engine/scripting/ScriptRig.h"

#include "database/FixtureLibraryHelpers.h"
#include "database/GroupModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "assembly/FixtureDeviceSource.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/PatchTestHelpers.h"
#include "support/ScriptedDialogService.h"

#include <set>

namespace
{
class FixtureDeviceSourceTest : public ScriptingTest
{
public:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        buildFixtureLibrary (library);
        const auto show = patchtest::testFolder().getChildFile ("effects.lsf");
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));

        patch (900007, 0, 0, 1);   // moving heads: pan 0, pan fine 1, tilt 2, tilt fine 3, dimmer 5
        patch (900007, 0, 20, 2);
        patch (900005, 0, 40, 3);  // RGBW par: dimmer 40, red 41 .. white 44
        patch (900006, 0, 50, 4);  // CMY wash: dimmer 50, cyan 52 .. yellow 54
        patch (900002, 0, 60, 5);  // RGB par without a dimmer: 60 .. 62
        patch (-1, 0, 70, 6);      // generic dimmer
        GroupModel group;
        group.create (true, "Everything", "", { 1, 2, 3, 4, 5, 6, 99 }, -1); // 99 is not patched
        groupId = group.getId();

        FixtureProxyFactory::getInstance()->reload();
        layer = std::make_unique<DmxEngineLayer> (DmxEngine::getInstance());
        layer->setStopped (false);

        const ScopedRankedLock sl (getScriptingLock());
        engine().setDeviceSource (&fixtures);
    }

    void TearDown() override
    {
        ScriptingTest::TearDown();
        layer.reset();
        FixtureProxyFactory::deleteInstance();
        HalvixDatabase::getInstance()->close();
        DmxEngine::deleteInstance();
    }

    static void patch (int mode, int universe, int channel, int device)
    {
        PatchedFixtureModel f;
        f.create (mode, universe, channel, device, {});
    }

    // Runs a shipped effect; returns what the scripts logged.
    juce::StringArray runEffect (const juce::String& effect, const std::vector<juce::String>& values)
    {
        const int mark = console().mark();
        engine().queryScriptParams (1, "/Effects/" + effect, groupId, layer.get());
        engine().runScript (1, values, groupId, layer.get(), {});
        juce::StringArray scriptLines; // without the engine thread's own lines
        for (auto& line : console().linesSince (mark))
            if (line.startsWith ("[Python engine]"))
                scriptLines.add (line);
        return scriptLines;
    }

    // Ticks the layer for a few seconds of frames; fills the channels it drives
    // and those whose level changed from frame to frame.
    void watchFrames (std::set<int>& driven, std::set<int>& moving)
    {
        std::vector<int> first (512);
        for (int frame = 0; frame < 100; ++frame)
        {
            layer->tick (false);
            for (int c = 0; c < 512; ++c)
            {
                const int v = layer->getValueAt (0, c);
                if (frame == 0)
                    first[(size_t) c] = v;
                else if (v != first[(size_t) c])
                    moving.insert (c);
            }
        }
        for (int c = 0; c < usedChannelCount(); ++c)
            if (layer->hasChannel (c))
                driven.insert (c);
    }

    ScopedScriptedDialogs dialogs;
    juce::File library = patchtest::testFolder().getChildFile ("Fixtures.lsf");
    ScopedFixtureLibrary useLibrary { library };
    FixtureDeviceSource fixtures;
    std::unique_ptr<DmxEngineLayer> layer;
    int groupId = 0;
};

struct EffectCase
{
    const char* script;
    std::vector<juce::String> values; // empty: the declared defaults
    std::set<int> driven, moving;
};
} // namespace

TEST_F (FixtureDeviceSourceTest, eachShippedEffectMovesTheChannelsItClaims)
{
    const std::set<int> dimmers { 5, 25, 40, 50, 70 };
    const std::set<int> dimmersAndRgbWithoutDimmer { 5, 25, 40, 50, 60, 61, 62, 70 };
    const std::set<int> positions { 0, 1, 2, 3, 20, 21, 22, 23 };
    const EffectCase cases[] = {
        // The RGB par has no dimmer: it chases and strobes on its colour channels.
        { "DimmerChase.py", {}, dimmersAndRgbWithoutDimmer, dimmersAndRgbWithoutDimmer },
        // At its defaults every flash outlasts a frame, so each one reaches the output.
        { "Strobe.py", {}, dimmersAndRgbWithoutDimmer, dimmersAndRgbWithoutDimmer },
        { "PanTiltCircle.py", {}, positions, positions },
        // Every colour attribute is set; the CMY wash's get 0.
        { "ColourRainbow.py", {}, { 41, 42, 43, 44, 52, 53, 54, 60, 61, 62 }, {} },
    };
    for (const auto& c : cases)
    {
        layer->clear();
        EXPECT_TRUE (runEffect (c.script, c.values).isEmpty()) << c.script;
        std::set<int> driven, moving;
        watchFrames (driven, moving);
        EXPECT_EQ (driven, c.driven) << c.script;
        EXPECT_EQ (moving, c.moving) << c.script;
    }

    // Seven devices in the group (one unpatched): the hues of places 2 and 4 of 7.
    auto rgbAt = [&] (int red) {
        return juce::String (layer->getValueAt (0, red)) + "," + juce::String (layer->getValueAt (0, red + 1)) + ","
               + juce::String (layer->getValueAt (0, red + 2));
    };
    EXPECT_EQ (rgbAt (41), "73,255,0");
    EXPECT_EQ (rgbAt (60), "0,146,255");
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (FixtureDeviceSourceTest, devicesAndDimmersComeFromTheShow)
{
    EXPECT_EQ (fixtures.getGroupDeviceNumbers (groupId), (std::vector<int> { 1, 2, 3, 4, 5, 6, 99 }));
    auto* head = fixtures.findDevice (2);
    ASSERT_NE (head, nullptr);
    EXPECT_EQ (head->getDeviceNumber(), 2);
    EXPECT_EQ (head->getAttributes().size(), 11u);
    EXPECT_EQ (head->getAttributes()[1]->getKind(), ScriptAttribute::Kind::position);
    EXPECT_EQ (fixtures.findDevice (99), nullptr);

    EXPECT_TRUE (fixtures.hasDimmer (1));
    EXPECT_TRUE (fixtures.hasDimmer (6)); // the generic dimmer
    EXPECT_FALSE (fixtures.hasDimmer (5));
    EXPECT_FALSE (fixtures.hasDimmer (99));

    // SetDimmer 0.5 through the proxies writes 127 on every dimmer of the group.
    const auto name = writeScript ("Half.py", "import DmxApi\n"
                                              "if DmxApi.QueryParams():\n"
                                              "    DmxApi.QueryParamsComplete()\n"
                                              "else:\n"
                                              "    for i in range(DmxApi.GetNumSelDevices()):\n"
                                              "        DmxApi.SetDimmer(i, 0.5)\n");
    engine().queryScriptParams (1, name, groupId, layer.get());
    engine().runScript (1, {}, groupId, layer.get(), {});
    for (int c : { 5, 25, 40, 50, 70 })
        EXPECT_EQ (layer->getStaticValueAt (0, c), 127) << c;
}
