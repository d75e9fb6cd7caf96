// The timeline on a real show file, its layer played on a manual-frame engine,
// driven as the user drives it: buttons, handle drags, audio drags and drops.
// The machine has no sound card: the audio position is read from the transport.
#include "database/CuelistModel.h"
#include "support/SceneLook.h"
#include "database/LookModel.h"
#include "database/ShowOpening.h"
#include "editors/Timeline.h"
#include "core/OutsideText.h"
#include "engine/DmxEngine.h"
#include "engine/MediaFolder.h"
#include "engine/PatchLoadedFlag.h"
#include "engine/WaveformCacheFile.h"
#include "app/DragEnding.h"
#include "support/LogCapture.h"
#include "support/PeerMouse.h"
#include "support/ScriptedDialogService.h"
#include "support/TestAudioFiles.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
int countOf (const String& text, const String& part)
{
    int n = 0;
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
        ++n;
    return n;
}

struct SelectionLog final : TimelineObserver
{
    void timelineSelectionChanged (int kind, int index) override { seen.push_back ({ kind, index }); }
    std::vector<std::pair<int, int>> seen;
};

class TimelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DmxEngine::setFrameRate (24.0);
        engine.setSpeed (10000);
        setPatchLoaded (true);
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        media.createDirectory();

        look.create ("Look", "", false, -1);
        list.create ("Songs", "", -1);
        for (int i = 1; i <= 5; ++i)
            addCue (i, 1.0f, 1.0f, 1.0f); // bars at 0, 2, 4, 6 and 8 s
    }

    void TearDown() override
    {
        timeline.reset();
        if (layer != nullptr)
            engine.removeLayer (layer.get());
        layer.reset();
        setPatchLoaded (false);
        engine.setSpeed (10000);
        HalvixDatabase::getInstance()->close();
        media.getParentDirectory().getChildFile ("drop").deleteRecursively();
        media.deleteRecursively();
    }

    CueModel addCue (int number, float in, float hold, float out)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", number, 1);
        cue.setFloatColumn ("FadeInTime", in, 1);
        cue.setFloatColumn ("HoldTime", hold, 1);
        cue.setFloatColumn ("FadeOutTime", out, 1);
        return cue;
    }

    void addAudio (const String& path, int startMs, int lengthMs)
    {
        AudioEventModel event;
        event.create (list.getId(), path, 1.0f, 0, 0, startMs, lengthMs);
    }

    // The cue list on a playing layer of the engine, shown in a timeline on the desktop.
    void showTimeline (bool compact, int width = 1000, int height = 260)
    {
        layer = std::make_unique<DmxEngineLayer> (&engine);
        list.loadIntoLayer (*layer);
        layer->setStopped (false);
        engine.addLayer (layer.get());

        timeline = std::make_unique<Timeline> (compact);
        timeline->setBounds (10, 10, width, height);
        timeline->addToDesktop (0);
        timeline->setVisible (true);
        timeline->attachCuelist (list.getId(), layer.get());
        JuceTestEnvironment::runFor (20);
    }

    // Runs frames and the timeline's timer step, as the engine thread and the 10 ms timer would.
    void step (int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.runFrame();
        timeline->timerCallback();
    }

    double position() const { return timeline->getTransport().getPosition(); }

    // Painting places the handles.
    void paintOnce() { (void) timeline->createComponentSnapshot (timeline->getLocalBounds()); }

    WindowTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    LogCapture log;
    File show = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("timeline.lsf");
    File media = MediaFolder::forShow (show.getFullPathName());
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    LookModel look;
    CuelistModel list;
    std::unique_ptr<DmxEngineLayer> layer;
    std::unique_ptr<Timeline> timeline;
};
} // namespace

