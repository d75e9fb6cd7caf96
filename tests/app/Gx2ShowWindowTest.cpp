// The Gx2 standalone window against a simulated Gx2 (its show memory and
// settings): connecting, the settings, downloading a cue list with its
// progress window, cancelling, and letting the interface go.
#include "LoopbackReceiver.h"
#include "MainWindowFixture.h"
#include "support/SceneLook.h"
#include "app/ExportGx2Task.h"
#include "app/Gx2ShowWindow.h"
#include "app/Languages.h"
#include "app/WindowedDialogService.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/FixtureLibraryHelpers.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ThingModel.h"
#include "database/TweakModel.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/Gx2ShowImageReader.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "fixtures/FixtureProxyFactory.h"
#include "support/BoxOperator.h"
#include "support/FakeSteadyClock.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<uint8_t>;

// A show of two records, stored by an earlier download.
Bytes oldShow()
{
    Gx2ShowHeader header;
    header.setName ("Old show");
    header.setChannelCount (2);
    header.setRecordCount (2);
    header.setFlags (3);
    header.setLoopDelay (5);
    header.setLoopCount (50);
    header.updateCrc();
    Bytes image (header.data(), header.data() + Gx2ShowHeader::size);
    for (uint32_t t : { 0u, 100u })
    {
        Bytes record { (uint8_t) t, 0, 0, 0, 10, 20 };
        const auto crc = Gx2ShowHeader::crc16 (record.data(), 6);
        record.push_back ((uint8_t) crc);
        record.push_back ((uint8_t) (crc >> 8));
        image.insert (image.end(), record.begin(), record.end());
    }
    return image;
}

Gx2ShowHeader headerOf (const Bytes& memory)
{
    Gx2ShowHeader h;
    std::copy (memory.begin(), memory.begin() + Gx2ShowHeader::size, h.data());
    return h;
}

// The two ways a download is cancelled: its Cancel button, and a quit, which
// dismisses every modal window and cancels every loop.
enum class CancelBy { button, quit };

// Cancels the download once the simulated Gx2 holds the export at a chosen
// command (or, without one, once the status reads renderStatus), then lets the
// Gx2 go on. A quit that does not end the download within a generous limit is
// followed by the button, so the test ends and says so.
struct CancelWhenHeld final : Timer
{
    explicit CancelWhenHeld (SimulatedStrobox& s, String whileRendering = {}, CancelBy cancelBy = CancelBy::button)
        : sim (s), renderStatus (whileRendering), by (cancelBy)
    {
        startTimer (5);
    }
    void timerCallback() override
    {
        auto* task = ExportGx2Task::getRunning();
        if (task == nullptr || (! quitSent && (renderStatus.isEmpty() ? ! sim.isHeld() : task->getStatus() != renderStatus)))
            return;
        auto* cancel = task->getCancelButton();
        if (by == CancelBy::quit)
        {
            if (! quitSent)
            {
                title = task->getWindowTitle();
                status = task->getStatus();
                loopCounted = isModalLoopRunning();
                ModalComponentManager::getInstance()->cancelAllModalComponents();
                cancelModalLoops();
                quitSent = Time::getMillisecondCounter();
                return;
            }
            // The Gx2 goes on once the worker was told to stop.
            if (task->shouldCancel())
                sim.releaseHold();
            else if (Time::getMillisecondCounter() - quitSent > 20000)
            {
                buttonNeeded = true;
                cancel->triggerClick();
            }
            return;
        }
        title = task->getWindowTitle();
        status = task->getStatus();
        if (cancel->isEnabled())
        {
            cancel->triggerClick();
            return;
        }
        sim.releaseHold();
        stopTimer();
    }
    SimulatedStrobox& sim;
    String renderStatus;
    const CancelBy by;
    String title, status;
    uint32 quitSent = 0;
    bool loopCounted = false, buttonNeeded = false;
};

struct Gx2Window : MainWindowFixture
{
    Gx2Window()
    {
        setToolWindowMaker (ToolWindowKind::gx2Show, makeGx2ShowWindowMaker());
        buildFixtureLibrary (library);
        EXPECT_TRUE (SimulatedStrobox::install ("987:gx2"));
        sim = SimulatedStrobox::find (987);
        sim->setMemory (0, oldShow());
        sim->setMemory (0x20000, Bytes (16, 0x55)); // beyond the settings area
        createWindow();
        auto show = newShowFile ("Gx2.lsf");
        runSql (show, "INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'STROBOX|1|987')");
        EXPECT_TRUE (window().openShow (show));
        EXPECT_EQ (engine().getOutputCount(), 1);
    }

