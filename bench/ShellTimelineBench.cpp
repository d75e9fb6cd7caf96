// Timeline benchmark: the time to attach a 200-cue list with 20 audio events
// (first without waveform cache files, then with them) and one paint of the
// full timeline at 1600 pixels wide.
//   xvfb-run -a build/bin/ShellTimelineBench
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowOpening.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/MediaFolder.h"
#include "engine/PatchLoadedFlag.h"
#include "tests/support/TestAudioFiles.h"
#include "BenchTiming.h"

#include <chrono>
#include <cstdio>

// Builds a throwaway show in a temporary folder, loads its one cuelist into an engine layer and
// times a Timeline working on both. Each stage feeds the next: database rows and WAV files, then
// the engine, the layer that loads the list, and the timeline. The figures are printed after the
// last measurement, and the timeline is detached before the database closes and the folder is
// deleted.
bool isPlayerBuild() { return false; }

int main()
{
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("timeline-bench", "", false);
    folder.createDirectory();
    const auto show = folder.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;
    const auto media = MediaFolder::forShow (show.getFullPathName());
    media.createDirectory();

    LookModel look;
    look.create ("Look", "", false, -1);
    CuelistModel list;
    list.create ("Bench", "", -1);
    // One transaction spans both loops, so the cue and audio event rows are committed together
    // instead of one by one.
    HalvixDatabase::getInstance()->beginTransaction();
    for (int i = 1; i <= 200; ++i)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", i, 1);
        cue.setFloatColumn ("FadeInTime", 1.0f, 1);
        cue.setFloatColumn ("HoldTime", 2.0f, 1);
        cue.setFloatColumn ("FadeOutTime", 1.0f, 1);
        if (i % 3 == 0)
            cue.setFloatColumn ("DimIn", 2.0f, 1);
    }
    // A separate file for each event means no waveform can be shared. Event 19 is placed at 19 *
    // 25000 = 475000.
    for (int i = 0; i < 20; ++i)
    {
        const auto name = "track" + String (i) + ".wav";
        writeTestWav (media.getChildFile (name), 20.0, 44100.0, 110.0 + i * 20);
        AudioEventModel event;
        event.create (list.getId(), name, 1.0f, 0, 0, i * 25000, 20000);
    }
    HalvixDatabase::getInstance()->commitTransaction();

    DmxEngine::setFrameRate (24.0);
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    setPatchLoaded (true);
    // Locals are destroyed in reverse order: the timeline, then this layer, then the engine it
    // points to.
    DmxEngineLayer layer (&engine);
    list.loadIntoLayer (layer);

    Timeline timeline (false);
    timeline.setSize (1600, 300);

    const double coldAttach = timed ([&] { timeline.attachCuelist (list.getId(), &layer); });
    // Let the thumbnail thread scan every file and write the cache files.
    for (int i = 0; i < 20 && i < (int) timeline.getAudioEvents().size();)
    {
        if (timeline.getWaveform (i)->isCachePending())
            MessageManager::getInstance()->runDispatchLoopUntil (20);
        else
            ++i;
    }
    const double warmAttach = timed ([&] { timeline.attachCuelist (list.getId(), &layer); });

    SparseSet<int> selected;
    // A JUCE range excludes its end, so only index 3 is selected.
    selected.addRange ({ 3, 4 });
    timeline.setSelectedCues (selected, 0);
    timeline.setAudioTrackVisible (true);
    Image image (Image::ARGB, 1600, 300, true);
    // The first paint is timed apart so that its one-time work stays out of the mean.
    double paint = 0;
    {
        Graphics g (image);
        paint = timed ([&] { timeline.paintEntireComponent (g, false); });
    }
    double paints = 0;
    for (int i = 0; i < 20; ++i)
    {
        Graphics g (image);
        paints += timed ([&] { timeline.paintEntireComponent (g, false); });
    }

    std::printf ("attach 200 cues + 20 audio events, no cache files: %8.2f ms\n", coldAttach);
    std::printf ("attach 200 cues + 20 audio events, cache files:    %8.2f ms\n", warmAttach);
    std::printf ("paint full timeline 1600 px, first:                %8.2f ms\n", paint);
    std::printf ("paint full timeline 1600 px, mean of 20:           %8.2f ms\n", paints / 20);

    timeline.detachCuelist();
    setPatchLoaded (false);
    HalvixDatabase::getInstance()->close();
    folder.deleteRecursively();
    return 0;
}
