// The look content builder on a patched show: palettes, overrides, limit
// groups, addresses, the dimmer alias and effect scripts run by the real
// Python engine through the fixture proxies.
#include "engine/scripting/ScriptRig.h"

#include "database/CuelistModel.h"
#include "database/FixtureLibraryHelpers.h"
#include "assembly/LookContentBuilder.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "assembly/FixtureDeviceSource.h"
#include "fixtures/FixtureProxyFactory.h"
#include "support/ScriptedDialogService.h"

#include <limits>
#include <map>

namespace
{
constexpr int rgbPar = 900002;     // red, green, blue; no dimmer
constexpr int movingHead = 900007; // dimmer at offset 5
constexpr int rgbwPar = 900005;    // dimmer at offset 0
constexpr int genericDimmer = -1;

class LookContentTest : public ScriptingTest
{
public:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        library = home.getChildFile ("look-content-library.lsf");
        buildFixtureLibrary (library);
        HalvixDatabase::setFixtureLibraryFile (library);
        const auto show = home.getChildFile ("look-content.lsf");
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));

        patch (rgbPar, 0, 0, 1);
        patch (movingHead, 0, 10, 2);
        patch (rgbwPar, 0, 30, 3);
        patch (genericDimmer, 0, 40, 4);
        patch (genericDimmer, 1, 9, 5);
        FixtureProxyFactory::getInstance()->reload();

        const ScopedRankedLock sl (getScriptingLock());
        engine().setDeviceSource (&fixtures);
    }

    void TearDown() override
    {
        ScriptingTest::TearDown();
        FixtureProxyFactory::deleteInstance();
        HalvixDatabase::getInstance()->close();
        HalvixDatabase::setFixtureLibraryFile ({});
        DmxEngine::deleteInstance();
        for (auto& box : dialogs->boxes())
            ADD_FAILURE() << box.title << ": " << box.text;
    }

    static void patch (int mode, int universe, int channel, int device)
    {
        PatchedFixtureModel f;
        f.create (mode, universe, channel, device, {});
    }

    static LookModel makeLook (bool palette = false)
    {
        LookModel look;
        look.create (palette ? "Palette" : "Look", "", palette, -1);
        return look;
    }

    // An attribute tweak on a private group of these devices.
    static TweakModel addTweak (LookModel& look, std::vector<int> devices, std::vector<std::pair<int, int>> values,
                                int sortOrder = -1)
    {
        TweakModel tweak;
        tweak.create (look.getId(), -1, sortOrder);
        tweak.addGroupDevices (devices);
        for (auto [channel, value] : values)
            tweak.setAttributeValue (channel, value);
        return tweak;
    }

    static TweakModel addEffect (LookModel& look, std::vector<int> devices, const juce::String& scriptName)
    {
        TweakModel tweak;
        tweak.create (look.getId(), -1, -1);
        tweak.addGroupDevices (devices);
        tweak.addEffect (scriptName);
        return tweak;
    }

    static int libraryGroup (std::vector<int> devices)
    {
        GroupModel group;
        group.create (true, "G", "", devices, -1);
        return group.getId();
    }

    static std::string text (const juce::StringArray& lines) { return lines.joinIntoString ("\n").toStdString(); }

    static std::map<int, int> levelsOf (const LookContent& content)
    {
        std::map<int, int> levels;
        int previous = -1;
        for (auto& l : content.levels)
        {
            EXPECT_GT ((int) l.channel, previous) << "ascending, one entry per channel";
            previous = l.channel;
            levels[l.channel] = l.level;
        }
        return levels;
    }

    ScopedScriptedDialogs dialogs;
    juce::File library;
    FixtureDeviceSource fixtures;
};

using Levels = std::map<int, int>;

// One tweak of the values on a private group of the devices, and the levels it gives.
struct TweakCase
{
    std::vector<int> group;
    std::vector<std::pair<int, int>> values;
    Levels expected;
};
} // namespace

