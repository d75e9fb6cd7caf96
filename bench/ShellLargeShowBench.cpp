// The windows on a show of eight full universes, as an operator uses them: a
// generated show (384 dimmers, 320 RGBW pars and 128 moving heads patched on
// 8 universes; 280 looks and 20 palettes of tweaks on private groups; 3 cue
// lists of 500 cues that share their looks; 200 buttons, 40 faders and 50
// snapshots) opened in the main window while a chaser plays on every channel
// at 40 frames a second (Art-Net to 127.0.0.1). For each action it prints the
// message thread's wall time (min / median / max of the runs; an action's
// time lasts until the message thread has been idle for a while, so work it
// posts counts too) and the engine's worst frame interval during it. On a
// loaded machine the times include the waits for a processor.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/ShellLargeShowBench [runs]
// The generated show is kept in the temporary folder for the next run.
#include "app/Application.h"
#include "commandline/CliPanel.h"
#include "database/CuelistModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/ShowControlModel.h"
#include "database/ShowOpening.h"
#include "database/SnapshotModel.h"
#include "database/ThingModel.h"
#include "database/TweakModel.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/DevicesWindow.h"
#include "engine/DmxEngine.h"
#include "fixtures/PatchOperations.h"
#include "mainwindow/MainWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "tests/support/ScriptedDialogService.h"
#include "triggers/HalvixEventHandler.h"
#include "ArtNetFrameCounter.h"
#include "BenchTiming.h"
#include "ChaserOnAllUniverses.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

bool isPlayerBuild() { return false; }