TEST_F (TimelineTest, theAudioPositionFollowsTheCueClock)
{
    ASSERT_TRUE (writeTestWav (media.getChildFile ("intro.wav"), 3.0));
    ASSERT_TRUE (writeTestWav (media.getChildFile ("song.wav"), 10.0));
    addAudio ("intro.wav", 0, 3000);
    addAudio ("song.wav", 3000, 10000);
    showTimeline (false);
    ASSERT_EQ (timeline->getAudioEvents().size(), 2u);
    ASSERT_EQ (timeline->getCueCount(), 5);
    EXPECT_EQ (timeline->getCueBar (2).start, 4000);
    EXPECT_EQ (timeline->getCueBar (2).length, 2000);

    // go: the first file plays from its start.
    timeline->getGoButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (layer->getState(), layerRunning);
    step();
    EXPECT_EQ (timeline->getTransport().getCurrentAudioEvent(), 0);
    EXPECT_TRUE (timeline->getTransport().isTransportPlaying());
    EXPECT_EQ (timeline->getTransport().getPlayingState(), TimelineTransport::audioPlaying);
    EXPECT_NEAR (position(), 0.0, 0.001);
    EXPECT_EQ (timeline->getGoButton().getButtonText(), "pause");

    // A seek to the third cue (4 s, and the frame that starts it) lands about 1 s
    // into the file that starts at 3 s.
    layer->jumpToCue (2, true);
    step (0);
    EXPECT_EQ (timeline->getTransport().getCurrentAudioEvent(), 1);
    const double clock = (double) (layer->getCueClock() / 1000);
    ASSERT_NEAR (clock, 4042.0, 1.0);
    EXPECT_NEAR (position(), (clock - 3000.0) / 1000.0, 0.001);
    EXPECT_TRUE (timeline->getTransport().isTransportPlaying());

    // Pause (the go button while running) stops the audio where it is.
    timeline->getGoButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (layer->getState(), layerPaused);
    step (0);
    EXPECT_FALSE (timeline->getTransport().isTransportPlaying());
    EXPECT_EQ (timeline->getTransport().getPlayingState(), TimelineTransport::audioPaused);
    EXPECT_EQ (timeline->getGoButton().getButtonText(), "go");

    // Going on reloads the file under the clock and positions it there.
    timeline->getGoButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    step (0);
    EXPECT_TRUE (timeline->getTransport().isTransportPlaying());
    EXPECT_NEAR (position(), (layer->getCueClock() / 1000.0 - 3000.0) / 1000.0, 0.05);

    // The cue list editor attaches its working copy again after every edit: the audio plays on where it is.
    step (12);
    timeline->attachCuelist (list.getId(), layer.get());
    step();
    EXPECT_TRUE (timeline->getTransport().isTransportPlaying());
    EXPECT_EQ (timeline->getTransport().getCurrentAudioEvent(), 1);
    EXPECT_GT (position(), 0.5); // about 1 s into the second file, not back at its start

    // At speed master 2x the cue clock runs twice as fast as the file:
    // clock 8 s is 4 s of real time, about 1 s into the file that starts at 3 s.
    engine.setSpeed (20000);
    layer->jumpToCue (4, true);
    step (0);
    EXPECT_EQ (timeline->getTransport().getCurrentAudioEvent(), 1);
    const double fastClock = (double) (layer->getCueClock() / 1000);
    ASSERT_NEAR (fastClock, 8083.0, 1.0);
    EXPECT_NEAR (position(), (fastClock / 2 - 3000.0) / 1000.0, 0.001);

    // Stop releases the layer; once idle the audio stops.
    engine.setSpeed (10000);
    timeline->getStopButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    for (int i = 0; i < 200 && layer->getState() != layerIdle; ++i)
        engine.runFrame();
    step (0);
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_FALSE (timeline->getTransport().isTransportPlaying());
    EXPECT_EQ (timeline->getTransport().getPlayingState(), TimelineTransport::audioStopped);

    // No sound card here: one line says the audio is silent.
    EXPECT_LE (countOf (log.lines().joinIntoString ("\n"), "Timeline audio is silent"), 1);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (TimelineTest, handleDragsWriteTheSelectedTimingGroupsColumns)
{
    auto dimmed = addCue (6, 1.0f, 1.0f, 1.0f);
    dimmed.setFloatColumn ("DimIn", 2.0f, 1);
    dimmed.setFloatColumn ("DimHold", 1.0f, 1);
    dimmed.setFloatColumn ("DimOut", 0.5f, 1);
    showTimeline (false);
    SelectionLog selections;
    timeline->addObserver (&selections);
    Mouse mouse (*timeline);

    struct Case { int group; int handle; int dx; const char* column; float expected; const char* untouched; float kept; };
    const Case cases[] = {
        { 0, 0, 25, "FadeInTime", 1.5f, "DimIn", 2.0f },     // 25 px at 50 px/s: +0.5 s
        { 0, 1, -25, "HoldTime", 0.5f, "FadeInTime", 1.5f },
        { 0, 2, 50, "FadeOutTime", 2.0f, "HoldTime", 0.5f },
        { 7, 0, -50, "DimIn", 1.0f, "FadeInTime", 1.5f },
        { 7, 1, 100, "DimHold", 3.0f, "HoldTime", 0.5f },
        { 7, 2, -500, "DimOut", 0.0f, "FadeOutTime", 2.0f }, // never below 0
    };
    for (const auto& c : cases)
    {
        timeline->attachCuelist (list.getId(), layer.get());
        SparseSet<int> rows;
        rows.addRange ({ 5, 6 });
        timeline->setSelectedCues (rows, c.group);
        paintOnce();
        const auto handle = timeline->getHandle (c.handle).getCentre();
        mouse.press (handle);
        mouse.drag (handle + Point<int> (c.dx / 2, 0));
        mouse.drag (handle + Point<int> (c.dx, 0));
        mouse.release (handle + Point<int> (c.dx, 0));
        EXPECT_FLOAT_EQ (dimmed.getFloatColumn (c.column), c.expected) << c.column;
        EXPECT_FLOAT_EQ (dimmed.getFloatColumn (c.untouched), c.kept) << c.column;
    }
    EXPECT_FLOAT_EQ (list.getCues()[0].getFloatColumn ("FadeInTime"), 1.0f); // only the selected cue changes

    // A click on a bar reports its index; a wild wheel never makes the zoom unusable.
    timeline->setSelectedCues ({}, 0);
    mouse.press ({ timeline->getCueArea().getX() + 3 * 100 - 1 + 50, timeline->getCueArea().getCentreY() });
    mouse.release ({ timeline->getCueArea().getX() + 3 * 100 - 1 + 50, timeline->getCueArea().getCentreY() });
    ASSERT_FALSE (selections.seen.empty());
    EXPECT_EQ (selections.seen.back(), std::make_pair (2, 3));
    timeline->mouseWheelMove (MouseEvent (Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          timeline.get(), timeline.get(), Time(), {}, Time(), 1, false),
                              MouseWheelDetails { 0.0f, -400.0f, false, false, false });
    EXPECT_GT (timeline->getZoom(), 0.0);
    EXPECT_TRUE (std::isfinite (timeline->getZoom()));
    timeline->removeObserver (&selections);
}

TEST_F (TimelineTest, audioEventsMoveBetweenTheirNeighbours)
{
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        ASSERT_TRUE (writeTestWav (media.getChildFile (name), 1.0));
    addAudio ("a.wav", 0, 1000);
    addAudio ("b.wav", 2000, 1000);
    addAudio ("c.wav", 5000, 1000);
    showTimeline (false);
    SelectionLog selections;
    timeline->addObserver (&selections);
    Mouse mouse (*timeline);
    const int y = timeline->getAudioArea().getCentreY();
    const int bx = timeline->getCueArea().getX() + 100 + 10; // 2 s at 50 px/s, inside b

    mouse.press ({ bx, y });
    EXPECT_EQ (timeline->getSelectedAudioEvent(), 1);
    ASSERT_FALSE (selections.seen.empty());
    EXPECT_EQ (selections.seen.back(), std::make_pair (0, 0));
    mouse.drag ({ bx - 500, y });
    mouse.release ({ bx - 500, y });
    AudioEventModel b (timeline->getAudioEvents()[1].audioEventId);
    EXPECT_EQ (b.getIntColumn ("StartTimeMs"), 1001); // 1 ms after a's end

    mouse.press ({ bx - 50, y });
    mouse.drag ({ bx + 1000, y });
    mouse.release ({ bx + 1000, y });
    EXPECT_EQ (b.getIntColumn ("StartTimeMs"), 3999); // its end meets c's start - 1

    // A box that comes up during a move puts the event back; the release writes nothing.
    endDragsWhenLoopsStart(); // as the program's windows install it
    const Point<int> onB { timeline->audioEventX (1) + 10, y };
    mouse.press (onB);
    mouse.drag (onB - Point<int> (50, 0));
    ASSERT_LT (timeline->getAudioEvents()[1].start, 3999);
    getDialogService().showMessage (DialogService::Icon::none, "Box", "up");
    EXPECT_EQ (timeline->getAudioEvents()[1].start, 3999);
    mouse.drag (onB - Point<int> (80, 0));
    mouse.release (onB - Point<int> (80, 0));
    EXPECT_EQ (timeline->getAudioEvents()[1].start, 3999);
    EXPECT_EQ (b.getIntColumn ("StartTimeMs"), 3999);

    // A press beside every event clears the selection.
    mouse.press ({ timeline->getAudioArea().getRight() - 5, y });
    mouse.release ({ timeline->getAudioArea().getRight() - 5, y });
    EXPECT_EQ (timeline->getSelectedAudioEvent(), -1);
    EXPECT_EQ (selections.seen.back(), std::make_pair (1, 0));
    timeline->removeObserver (&selections);
}

TEST_F (TimelineTest, anAudioDropCopiesTheFileAndAddsTheRow)
{
    const auto elsewhere = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("drop");
    const auto ten = elsewhere.getChildFile ("ten.wav");
    ASSERT_TRUE (writeTestWav (ten, 10.0));
    showTimeline (false);
    timeline->setAudioTrackVisible (true);

    const StringArray files { ten.getFullPathName() };
    EXPECT_FALSE (timeline->isInterestedInFileDrag ({ ten.getFullPathName(), ten.getFullPathName() }));
    ASSERT_TRUE (timeline->isInterestedInFileDrag (files));
    timeline->fileDragMove (files, 300, timeline->getAudioArea().getCentreY());
    EXPECT_GE (timeline->getDropX(), 0);
    timeline->filesDropped (files, 300, timeline->getAudioArea().getCentreY());

    ASSERT_TRUE (media.getChildFile ("ten.wav").existsAsFile());
    EXPECT_TRUE (MediaFolder::sameContent (ten, media.getChildFile ("ten.wav")));
    const auto rows = list.getAudioEvents();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].getStringColumn ("Path"), "ten.wav");
    EXPECT_EQ (rows[0].getIntColumn ("LengthMs"), 10000);
    EXPECT_GE (rows[0].getIntColumn ("StartTimeMs"), 0);
    EXPECT_FLOAT_EQ (rows[0].getFloatColumn ("Volume"), 1.0f);
    EXPECT_EQ (timeline->getAudioEvents().size(), 1u);
    EXPECT_EQ (timeline->getDropX(), -1);

    // A different file of the same name keeps the one in the folder and gets a name of its own.
    const auto other = elsewhere.getChildFile ("other").getChildFile ("ten.wav");
    ASSERT_TRUE (writeTestWav (other, 2.0));
    ASSERT_TRUE (timeline->isInterestedInFileDrag ({ other.getFullPathName() }));
    timeline->fileDragMove ({ other.getFullPathName() }, 900, timeline->getAudioArea().getCentreY());
    timeline->filesDropped ({ other.getFullPathName() }, 900, timeline->getAudioArea().getCentreY());
    EXPECT_TRUE (MediaFolder::sameContent (ten, media.getChildFile ("ten.wav")));
    const auto after = list.getAudioEvents();
    ASSERT_EQ (after.size(), 2u);
    EXPECT_NE (after[1].getStringColumn ("Path"), "ten.wav");
    EXPECT_TRUE (MediaFolder::sameContent (other, media.getChildFile (after[1].getStringColumn ("Path"))));
    EXPECT_EQ (after[1].getIntColumn ("LengthMs"), 2000);

    // Not audio: one box, nothing stored.
    const auto text = elsewhere.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are no samples"));
    ASSERT_TRUE (timeline->isInterestedInFileDrag ({ text.getFullPathName() }));
    timeline->fileDragMove ({ text.getFullPathName() }, 50, timeline->getAudioArea().getCentreY());
    timeline->filesDropped ({ text.getFullPathName() }, 50, timeline->getAudioArea().getCentreY());
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Unsupported audio file");
    EXPECT_EQ (list.getAudioEvents().size(), 2u);
    EXPECT_FALSE (media.getChildFile ("notes.wav").exists());
}

