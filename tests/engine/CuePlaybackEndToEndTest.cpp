// A cue list from a show file to the wire: rows made through the row models,
// records loaded into the engine registry, played on the real engine thread
// and received as Art-Net on 127.0.0.1.
#include "database/CuelistModel.h"
#include "database/FixtureLibraryHelpers.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/outputs/ArtNetOutput.h"
#include "fixtures/FixtureProxyFactory.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
constexpr double frameMs = 1000.0 / 24.0;

// A piecewise-linear level over the cue list's clock in milliseconds.
struct Profile
{
    std::vector<std::pair<double, double>> points; // ascending times

    double at (double t) const
    {
        if (t <= points.front().first)
            return points.front().second;
        for (size_t i = 1; i < points.size(); ++i)
        {
            const auto [t1, v1] = points[i];
            const auto [t0, v0] = points[i - 1];
            if (t <= t1)
                return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
        return points.back().second;
    }

    // The lowest and highest level within [from, to].
    std::pair<double, double> rangeOver (double from, double to) const
    {
        double lo = at (from), hi = lo;
        for (double t = from; t <= to; t += 1.0)
            lo = std::min (lo, at (t)), hi = std::max (hi, at (t));
        return { lo, hi };
    }
};

struct Packet
{
    double timeMs; // the frame's place on the engine's grid, from its Sequence
    int red, green, dimmer;
};

class CuePlaybackEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        buildFixtureLibrary (library);
        const auto show = home.getChildFile ("end-to-end.lsf");
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        ASSERT_TRUE (socket.bindToPort (0, "127.0.0.1"));
    }

    void TearDown() override
    {
        if (auto* engine = DmxEngine::getInstanceWithoutCreating())
        {
            engine->unloadAll();
            engine->clearOutputs();
        }
        FixtureProxyFactory::deleteInstance();
        DmxEngine::deleteInstance();
        HalvixDatabase::getInstance()->close();
        for (auto& box : dialogs->boxes())
            ADD_FAILURE() << box.title << ": " << box.text;
    }

    static LookModel makeLook (const juce::String& name, std::vector<std::pair<int, std::pair<int, int>>> values)
    {
        LookModel look;
        look.create (name, "", false, -1);
        for (auto& [device, channelValue] : values)
        {
            TweakModel tweak;
            tweak.create (look.getId(), -1, -1);
            tweak.addGroupDevices ({ device });
            tweak.setAttributeValue (channelValue.first, channelValue.second);
        }
        return look;
    }

    static void addCue (CuelistModel& list, int number, const LookModel& look, float in, float hold, float out,
                        int finishAction)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", number, 1);
        cue.setFloatColumn ("FadeInTime", in, 1);
        cue.setFloatColumn ("HoldTime", hold, 1);
        cue.setFloatColumn ("FadeOutTime", out, 1);
        cue.setIntColumn ("FinishAction", finishAction, 1);
    }

    // Art-Net packets of universe 1 for a while. Each one is placed on the engine's
    // frame grid by its Sequence (one step a frame), not by when it arrived: layer
    // clocks advance a fixed step a frame, so this stays exact on a busy machine,
    // unless the engine falls so far behind that it drops frames (skippedMs).
    std::vector<Packet> receiveFor (double durationMs)
    {
        std::vector<Packet> packets;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::vector<juce::uint8> data (1024);
        while (juce::Time::getMillisecondCounterHiRes() - start < durationMs)
        {
            if (socket.waitUntilReady (true, 200) != 1)
                continue;
            const int n = socket.read (data.data(), (int) data.size(), false);
            if (n != ArtNetOutput::packetSize || data[14] != 0)
                continue;
            const int sequence = data[12];
            if (lastSequence >= 0)
                frameIndex += (sequence - lastSequence + 256) % 256;
            lastSequence = sequence;
            const auto* dmx = data.data() + 18;
            packets.push_back ({ frameIndex * frameMs, dmx[0], dmx[1], dmx[3] });
        }
        return packets;
    }

    // The time the engine's clocks jumped by: when it falls far behind, it drops frames
    // and keeps the cue clocks with the wall clock (it says so on the console).
    double skippedMs() const
    {
        double total = 0;
        for (auto& line : log.lines())
            if (line.contains ("Frame clock re-based after falling"))
                total += line.fromFirstOccurrenceOf ("falling ", false, false).getDoubleValue();
        return total;
    }

    int lastSequence = -1;
    long frameIndex = 0;
    LogCapture log;

    ScopedScriptedDialogs dialogs;
    juce::File library = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Fixtures.lsf");
    ScopedFixtureLibrary useLibrary { library };
    juce::DatagramSocket socket { false };
};
} // namespace

