// Cue list editor benchmark: a 200-cue list with effects (one of three shipped
// scripts per look on 16 devices) open in the editor while the programmer
// records 20 attribute values into a look the list does not show, then one
// into a look it shows. Prints the message-thread time of each (the writes
// alone, with the editor open, and the editor's own handling of the 20
// announcements) and whether the editor's layer kept its place.
//   xvfb-run -a build/bin/ShellCuelistEditBench
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "database/TweakModel.h"
#include "editors/CuelistWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "assembly/FixtureDeviceSource.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"
#include "BenchTiming.h"

#include <cstdio>

bool isPlayerBuild() { return false; }

int main()
{
    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("cuelist-edit-bench", "", false);
    folder.createDirectory();
    if (! createShowDatabase (folder.getChildFile ("bench.lsf").getFullPathName()))
        return 1;

    auto& db = *HalvixDatabase::getInstance();
    db.beginTransaction();
    std::vector<int> devices;
    for (int i = 0; i < 16; ++i)
    {
        PatchedFixtureModel().create (i < 8 ? 900005 : 900007, 0, i * 16, i + 1, {});
        devices.push_back (i + 1);
    }
    const char* const effects[] = { "/Effects/DimmerChase.py", "/Effects/ColourRainbow.py", "/Effects/PanTiltCircle.py" };
    CuelistModel list;
    list.create ("Bench", "", -1);
    std::vector<int> lookIds;
    for (int i = 0; i < 200; ++i)
    {
        LookModel look;
        look.create ("Look " + String (i), "", false, -1);
        TweakModel effect;
        effect.create (look.getId(), -1, 0);
        effect.addGroupDevices (devices);
        effect.addEffect (effects[i % 3]);
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", i + 1, 1);
        lookIds.push_back (look.getId());
    }
    LookModel working; // the programmer's look, in no cue
    working.create ("Working", "", false, -1);
    db.commitTransaction();

    FixtureProxyFactory::getInstance()->reload();
    FixtureDeviceSource source;
    {
        const ScopedRankedLock sl (getScriptingLock());
        PythonEngine::getInstance()->setDeviceSource (&source);
    }
    PythonEngine::getInstance()->waitUntilIdle();
    auto& engine = *DmxEngine::getInstance();

    // The same records with no editor open: the writes themselves.
    TweakModel tweak;
    tweak.create (working.getId(), -1, 0);
    tweak.addGroupDevices ({ 1, 2, 3, 4 });
    auto record20 = [&] (int base) {
        return timed ([&] {
            for (int i = 0; i < 20; ++i)
                tweak.setAttributeValue (i % 8, base + i);
        });
    };
    const double writesAlone = record20 (0);

    CuelistWindow* window = nullptr;
    const double open = timed ([&] { window = new CuelistWindow (list.getId(), engine); });
    auto& layer = window->getLayer();
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        layer.setStopped (false);
        layer.jumpToCue (100, true);
    }
    const auto cueBefore = layer.getCurrentCue();

    const double records = record20 (100);
    // The editor's own share: its handling of the 20 announcements alone.
    auto& editor = window->getComponent();
    const double handling = timed ([&] {
        for (int i = 0; i < 20; ++i)
            editor.dbChanged ("Tweaks", tweak.getId(), 1);
    });
    const auto cueAfterRecords = layer.getCurrentCue();

    TweakModel shown;
    shown.create (lookIds[100], -1, 1);
    shown.addGroupDevices ({ 1, 2 });
    const double oneShown = timed ([&] { shown.setAttributeValue (0, 200); });

    std::printf ("A 200-cue list with effects open in the cue list editor:\n");
    std::printf ("  %-60s %8.1f ms\n", "opening the editor (every look rendered)", open);
    std::printf ("  %-60s %8.1f ms\n", "20 programmer records, no editor open (the writes)", writesAlone);
    std::printf ("  %-60s %8.1f ms\n", "the same 20 records with the editor open, in all", records);
    std::printf ("  %-60s %8.1f ms\n", "the editor's handling of those 20 announcements", handling);
    std::printf ("  %-60s %8.1f ms\n", "1 programmer record into a look a cue shows (itself included)", oneShown);
    std::printf ("  the editor's layer at cue %d before, %d after the records, %d after the shown one\n", cueBefore,
                 cueAfterRecords, layer.getCurrentCue());

    delete window;
    PythonEngine::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    DmxEngine::deleteInstance();
    db.close();
    folder.deleteRecursively();
    return 0;
}