TEST_F (LookContentTest, laterWritesOverrideEarlierOnes)
{
    // Palettes: A sets red of device 1 to 255 and green to 10; B (sorted later) sets green to 20.
    auto paletteA = makeLook (true);
    addTweak (paletteA, { 1 }, { { 0, 255 }, { 1, 10 } });
    auto paletteB = makeLook (true);
    addTweak (paletteB, { 1 }, { { 1, 20 } });

    auto look = makeLook();
    look.addPaletteRef (paletteB.getId(), 0, 2);
    look.addPaletteRef (paletteA.getId(), 0, 1);
    // The look's own tweaks beat every palette; a later tweak beats an earlier one.
    addTweak (look, { 1 }, { { 0, 0 } }, 0);
    addTweak (look, { 5 }, { { 0, 60 } }, 1);
    addTweak (look, { 5 }, { { 0, 70 } }, 2);

    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 0, 0 }, { 1, 20 }, { 512 + 9, 70 } }));

    // An unplaced palette reference sorts last.
    auto other = makeLook();
    other.addPaletteRef (paletteB.getId(), 0, -1);
    other.addPaletteRef (paletteA.getId(), 0, 5);
    EXPECT_EQ (levelsOf (other.getContent()), (Levels { { 0, 255 }, { 1, 20 } }));
}

TEST_F (LookContentTest, theBuilderRendersIntoAScratchLayerOfTheEngineItIsGiven)
{
    auto palette = makeLook (true);
    addTweak (palette, { 1 }, { { 0, 255 }, { 1, 10 } });
    auto look = makeLook();
    look.addPaletteRef (palette.getId(), 0, 0);
    addTweak (look, { 1 }, { { 1, 30 } });

    DmxEngine manual (DmxEngine::StartMode::manualFrames);
    EXPECT_EQ (levelsOf (buildLookContent (look, manual)), (Levels { { 0, 255 }, { 1, 30 } }));
    EXPECT_FALSE (manual.hasLayers()); // the scratch layer never joins the merge
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 0, 255 }, { 1, 30 } }));
}

TEST_F (LookContentTest, paletteReferencesAreLimitedToTheirGroup)
{
    auto palette = makeLook (true);
    addTweak (palette, { 4, 5 }, { { 0, 99 } });
    auto look = makeLook();
    look.addPaletteRef (palette.getId(), libraryGroup ({ 4, 3 }), 0);
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 40, 99 } }));

    // An empty group limits nothing; a palette's own palette references are not followed.
    auto nested = makeLook (true);
    nested.addPaletteRef (palette.getId(), 0, 0);
    addTweak (nested, { 4 }, { { 0, 1 } });
    auto wide = makeLook();
    wide.addPaletteRef (palette.getId(), libraryGroup ({}), 0);
    wide.addPaletteRef (nested.getId(), 0, 1);
    EXPECT_EQ (levelsOf (wide.getContent()), (Levels { { 40, 1 }, { 512 + 9, 99 } }));

    // No limit device in the tweak's group: nothing.
    auto none = makeLook();
    none.addPaletteRef (palette.getId(), libraryGroup ({ 1 }), 0);
    EXPECT_TRUE (none.getContent().levels.empty());
}

// A tweak on as many devices of each of two kinds: nothing tells which kind its offsets
// were set on, so each device gets only the "dimmer" value, on its own dimmer; a dimmer's
// offset 0 never reaches the moving head's pan, whichever device comes first. A tweak of
// one kind keeps every offset.
TEST_F (LookContentTest, aTweakOfSeveralKindsReachesOnlyTheDimmers)
{
    auto look = makeLook();
    addTweak (look, { 4, 2 }, { { -1, 127 }, { 0, 127 } });
    addTweak (look, { 1 }, { { 0, 50 }, { 2, 60 } });
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 0, 50 }, { 2, 60 }, { 15, 127 }, { 40, 127 } }));

    auto headFirst = makeLook();
    addTweak (headFirst, { 2, 4 }, { { 0, 127 } });
    EXPECT_TRUE (headFirst.getContent().levels.empty());
}