namespace
{
// Bump when the generated show changes, so a kept copy of an older one is not used.
constexpr const char* showName = "lumetra-large-show-bench-2.lsf";
constexpr double periodMs = 25.0; // 40 frames a second
constexpr int chaserKey = 1000000;  // far from the show control's keys

constexpr int dimmers = 384, pars = 320, heads = 128;
constexpr int firstPar = dimmers + 1, firstHead = dimmers + pars + 1;
constexpr int parMode = 900005;  // Brightwater Par RGBW 12, 6 channels
constexpr int headMode = 900007; // Kestrel Spot 250 moving head, 14 channels
constexpr int looks = 280, palettes = 20, cuesPerList = 500, cuelists = 3;
constexpr int buttons = 200, faders = 40, snapshots = 50;

//==============================================================================
// The frames as they arrive: the show's output is Art-Net to the counter on
// 127.0.0.1 (eight packets a frame, sent at once), so the clock also runs
// while a show opens and its outputs are built again.
ArtNetFrameCounter* frames = nullptr;

double worstFrameInterval (double from, double to)
{
    return frames->between (from, to).worstIntervalMs;
}

//==============================================================================
// Consecutive devices first..first+count-1 of a block of size blockSize starting at blockStart, wrapping.
std::vector<int> devicesOf (int blockStart, int blockSize, int first, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back (blockStart + (first + i) % blockSize);
    return numbers;
}

struct ShowCounts
{
    int tweaks = 0, groupDevices = 0;
};

void addTweak (ShowCounts& counts, int lookId, const std::vector<int>& devices,
               const std::vector<std::pair<int, int>>& values)
{
    TweakModel tweak;
    tweak.create (lookId, -1, -1);
    tweak.addGroupDevices (devices);
    for (auto [channel, value] : values)
        tweak.setAttributeValue (channel, value);
    ++counts.tweaks;
    counts.groupDevices += (int) devices.size();
}

bool generateShow (const File& file)
{
    if (! createShowDatabase (file.getFullPathName()))
        return false;
    auto& db = *HalvixDatabase::getInstance();
    ThingModel::setStringValue ("DmxRefreshRate", "40.0");
    ThingModel::setStringValue ("ShowControlGridSize", "10|5|4");
    ThingModel::setStringValue ("ShowControlSubmasters", "10|4");
    ThingModel::setStringValue ("ShowControlSnapshots", "10|5|1");

    // Each universe: 48 dimmers, 40 pars and 16 moving heads, 512 channels.
    for (int u = 0; u < 8; ++u)
        if (! patchGenericDimmers (1 + 48 * u, 48 + 48 * u, u, 0)
            || ! patchModeCopies (parMode, u, 48, 40, firstPar + 40 * u)
            || ! patchModeCopies (headMode, u, 48 + 40 * 6, 16, firstHead + 16 * u))
            return false;

    ShowCounts counts;
    db.beginTransaction();
    std::vector<int> lookIds, paletteIds;
    for (int p = 0; p < palettes; ++p)
    {
        LookModel palette;
        palette.create ("Palette " + String (p + 1), "", true, -1);
        paletteIds.push_back (palette.getId());
    }
    for (int k = 0; k < looks; ++k)
    {
        LookModel look;
        look.create ("Look " + String (k), "", false, -1);
        lookIds.push_back (look.getId());
    }
    // 953 tweaks on private groups: dimmers, pars (dimmer and RGBW) and heads (pan,
    // tilt, dimmer) of every look and palette, all heads' colour wheel on some.
    for (int k = 0; k < looks + palettes; ++k)
    {
        const int id = k < looks ? lookIds[(size_t) k] : paletteIds[(size_t) (k - looks)];
        addTweak (counts, id, devicesOf (1, dimmers, k * 37, 64 + (k * 13) % 121), { { 0, (k * 7) % 256 } });
        addTweak (counts, id, devicesOf (firstPar, pars, k * 23, 64 + (k * 29) % 113),
                  { { 0, 255 }, { 1, (k * 11) % 256 }, { 2, (k * 5) % 256 }, { 3, (k * 3) % 256 }, { 4, 40 } });
        addTweak (counts, id, devicesOf (firstHead, heads, k * 5, 32 + (k * 11) % 65),
                  { { 0, (k * 17) % 256 }, { 2, (k * 19) % 256 }, { 5, 200 } });
        if (k < 53)
            addTweak (counts, id, devicesOf (firstHead, heads, 0, 86), { { 7, 10 * (k % 12) } });
        if (k < looks && k % 4 == 0)
            LookModel (id).addPaletteRef (paletteIds[(size_t) (k / 4 % palettes)], 0, -1);
    }

    // Three cue lists of 500 cues, each over 100 looks: every look shown by five cues.
    std::vector<int> cuelistIds;
    for (int l = 0; l < cuelists; ++l)
    {
        CuelistModel list;
        list.create ("List " + String (l + 1), "", -1);
        cuelistIds.push_back (list.getId());
        for (int j = 0; j < cuesPerList; ++j)
        {
            CueModel cue;
            cue.create (list.getId(), lookIds[(size_t) ((l * 60 + (j * 7) % 100) % looks)]);
            cue.setIntColumn ("NumberMajor", j + 1, 1);
        }
    }

    std::vector<int> elementIds;
    for (int b = 0; b < buttons; ++b)
    {
        ShowControlModel button;
        button.create (lookIds[(size_t) b], -1);
        button.setIntColumn ("PositionInGrid", b, 1);
        elementIds.push_back (button.getId());
    }
    for (int f = 0; f < faders; ++f)
    {
        ShowControlModel fader;
        fader.create (f < cuelists ? -1 : lookIds[(size_t) (buttons + f)], f < cuelists ? cuelistIds[(size_t) f] : -1);
        fader.setIntColumn ("IsButton", 0, 1);
        fader.setIntColumn ("PositionInGrid", f, 1);
        elementIds.push_back (fader.getId());
    }
    for (int s = 0; s < snapshots; ++s)
    {
        SnapshotModel snapshot;
        snapshot.create ("Snapshot " + String (s + 1));
        snapshot.setIntColumn ("PositionInGrid", s, 1);
        for (int e = 0; e < buttons + faders; ++e)
            snapshot.addElement (elementIds[(size_t) e],
                                 e < buttons ? ((e + s) % 3 == 0 ? 1.0f : 0.0f) : (float) ((s * 37 + e * 11) % 256));
    }
    const bool stored = db.commitTransaction();
    std::printf ("Generated %s: %d tweaks, %d GroupDevices rows\n", file.getFullPathName().toRawUTF8(), counts.tweaks,
                 counts.groupDevices);
    db.close();
    return stored;
}

//==============================================================================
void runLoop (int ms)
{
    MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// Runs the message loop until it has been idle for quietMs; returns when the last
// busy stretch ended (at the earliest `since`). A stretch of the loop counts as busy
// when it overran by more than a frame's worth and the thread worked in it: not when
// it merely waited for a processor on a loaded machine, nor for a window's repaint.
double settle (double since, double quietMs = 300.0)
{
    double lastBusy = since;
    double quietFrom = nowMs();
    while (nowMs() - quietFrom < quietMs)
    {
        const double t0 = nowMs(), cpu = threadCpuMs();
        runLoop (5);
        const double t1 = nowMs();
        if (t1 - t0 > 17.0 && threadCpuMs() - cpu > 8.0)
        {
            lastBusy = t1;
            quietFrom = t1;
        }
    }
    return lastBusy;
}

struct Figure
{
    std::vector<double> times;
    double worstFrame = 0.0;
};
std::vector<std::pair<std::string, Figure>> figures;

Figure& figureOf (const std::string& name)
{
    for (auto& [n, f] : figures)
        if (n == name)
            return f;
    figures.push_back ({ name, {} });
    return figures.back().second;
}

// Times one action: its synchronous part and whatever the message thread does for it after.
template <typename Action>
double measure (const std::string& name, Action&& action)
{
    const double start = nowMs();
    action();
    const double end = settle (nowMs());
    auto& figure = figureOf (name);
    figure.times.push_back (end - start);
    figure.worstFrame = std::max (figure.worstFrame, worstFrameInterval (start, end));
    std::printf ("  %-46s %9.1f ms\n", name.c_str(), end - start);
    std::fflush (stdout);
    return end - start;
}

void clickToolButton (MainWindow& window, ToolWindowKind kind)
{
    auto& button = window.getButton (kind);
    button.setToggleState (! button.getToggleState(), dontSendNotification);
    window.buttonClicked (&button);
}

void sendKey (CliPanel& panel, const KeyPress& key)
{
    panel.getEntryField().keyPressed (key);
    HalvixEventHandler::getInstance()->timerCallback();
}

void typeText (CliPanel& panel, const String& text)
{
    for (auto c : text)
        sendKey (panel, KeyPress ((int) c, ModifierKeys(), c));
}

// Opens a fresh copy of the generated show and starts the chaser and the frame clock.
bool openCopy (MainWindow& window, const File& generated, const File& home, int run)
{
    const auto copy = home.getChildFile ("show-" + String (run) + ".lsf");
    copy.deleteFile();
    if (! generated.copyFileTo (copy))
        return false;
    {
        // The default row broadcasts: the copy sends to the counter instead.
        CppSQLite3DB db;
        db.open (copy.getFullPathName().toRawUTF8());
        db.execDML (("DELETE FROM Things WHERE Name='DmxOutput'; INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'ARTNET|1|"
                     + String (frames->port()) + "|127.0.0.1|0|0')").toRawUTF8());
    }
    auto& engine = *DmxEngine::getInstance();
    engine.unloadAll(); // a playing chaser would make the open ask first
    bool opened = false;
    // The first open also starts the engine and the interpreter.
    measure (run == 0 ? "show open, the first of the process" : "show open", [&] { opened = window.openShow (copy); });
    engine.loadCuelist (chaserKey, chaserOnAllUniverses());
    engine.playCuelist (chaserKey, false, false, 65535);
    return opened;
}

// A line that says when an action did not do what it should: its figure would mislead.
void check (bool ok, const char* what)
{
    if (! ok)
        std::printf ("  CHECK FAILED: %s\n", what);
}

int firstCuelistId()
{
    CuelistModel list;
    return list.findByName ("List 1") ? list.getId() : 0;
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, atoi (argv[1])) : 3;
    const auto home = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("large-show-bench", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); // the bench writes no settings of the user's

    // A standalone application: the framework ignores the window-manager atom Xvfb lacks.
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return nullptr; };
    ScopedJuceInitialiser_GUI juce;
    ScopedScriptedDialogs dialogs;
    LumetraApp app;
    DmxEngine::setFrameRate (40.0);
    ArtNetFrameCounter counter;
    frames = &counter;

