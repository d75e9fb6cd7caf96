// Device plan benchmark: the device browser's "Physical" plan with 500 patched
// fixtures (450 RGB pars, 50 moving heads), 25 icons to a row, every icon with
// a beam, monitoring the live output of a layer that lights every fixture and
// aims the moving heads. Prints the time of one full repaint of the plan (the
// 100 ms timer's work: cached layers plus the live bodies, beams, cones and
// markers), of a repaint of the part a 1000 x 700 view shows, and of one
// render of the cached labels and outlines.
//   xvfb-run -a build/bin/ShellDevicePlanBench
#include "mainwindow/MainWindow.h"
#include "database/HalvixDatabase.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "editors/DevicePhysical.h"
#include "editors/DevicesPanels.h"
#include "editors/DevicesWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "fixtures/FixtureProxyFactory.h"
#include "BenchProgrammer.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

bool isPlayerBuild() { return false; }

int main()
{
    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("plan-bench", "", false);
    folder.createDirectory();
    const auto show = folder.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;

    constexpr int fixtures = 500, perRow = 25;
    constexpr int parMode = 900003, headMode = 900007, parChannels = 5, headChannels = 14;
    struct Placed
    {
        int universe, channel;
        bool head;
    };
    std::vector<Placed> placed;
    HalvixDatabase::getInstance()->beginTransaction();
    int universe = 0, channel = 0;
    for (int d = 1; d <= fixtures; ++d)
    {
        const bool head = d % 10 == 0;
        const int width = head ? headChannels : parChannels;
        if (channel + width > 512)
            ++universe, channel = 0;
        PatchedFixtureModel().create (head ? headMode : parMode, universe, channel, d, (head ? "Head " : "Par ") + String (d));
        placed.push_back ({ universe, channel, head });
        channel += width;
    }
    HalvixDatabase::getInstance()->commitTransaction();
    FixtureProxyFactory::getInstance()->reload();

    // A layer lighting every fixture: pars in changing colours, heads aimed around the circle.
    auto* engine = DmxEngine::getInstance();
    DmxEngineLayer layer (engine);
    startOnEngine (*engine, layer);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const auto& p = placed[i];
        if (p.head)
        {
            layer.setValueAt (p.universe, p.channel, (int) (i * 37 % 256));     // pan
            layer.setValueAt (p.universe, p.channel + 2, (int) (i * 91 % 256)); // tilt
            layer.setValueAt (p.universe, p.channel + 5, 255);                  // dimmer
        }
        else
        {
            layer.setValueAt (p.universe, p.channel, 200);
            for (int c = 1; c <= 3; ++c)
                layer.setValueAt (p.universe, p.channel + c, (int) ((i * 53 * (size_t) c) % 256));
        }
    }
    engine->mergeLayers();

    auto* browser = new DevicesWindow();
    devicesWindow = browser;
    browser->setSize (1300, 900);
    auto& plan = devicesPhysicalPanel->getPlan();
    for (auto* icon : plan.getIcons())
    {
        const int k = icon->deviceNumber - 1;
        icon->x = 20 + 50 * (k % perRow);
        icon->y = 20 + 70 * (k / perRow);
        icon->distance = 80;
        icon->direction = (k * 29) % 360;
        icon->beamWidth = 30;
    }
    plan.savePositions();
    plan.rebuild();
    plan.setMonitorLiveOutput (true);
    for (auto* icon : plan.getIcons())
        icon->beamsVisible = true;

    std::vector<double> cacheTimes, paintTimes, viewTimes;
    Image target (Image::ARGB, plan.getWidth(), plan.getHeight(), true);
    Image view (Image::ARGB, 1000, 700, true);
    for (int run = 0; run < 21; ++run)
    {
        cacheTimes.push_back (timed ([&] { plan.renderCache(); }));
        paintTimes.push_back (timed ([&] {
            Graphics g (target);
            plan.paintEntireComponent (g, false);
        }));
        viewTimes.push_back (timed ([&] {
            Graphics g (view);
            plan.paintEntireComponent (g, false);
        }));
    }

    std::printf ("plan of %d fixtures (%d moving heads), %d x %d pixels, monitoring live output\n", fixtures,
                 fixtures / 10, plan.getWidth(), plan.getHeight());
    std::printf ("one full repaint (live bodies, beams, cones, markers over the cached layers): median %.1f ms, worst %.1f ms\n",
                 median (paintTimes), *std::max_element (paintTimes.begin(), paintTimes.end()));
    std::printf ("repaint of a 1000 x 700 view of it: median %.1f ms\n", median (viewTimes));
    std::printf ("render of the cached labels, outlines and marks: median %.1f ms\n", median (cacheTimes));

    devicesWindow = nullptr;
    delete browser;
    releaseDeviceIconImages();
    engine->removeLayer (&layer);
    DmxEngine::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    HalvixDatabase::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