// A stored value lands only on its own device's channels within the universes: not past
// the end of a mode that has fewer channels since, not from an address stored far outside
// (the engine would take its universe modulo 2^24), not from a first channel beyond 512.
TEST_F (LookContentTest, aValueLandsOnlyOnItsOwnDevicesChannels)
{
    patch (genericDimmer, 0, 100, 8);
    patch (genericDimmer, 0, 101, 9);
    patch (genericDimmer, 0, 102, 10);
    patch (genericDimmer, 1 << 24, 0, 11);
    patch (genericDimmer, std::numeric_limits<int>::min(), 3, 12);
    patch (genericDimmer, 0, 600, 13);
    patch (movingHead, 1, 9, 14);
    patch (movingHead, 7, 510, 15); // the last universe
    FixtureProxyFactory::getInstance()->reload();

    const TweakCase cases[] = {
        { { 8 }, { { 0, 10 }, { 1, 20 }, { 2, 30 } }, { { 100, 10 } } },
        { { 11 }, { { 0, 40 }, { -1, 50 } }, {} },
        { { 12 }, { { 0, 40 }, { -1, 50 } }, {} },
        { { 13 }, { { 0, 40 }, { -1, 50 } }, {} },
        // A device's own channels run on into the next universe, but not beyond the last.
        { { 14 }, { { 2, 60 } }, { { 512 + 9 + 2, 60 } } },
        { { 15 }, { { 0, 1 }, { 1, 2 }, { 2, 3 } }, { { 4094, 1 }, { 4095, 2 } } },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto look = makeLook();
        addTweak (look, cases[i].group, cases[i].values);
        EXPECT_EQ (levelsOf (look.getContent()), cases[i].expected) << "case " << i;
    }
}