    ~Gx2Window() override
    {
        deleteWindow();
        SimulatedStrobox::uninstall();
    }

    DmxEngine& engine() { return *DmxEngine::getInstance(); }

    Gx2ShowWindow& openGx2Window()
    {
        window().openGx2StandaloneWindow();
        auto* w = dynamic_cast<Gx2ShowWindow*> (window().getGx2ShowWindow());
        EXPECT_NE (w, nullptr);
        return *w;
    }

    Gx2Panel& panel() { return dynamic_cast<Gx2ShowWindow*> (window().getGx2ShowWindow())->getPanel(); }

    void click (Button& b)
    {
        b.triggerClick();
        JuceTestEnvironment::runFor (30);
    }

    void connect()
    {
        click (*panel().connectButton);
        ASSERT_TRUE (panel().isConnected());
    }

    // A real mouse click on a tree row, through the window's peer.
    void clickTreeItem (TreeViewItem& item)
    {
        auto& tree = *panel().tree;
        JuceTestEnvironment::runFor (20); // the tree lays its rows out asynchronously
        auto* top = tree.getTopLevelComponent();
        const auto row = item.getItemPosition (true); // an open folder's area holds its items too
        const auto at = top->getLocalPoint (&tree, Point<int> (row.getX() + 10, row.getY() + item.getItemHeight() / 2));
        auto& peer = *top->getPeer();
        for (bool down : { true, false })
        {
            peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                   down ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                                   MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                   Time::currentTimeMillis());
            JuceTestEnvironment::runFor (5);
        }
    }

    static LookModel makeLook (const String& name, int channel, int level)
    {
        LookModel look;
        look.create (name, "", false, -1);
        TweakModel tweak;
        tweak.create (look.getId(), -1, -1);
        tweak.addGroupDevices ({ 1 });
        tweak.setAttributeValue (channel, level);
        return look;
    }

    static CueModel addCue (CuelistModel& list, int number, const LookModel& look, float in, float hold)
    {
        CueModel cue;
        cue.create (list.getId(), look.getId());
        cue.setIntColumn ("NumberMajor", number, 1);
        cue.setFloatColumn ("FadeInTime", in, 1);
        cue.setFloatColumn ("HoldTime", hold, 1);
        cue.setFloatColumn ("FadeOutTime", 0.0f, 1);
        return cue;
    }

    // A patched RGB par and a cue list of two cues, selected in the tree.
    CuelistModel twoCueList (bool secondWaitsForTrigger = false)
    {
        PatchedFixtureModel par;
        par.create (900002, 0, 0, 1, "Par"); // RGB on channels 1-3
        FixtureProxyFactory::getInstance()->reload();
        CuelistModel list;
        list.create ("Finale", "", -1);
        addCue (list, 1, makeLook ("Red", 0, 255), 0.5f, 0.5f);
        auto second = addCue (list, 2, makeLook ("Green", 1, 128), 0.25f, 0.25f);
        if (secondWaitsForTrigger)
            second.addTrigger (1, "65:1");
        auto* item = panel().tree->findCuelist (list.getId());
        EXPECT_NE (item, nullptr);
        if (item != nullptr)
            clickTreeItem (*item);
        EXPECT_EQ (panel().tree->selectedCuelistId, list.getId());
        return list;
    }

    // The show's outputs become one Art-Net node on 127.0.0.1, as the preferences' reconnect makes them.
    void outputsTo (const LoopbackReceiver& node)
    {
        ThingModel::setValues ("DmxOutput", { "ARTNET|1|" + String (node.port()) + "|127.0.0.1|0|0" });
        engine().configureOutputs();
    }

    // A level set on universe 1, channel 5 reaches the node.
    bool levelReaches (LoopbackReceiver& node, int level)
    {
        engine().setDirectOverride (4, level);
        return node.receiveUntil ([level] (auto& p) { return p.size() == 530 && p[18 + 4] == level; }, 30000).size() == 530;
    }

    StringArray boxTexts()
    {
        StringArray t;
        for (auto& b : dialogs->boxes())
            t.add (b.title + " | " + b.text);
        return t;
    }

    ScopedFakeClock clock; // connecting takes no real time
    File library = folder.file ("Fixtures.lsf");
    ScopedFixtureLibrary useLibrary { library };
    SimulatedStrobox* sim = nullptr;
};
} // namespace