    const auto generated = File::getSpecialLocation (File::tempDirectory).getChildFile (showName);
    if (! generated.existsAsFile())
    {
        const double took = timed ([&] {
            if (! generateShow (generated))
                generated.deleteFile();
        });
        if (! generated.existsAsFile())
        {
            std::printf ("The show could not be generated\n");
            return 1;
        }
        std::printf ("Generation took %.1f s\n", took / 1000.0);
    }

    registerToolWindowMakers();
    auto* window = new MainWindow();
    mainWindow = window;
    window->setBounds (0, 0, 1600, 1000);
    window->setVisible (true);
    auto& panel = window->getConsolePanel();
    const double benchStart = nowMs();

    std::printf ("Runs of each action (%d):\n", runs);
    for (int run = 0; run <= runs; ++run)
        if (! openCopy (*window, generated, home, run))
            return 1;
    runLoop (500);

    for (int run = 0; run < runs; ++run)
    {
        measure ("Show Control open", [&] { clickToolButton (*window, ToolWindowKind::showControl); });
        check (showControlWindow != nullptr, "Show Control opened");
        dialogs->clear();
        dialogs->answer (1); // yes, stop the show
        clickToolButton (*window, ToolWindowKind::showControl);
        settle (nowMs());
        check (showControlWindow == nullptr, "Show Control closed");
    }