// Nothing bounds a device whose mode this machine's library lacks (a show carried from a
// machine that has it) but the universes: it plays its stored offsets at its own address,
// in a look and in a cue. A mode whose channel numbers skip one spans up to its highest.
// Beside a device of another mode its offsets are a tie where the kind they meant depends on what
// its channels hold; where the other kind is the answer either way, that kind plays.
TEST_F (LookContentTest, aDeviceOfAModeTheLibraryLacksOrThatSkipsANumberPlaysWhatIsStored)
{
    HalvixDatabase::getInstance()->execDML ("INSERT INTO FdFixtureModes (FixtureModeID, FixtureID, Name) "
                                            "SELECT 990001, FixtureID, 'Gapped' FROM FdFixtureModes LIMIT 1");
    HalvixDatabase::getInstance()->execDML ("INSERT INTO FdChannels (FixtureModeID, ChannelNumber, Name) "
                                            "VALUES (990001, 1, 'Dimmer'), (990001, 3, 'Strobe')");
    HalvixDatabase::getInstance()->execDML ("INSERT INTO FdChannelModes (ChannelModeID, ChannelID) "
                                            "SELECT ChannelID, ChannelID FROM FdChannels WHERE FixtureModeID = 990001");
    HalvixDatabase::getInstance()->execDML ("INSERT INTO FdChannelRange (ChannelModeID, IsContinuous, MinVal, MaxVal, Label) "
                                            "SELECT ChannelID, 1, 0, 255, '' FROM FdChannels WHERE FixtureModeID = 990001");
    constexpr int missingMode = 987654;
    patch (missingMode, 0, 200, 8);
    patch (missingMode, 7, 510, 9); // runs on past the last universe
    patch (990001, 0, 300, 10);
    patch (missingMode, 0, 220, 11);
    patch (movingHead, 0, 50, 6);
    patch (movingHead, 0, 70, 7);
    FixtureProxyFactory::getInstance()->reload(); // the operator answers "No" to the import
    ASSERT_FALSE (dialogs->boxes().empty());
    EXPECT_EQ (dialogs->boxes().front().title, "Unknown fixtures");
    dialogs->clear();

    const TweakCase cases[] = {
        { { 8 }, { { 0, 10 }, { 1, 20 }, { 3, 30 } }, { { 200, 10 }, { 201, 20 }, { 203, 30 } } },
        { { 9 }, { { 0, 1 }, { 1, 2 }, { 2, 3 } }, { { 4094, 1 }, { 4095, 2 } } },
        { { 10 }, { { 0, 40 }, { 2, 50 }, { 3, 60 } }, { { 300, 40 }, { 302, 50 } } },
        { { 8, 11 }, { { 0, 10 }, { 7, 30 } }, { { 200, 10 }, { 207, 30 }, { 220, 10 }, { 227, 30 } } },
        // Beside the head, which kind the offsets were set on cannot be told: only the head's own dimmer.
        { { 2, 8, 11 }, { { 0, 77 }, { 7, 30 }, { -1, 99 } }, { { 15, 99 } } },
        { { 2, 6, 8, 11 }, { { 0, 77 }, { 7, 30 }, { -1, 99 } }, { { 15, 99 }, { 55, 99 } } },
        // Three heads beside one such device: the heads are the kind whatever its channels hold.
        { { 8, 2, 6, 7 },
          { { 0, 77 }, { 7, 30 }, { -1, 99 } },
          { { 10, 77 }, { 15, 99 }, { 17, 30 }, { 50, 77 }, { 55, 99 }, { 57, 30 }, { 70, 77 }, { 75, 99 }, { 77, 30 } } },
    };
    CuelistModel list;
    list.create ("List", "", -1);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto look = makeLook();
        addTweak (look, cases[i].group, cases[i].values);
        EXPECT_EQ (levelsOf (look.getContent()), cases[i].expected) << "look " << i;
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", (int) i + 1, 1);
    }
    const auto loaded = list.getCuelistData();
    ASSERT_EQ (loaded.cues.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        LookContent got;
        got.levels = loaded.cues[i].levels;
        EXPECT_EQ (levelsOf (got), cases[i].expected) << "cue " << i;
    }
}

// A tweak recorded on one kind keeps every value on that kind when a device of its group
// is re-patched to another; the other kind gets only the "dimmer" value (-1). The kind is
// the one whose channels hold every offset, of most devices; on a tie there is none, and
// every device gets only the "dimmer" value.
TEST_F (LookContentTest, aGroupThatBecameMixedKeepsTheValuesOfTheKindItWasRecordedOn)
{
    patch (movingHead, 0, 50, 6);
    patch (movingHead, 0, 70, 7);
    FixtureProxyFactory::getInstance()->reload();

    const TweakCase cases[] = {
        // Heads on 10 and 50 (pan 0, dimmer 5); device 7 becomes an RGBW par on 70 (dimmer 0, strobe 5).
        { { 2, 6, 7 }, { { 0, 77 }, { 5, 200 } }, { { 10, 77 }, { 15, 200 }, { 50, 77 }, { 55, 200 } } },
        { { 2, 6, 7 }, { { 0, 77 }, { -1, 99 } }, { { 10, 77 }, { 15, 99 }, { 50, 77 }, { 55, 99 }, { 70, 99 } } },
        // One of each, the par first: the colour wheel's offset 7 lies beyond the par's six channels.
        { { 7, 2 }, { { 0, 77 }, { 2, 88 }, { 7, 30 } }, { { 10, 77 }, { 12, 88 }, { 17, 30 } } },
        // One of each whose channels both hold the offsets: a tie, in either order.
        { { 2, 7 }, { { 0, 77 }, { -1, 99 } }, { { 15, 99 }, { 70, 99 } } },
        { { 7, 2 }, { { 0, 77 }, { 5, 66 } }, {} },
    };
    std::vector<LookModel> looks;
    for (auto& c : cases)
    {
        looks.push_back (makeLook());
        addTweak (looks.back(), c.group, c.values);
    }
    // The palette's tweak keeps its kind where a limit group leaves only the par.
    auto palette = makeLook (true);
    addTweak (palette, { 2, 6, 7 }, { { 0, 77 }, { 5, 200 } });
    auto limited = makeLook();
    limited.addPaletteRef (palette.getId(), libraryGroup ({ 7 }), 0);

    PatchedFixtureModel replaced;
    replaced.findByDeviceNumber (7);
    replaced.setIntColumn ("FixtureModeID", rgbwPar, 1);
    FixtureProxyFactory::getInstance()->reload();

    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ (levelsOf (looks[i].getContent()), cases[i].expected) << "case " << i;
    EXPECT_TRUE (limited.getContent().levels.empty());
}