TEST_F (Gx2Window, theCommandOpensTheWindowAndConnectingReadsTheSettingsWritingNothing)
{
    auto& w = openGx2Window();
    EXPECT_EQ (w.getWindowKind(), 12);
    EXPECT_EQ (w.getName(), "Strobox Gx2 Standalone Playback");
    EXPECT_FALSE (hasBox ("Not available"));
    EXPECT_FALSE (panel().downloadButton->isEnabled());
    EXPECT_EQ (panel().connectButton->getButtonText(), "Connect to Gx2");

    connect();
    EXPECT_EQ (engine().getOutputCount(), 0); // the engine let the interface go
    EXPECT_EQ (panel().connectButton->getButtonText(), "Connected to Gx2 (987)");
    EXPECT_TRUE (panel().downloadButton->isEnabled());
    EXPECT_EQ (panel().nameEditor->getText(), "Old show");
    EXPECT_EQ (panel().delaySlider->getValue(), 5.0);
    EXPECT_EQ (panel().countSlider->getTextFromValue (panel().countSlider->getValue()), "Loop 50 times");
    EXPECT_EQ (panel().portCombo->getSelectedId(), 2);
    EXPECT_TRUE (panel().powerOnToggle->getToggleState());

    JuceTestEnvironment::runFor (50); // no change handler writes what was read
    EXPECT_EQ (sim->commandCount ("ERSE"), 0);
    EXPECT_EQ (sim->commandCount ("WRIT"), 0);
    EXPECT_TRUE (dialogs->boxes().empty()) << boxTexts().joinIntoString ("\n");
}

TEST_F (Gx2Window, changedLoopDelayAndCountAreWrittenOnceAndReadBack)
{
    openGx2Window();
    connect();
    const auto before = sim->memory();

    panel().delaySlider->setValue (200.0, sendNotificationSync);
    EXPECT_EQ (sim->commandCount ("ERSE"), 1);
    panel().countSlider->setValue (101.0, sendNotificationSync);
    EXPECT_EQ (sim->commandCount ("ERSE"), 2);
    panel().countSlider->setValue (101.0, sendNotificationSync); // no change: nothing written
    EXPECT_EQ (sim->commandCount ("ERSE"), 2);
    EXPECT_EQ (panel().delaySlider->getTextFromValue (200.0), "3 minutes 20 seconds");
    EXPECT_EQ (panel().countSlider->getTextFromValue (101.0), "Loop forever");

    const auto after = sim->memory();
    auto header = headerOf (after);
    EXPECT_EQ (header.getLoopDelay(), 200);
    EXPECT_EQ (header.getLoopCount(), 0xFFFF);
    EXPECT_EQ (header.getName(), "Old show");
    EXPECT_EQ (header.getRecordCount(), 2u);
    EXPECT_EQ (header.getCrc(), header.computeCrc());
    // The stored show's records and everything past the settings area are kept.
    EXPECT_TRUE (std::equal (after.begin() + 256, after.end(), before.begin() + 256));
    Gx2ShowImage image;
    String error;
    EXPECT_TRUE (readGx2ShowImage (after.data(), after.size(), image, error)) << error;

    // A new connection reads back what was written.
    click (*panel().connectButton);
    EXPECT_FALSE (panel().isConnected());
    panel().delaySlider->setValue (0.0, dontSendNotification);
    connect();
    EXPECT_EQ (panel().delaySlider->getValue(), 200.0);
    EXPECT_EQ (panel().countSlider->getValue(), 101.0);
    EXPECT_TRUE (dialogs->boxes().empty()) << boxTexts().joinIntoString ("\n");
}

TEST_F (Gx2Window, olderFirmwareChangesNothingOnTheInterface)
{
    sim->setFirmware (4, 7);
    openGx2Window();
    connect();
    panel().delaySlider->setValue (30.0, sendNotificationSync);
    panel().portCombo->setSelectedId (1, sendNotificationSync);
    EXPECT_EQ (sim->commandCount ("ERSE"), 0);
    EXPECT_EQ (headerOf (sim->memory()).getLoopDelay(), 5);
    EXPECT_EQ (panel().getHeader().getLoopDelay(), 30); // the settings being edited
}

