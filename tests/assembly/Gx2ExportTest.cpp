// A cue list from a show file rendered through the engine's export mode and
// written into a simulated Gx2, whose show memory is then read back.
#include "database/CuelistModel.h"
#include "database/FixtureLibraryHelpers.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "assembly/Gx2Export.h"
#include "engine/outputs/Gx2ShowImageReader.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxInputSink.h"
#include "fixtures/FixtureProxyFactory.h"
#include "support/FakeSteadyClock.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

// Stands in for the user during an export: it keeps every status text for later checks and gives
// the same answer each time it is asked whether to cancel.
struct RecordingProgress : Gx2ExportProgress
{
    void setStatus (const juce::String& text) override { statuses.add (text); }
    void setProgress (double) override {}
    bool shouldCancel() override { return cancel; }

    juce::StringArray statuses;
    bool cancel = false;
};

// Each test exports a cue list from a new show file through a real comms object into a simulated
// interface. The results are then checked in the simulator's memory, in the export's result code
// and in the state the engine is left in.
class Gx2ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        buildFixtureLibrary (library);
        const auto show = home.getChildFile ("gx2-export.lsf");
        // The path is the same for every test, so a file left by an earlier one is removed first.
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        // The simulated device must exist before the comms object with the same serial number,
        // 987, tries to connect to it.
        ASSERT_TRUE (SimulatedStrobox::install ("987:gx2"));
        comms = std::make_unique<DmxStroboxComms> (1, 987, false);
        ASSERT_TRUE (comms->isConnected());
        sim = SimulatedStrobox::find (987);
        // The filler 0x11 differs from erased memory, 0xFF, so a test can tell untouched, erased
        // and written bytes apart.
        sim->setMemory (0, Bytes (0x20000, 0x11)); // old show data
    }

    void TearDown() override
    {
        // The comms object goes before the simulator it talks to.
        comms.reset();
        setStroboxInputSink (nullptr);
        SimulatedStrobox::uninstall();
        // Asks for an engine without creating one, as a test may have ended before it needed any.
        // Layers are unloaded while the proxies and the database still exist.
        if (auto* engine = DmxEngine::getInstanceWithoutCreating())
            engine->unloadAll();
        FixtureProxyFactory::deleteInstance();
        DmxEngine::deleteInstance();
        HalvixDatabase::getInstance()->close();
    }

    // The channel is the attribute's index within device 1, counted from 0: on the RGB par 0 is
    // red and 1 is green.
    static LookModel makeLook (const juce::String& name, int channel, int level)
    {
        LookModel look;
        look.create (name, "", false, -1);
        TweakModel tweak;
        tweak.create (look.getId(), -1, -1);
        tweak.addGroupDevices ({ 1 });
        tweak.setAttributeValue (channel, level);
        return look;
    }

    // The fade-out is set to 0, so a cue's length in the render comes from its fade-in and hold.
    static CueModel addCue (CuelistModel& list, int number, const LookModel& look, float in, float hold, int finish)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", number, 1);
        cue.setFloatColumn ("FadeInTime", in, 1);
        cue.setFloatColumn ("HoldTime", hold, 1);
        cue.setFloatColumn ("FadeOutTime", 0.0f, 1);
        cue.setIntColumn ("FinishAction", finish, 1);
        return cue;
    }

    // Parses what arrived in the device, not the image kept by the export object, so errors on the
    // way there show up too.
    Gx2ShowImage readMemory()
    {
        const auto memory = sim->memory();
        Gx2ShowImage image;
        juce::String error;
        EXPECT_TRUE (readGx2ShowImage (memory.data(), memory.size(), image, error)) << error;
        return image;
    }

    ScopedScriptedDialogs dialogs;
    LogCapture log;
    ScopedFakeClock clock;
    juce::File library = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Fixtures.lsf");
    // Refers to the library file, so it must be declared after it.
    ScopedFixtureLibrary useLibrary { library };
    std::unique_ptr<DmxStroboxComms> comms;
    SimulatedStrobox* sim = nullptr;
};
} // namespace