TEST_F (TimelineTest, badPathsAndBadFilesNeitherPlayNorStopTheTimeline)
{
    const auto outside = show.getParentDirectory().getChildFile ("outside.wav");
    ASSERT_TRUE (writeTestWav (outside, 3.0));
    ASSERT_TRUE (writeTestWav (media.getChildFile ("truncated.wav"), 3.0));
    const auto truncated = media.getChildFile ("truncated.wav");
    {
        MemoryBlock bytes;
        truncated.loadFileAsData (bytes);
        truncated.replaceWithData (bytes.getData(), 30); // cut inside the header
    }
    ASSERT_TRUE (media.getChildFile ("notes.wav").replaceWithText ("not audio at all"));
    ASSERT_TRUE (writeTestWav (media.getChildFile ("good.wav"), 2.0));
    media.getChildFile ("good.wav.lumetra").replaceWithText ("jatm garbage that is no thumbnail at all.................");

    addAudio ("../outside.wav", 0, 1000);
    addAudio (outside.getFullPathName(), 1000, 1000);
    addAudio ("truncated.wav", 2000, 1000);
    addAudio ("notes.wav", 3000, 1000);
    addAudio ("gone.wav", 4000, 1000);
    addAudio ("good.wav", 5000, 2000);
    showTimeline (false);

    const auto& events = timeline->getAudioEvents();
    ASSERT_EQ (events.size(), 6u);
    EXPECT_TRUE (events[0].outsideMediaFolder);
    EXPECT_TRUE (events[1].outsideMediaFolder);
    EXPECT_EQ (events[4].displayName, "!!gone");
    // One box for the missing file; the two paths out of the folder are logged.
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Could not find media file");
    EXPECT_TRUE (dialogs->boxes()[0].text.contains ("gone.wav"));
    EXPECT_EQ (countOf (log.lines().joinIntoString ("\n"), "leaves the show's media folder"), 2);
    EXPECT_EQ (list.getAudioEvents().size(), 6u); // every row kept
    // Attached again (as the cue list editor does after each edit), the missing file is not told again.
    timeline->attachCuelist (list.getId(), layer.get());
    EXPECT_EQ (dialogs->count(), 1u);

    // Playing across all of them: nothing plays before the good file, and the timeline keeps following.
    timeline->getGoButton().triggerClick();
    JuceTestEnvironment::runFor (20);
    for (int frame = 0; frame < 24 * 5; ++frame)
    {
        step();
        if (layer->getCueClock() < 5000000)
        {
            EXPECT_FALSE (timeline->getTransport().isTransportPlaying()) << layer->getCueClock();
        }
    }
    step (24);
    EXPECT_EQ (timeline->getTransport().getCurrentAudioEvent(), 5);
    EXPECT_TRUE (timeline->getTransport().isTransportPlaying());
    EXPECT_NE (events[0].fullPath, outside.getFullPathName());

    // The damaged waveform cache is scanned again and rewritten whole.
    auto* waveform = timeline->getWaveform (5);
    ASSERT_NE (waveform, nullptr);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! waveform->isCachePending(); }, 10000));
    EXPECT_TRUE (WaveformCacheFile::isIntact (media.getChildFile ("good.wav.lumetra"), 64));
    for (int i : { 0, 1, 2, 3, 4 })
        EXPECT_EQ (timeline->getWaveform (i)->getThumbnail().getTotalLength(), 0.0) << i;
    EXPECT_FALSE (media.getChildFile ("notes.wav.lumetra").exists());
    paintOnce();
}