TEST_F (Gx2Window, aTwoCueListIsDownloadedAndReadsBackByteForByte)
{
    openGx2Window();
    connect();
    twoCueList();
    panel().delaySlider->setValue (7.0, dontSendNotification);
    dialogs->answer (1); // "Yes" to the download
    click (*panel().downloadButton);

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 2u) << boxTexts().joinIntoString ("\n");
    EXPECT_EQ (boxes[0].title, "Strobox Gx2 box ready!");
    EXPECT_EQ (boxes[0].text, "This will overwrite the current show 'Old show'\nProceed with download?");
    EXPECT_EQ (boxes[1].title, "Success!");
    EXPECT_TRUE (boxes[1].text.startsWith ("Download to Gx2 complete\nGx2 memory consumed: 1%"));
    EXPECT_FALSE (engine().isExportMode());
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);

    // Read back through the interface: the image, then erased memory.
    auto& comms = *panel().getComms();
    const auto memory = sim->memory();
    Gx2ShowImage image;
    String error;
    ASSERT_TRUE (readGx2ShowImage (memory.data(), memory.size(), image, error)) << error;
    const size_t size = 256 + image.records.size() * 9;
    std::vector<uint8> readBack ((size + 255) / 256 * 256);
    ASSERT_TRUE (comms.readMemory (readBack.data(), (int) readBack.size()));
    EXPECT_TRUE (std::equal (readBack.begin(), readBack.begin() + (long) size, memory.begin()));
    EXPECT_TRUE (std::all_of (readBack.begin() + (long) size, readBack.end(), [] (uint8 b) { return b == 0xFF; }));
    EXPECT_EQ (image.header.getName(), "Finale");
    EXPECT_EQ (image.header.getChannelCount(), 3);
    EXPECT_EQ (image.header.getLoopDelay(), 7);
    EXPECT_EQ (image.header.getLoopCount(), 50);
    EXPECT_EQ (image.header.getFlags(), 3);
    auto has = [&] (Bytes levels) {
        return std::any_of (image.records.begin(), image.records.end(), [&] (auto& r) { return r.levels == levels; });
    };
    EXPECT_TRUE (has ({ 255, 0, 0 }));
    EXPECT_TRUE (has ({ 0, 128, 0 }));
    // The panel now edits the new show's settings.
    EXPECT_EQ (panel().nameEditor->getText(), "Finale");
    EXPECT_EQ (panel().getHeader().getRecordCount(), image.header.getRecordCount());
}

TEST_F (Gx2Window, cancellingHalfWayLeavesAnEmptyMemoryThatIsReportedAndTheOutputsResume)
{
    struct Case
    {
        const char* command;
        int occurrence;
        const char* status;
        CancelBy by;
    };
    for (const Case& c : { Case { "ERAS", 3, "Resetting Gx2 memory...", CancelBy::button },
                           Case { "WRIT", 2, "Downloading...", CancelBy::button },
                           Case { "ERAS", 3, "Resetting Gx2 memory...", CancelBy::quit },
                           Case { "WRIT", 2, "Downloading...", CancelBy::quit } })
    {
        SCOPED_TRACE (String (c.command) + (c.by == CancelBy::quit ? " by a quit" : " by Cancel"));
        sim->setMemory (0, oldShow());
        dialogs->clear();
        openGx2Window();
        connect();
        if (panel().tree->selectedCuelistId <= 0)
            twoCueList();
        sim->holdAtCommand (c.command, c.occurrence);
        CancelWhenHeld canceller (*sim, {}, c.by);
        dialogs->answer (1);
        click (*panel().downloadButton);

        EXPECT_EQ (canceller.title, "Download cuelist to Strobox Gx2");
        EXPECT_EQ (canceller.status, c.status);
        if (c.by == CancelBy::quit)
        {
            EXPECT_TRUE (canceller.loopCounted) << "a quit would delete the comms under the worker";
            EXPECT_FALSE (canceller.buttonNeeded) << "the quit did not stop the worker";
        }
        const auto boxes = dialogs->boxes();
        if (c.by == CancelBy::quit)
        {
            // Nothing more comes up for a program that ends; a refused quit leaves the window as Cancel does.
            EXPECT_EQ (boxes.size(), 1u) << boxTexts().joinIntoString ("\n");
            quitDecided (true);
        }
        else
        {
            ASSERT_EQ (boxes.size(), 2u) << boxTexts().joinIntoString ("\n");
            EXPECT_EQ (boxes[1].title, "Download cancelled");
            EXPECT_EQ (boxes[1].text, "Show memory is currently empty");
        }
        EXPECT_NE (String ((const char*) sim->memory().data(), 4), "SFA1"); // no header over missing records
        EXPECT_FALSE (engine().isExportMode());

        // Letting the interface go gives the engine its outputs back, and its frames reach the Gx2.
        click (*panel().connectButton);
        EXPECT_EQ (panel().connectButton->getButtonText(), "Connect to Gx2");
        EXPECT_FALSE (panel().downloadButton->isEnabled());
        EXPECT_EQ (engine().getOutputCount(), 1);
        engine().setDirectOverride (0, 99);
        Bytes expected (513, 0);
        expected[1] = 99;
        EXPECT_TRUE (sim->waitForLastFrame (6, expected, 5000));
        engine().clearDirectOverride (0);
    }
}