TEST_F (Gx2ExportTest, aCueListIsRenderedAndWrittenIntoTheShowMemory)
{
    PatchedFixtureModel par;
    par.create (900002, 0, 0, 1, "Par"); // RGB on channels 1-3
    // The proxies are rebuilt after patching so that they include the par.
    FixtureProxyFactory::getInstance()->reload();

    const auto red = makeLook ("Red", 0, 255);
    const auto green = makeLook ("Green", 1, 128);
    CuelistModel list;
    list.create ("Finale", "", -1);
    addCue (list, 1, red, 0.5f, 0.5f, 0);
    addCue (list, 2, green, 0.25f, 0.25f, 1);

    RecordingProgress progress;
    // The last four arguments come back in the header: 1 and true as flags 3, then 2 as the loop
    // delay and 5 as the loop count. In the empty list's test, 0 and false give flags 0.
    Gx2Export exportTask (*comms, list.getId(), 1, true, 2, 5);
    ASSERT_TRUE (exportTask.run (progress));
    EXPECT_EQ (exportTask.getResult(), Gx2Export::success);
    EXPECT_EQ (exportTask.getMemorySize(), SimulatedStrobox::memorySize);
    EXPECT_TRUE (progress.statuses.contains ("Rendering cuelist @ full quality"));
    EXPECT_TRUE (progress.statuses.contains ("Downloading..."));
    // The render runs at 40 frames a second, but afterwards the show's rate of 24 must be in force
    // and export mode off.
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);
    EXPECT_FALSE (DmxEngine::getInstance()->isExportMode());
    // The render's rate is an export line, not a change of the show's rate.
    const auto lines = log.lines();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), juce::String ("[DMX engine] Export frame rate = 40")), 1);
    for (auto& line : lines)
        EXPECT_FALSE (line.startsWith ("[DMX engine] DMX frame rate = 40")) << line;

    const auto image = readMemory();
    EXPECT_EQ (image.header.getName(), "Finale");
    EXPECT_EQ (image.header.getChannelCount(), 3);
    EXPECT_EQ (image.header.getFlags(), 3);
    EXPECT_EQ (image.header.getLoopDelay(), 2);
    EXPECT_EQ (image.header.getLoopCount(), 5);
    const size_t size = exportTask.getImageSize();
    // A header of 256 bytes, then 9 bytes for each record of this three-channel show.
    EXPECT_EQ (size, 256 + image.records.size() * 9);

    // A fade gives one record a frame; times step by 25 ms at 40 frames a second.
    ASSERT_GE (image.records.size(), 10u);
    for (size_t i = 1; i < image.records.size(); ++i)
    {
        EXPECT_GT (image.records[i].timeMs, image.records[i - 1].timeMs);
        EXPECT_EQ (image.records[i].timeMs % 25, 0u);
        // Neighbouring records always differ, so a hold adds no repeated records; the gap between
        // two times covers it.
        EXPECT_NE (image.records[i].levels, image.records[i - 1].levels);
    }
    auto has = [&] (Bytes levels) {
        return std::any_of (image.records.begin(), image.records.end(), [&] (auto& r) { return r.levels == levels; });
    };
    EXPECT_TRUE (has ({ 255, 0, 0 }));
    EXPECT_TRUE (has ({ 0, 128, 0 }));

    // Every block was erased before the write: the old data past the image is gone.
    const auto memory = sim->memory();
    EXPECT_TRUE (std::all_of (memory.begin() + (long) size, memory.end(), [] (uint8_t b) { return b == 0xFF; }));
}

TEST_F (Gx2ExportTest, anEmptyCueListGivesTheHeaderAlone)
{
    CuelistModel list;
    list.create ("Empty", "", -1);
    RecordingProgress progress;
    Gx2Export exportTask (*comms, list.getId(), 0, false, 0, 0xFFFF);
    ASSERT_TRUE (exportTask.run (progress));
    EXPECT_EQ (exportTask.getResult(), Gx2Export::success);
    // With no cues there is nothing after the header, and the export still succeeds.
    EXPECT_EQ (exportTask.getImageSize(), 256u);
    const auto image = readMemory();
    EXPECT_EQ (image.header.getName(), "Empty");
    EXPECT_EQ (image.header.getRecordCount(), 0u);
    EXPECT_EQ (image.header.getFlags(), 0);
    EXPECT_EQ (image.header.getLoopCount(), 0xFFFF);
}

TEST_F (Gx2ExportTest, cancellingWhileRenderingWritesNothing)
{
    PatchedFixtureModel par;
    par.create (900002, 0, 0, 1, "Par");
    FixtureProxyFactory::getInstance()->reload();
    CuelistModel list;
    list.create ("Loop", "", -1);
    addCue (list, 1, makeLook ("Red", 0, 255), 1.0f, 1.0f, 0);

    RecordingProgress progress;
    // Set before the run, so the very first question is answered with cancel.
    progress.cancel = true;
    Gx2Export exportTask (*comms, list.getId(), 0, false, 0, 0);
    // A cancelled run returns false while the result stays at success, so a caller has to look at
    // the return value before the result.
    EXPECT_FALSE (exportTask.run (progress));
    EXPECT_EQ (exportTask.getResult(), Gx2Export::success);
    auto* engine = DmxEngine::getInstance();
    EXPECT_FALSE (engine->isExportMode());
    {
        // The engine's layers are read under this lock.
        const ScopedRankedLock sl (getEngineLayerLock());
        ASSERT_NE (engine->getTopLayer(), nullptr);
        EXPECT_EQ (engine->getTopLayer()->getState(), layerIdle); // not left playing live
    }
    // The old filler is still there, so not even the erase had begun.
    EXPECT_EQ (sim->memory()[0], 0x11);
}