// Names of a megabyte from the show file (the cue list's, a cue's, audio paths in and
// out of the media folder) are drawn, boxed and logged cut: the framework lays out a
// text whole at each paint.
TEST_F (TimelineTest, megabyteNamesAreShownCut)
{
    const auto megabyte = String::repeatedString ("W", 1 << 20);
    list.setStringColumn ("Name", megabyte, 1);
    addCue (6, 1.0f, 1.0f, 1.0f).setStringColumn ("Name", megabyte, 1);
    addAudio (megabyte, 0, 1000);
    addAudio ("../" + megabyte, 1000, 1000);
    showTimeline (false);

    const auto isCut = [] (const String& text) { return text.contains ("WWW") && text.length() <= maxShownOutsideChars + 40; };
    ASSERT_EQ (timeline->getCueCount(), 6);
    EXPECT_TRUE (isCut (timeline->getCueLabel (5)));
    EXPECT_TRUE (isCut (timeline->getStatusText()));
    ASSERT_EQ (timeline->getAudioEvents().size(), 2u);
    for (int i : { 0, 1 })
        EXPECT_TRUE (isCut (timeline->getAudioEventLabel (i))) << i;
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_LE (dialogs->boxes()[0].text.length(), 3 * maxShownOutsideChars);
    ASSERT_EQ (countOf (log.lines().joinIntoString ("\n"), "leaves the show's media folder"), 1);
    for (auto& line : log.lines())
        EXPECT_LE (line.length(), 2 * maxShownOutsideChars);
    paintOnce();
}