TEST_F (CuePlaybackEndToEndTest, aCueListPlaysFromTheShowFileToArtNet)
{
    // An RGB par (device 1, channels 1-3) and a dimmer (device 2, channel 4).
    PatchedFixtureModel par, dimmer;
    par.create (900002, 0, 0, 1, "Par");
    dimmer.create (-1, 0, 3, 2, "Dimmer");
    FixtureProxyFactory::getInstance()->reload();
    auto* engine = DmxEngine::getInstance();
    ASSERT_EQ (engine->getCategory (0), AttributeCategory::colour);
    ASSERT_EQ (engine->getCategory (3), AttributeCategory::dimmer);
    engine->addOutput (std::make_unique<ArtNetOutput> (1, "127.0.0.1", socket.getBoundPort(), 0, 0));

    const auto red = makeLook ("Red", { { 1, { 0, 255 } }, { 2, { 0, 200 } } });
    const auto green = makeLook ("Green", { { 1, { 1, 128 } }, { 2, { 0, 50 } } });
    CuelistModel list;
    list.create ("Show", "", -1);
    addCue (list, 1, red, 1.0f, 1.0f, 1.0f, 0);   // follows after 2 s
    addCue (list, 2, green, 0.5f, 0.5f, 0.5f, 0); // follows after 1 s
    addCue (list, 3, red, 0.5f, 2.0f, 0.5f, 1);   // the last

    list.loadCuelistData();
    auto* layer = engine->loadCuelist (7, list.getCuelistData());
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getState(), layerIdle);
    receiveFor (100); // frames before the start are all dark
    ASSERT_TRUE (engine->playCuelist (7, false, false, 65535));
    const auto packets = receiveFor (4300);

    // Cue 1 fades in over 1 s and holds 1 s; cue 2 starts at 2 s and cue 3 at 3 s,
    // each channel left by the next cue fading out over its own fade-out, one
    // taken over by it crossfading over the new cue's fade-in.
    const Profile redProfile { { { 0, 0 }, { 1000, 255 }, { 2000, 255 }, { 3000, 0 }, { 3500, 255 } } };
    const Profile greenProfile { { { 0, 0 }, { 2000, 0 }, { 2500, 128 }, { 3000, 128 }, { 3500, 0 } } };
    const Profile dimmerProfile { { { 0, 0 }, { 1000, 200 }, { 2000, 200 }, { 2500, 50 }, { 3000, 50 }, { 3500, 200 } } };

    // The cue list's clock starts one frame before the first lit frame.
    auto firstLit = std::find_if (packets.begin(), packets.end(), [] (auto& p) { return p.red > 0; });
    ASSERT_NE (firstLit, packets.end());
    const double startMs = firstLit->timeMs - frameMs;
    EXPECT_LT (firstLit - packets.begin(), 3) << "the first change leaves within about a frame";
    ASSERT_GT (packets.end() - firstLit, 90);

    int checked = 0;
    const double skipped = skippedMs();
    for (auto& p : packets)
    {
        const double t = p.timeMs - startMs;
        if (t > 4100)
            break;
        // Within one frame of the expected time (plus a little scheduling slack), or
        // ahead by what the engine skipped.
        const double from = t - frameMs - 10, to = t + frameMs + 10 + skipped;
        for (auto [name, value, profile] : { std::tuple { "red", p.red, &redProfile },
                                             std::tuple { "green", p.green, &greenProfile },
                                             std::tuple { "dimmer", p.dimmer, &dimmerProfile } })
        {
            const auto [lo, hi] = profile->rangeOver (from, to);
            EXPECT_TRUE (value >= lo - 2 && value <= hi + 2)
                << name << " is " << value << " at " << t << " ms, expected " << lo << " to " << hi;
        }
        ++checked;
    }
    EXPECT_GT (checked, 90);

    // The last cue holds its look; the list stops on its own only after it.
    EXPECT_EQ (packets.back().red, 255);
    EXPECT_EQ (packets.back().dimmer, 200);
    EXPECT_EQ (packets.back().green, 0);
}
