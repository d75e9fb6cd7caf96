// Window work against the frame clock: a two-cue chaser with fades on all 8
// universes plays through the engine registry (Art-Net to 127.0.0.1) while
// each tool window and the preferences window is opened and closed 5 times
// through the main window's buttons and menu command. Prints the worst frame
// interval during window work (and outside it), and the longest hold of each
// engine lock by the message thread, per window.
//   xvfb-run -a build/bin/ShellWindowWorkBench
#include "app/Application.h"
#include "app/DmxMonitorWindow.h"
#include "app/Gx2ShowWindow.h"
#include "mainwindow/MainWindow.h"
#include "app/PreferencesWindow.h"
#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "editors/CuelistWindow.h"
#include "editors/DevicesWindow.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchWindow.h"
#include "editors/ProgrammerWindow.h"
#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"
#include "engine/outputs/ArtNetOutput.h"
#include "fixtures/PatchOperations.h"
#include "showcontrol/ShowControlWindow.h"
#include "tests/support/ScriptedDialogService.h"
#include "BenchTiming.h"
#include "ChaserOnAllUniverses.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
constexpr double periodMs = 25.0; // 40 frames a second

// When each frame was handed to the outputs.
struct FrameClock final : DmxOutput
{
    void sendFrame (const uint8_t*, int) override
    {
        const std::lock_guard<std::mutex> l (lock);
        times.push_back (nowMs());
    }
    std::vector<double> copy()
    {
        const std::lock_guard<std::mutex> l (lock);
        return times;
    }
    std::mutex lock;
    std::vector<double> times;
};

// The longest hold of each ranked lock by the message thread, under the current label.
std::mutex holdsLock;
std::thread::id messageThread;
std::string currentLabel = "idle";
std::map<std::string, std::map<std::string, double>> longestHolds; // label → lock → ms

void noteHold (const RankedLock& lock, int64_t heldMicros)
{
    if (std::this_thread::get_id() != messageThread)
        return;
    const std::lock_guard<std::mutex> l (holdsLock);
    auto& longest = longestHolds[currentLabel][lock.getName()];
    longest = std::max (longest, (double) heldMicros / 1000.0);
}

void setLabel (const std::string& label)
{
    const std::lock_guard<std::mutex> l (holdsLock);
    currentLabel = label;
}

void runLoop (int ms)
{
    MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// As its close button does.
void closePreferences()
{
    auto& desktop = Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* preferences = dynamic_cast<PreferencesWindow*> (desktop.getComponent (i)))
        {
            preferences->closeButtonPressed();
            return;
        }
}

struct Span
{
    std::string label;
    double from, to;
};
} // namespace

int main()
{
    const auto home = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("window-work-bench", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); // the bench writes no settings of the user's

    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    messageThread = std::this_thread::get_id();
    ScopedScriptedDialogs dialogs;
    LumetraApp app;

    const auto show = home.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;
    patchGenericDimmers (1, 512, 0, 0); // the first universe patched: the patch window does not open itself
    HalvixDatabase::getInstance()->close();

    registerToolWindowMakers();
    auto* window = new MainWindow();
    mainWindow = window;
    window->setBounds (0, 0, 1600, 1000);
    if (! window->openShow (show))
        return 1;

    DmxEngine::setFrameRate (40.0);
    auto& engine = *DmxEngine::getInstance();
    auto clockOutput = std::make_unique<FrameClock>();
    auto* frames = clockOutput.get();
    engine.clearOutputs(); // the show's default row broadcasts
    engine.addOutput (std::make_unique<ArtNetOutput> (0xFF, "127.0.0.1", 16454, 0, 0));
    engine.addOutput (std::move (clockOutput));
    engine.loadCuelist (1, chaserOnAllUniverses());
    engine.playCuelist (1, false, false, 65535);
    runLoop (1000);

    RankedLock::setHoldProbe (&noteHold);
    const std::pair<const char*, ToolWindowKind> kinds[] = {
        { "library", ToolWindowKind::library },       { "device browser", ToolWindowKind::devices },
        { "programmer", ToolWindowKind::programmer }, { "cue list editor", ToolWindowKind::cuelist },
        { "show control", ToolWindowKind::showControl }, { "DMX output", ToolWindowKind::dmxOutput },
        { "patch", ToolWindowKind::patch },           { "preferences", ToolWindowKind::preferences },
    };
    std::vector<Span> spans;
    for (auto& [name, kind] : kinds)
    {
        for (int round = 0; round < 5; ++round)
        {
            for (const bool opening : { true, false })
            {
                const std::string label = std::string (opening ? "open " : "close ") + name;
                setLabel (label);
                const double from = nowMs();
                if (kind == ToolWindowKind::preferences)
                {
                    if (opening)
                        window->openPreferencesWindow();
                    else
                        closePreferences();
                }
                else
                {
                    window->getButton (kind).triggerClick();
                }
                runLoop (150);
                spans.push_back ({ label, from, nowMs() });
                setLabel ("idle");
                runLoop (100);
            }
        }
    }
    RankedLock::setHoldProbe (nullptr);
    runLoop (200);

    // Each frame interval, counted as window work when it ends inside a window action.
    const auto times = frames->copy();
    double worstInWork = 0.0, worstOutside = 0.0;
    std::map<std::string, double> worstBySpan;
    size_t intervals = 0;
    for (size_t i = 1; i < times.size(); ++i)
    {
        if (times[i] < spans.front().from)
            continue;
        ++intervals;
        const double interval = times[i] - times[i - 1];
        bool inWork = false;
        for (auto& span : spans)
            if (times[i] >= span.from && times[i] <= span.to)
            {
                inWork = true;
                auto& worst = worstBySpan[span.label];
                worst = std::max (worst, interval);
            }
        (inWork ? worstInWork : worstOutside) = std::max (inWork ? worstInWork : worstOutside, interval);
    }

    std::printf ("A chaser on 8 universes at 40 frames a second (period %.0f ms), Art-Net to 127.0.0.1,\n"
                 "while each tool window and the preferences are opened and closed 5 times (%zu frame intervals):\n",
                 periodMs, intervals);
    std::printf ("  %-40s %8.1f ms (%.2f periods)\n", "worst frame interval during window work", worstInWork,
                 worstInWork / periodMs);
    std::printf ("  %-40s %8.1f ms (%.2f periods)\n", "worst frame interval otherwise", worstOutside,
                 worstOutside / periodMs);

    std::map<std::string, double> longestOverall;
    std::printf ("  %-22s %16s %14s %14s %14s\n", "action", "worst interval", "engine layer", "output", "rate");
    for (auto& [label, worst] : worstBySpan)
    {
        auto& holds = longestHolds[label];
        std::printf ("  %-22s %13.1f ms %11.3f ms %11.3f ms %11.3f ms\n", label.c_str(), worst, holds["engine layer"],
                     holds["output"], holds["rate"]);
    }
    for (auto& [label, holds] : longestHolds)
        for (auto& [lock, ms] : holds)
            longestOverall[lock] = std::max (longestOverall[lock], ms);
    std::printf ("  longest hold by the message thread:");
    for (auto* lock : { "engine layer", "output", "rate" })
        std::printf ("  %s %.3f ms", lock, longestOverall[lock]);
    std::printf ("\n");

    engine.unloadAll();
    delete window;
    mainWindow = nullptr;
    home.deleteRecursively();
    return 0;
}