TEST_F (Gx2ExportTest, anInterfaceThatDoesNotAnswerIsReportedAndLeftAlone)
{
    CuelistModel list;
    list.create ("Show", "", -1);
    sim->setUnplugged (true);
    RecordingProgress progress;
    Gx2Export exportTask (*comms, list.getId(), 0, false, 0, 0);
    // A device error does not make run return false; only getResult tells that the erase failed.
    ASSERT_TRUE (exportTask.run (progress));
    EXPECT_EQ (exportTask.getResult(), Gx2Export::eraseFailed);
    EXPECT_FALSE (DmxEngine::getInstance()->isExportMode());
    EXPECT_EQ (sim->memory()[0], 0x11);
}

TEST_F (Gx2ExportTest, theHeaderIsWrittenLastSoAnUnfinishedWriteLeavesNoShow)
{
    PatchedFixtureModel par;
    par.create (900002, 0, 0, 1, "Par");
    FixtureProxyFactory::getInstance()->reload();
    CuelistModel list;
    list.create ("Fade", "", -1);
    // 2 s at 40 frames a second gives 80 records, 720 bytes after the header.
    addCue (list, 1, makeLook ("Red", 0, 255), 2.0f, 0.0f, 0); // 80 records: several blocks

    RecordingProgress progress;
    Gx2Export exportTask (*comms, list.getId(), 0, false, 0, 0);
    ASSERT_TRUE (exportTask.run (progress));
    ASSERT_EQ (exportTask.getResult(), Gx2Export::success);
    std::vector<uint32_t> offsets;
    // A write command holds its four letters and then the offset as three bytes, lowest first: 0,
    // 1, 0 means 256.
    for (auto& m : sim->received())
        if (m.label == 138 && std::string (m.payload.begin(), m.payload.begin() + 4) == "WRIT")
            offsets.push_back ((uint32_t) m.payload[4] | ((uint32_t) m.payload[5] << 8) | ((uint32_t) m.payload[6] << 16));
    // At least two writes of records and one of the header. The first starts right behind the
    // header at 256, and the last is the header at 0.
    ASSERT_GE (offsets.size(), 3u);
    EXPECT_EQ (offsets.front(), 256u);
    EXPECT_EQ (offsets.back(), 0u);
    const auto& image = exportTask.getImage();
    const auto memory = sim->memory();
    EXPECT_TRUE (std::equal (memory.begin(), memory.begin() + (long) image.getSize(), static_cast<const uint8_t*> (image.getData())));

    // A write that fails half-way leaves the header erased.
    sim->holdAtCommand ("WRIT", 2);
    Gx2Export again (*comms, list.getId(), 0, false, 0, 0);
    // run blocks this thread, so another one pulls the plug. It must release the hold afterwards,
    // or run would stay stuck. If the hold is never reached within 10 s, the device stays plugged
    // in and the result check below fails.
    std::thread unplug ([this] {
        if (sim->waitUntilHeld (10000))
        {
            sim->setUnplugged (true);
            sim->releaseHold();
        }
    });
    ASSERT_TRUE (again.run (progress));
    unplug.join();
    EXPECT_EQ (again.getResult(), Gx2Export::writeFailed);
    // The first export left a valid header here; 0xFF shows that the second one erased it and
    // never wrote it again.
    EXPECT_EQ (sim->memory()[0], 0xFF);
}

TEST_F (Gx2ExportTest, aCueWaitingForATriggerEndsTheRenderAsNeverEnding)
{
    PatchedFixtureModel par;
    par.create (900002, 0, 0, 1, "Par");
    FixtureProxyFactory::getInstance()->reload();
    CuelistModel list;
    list.create ("Waits", "", -1);
    addCue (list, 1, makeLook ("Red", 0, 255), 0.5f, 0.5f, 0);
    auto waiting = addCue (list, 2, makeLook ("Green", 1, 128), 0.5f, 0.5f, 0);
    // Nothing sends this MIDI message during a render, so cue 2 would wait for ever.
    waiting.addTrigger (2, "144:60:100");

    RecordingProgress progress;
    Gx2Export exportTask (*comms, list.getId(), 0, false, 0, 0);
    ASSERT_TRUE (exportTask.run (progress));
    EXPECT_EQ (exportTask.getResult(), Gx2Export::neverEnds);
    // The cue is reported by its number text, so the user can be told which one is waiting.
    EXPECT_EQ (exportTask.getWaitingCueNumber(), "2");
    auto* engine = DmxEngine::getInstance();
    EXPECT_FALSE (engine->isExportMode());
    // The early end must restore the frame rate and leave export mode just as a finished render
    // does.
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        EXPECT_EQ (engine->getTopLayer()->getState(), layerIdle); // not left waiting live
    }
    EXPECT_EQ (sim->memory()[0], 0x11); // nothing erased
}