TEST_F (Gx2Window, cancellingWhileRenderingLeavesTheStoredShowAndSaysSo)
{
    openGx2Window();
    connect();
    auto list = twoCueList();
    addCue (list, 3, makeLook ("Hold", 2, 40), 0.0f, 36000.0f); // ten hours to render
    for (auto by : { CancelBy::button, CancelBy::quit })
    {
        SCOPED_TRACE (by == CancelBy::quit ? "by a quit" : "by Cancel");
        dialogs->clear();
        CancelWhenHeld canceller (*sim, "Rendering cuelist @ full quality", by);
        dialogs->answer (1);
        click (*panel().downloadButton);

        EXPECT_EQ (canceller.status, "Rendering cuelist @ full quality");
        if (by == CancelBy::quit)
        {
            EXPECT_TRUE (canceller.loopCounted) << "a quit would stop the engine under the render";
            EXPECT_FALSE (canceller.buttonNeeded) << "the quit did not stop the render";
        }
        const auto boxes = dialogs->boxes();
        if (by == CancelBy::quit)
        {
            EXPECT_EQ (boxes.size(), 1u) << boxTexts().joinIntoString ("\n"); // nothing more for a program that ends
            quitDecided (true);
        }
        else
        {
            ASSERT_EQ (boxes.size(), 2u) << boxTexts().joinIntoString ("\n");
            EXPECT_EQ (boxes[1].title, "Download cancelled");
            EXPECT_EQ (boxes[1].text, "The show memory still holds the show 'Old show'.");
        }
        EXPECT_EQ (sim->commandCount ("ERAS"), 0);
        EXPECT_FALSE (engine().isExportMode());
        EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);
    }
}

TEST_F (Gx2Window, aCueListThatNeverEndsStopsWithAClearMessageAndKeepsTheStoredShow)
{
    openGx2Window();
    connect();
    twoCueList (true);
    dialogs->answer (1);
    click (*panel().downloadButton);

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 2u) << boxTexts().joinIntoString ("\n");
    EXPECT_EQ (boxes[1].title, "Failed! Cuelist never ends.");
    EXPECT_TRUE (boxes[1].text.startsWith ("Cue 2 waits for a trigger")) << boxes[1].text;
    EXPECT_EQ (headerOf (sim->memory()).getName(), "Old show");
    EXPECT_EQ (sim->commandCount ("ERAS"), 0);
    EXPECT_FALSE (engine().isExportMode());
}

TEST_F (Gx2Window, theWrongSelectionsAndAMissingInterfaceAreReported)
{
    openGx2Window();
    EXPECT_FALSE (panel().runButton->isEnabled()); // disabled without an interface; the panel still refuses
    panel().buttonClicked (panel().runButton);
    panel().downloadCuelist();
    EXPECT_EQ (titles(), StringArray ({ "Not connected to Gx2 hardware", "Not connected to Gx2 hardware" }));
    EXPECT_FALSE (panel().runButton->getToggleState());

    dialogs->clear();
    connect();
    click (*panel().downloadButton); // nothing selected
    click (*panel().runButton);
    EXPECT_TRUE (sim->isShowRunning());
    click (*panel().runButton);
    EXPECT_FALSE (sim->isShowRunning());
    EXPECT_EQ (titles(), StringArray ({ "No cuelist selected" }));
}