TEST_F (LookContentTest, dimmerAliasAndUnpatchedDevices)
{
    auto look = makeLook();
    addTweak (look, { 2, 3, 4, 1, 77 }, { { -1, 200 } });
    const int mark = console().mark();

    // Moving head: dimmer offset 5; RGBW par: offset 0; generic dimmer: its one channel; RGB par: no dimmer.
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 15, 200 }, { 30, 200 }, { 40, 200 } }));
    EXPECT_TRUE (console().linesSince (mark).contains ("Error: device number 77 is not patched. Ignoring device."))
        << text (console().linesSince (mark));

    EXPECT_TRUE (makeLook().getContent().levels.empty());
    EXPECT_TRUE (makeLook().getContent().oscillators.empty());
}

TEST_F (LookContentTest, aFailingEffectLeavesTheOtherTweaks)
{
    const auto broken = writeScript ("Broken.py", "import DmxApi\n"
                                                  "if DmxApi.QueryParams():\n"
                                                  "    DmxApi.AddParam('Level', '%', 0.0, 100.0, 50.0, False)\n"
                                                  "    DmxApi.QueryParamsComplete()\n"
                                                  "else:\n"
                                                  "    for i in range(DmxApi.GetNumSelDevices()):\n"
                                                  "        DmxApi.SetDimmer(i, DmxApi.GetParamVal('Level') / 100.0)\n"
                                                  "    DmxApi.HalvixWrite('broken effect ran')\n"
                                                  "    raise RuntimeError('broken effect')\n");
    auto look = makeLook();
    addTweak (look, { 1 }, { { 0, 11 } });
    addEffect (look, { 2, 3 }, broken);
    addEffect (look, { 3 }, "/Test/Missing.py");
    addTweak (look, { 1 }, { { 1, 22 } });

    const int mark = console().mark();
    const auto levels = levelsOf (look.getContent());
    const auto lines = console().linesSince (mark);

    // The script's writes before it failed stay, so do the tweaks before and after it.
    EXPECT_EQ (levels, (Levels { { 0, 11 }, { 1, 22 }, { 15, 127 }, { 30, 127 } }));
    EXPECT_TRUE (text (lines).find ("broken effect ran") != std::string::npos) << text (lines);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("RuntimeError: broken effect")) << text (lines);
    EXPECT_TRUE (lines.contains ("Error: could not find FX script '/Test/Missing.py'")) << text (lines);

    // A cached content is not built again.
    const int again = console().mark();
    look.getContent();
    EXPECT_TRUE (console().linesSince (again).isEmpty());
}

TEST_F (LookContentTest, aCopyOfAHandleBuildsItsOwnContent)
{
    auto look = makeLook();
    auto tweak = addTweak (look, { 1 }, { { 0, 100 } });
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 0, 100 } }));
    tweak.setAttributeValue (0, 200);

    // The cache belongs to the handle that built it: copies and assigned handles read the rows again.
    LookModel copy (look);
    EXPECT_EQ (levelsOf (copy.getContent()), (Levels { { 0, 200 } }));
    LookModel assigned;
    assigned.getContent();
    assigned = look;
    EXPECT_EQ (levelsOf (assigned.getContent()), (Levels { { 0, 200 } }));
    EXPECT_EQ (levelsOf (look.getContent()), (Levels { { 0, 100 } }));
}

