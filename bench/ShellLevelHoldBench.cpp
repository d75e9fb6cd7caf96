// Level benchmark: a level typed for a selection of generic dimmers (1, 2 and 4
// universes of them). Prints how long the level takes on the message thread and
// the longest hold of the engine layer lock it makes: while that lock is held no
// frame is merged, so the hold is what the live output stalls.
//   xvfb-run -a build/bin/ShellLevelHoldBench
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "fixtures/FixtureProxyFactory.h"
#include "BenchProgrammer.h"
#include "BenchTiming.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
std::thread::id messageThread;
std::atomic<int64_t> longestLayerHold { 0 };

void noteHold (const RankedLock& lock, int64_t heldMicros)
{
    if (std::this_thread::get_id() != messageThread || &lock != &getEngineLayerLock())
        return;
    auto longest = longestLayerHold.load();
    while (heldMicros > longest && ! longestLayerHold.compare_exchange_weak (longest, heldMicros))
    {
    }
}
} // namespace

int main()
{
    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    messageThread = std::this_thread::get_id();
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("level-bench", "", false);
    folder.createDirectory();
    const auto show = folder.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;

    constexpr int universes = 4, perUniverse = 512;
    HalvixDatabase::getInstance()->beginTransaction();
    for (int d = 0; d < universes * perUniverse; ++d)
        PatchedFixtureModel().create (-1, d / perUniverse, d % perUniverse, d + 1, "Dim " + String (d + 1));
    HalvixDatabase::getInstance()->commitTransaction();
    FixtureProxyFactory::getInstance()->reload();

    auto programmer = std::make_unique<ProgrammerOnLayer> (*DmxEngine::getInstance());
    auto& panel = programmer->panel;

    std::printf ("level typed for a selection of generic dimmers\n");
    for (int count : { perUniverse, 2 * perUniverse, universes * perUniverse })
    {
        std::vector<int> devices;
        for (int d = 1; d <= count; ++d)
            devices.push_back (d);
        programmer->browser->setSelectedDeviceNumbers (devices, false, true);
        panel.reloadAttributeEditors();
        std::vector<double> levels;
        longestLayerHold = 0;
        RankedLock::setHoldProbe (&noteHold);
        for (int i = 0; i < 5; ++i)
            levels.push_back (timed ([&] { panel.setDimmerLevel (true, false, false, i % 2 == 0 ? 40.0 : 70.0); }));
        RankedLock::setHoldProbe (nullptr);
        std::printf ("%5d devices: level median %.1f ms, longest hold of the engine layer lock %.2f ms\n", count,
                     median (levels), (double) longestLayerHold.load() / 1000.0);
    }

    programmer.reset();
    DmxEngine::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    HalvixDatabase::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