TEST_F (Gx2Window, withoutAGx2TheConnectionIsRefusedAndClosingTheWindowRebuildsTheOutputs)
{
    openGx2Window();
    sim->setUnplugged (true);
    click (*panel().connectButton);
    EXPECT_FALSE (panel().isConnected());
    EXPECT_FALSE (panel().connectButton->getToggleState());
    EXPECT_TRUE (hasBox ("Hardware not found"));
    EXPECT_EQ (engine().getOutputCount(), 1); // the show's own again, though its interface is missing too

    sim->setUnplugged (false);
    connect();
    window().getGx2ShowWindow()->closeButtonPressed();
    EXPECT_EQ (window().getGx2ShowWindow(), nullptr);
    EXPECT_EQ (engine().getOutputCount(), 1);
}

// A connection that ends without a Gx2 gives the show its outputs back at once:
// a level set afterwards reaches the show's Art-Net node while the window stays
// open, after it closed, and when it was closed before the connection ended.
TEST_F (Gx2Window, aConnectionThatFindsNoGx2LeavesTheShowsOutputsRunning)
{
    LoopbackReceiver node;
    outputsTo (node);
    ASSERT_TRUE (levelReaches (node, 70));
    sim->setUnplugged (true);

    openGx2Window();
    click (*panel().connectButton);
    EXPECT_FALSE (panel().isConnected());
    EXPECT_TRUE (hasBox ("Hardware not found"));
    EXPECT_TRUE (levelReaches (node, 77));
    window().getGx2ShowWindow()->closeButtonPressed();
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return window().getGx2ShowWindow() == nullptr; }));
    EXPECT_TRUE (levelReaches (node, 78));

    // Closed while its box says the connection failed, before the connection has returned.
    openGx2Window();
    dialogs->whileShown = [this] {
        if (auto* w = window().getGx2ShowWindow())
            w->closeButtonPressed();
    };
    click (*panel().connectButton);
    dialogs->whileShown = nullptr;
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return window().getGx2ShowWindow() == nullptr; }));
    EXPECT_TRUE (levelReaches (node, 79));
}

// The fixture's clock, except that the search for an interface waits in its pauses until let go:
// a Connect searches for as long as the test needs.
namespace
{
struct HeldSearchClock final : SteadyClock
{
    explicit HeldSearchClock (SteadyClock& fixtureClock) : clock (fixtureClock) { setSteadyClock (this); }
    ~HeldSearchClock() override
    {
        letGo();
        setSteadyClock (&clock);
    }
    int64_t nowMicros() override { return clock.nowMicros(); }
    void sleepMicros (int64_t micros) override
    {
        if (auto* thread = Thread::getCurrentThread(); thread != nullptr && thread->getThreadName() == "StroboxConnect")
        {
            searching = true;
            released.wait (30000);
        }
        clock.sleepMicros (micros);
    }
    void letGo() { released.signal(); }

    SteadyClock& clock;
    std::atomic<bool> searching { false };
    WaitableEvent released { true };
};
} // namespace

// A quit while Connect to Gx2 searches ends the connection as it is: the show's outputs are not
// rebuilt for a program that is ending, and no box says that no Gx2 was found; a refused quit
// gives them back, also when the window was closed during the search.
TEST_F (Gx2Window, aQuitWhileConnectSearchesReconnectsNothing)
{
    LoopbackReceiver node;
    outputsTo (node);
    ASSERT_TRUE (levelReaches (node, 70));
    sim->setUnplugged (true);
    int level = 70;

    for (const bool windowClosed : { false, true })
    {
        SCOPED_TRACE (windowClosed ? "the window closed during the search" : "the window open");
        if (window().getGx2ShowWindow() == nullptr)
            openGx2Window();
        HeldSearchClock held (clock.clock);
        struct QuitWhileSearching final : Timer
        {
            QuitWhileSearching (HeldSearchClock& c, SnapWindow* closed) : searchClock (c), closing (closed)
            {
                startTimer (5);
            }
            void timerCallback() override
            {
                if (! searchClock.searching)
                    return;
                stopTimer();
                if (closing != nullptr)
                    closing->closeButtonPressed(); // the window manager's close
                loopCounted = isModalLoopRunning();
                ModalComponentManager::getInstance()->cancelAllModalComponents();
                cancelModalLoops();
                searchClock.letGo();
            }
            HeldSearchClock& searchClock;
            SnapWindow* closing;
            bool loopCounted = false;
        } quit (held, windowClosed ? window().getGx2ShowWindow() : nullptr);
        click (*panel().connectButton);

        EXPECT_TRUE (held.searching);
        EXPECT_TRUE (quit.loopCounted);
        if (windowClosed)
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return window().getGx2ShowWindow() == nullptr; }));
        else
            EXPECT_FALSE (panel().isConnected());
        EXPECT_FALSE (hasBox ("Hardware not found"));
        EXPECT_EQ (engine().getOutputCount(), 0);

        // Should the operator refuse the quit and keep the program, the show gets its outputs back.
        quitDecided (true);
        EXPECT_TRUE (levelReaches (node, ++level));
    }
}