    const int listId = firstCuelistId();
    for (int run = 0; run < runs; ++run)
    {
        measure ("cue list editor open on a 500-cue list", [&] { window->openCuelistWindow (listId); });
        if (run + 1 < runs)
        {
            clickToolButton (*window, ToolWindowKind::cuelist);
            settle (nowMs());
        }
    }

    panel.focusCommandLine (nullptr);
    for (int run = 0; run < runs; ++run)
    {
        typeText (panel, "add cue 5");
        settle (nowMs());
        auto& editor = dynamic_cast<CuelistWindow*> (cuelistWindow)->getComponent();
        const int rows = editor.getNumRows();
        measure ("`add cue 5` with the editor open (Return)", [&] { sendKey (panel, KeyPress (KeyPress::returnKey)); });
        check (editor.getNumRows() == rows + 1, "a cue added");
    }
    for (int run = 0; run < runs; ++run)
    {
        auto* editorWindow = dynamic_cast<CuelistWindow*> (cuelistWindow);
        auto& editor = editorWindow->getComponent();
        // Selected and deleted with no loop between, so no late event changes the selection.
        editor.getTable().deselectAllRows();
        editor.getTable().selectRow (10 + run, false, false);
        editor.clickCell (10 + run, 1);
        dialogs->clear();
        dialogs->answer (1);
        const int rows = editor.getNumRows();
        measure ("a cue deleted in the editor", [&] { editor.buttonClicked (deleteButton); });
        if (editor.getNumRows() != rows - 1)
            std::printf ("  CHECK FAILED: a cue deleted: %d rows before, %d after\n", rows, editor.getNumRows());
    }
    dialogs->clear();
    dialogs->answer (2); // the edits are not saved
    clickToolButton (*window, ToolWindowKind::cuelist);
    settle (nowMs());

    measure ("Programmer open", [&] { clickToolButton (*window, ToolWindowKind::programmer); });
    panel.focusCommandLine (nullptr);
    for (int run = 0; run < runs; ++run)
    {
        const String line = "1/832 @ 60";
        check (panel.getEntryField().isEmpty(), "an empty command line");
        const double first = nowMs();
        for (auto c : line)
            measure ("a key of `1/832 @ 60`, Programmer open", [&] { sendKey (panel, KeyPress ((int) c, ModifierKeys(), c)); });
        measure ("`1/832 @ 60` Return, Programmer open", [&] { sendKey (panel, KeyPress (KeyPress::returnKey)); });
        auto& whole = figureOf ("`1/832 @ 60` from the first key (settling incl.)");
        whole.times.push_back (nowMs() - first);
        whole.worstFrame = std::max (whole.worstFrame, worstFrameInterval (first, nowMs()));
        auto* browser = dynamic_cast<DevicesWindow*> (devicesWindow);
        check (browser != nullptr && browser->getSelectedDeviceNumbers().size() == 832, "832 devices selected");
    }
    for (int run = 0; run < runs; ++run)
    {
        typeText (panel, "record cue " + String (901 + run));
        settle (nowMs());
        measure ("`record cue 90x` (Return)", [&] { sendKey (panel, KeyPress (KeyPress::returnKey)); });
        check (LookModel().findByNumber (901 + run, false), "a look recorded");
    }

    clickToolButton (*window, ToolWindowKind::showControl);
    settle (nowMs());
    for (int run = 0; run < runs; ++run)
    {
        SnapshotModel snapshot;
        const auto all = SnapshotModel::getAll();
        measure ("a snapshot recalled", [&] { showControlRecallSnapshot (all[(size_t) run % all.size()].getId()); });
    }
    const double benchEnd = nowMs();

    std::printf ("\n%-50s %9s %9s %9s %14s\n", "action (message thread)", "min ms", "median ms", "max ms",
                 "worst frame ms");
    for (auto& [name, figure] : figures)
    {
        auto sorted = figure.times;
        std::sort (sorted.begin(), sorted.end());
        std::printf ("%-50s %9.1f %9.1f %9.1f %14.1f\n", name.c_str(), sorted.front(), median (sorted), sorted.back(),
                     figure.worstFrame);
    }
    std::printf ("worst engine frame interval from the first action to the last: %.1f ms (period %.0f ms)\n",
                 worstFrameInterval (benchStart, benchEnd), periodMs);

    DmxEngine::getInstance()->unloadAll();
    dialogs->answer (2);
    delete window;
    mainWindow = nullptr;
    home.deleteRecursively();
    return 0;
}
