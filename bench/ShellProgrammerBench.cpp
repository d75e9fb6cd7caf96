// Programmer benchmark: a working look with 10 effect tweaks on 48 fixtures
// (the shipped "DimmerChase" on groups of 12). Prints the edit-to-output
// latency of one effect-parameter change (the strip runs the script on the
// programmer's layer, then the next merge shows it), a drag of 50 steps within
// one frame (coalesced runs), a full render of the working look, and a refresh
// of the attribute editors that hold no value (one take of the stage levels)
// with 60 more layers over 8 universes.
//   xvfb-run -a build/bin/ShellProgrammerBench
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "mainwindow/MainWindow.h"
#include "editors/AttributePanel.h"
#include "editors/DevicesWindow.h"
#include "editors/FxStrip.h"
#include "editors/LeftTabbedArea.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "assembly/FixtureDeviceSource.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"
#include "BenchProgrammer.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

bool isPlayerBuild() { return false; }

int main()
{
    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("programmer-bench", "", false);
    folder.createDirectory();
    const auto show = folder.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;

    constexpr int fixtures = 48, effects = 10, perGroup = 12;
    HalvixDatabase::getInstance()->beginTransaction();
    for (int d = 1; d <= fixtures; ++d)
        PatchedFixtureModel().create (900003, (d - 1) * 5 / 512, (d - 1) * 5 % 512, d, "Par " + String (d));
    HalvixDatabase::getInstance()->commitTransaction();
    FixtureProxyFactory::getInstance()->reload();

    auto* engine = DmxEngine::getInstance();
    FixtureDeviceSource devices;
    PythonEngine::getInstance()->setDeviceSource (&devices);
    PythonEngine::getInstance()->waitUntilIdle();

    auto programmer = std::make_unique<ProgrammerOnLayer> (*engine);
    auto* browser = programmer->browser;
    auto& layer = programmer->layer;
    auto& panel = programmer->panel;

    double create = 0.0;
    for (int e = 0; e < effects; ++e)
    {
        std::vector<int> group;
        for (int k = 0; k < perGroup; ++k)
            group.push_back (1 + (e * 5 + k) % fixtures);
        browser->setSelectedDeviceNumbers (group, false, true);
        create += timed ([&] { panel.createEffect ("DimmerChase", { 2.0f, 80.0f }); });
    }
    const double render = timed ([&] { panel.renderWorkingLook(); });
    auto& strip = panel.getLeftTabbedArea().getFxStrip();

    Slider* level = nullptr;
    for (auto& p : strip.getParameters())
        if (auto* s = dynamic_cast<Slider*> (p->control); s != nullptr && s->getMaximum() == 100.0)
            level = s;
    if (level == nullptr)
    {
        std::printf ("the effect strip shows no level slider\n");
        return 1;
    }

    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i)
    {
        const double t = timed ([&] {
            level->setValue (i % 2 == 0 ? 40.0 : 90.0, sendNotificationSync);
            engine->mergeLayers();
        });
        latencies.push_back (t);
        MessageManager::getInstance()->runDispatchLoopUntil (60); // the next frame: no run pending
    }
    std::sort (latencies.begin(), latencies.end());

    const int runsBefore = strip.getRunCount();
    const double drag = timed ([&] {
        for (int step = 0; step < 50; ++step)
            level->setValue (10.0 + step, sendNotificationSync);
        strip.sliderDragEnded (level);
    });
    const int dragRuns = strip.getRunCount() - runsBefore;

    // 60 looks of 64 channels in each of the 8 universes, and editors of a selection holding no value.
    std::vector<std::unique_ptr<DmxEngineLayer>> looks;
    for (int l = 0; l < 60; ++l)
    {
        auto look = std::make_unique<DmxEngineLayer> (engine);
        for (int u = 0; u < 8; ++u)
            for (int c = 0; c < 64; ++c)
                look->setValueAt (u, (l * 7 + c * 8) % 512, (l + c) % 256);
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            look->setStopped (false);
        }
        engine->addLayer (look.get());
        looks.push_back (std::move (look));
    }
    browser->setSelectedDeviceNumbers ({ fixtures }, false, true);
    auto& attributes = panel.getAttributePanel();
    std::vector<double> refreshes;
    for (int i = 0; i < 20; ++i)
    {
        DmxEngine::noteContentChanged(); // the stage changed: the levels are taken again
        refreshes.push_back (timed ([&] { attributes.refreshEditors(); }));
    }
    std::vector<double> takes;
    for (int i = 0; i < 20; ++i)
    {
        DmxEngine::noteContentChanged();
        takes.push_back (timed ([&] { engine->takeStageLevels (&layer); }));
    }
    const int layerCount = (int) looks.size() + 1;
    for (auto& look : looks)
        engine->removeLayer (look.get());
    looks.clear();

    std::printf ("look with %d effect tweaks on %d fixtures\n", effects, fixtures);
    std::printf ("create the %d effects by name: %.1f ms\n", effects, create);
    std::printf ("full render of the working look: %.1f ms\n", render);
    std::printf ("edit-to-output latency of one parameter change: median %.2f ms, worst %.2f ms\n",
                 latencies[latencies.size() / 2], latencies.back());
    std::printf ("50 drag steps within one frame: %.1f ms, %d script runs\n", drag, dragRuns);
    std::printf ("refresh of %d attribute editors holding no value over %d layers: median %.2f ms, of which one "
                 "take of the stage levels: median %.2f ms\n",
                 (int) attributes.getEditors().size(), layerCount, median (refreshes), median (takes));

    programmer.reset();
    PythonEngine::deleteInstance();
    DmxEngine::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    HalvixDatabase::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