// No interface attached: the failed connection is told in one box, through the
// program's own boxes, and a click on that box's OK closes it.
TEST_F (Gx2Window, withoutAnInterfaceConnectingShowsOneBoxWhoseOkClosesIt)
{
    LoopbackReceiver node;
    outputsTo (node); // no interface of the show's own to report missing beside it
    openGx2Window();
    sim->setUnplugged (true);
    setDialogService (createWindowedDialogService());
    auto& modal = *ModalComponentManager::getInstance();
    for (const String language : { "English", "Deutsch" })
    {
        LocalisedStrings::setCurrentMappings (
            language == "English" ? nullptr : new LocalisedStrings (File (getLanguagesFolder() + language + ".language"), false));
        BoxOperator boxes ({ { TRANS ("Hardware not found"), KeyPress::returnKey, {}, TRANS ("OK") } });
        click (*panel().connectButton);

        EXPECT_TRUE (boxes.done()) << language;
        EXPECT_EQ (boxes.seen.joinIntoString (" | "), TRANS ("Hardware not found")) << language;
        EXPECT_EQ (modal.getNumModalComponents(), 0) << language;
        EXPECT_FALSE (panel().isConnected());
        modal.cancelAllModalComponents(); // what stayed up, so the next round starts alone
        JuceTestEnvironment::runFor (30);
    }
    LocalisedStrings::setCurrentMappings (nullptr);
    dialogs.reinstall();
}

TEST_F (Gx2Window, afterAFailedWriteTheNextChangeReadsTheInterfaceAgainAndIsSent)
{
    openGx2Window();
    connect();
    sim->setUnplugged (true);
    panel().delaySlider->setValue (20.0, sendNotificationSync);
    // Still unplugged: the interface cannot be read again, and the box says the change is not sent.
    panel().countSlider->setValue (10.0, sendNotificationSync);
    EXPECT_EQ (boxTexts(), StringArray ({ "Strobox Gx2 comms error | Failed transmitting show settings to Gx2.\nReconnect the box and try again.",
                                          "Strobox Gx2 comms error | Failed retrieving show settings from Gx2, so the change was not sent.\nReconnect the box and try again." }));

    sim->setUnplugged (false);
    panel().portCombo->setSelectedId (1, sendNotificationSync);
    EXPECT_EQ (sim->commandCount ("ERSE"), 1);
    const auto header = headerOf (sim->memory());
    EXPECT_EQ (header.getName(), "Old show");
    EXPECT_EQ (header.getLoopDelay(), 20);
    EXPECT_EQ (header.getLoopCount(), 10);
    EXPECT_EQ (header.getFlags(), Gx2ShowHeader::playAtPowerOn); // DMX1 now
    EXPECT_EQ (dialogs->boxes().size(), 2u);
}

TEST_F (Gx2Window, draggingASliderWritesTheSettingsOnceAtTheEndOfTheDrag)
{
    openGx2Window();
    connect();
    auto& slider = *panel().countSlider;
    JuceTestEnvironment::runFor (20);
    // The slider's own drag notifications, as a held mouse button gives them:
    // synthesized mouse events can be ended early by the X server's real
    // pointer state, which never has a button down under Xvfb.
    panel().sliderDragStarted (&slider);
    const double start = slider.getValue();
    for (double value = start + 1; value <= start + 9; ++value)
        slider.setValue (value, sendNotificationSync);
    EXPECT_EQ (sim->commandCount ("ERSE"), 0); // nothing while the drag goes on
    panel().sliderDragEnded (&slider);
    EXPECT_EQ (sim->commandCount ("ERSE"), 1);
    EXPECT_EQ (headerOf (sim->memory()).getLoopCount(), (uint16_t) slider.getValue());
}