/* A manual scene for docs/timeline-full.png and docs/timeline-compact.png: not run by ctest.
     LUMETRA_SCENE_OUT=docs xvfb-run -a build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=TimelineTest.DISABLED_Scene
*/
TEST_F (TimelineTest, DISABLED_Scene)
{
    const SceneLook sceneLook;
    CueModel (list.getCues()[1].getId()).setFloatColumn ("DimOut", 2.5f, 1);
    CueModel (list.getCues()[3].getId()).setFloatColumn ("FadeOutTime", -1.0f, 1);
    CueModel (list.getCues()[2].getId()).addTrigger (1, "65:0");
    ASSERT_TRUE (writeTestWav (media.getChildFile ("Overture.wav"), 3.5, 8000.0, 3.0));
    ASSERT_TRUE (writeTestWav (media.getChildFile ("Main theme.wav"), 5.0, 8000.0, 1.5));
    addAudio ("Overture.wav", 0, 3500);
    addAudio ("Main theme.wav", 4200, 5000);
    const File out (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "."));

    for (bool compact : { false, true })
    {
        showTimeline (compact, 1200, compact ? 150 : 260);
        timeline->getGoButton().triggerClick();
        JuceTestEnvironment::runFor (20);
        step (24 * 5);
        if (! compact)
        {
            SparseSet<int> rows;
            rows.addRange ({ 1, 2 });
            timeline->setSelectedCues (rows, 7);
        }
        for (int i = 0; i < 2; ++i)
            JuceTestEnvironment::runUntil ([&] { return ! timeline->getWaveform (i)->isCachePending(); }, 10000);
        JuceTestEnvironment::runFor (100);
        auto image = timeline->createComponentSnapshot (timeline->getLocalBounds());
        auto file = out.getChildFile (compact ? "timeline-compact.png" : "timeline-full.png");
        file.deleteFile();
        FileOutputStream stream (file);
        PNGImageFormat().writeImageToStream (image, stream);
        timeline.reset();
        engine.removeLayer (layer.get());
        layer.reset();
    }
}