TEST_F (LookContentTest, effectOscillatorsAreCapturedForTheFilteredDevices)
{
    auto palette = makeLook (true);
    auto tweak = addEffect (palette, { 2, 3 }, "/Effects/DimmerChase.py");
    auto look = makeLook();
    look.addPaletteRef (palette.getId(), libraryGroup ({ 3 }), 0);

    const auto content = look.getContent();
    // Only device 3's dimmer (channel 30) is driven; the script still sees both devices.
    ASSERT_EQ (content.oscillators.size(), 1u);
    EXPECT_EQ (content.oscillators[0].channel, 30);
    EXPECT_EQ (content.oscillators[0].periodMs, 2000);
    EXPECT_NEAR (content.oscillators[0].phase, 32768, 1);
    EXPECT_EQ (levelsOf (content), (Levels { { 30, 127 } }));
}

TEST_F (LookContentTest, aScriptThatNeverFinishesItsQueryEndsItsLook)
{
    const auto stuck = writeScript ("Stuck.py", "import DmxApi\n"
                                                "if DmxApi.QueryParams():\n"
                                                "    DmxApi.AddTitle('never complete')\n");
    auto palette = makeLook (true);
    addTweak (palette, { 1 }, { { 0, 5 } });
    addEffect (palette, { 1 }, stuck);
    addTweak (palette, { 1 }, { { 1, 6 } });
    auto look = makeLook();
    look.addPaletteRef (palette.getId(), 0, 0);
    addTweak (look, { 1 }, { { 2, 7 } });

    const int mark = console().mark();
    const auto levels = levelsOf (look.getContent());
    // The palette's tweaks after the script are skipped; the look's own still count.
    EXPECT_EQ (levels, (Levels { { 0, 5 }, { 2, 7 } }));
    EXPECT_TRUE (console().linesSince (mark).contains ("Error: failed while loading FX script '/Test/Stuck.py'"))
        << text (console().linesSince (mark));
}

TEST_F (LookContentTest, loadingIntoALayerFadesItsMasterIn)
{
    auto look = makeLook();
    addTweak (look, { 1 }, { { 0, 100 } });
    DmxEngineLayer layer (DmxEngine::getInstance());

    for (auto [seconds, master, fading] : { std::tuple { 0.5, 0, true }, std::tuple { 0.0, 65535, false } })
    {
        layer.clear();
        layer.setMaster (1234);
        look.loadIntoLayer (&layer, seconds);
        EXPECT_EQ (layer.getMaster(), master) << seconds;
        EXPECT_EQ (layer.hasMasterFade(), fading) << seconds;
        LookContent content;
        layer.captureContent (content);
        EXPECT_EQ (levelsOf (content), (Levels { { 0, 100 } }));
    }
}