TEST_F (Gx2Window, theTreeListsLooseCueListsThenFoldersByName)
{
    openGx2Window();
    for (auto [name, folderName] : { std::pair ("Intro", "Songs"), std::pair ("Walk-in", ""), std::pair ("Encore", "Act 2"),
                                     std::pair ("Finale", "Songs") })
    {
        CuelistModel list;
        list.create (name, folderName, -1);
    }
    auto& root = panel().tree->getRoot();
    ASSERT_EQ (root.getNumSubItems(), 3);
    auto textOf = [] (TreeViewItem* item) { return dynamic_cast<CuelistTreeItem*> (item)->text; };
    EXPECT_EQ (textOf (root.getSubItem (0)), "1 : Walk-in");
    EXPECT_EQ (textOf (root.getSubItem (1)), "Act 2");
    EXPECT_EQ (textOf (root.getSubItem (2)), "Songs");
    EXPECT_TRUE (root.getSubItem (2)->isOpen()); // the folder of the last new cue list
    EXPECT_EQ (textOf (root.getSubItem (2)->getSubItem (1)), "3 : Finale");
    EXPECT_TRUE (root.getSubItem (1)->isOpen()); // opened for Encore, and kept open since
    root.getSubItem (1)->setOpen (false);
    { CuelistModel list; list.create ("Bows", "", -1); }
    EXPECT_FALSE (root.getSubItem (2)->isOpen()); // refilled, still closed

    // A click on a folder selects no cue list: downloading asks for one.
    connect();
    clickTreeItem (*root.getSubItem (2));
    EXPECT_EQ (panel().tree->selectedCuelistId, 0);
    click (*panel().downloadButton);
    EXPECT_EQ (titles(), StringArray ({ "No cuelist selected" }));
}

// A name and a folder of a megabyte from the show file are shown cut in the tree.
TEST_F (Gx2Window, aMegabyteNameAndFolderAreShownCut)
{
    openGx2Window();
    const auto megabyte = String::repeatedString ("W", 1 << 20);
    for (auto* folderName : { "", "in a folder" })
    {
        CuelistModel list;
        list.create (megabyte, folderName[0] == 0 ? String() : megabyte, -1);
    }
    auto& root = panel().tree->getRoot();
    ASSERT_EQ (root.getNumSubItems(), 2);
    auto textOf = [] (TreeViewItem* item) { return dynamic_cast<CuelistTreeItem*> (item)->text; };
    EXPECT_TRUE (textOf (root.getSubItem (0)).endsWith (" : " + shownOutsideText (megabyte)));
    EXPECT_EQ (textOf (root.getSubItem (1)), shownOutsideText (megabyte));
    ASSERT_EQ (root.getSubItem (1)->getNumSubItems(), 1);
    EXPECT_TRUE (textOf (root.getSubItem (1)->getSubItem (0)).endsWith (" : " + shownOutsideText (megabyte)));
}

TEST_F (Gx2Window, aCueListGoneWithItsShowIsNotDownloaded)
{
    openGx2Window();
    connect();
    twoCueList();
    window().closeShow();
    dialogs->answer (1);
    click (*panel().downloadButton);
    EXPECT_EQ (titles(), StringArray ({ "No cuelist selected" }));
    EXPECT_EQ (headerOf (sim->memory()).getName(), "Old show");
    EXPECT_EQ (panel().tree->getRoot().getNumSubItems(), 0);
}

/* The screenshot under docs/, run by hand:
     xvfb-run -a -s "-screen 0 1280x800x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=Gx2Window.DISABLED_Scene */
TEST_F (Gx2Window, DISABLED_Scene)
{
    const SceneLook look;
    auto& w = openGx2Window();
    for (auto [name, folderName] : { std::pair ("Walk-in", ""), std::pair ("Opening", "Act 1"), std::pair ("Ballad", "Act 1"),
                                     std::pair ("Finale", "Act 2") })
    {
        CuelistModel list;
        list.create (name, folderName, -1);
    }
    connect();
    auto* item = panel().tree->findCuelist (2);
    ASSERT_NE (item, nullptr);
    clickTreeItem (*item);
    JuceTestEnvironment::runFor (300);
    auto image = w.createComponentSnapshot (w.getLocalBounds());
    File out (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "gx2-standalone-window.png"));
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}
