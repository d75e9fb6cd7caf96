// The transport below the window: audio events from a real show file, a layer
// on a manual-frame engine, no audio device.
#include "assembly/TimelineAudioEventLoader.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/MediaFolder.h"
#include "engine/PatchLoadedFlag.h"
#include "engine/TimelineAudio.h"
#include "engine/TimelineTransport.h"
#include "support/LogCapture.h"
#include "support/MessageLoopEnvironment.h"
#include "support/ScriptedDialogService.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
// Each search resumes one character past the start of the last match, so overlapping matches count
// separately; the loop ends when indexOf returns -1.
int countOf (const juce::String& text, const juce::String& part)
{
    int n = 0;
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
        ++n;
    return n;
}

// Builds a show on disk with one list of four cues that share one look. A test writes its audio
// files, stores events with addAudio(), then calls start(), which reads those rows once; an event
// added after start() would not reach the transport.
class TimelineTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DmxEngine::setFrameRate (24.0);
        engine.setSpeed (10000);
        setPatchLoaded (true);
        // A show file left by an earlier run is removed first, so the cues and audio events begin
        // from an empty database.
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        media.createDirectory();
        LookModel look;
        look.create ("Look", "", false, -1);
        list.create ("Songs", "", -1);
        for (int i = 1; i <= 4; ++i)
        {
            CueModel cue;
            cue.create (list.getId(), look.getId());
            cue.setIntColumn ("NumberMajor", i, 1);
            cue.setFloatColumn ("FadeInTime", 1.0f, 1);
            cue.setFloatColumn ("HoldTime", 1.0f, 1);
        }
    }

    void TearDown() override
    {
        // The transport goes first, while the layer it is attached to still exists, and the layer
        // leaves the engine before either is destroyed.
        transport.reset();
        engine.removeLayer (&layer);
        setPatchLoaded (false);
        engine.setSpeed (10000);
        HalvixDatabase::getInstance()->close();
        media.deleteRecursively();
    }

    // Stores a database row only. The path is relative to the media folder and is not checked
    // here, which lets a test store one that cannot play.
    void addAudio (const juce::String& path, int startMs, int lengthMs)
    {
        AudioEventModel event;
        event.create (list.getId(), path, 1.0f, 0, 0, startMs, lengthMs);
    }

    void start()
    {
        std::vector<TimelineAudioEvent> events;
        for (auto& row : list.getAudioEvents())
            events.push_back (loadTimelineAudioEvent (row.getId(), media));
        transport = std::make_unique<TimelineTransport>();
        transport->setAudioEvents (std::move (events));
        list.loadIntoLayer (layer);
        layer.setStopped (false);
        engine.addLayer (&layer);
        transport->attachLayer (&layer);
        layer.go();
    }

    // Declaration order matters: media is computed from show, and layer takes the address of
    // engine, so each must follow what it uses. Destruction runs in reverse, so the layer goes
    // before its engine.
    MessageLoopEnvironment loop;
    ScopedScriptedDialogs dialogs;
    LogCapture log;
    juce::File show = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("transport.lsf");
    juce::File media = MediaFolder::forShow (show.getFullPathName());
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    DmxEngineLayer layer { &engine };
    CuelistModel list;
    std::unique_ptr<TimelineTransport> transport;
};
} // namespace

TEST_F (TimelineTransportTest, theSharedRegistryReadsTheBasicFormatsAndMp3)
{
    auto& formats = getTimelineFormatManager();
    for (auto* extension : { ".wav", ".aiff", ".flac", ".ogg", ".mp3" })
        EXPECT_NE (formats.findFormatForFileExtension (extension), nullptr) << extension;
    EXPECT_EQ (getTimelineTimeSlice().getThreadName(), "lumetraCtrlTimeSlice");
    EXPECT_TRUE (getTimelineTimeSlice().isThreadRunning());
}

TEST_F (TimelineTransportTest, speedMasterScalesTheSeek)
{
    // Speed master 20000: cue clock 10000 ms into an event at 4000 ms is 1 s into its file.
    ASSERT_TRUE (writeTestWav (media.getChildFile ("long.wav"), 8.0));
    addAudio ("long.wav", 4000, 8000);
    start();
    engine.setSpeed (20000);
    transport->loadAudio (0);
    // Event 0 has to be current before the seeks, as the positions expected below are measured
    // from its start at 4000 ms.
    transport->syncAudio (10000.0);
    ASSERT_EQ (transport->getCurrentAudioEvent(), 0);
    transport->seekAudio (10000.0);
    EXPECT_NEAR (transport->getPosition(), 1.0, 0.001);
    engine.setSpeed (10000);
    // At 10000 the cue clock counts one to one: 10000 - 4000 = 6000 ms, so 6 s. At 20000 the clock
    // itself is halved before the start is taken off, 5000 - 4000 = 1000 ms; halving the
    // difference instead would give 3 s.
    transport->seekAudio (10000.0);
    EXPECT_NEAR (transport->getPosition(), 6.0, 0.001);
    transport->seekAudio (1000.0); // before the event: its start
    EXPECT_NEAR (transport->getPosition(), 0.0, 0.001);
}

TEST_F (TimelineTransportTest, eventsThatCannotPlayAreSkippedAndTheLayerIsStillFollowed)
{
    // A readable WAV that really exists, so its event is refused for where the path leads and not
    // for a missing or broken file.
    const auto outside = show.getParentDirectory().getChildFile ("outside.wav");
    ASSERT_TRUE (writeTestWav (outside, 2.0));
    ASSERT_TRUE (media.getChildFile ("junk.wav").replaceWithText ("RIFF0000WAVEjunk"));
    ASSERT_TRUE (writeTestWav (media.getChildFile ("good.wav"), 2.0));
    addAudio ("../outside.wav", 0, 2000);
    addAudio ("junk.wav", 2000, 2000);
    addAudio ("good.wav", 4000, 2000);
    start();

    // 120 frames at 24 a second bring the clock to about 5 s, inside the third event, which spans
    // 4 to 6 s.
    for (int frame = 0; frame < 24 * 5; ++frame)
    {
        engine.runFrame();
        transport->update();
        // The cue clock is in microseconds, so 4000000 is the 4000 ms start of good.wav. Before
        // that the transport must stay silent although two events cover the time.
        const bool inGood = layer.getCueClock() >= 4000000;
        EXPECT_EQ (transport->isTransportPlaying(), inGood) << layer.getCueClock();
    }
    EXPECT_EQ (transport->getCurrentAudioEvent(), 2);
    const auto text = log.lines().joinIntoString ("\n");
    EXPECT_TRUE (text.contains ("'../outside.wav' leaves the show's media folder")) << text;
    // Exactly one line over all the updates: the unreadable file must not be reported again on
    // every frame.
    EXPECT_EQ (countOf (text, "junk.wav' cannot be read"), 1) << text;
    // Skipping happens at playback only; the rows of the two unplayable events stay in the show.
    EXPECT_EQ (list.getAudioEvents().size(), 3u);
    EXPECT_TRUE (dialogs->boxes().empty());
}