TEST_F (LookContentTest, aCueListRendersItsLooksTogetherAsEachLookAlone)
{
    const auto stuck = writeScript ("Stuck.py", "import DmxApi\n"
                                                "if DmxApi.QueryParams():\n"
                                                "    DmxApi.AddTitle('never complete')\n");
    auto halted = makeLook();
    addEffect (halted, { 1 }, stuck);
    addTweak (halted, { 1 }, { { 1, 6 } });
    auto chase = makeLook();
    addEffect (chase, { 2, 3 }, "/Effects/DimmerChase.py");
    addTweak (chase, { 1 }, { { 0, 9 } });
    auto plain = makeLook();
    addTweak (plain, { 4, 5 }, { { -1, 200 } });

    // More cues than go to the scripting thread at once.
    const LookModel looks[] = { halted, chase, plain };
    CuelistModel list;
    list.create ("List", "", -1);
    for (int i = 0; i < 40; ++i)
    {
        CueModel cue;
        cue.create (list.getId(), looks[i % 3].getId());
        cue.setIntColumn ("NumberMajor", i + 1, 1);
    }

    using Oscillator = std::tuple<int, int, int, int, int, int, int>;
    auto oscillatorsOf = [] (const std::vector<OscillatorSetting>& settings) {
        std::vector<Oscillator> out;
        for (auto& o : settings)
            out.emplace_back (o.channel, o.fineChannel, o.waveform, o.periodMs, o.phase, o.amplitude, o.pulseWidth);
        return out;
    };

    const int mark = console().mark();
    const auto loaded = list.getCuelistData();
    const auto lines = console().linesSince (mark);
    const auto failures = std::count_if (lines.begin(), lines.end(), [] (const juce::String& line) {
        return line == "Error: failed while loading FX script '/Test/Stuck.py'";
    });
    // Each look is rendered once, however many cues show it: the halted look fails once.
    EXPECT_EQ (failures, 1) << text (lines);

    ASSERT_EQ (loaded.cues.size(), 40u);
    for (size_t i = 0; i < loaded.cues.size(); ++i)
    {
        SCOPED_TRACE ("cue " + std::to_string (i + 1));
        LookModel alone (looks[i % 3].getId());
        const auto expected = alone.getContent();
        LookContent got;
        got.levels = loaded.cues[i].levels;
        EXPECT_EQ (levelsOf (got), levelsOf (expected));
        EXPECT_EQ (oscillatorsOf (loaded.cues[i].oscillators), oscillatorsOf (expected.oscillators));
    }
    // The halted look's later tweak is skipped; the next cues' looks are whole.
    EXPECT_TRUE (LookModel (halted.getId()).getContent().levels.empty());
    EXPECT_EQ (levelsOf (LookModel (chase.getId()).getContent()).at (0), 9);
    EXPECT_EQ (LookModel (chase.getId()).getContent().oscillators.size(), 2u);
}

// A render reads each table once for all its looks: every look keeps its own tweaks, values and
// palette references in their order, however their rows interleave with other looks' rows.
TEST_F (LookContentTest, looksWhoseRowsInterleaveRenderTogetherAsEachAlone)
{
    auto p = makeLook (true);
    auto q = makeLook (true);
    auto qTweak = addTweak (q, { 1 }, { { 0, 22 } });
    addTweak (p, { 1 }, { { 0, 11 } });
    qTweak.setAttributeValue (1, 33);
    auto a = makeLook();
    auto b = makeLook();
    addTweak (a, { 5 }, { { 0, 10 } }, 2);
    addTweak (b, { 5 }, { { 0, 20 } }, -1);
    addTweak (a, { 5 }, { { 0, 30 } }, 1);
    addTweak (b, { 4 }, { { -1, 40 } }, 0);
    TweakModel shared;
    shared.create (b.getId(), libraryGroup ({ 4, 5 }), 5);
    shared.setAttributeValue (0, 77);
    a.addPaletteRef (q.getId(), 0, 1);
    b.addPaletteRef (p.getId(), 0, 0);
    a.addPaletteRef (p.getId(), libraryGroup ({ 1 }), 0);

    const Levels expectedA { { 0, 22 }, { 1, 33 }, { 512 + 9, 10 } };
    const Levels expectedB { { 0, 11 }, { 40, 77 }, { 512 + 9, 20 } };
    std::vector<LookModel> looks { a, b, a, p };
    const auto together = buildLookContents (looks, *DmxEngine::getInstance());
    ASSERT_EQ (together.size(), 4u);
    EXPECT_EQ (levelsOf (together[0]), expectedA);
    EXPECT_EQ (levelsOf (together[1]), expectedB);
    EXPECT_EQ (levelsOf (together[2]), expectedA);
    EXPECT_EQ (levelsOf (together[3]), (Levels { { 0, 11 } }));
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ (levelsOf (LookModel (looks[i].getId()).getContent()), levelsOf (together[i])) << i;
}
