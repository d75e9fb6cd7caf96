// Show control benchmark: the time and memory to open the show control window
// with the default button grid (3 pages of 10 × 5) and with the largest the
// settings allow (50 pages of 50 × 50), each with 500 buttons holding looks,
// then to show another page and to close the window.
//   xvfb-run -a build/bin/ShellShowControlBench
#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/ShowControlWindow.h"
#include "BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <fstream>

bool isPlayerBuild() { return false; }

namespace
{
// Resident memory in MiB.
double residentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void measure (const char* label, const String& gridSize, int buttonRows, int stride)
{
    ThingModel::setStringValue ("ShowControlGridSize", gridSize);
    auto& db = *HalvixDatabase::getInstance();
    db.execQuery ("DELETE FROM ShowControls");
    db.beginTransaction();
    for (int i = 0; i < buttonRows; ++i)
        db.execQuery ("INSERT INTO ShowControls (LookID, CuelistID, PositionInGrid) VALUES (1, -1, " + String (i * stride) + ")");
    db.commitTransaction();

    const double memoryBefore = residentMiB();
    double start = nowMs();
    auto* window = new ShowControlWindow();
    window->setSize (1600, 1000);
    const double openMs = nowMs() - start;
    const double memoryOpen = residentMiB() - memoryBefore;

    auto& grid = window->getButtonPanel();
    start = nowMs();
    grid.setCurrentTabIndex (grid.getPages() - 1);
    const double pageMs = nowMs() - start;

    start = nowMs();
    grid.tickButtons (Time::getMillisecondCounter());
    const double tickMs = nowMs() - start;

    start = nowMs();
    delete window;
    const double closeMs = nowMs() - start;

    std::printf ("%-8s grid %-9s %4d looks: open %8.1f ms  +%7.1f MiB  last page %6.1f ms  one tick %5.2f ms  close %7.1f ms\n",
                 label, gridSize.toRawUTF8(), buttonRows, openMs, memoryOpen, pageMs, tickMs, closeMs);
}
} // namespace

int main()
{
    // Xvfb has no window manager: as a standalone application the framework ignores its missing atom.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("show-control-bench", "", false);
    folder.createDirectory();
    const auto show = folder.getChildFile ("bench.lsf");
    if (! createShowDatabase (show.getFullPathName()))
        return 1;
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO Looks (LookID, Name) VALUES (1, 'Look')");
    DmxEngine::getInstance();

    measure ("default", "10|5|3", 100, 1);
    measure ("largest", "50|50|50", 500, 250);

    DmxEngine::deleteInstance();
    HalvixDatabase::getInstance()->close();
    HalvixDatabase::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
