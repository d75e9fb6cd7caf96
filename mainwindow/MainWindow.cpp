/*
 * Wires the seven toggle buttons, the tool windows behind them and the program's services together
 * for the life of the window. A button's toggle state is the request: buttonClicked reads it, asks
 * the closing questions or the opening rules, and puts it back when refused. The open windows live
 * in the slots of toolWindowSlot, which openAndRegister fills and toolWindowClosed empties. The
 * constructor installs the hooks before it opens the last show, and the destructor removes them
 * and deletes the services in an order that matters.
 */
#include "mainwindow/MainWindow.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/AudioDeviceSetup.h"
#include "app/ColouredBox.h"
#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "app/DmxMonitorWindow.h"
#include "app/GuiPalette.h"
#include "app/Gx2ShowWindow.h"
#include "app/ShellServices.h"
#include "commandline/CliPanel.h"
#include "editors/CuelistWindow.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicePhysical.h"
#include "editors/DevicesWindow.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchFollower.h"
#include "editors/ProgrammerWindow.h"
#include "database/HalvixDatabase.h"
#include "editors/PatchWindow.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/StroboxInputSink.h"
#include "engine/scripting/PythonEngine.h"
#include "showcontrol/ShowControlWindow.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/ImportJob.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscFeedbackSender.h"
#include "triggers/PendraComms.h"
#include "triggers/PendraLink.h"
#include "events/RemoteActionTargets.h"

namespace
{
// The first seven ToolWindowKind values double as indexes into the buttons and their texts, so the
// three must keep the same order. The kinds preferences and gx2Show have no button and must not be
// used as an index.
constexpr int buttonCount = toolWindowButtonCount;

// Button texts in field order (Library ... Patch Fixtures).
const char* const buttonTexts[buttonCount] = { "Library", "Device Browser", "Programmer", "Cuelist",
                                               "Show Control", "DMX Output", "Patch Fixtures" };

// The order in which the buttons are created.
const ToolWindowKind creationOrder[buttonCount] = { ToolWindowKind::patch, ToolWindowKind::programmer,
                                                    ToolWindowKind::dmxOutput, ToolWindowKind::library,
                                                    ToolWindowKind::devices, ToolWindowKind::showControl,
                                                    ToolWindowKind::cuelist };

// The name goes into a whole English sentence that is then looked up with TRANS, so changing a
// name here also changes the translation key. The switch has no default, which lets the compiler
// warn when a new kind has no name.
String windowName (ToolWindowKind kind)
{
    switch (kind)
    {
        case ToolWindowKind::library:     return "library window";
        case ToolWindowKind::devices:     return "device browser";
        case ToolWindowKind::programmer:  return "programmer";
        case ToolWindowKind::cuelist:     return "cue list editor";
        case ToolWindowKind::showControl: return "show control window";
        case ToolWindowKind::dmxOutput:   return "DMX output window";
        case ToolWindowKind::patch:       return "patch window";
        case ToolWindowKind::preferences: return "preferences window";
        case ToolWindowKind::gx2Show:     return "Gx2 standalone window";
    }
    return {};
}

// What the Strobox interfaces' MIDI input and remote keys are handed to: the event handler's queues.
struct EventHandlerInputSink final : StroboxInputSink
{
    // The handler is looked up for each message and not kept, so a message that arrives while
    // there is none is dropped instead of creating one. The null source means that no juce
    // MidiInput stands behind the message.
    void postMidiMessage (const MidiMessage& message) override
    {
        if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
            handler->handleIncomingMidiMessage (nullptr, message);
    }
    void postCtrlFunctionKey (bool f2) override
    {
        if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
            handler->postCtrlFunctionKey (f2);
    }
};
} // namespace

// Null also when the global window is of another class than MainWindow.
MainWindow* getMainWindow()
{
    return dynamic_cast<MainWindow*> (mainWindow);
}

// Asks no save questions: mayClose is consulted in buttonClicked only. Windows still waiting for a
// modal loop are deleted first, as they are no longer in a slot and the loop below would miss
// them.
void closeAllToolWindows()
{
    deleteComponentsWaitingForModalLoops();
    for (auto kind : { ToolWindowKind::patch, ToolWindowKind::showControl, ToolWindowKind::devices,
                       ToolWindowKind::library, ToolWindowKind::dmxOutput, ToolWindowKind::programmer,
                       ToolWindowKind::cuelist })
    {
        auto*& slot = toolWindowSlot (kind);
        if (auto* window = slot)
        {
            delete window; // its destructor reports the closing itself
            // While the main window is being destroyed, toolWindowClosed returns early and leaves
            // the slot alone, so it has to be emptied here or it would keep pointing at a deleted
            // window.
            slot = nullptr;
        }
    }
}

MainWindow::MainWindow()
    : ShellWindow (0, "Lumetra")
{
    // The base created the event handler: the interfaces' inputs go to it from now on.
    stroboxInput = std::make_unique<EventHandlerInputSink>();
    // The sink and the progress window are handed over as plain pointers to members of this
    // window, so the destructor has to take both back before the members go.
    setStroboxInputSink (stroboxInput.get());
    setConnectProgressWindow (&connectProgress);
    RemoteActionTargets::mainWindow = this;
    patchFollower = std::make_unique<PatchFollower>();

    setName ("Lumetra");

    if (auto* app = JUCEApplication::getInstance(); app != nullptr && commandManager != nullptr)
        commandManager->registerAllCommandsForTarget (app);
    // The lambda holds this window's address; the destructor clears it for that reason.
    getShellServices().runCommand = [this] (int commandId) { runCommand (commandId); };

    content = new ColouredBox (GuiPalette::darkerColour);
    content->setSize (100, 100);
    bar = new Component();
    content->addAndMakeVisible (bar);

    // Creation order and storage order differ: each button is stored under its kind's index,
    // whatever its turn here.
    for (auto kind : creationOrder)
    {
        auto button = std::make_unique<TextButton> (TRANS (buttonTexts[(size_t) kind]));
        bar->addAndMakeVisible (*button);
        button->addListener (this);
        // JUCE flips the state before it calls the listeners, so buttonClicked sees the state the
        // user wants, not the one before the click.
        button->setClickingTogglesState (true);
        buttons[(size_t) kind] = std::move (button);
    }

    console = new CliPanel();
    content->addAndMakeVisible (console);
    setConsolePanel (console);

    // Bar, buttons and console must exist by now, as resized lays them out without null checks
    // once the content is set. False keeps the window from taking on the content's 100 by 100
    // size.
    setContentOwned (content, false);

    // The player's main window is never shown: its show control window is the program's face.
    if (! isPlayerBuild())
        setVisible (true);

    if (! openLastShow())
        return; // the player is quitting

    // The surfaces that answer the poll get their models.
    if (PendraComms::getInstanceWithoutCreating() != nullptr)
        PendraComms::rescan();
}

// Returns false only in the player, when no show could be opened; the constructor then stops
// before the rescan.
bool MainWindow::openLastShow()
{
    const auto lastShow = getAppSetting ("lastShow");
    // A juce File must be made from an absolute path, so any other stored text becomes an empty
    // File.
    const auto lastShowFile = File::isAbsolutePath (lastShow) ? File (lastShow) : File();

    // Outside the player a show is optional: start-up goes on with none.
    if (! isPlayerBuild())
    {
        if (lastShow.isNotEmpty())
        {
            openShow (lastShowFile);
            logToConsole (TRANS ("Loaded last show: ") + lastShow);
        }
        return true;
    }

    if (lastShow.isNotEmpty() && openShow (lastShowFile))
    {
        logToConsole (TRANS ("Loaded last show: ") + lastShow);
        return true;
    }

    // Without a show the player has nothing to show: it says why and quits,
    // through the quit sequence, so no thread is left running at exit. After an
    // opening that a quit ended, the box does not come up.
    getDialogService().showMessage (DialogService::Icon::info, TRANS ("Most recent Lumetra show not found"),
                                    TRANS ("Please start the main Lumetra program, and create or open a show.\nThen, you can use the Lumetra Player!"));
    // Quitting is put off to the message loop because this still runs inside the constructor, and
    // the quit must not meet a half-built window.
    MessageManager::callAsync ([] {
        if (auto* app = dynamic_cast<LumetraApp*> (JUCEApplication::getInstance()))
            app->quitWithoutAsking();
    });
    return false;
}

MainWindow::~MainWindow()
{
    // Set before anything is deleted: toolWindowClosed then leaves buttons and slots alone, and a
    // delayed openAndRegister makes no new window.
    closing = true;
    // Nothing reloads the patch (and so restarts the engine) from here on.
    patchFollower.reset();

    // The engine thread gets up to 3000 ms to end before the windows go. The engine object itself
    // stays until they are deleted.
    if (auto* engine = DmxEngine::getInstanceWithoutCreating())
        engine->stopThread (3000);

    for (auto& button : buttons)
        button->removeListener (this);

    closeAllToolWindows();
    deleteHighlightLayer();
    releaseDeviceIconImages();
    // These two are not in the slots, so closeAllToolWindows does not reach them. Either may be
    // null.
    delete preferencesWindow;
    delete gx2ShowWindow;

    setConsolePanel (nullptr);
    getShellServices().runCommand = nullptr;
    // Cleared only while it still names this window, so a target set by another one survives.
    if (RemoteActionTargets::mainWindow == this)
        RemoteActionTargets::mainWindow = nullptr;

    // Both engines are deleted in the destructor's body, while deviceSource, a member the Python
    // engine uses, still exists.
    PythonEngine::deleteInstance();
    DmxEngine::deleteInstance(); // with its outputs and their interface threads
    setConnectProgressWindow (nullptr);
    // The order is outputs, sink, handler: once the interface threads have gone with the engine
    // nothing posts input, so the sink can be withdrawn and the handler behind it deleted.
    setStroboxInputSink (nullptr);
    HalvixEventHandler::deleteInstance();
    PendraComms::deleteInstance(); // after the handler has left its observers
    PendraLink::install (nullptr);
    // A cancelled import may still wait for a page: no thread may outlive the database.
    ImportJob::stopAllJobs();
    HalvixDatabase::deleteInstance();
    FixtureProxyFactory::deleteInstance();
    deleteAudioDeviceManager();
    OscFeedbackSender::deleteInstance();

    setMenuBar (nullptr);
}

// Only passes the wish to the application; the window does not delete itself here.
void MainWindow::closeButtonPressed()
{
    if (auto* app = JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

// Starts from the English texts again, since they are the translation keys; the text now on a
// button may already be translated and would not be found.
void MainWindow::languageChanged()
{
    for (size_t kind = 0; kind < buttons.size(); ++kind)
        buttons[kind]->setButtonText (TRANS (buttonTexts[kind]));
}

void MainWindow::resized()
{
    ShellWindow::resized();
    // Sizes can change before the constructor has handed the content over; until then there is
    // nothing complete to lay out.
    if (content == nullptr || getContentComponent() == nullptr)
        return;

    const int w = content->getWidth();
    const int h = content->getHeight();
    // Each button gets a seventh of the width left after the 10 pixel margin, with a 10 pixel gap
    // included. For a width of 1000, c is 141, the buttons are 131 wide and the last one runs from
    // 856 to 987. In a very narrow window c - 10 turns negative and jmax makes it 0.
    const int c = (w - 10) / 7;
    for (int i = 0; i < buttonCount; ++i)
        buttons[(size_t) i]->setBounds (10 + i * c, 10, jmax (0, c - 10), 30);
    bar->setBounds (0, 0, w, 40);
    console->setBounds (0, 40, w, jmax (0, h - 40));
}

// The content keeps the colour it was given, so it is set again from the palette. It is null until
// the constructor has built it.
void MainWindow::lookAndFeelChanged()
{
    ShellWindow::lookAndFeelChanged();
    if (content != nullptr)
    {
        content->fillColour = GuiPalette::darkerColour;
        content->repaint();
    }
}

// The window may be in the middle of its destructor, so its pointer is only compared, not used.
// Preferences and Gx2 come first because they have no button or slot, and their pointers are
// cleared even while the main window closes.
void MainWindow::toolWindowClosed (ToolWindowKind kind, SnapWindow* window)
{
    if (kind == ToolWindowKind::preferences)
    {
        preferencesWindow = nullptr;
        return;
    }
    if (kind == ToolWindowKind::gx2Show)
    {
        gx2ShowWindow = nullptr;
        return;
    }
    // A window that waited for a box may find a new one of its kind registered.
    if (closing || toolWindowSlot (kind) != window)
        return;
    // No notification, or buttonClicked would take this for a click and try to close the window
    // again.
    buttons[(size_t) kind]->setToggleState (false, dontSendNotification);
    toolWindowSlot (kind) = nullptr;
    // The selection went with the browser, also one closed under a box and deleted later:
    // the programmer edits no device until a browser selects again.
    if (kind == ToolWindowKind::devices)
        programmerFollowsSelection();
}

// The kind's slot must be empty, because it is overwritten; the callers check that first. An id of
// -1 is passed when no particular look or cuelist is meant.
void MainWindow::openAndRegister (ToolWindowKind kind, int id)
{
    auto& button = *buttons[(size_t) kind];
    auto& maker = getToolWindowMaker (kind);
    if (! maker.create)
    {
        logToConsole ("[Main window] " + TRANS ("The " + windowName (kind) + " is not available yet"));
        button.setToggleState (false, dontSendNotification);
        return;
    }
    // Also needed when the window is opened by a call and not by its button. It stays on while the
    // opening waits.
    button.setToggleState (true, dontSendNotification);
    // One closed under a box still holds its kind's layers, observers and links:
    // the new one is made once it is deleted (that was queued first).
    if (isToolWindowClosing (kind))
    {
        // Everything may have changed by the time this runs: the main window may be gone or
        // closing, or another request may have filled the slot. Of two waiting requests for one
        // kind, the first makes the window and the second does nothing.
        auto openLater = [self = SafePointer<MainWindow> (this), kind, id] {
            if (self != nullptr && ! self->closing && toolWindowSlot (kind) == nullptr)
                self->openAndRegister (kind, id);
        };
        // Inside a modal loop the old window is deleted only after the loop returns, so a plain
        // async call could come too early.
        if (isModalLoopRunning())
            afterModalLoops (openLater);
        else
            MessageManager::callAsync (openLater);
        return;
    }
    toolWindowSlot (kind) = maker.create (id);
    // A maker may return null; the button must not stay on without a window.
    if (toolWindowSlot (kind) == nullptr)
        button.setToggleState (false, dontSendNotification);
}

// Closes without asking; buttonClicked has put the questions before it calls this.
void MainWindow::deleteToolWindow (ToolWindowKind kind)
{
    closeToolWindow (toolWindowSlot (kind));
    buttons[(size_t) kind]->setToggleState (false, dontSendNotification);
}

// The toggle has already changed when this runs, so every refusal sets it back silently. With the
// programmer open, a click turns button 2 off, its mayClose is asked, and the window is either
// deleted or the button turned on again.
void MainWindow::buttonClicked (Button* clicked)
{
    int index = -1;
    for (int i = 0; i < buttonCount; ++i)
        if (buttons[(size_t) i].get() == clicked)
            index = i;
    if (index < 0)
        return;

    const auto kind = (ToolWindowKind) index;
    auto& button = *buttons[(size_t) index];

    if (! HalvixDatabase::getInstance()->isOpen())
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("No show found!"),
                                        TRANS ("Open or create a show first (from the File menu), or drag a show file onto the main window."));
        button.setToggleState (false, dontSendNotification);
        return;
    }

    auto* open = toolWindowSlot (kind);
    if (! button.getToggleState()) // the click turned it off: close the window
    {
        if (open == nullptr)
            return;
        // The editors' save questions: "Cancel" keeps the window and its work.
        if (auto& mayClose = getToolWindowMaker (kind).mayClose; mayClose && ! mayClose (open))
        {
            button.setToggleState (true, dontSendNotification);
            return;
        }
        // Asked only while the engine has layers, so an idle Show Control closes without this
        // question.
        if (kind == ToolWindowKind::showControl && engineHasLayers()
            && ! getDialogService().askOkCancel (DialogService::Icon::warning, TRANS ("Really stop show?"),
                                                 TRANS ("Do you really want to close Show Control? This will stop all active cues & cuelists!"),
                                                 TRANS ("Yes"), TRANS ("No")))
        {
            button.setToggleState (true, dontSendNotification);
            return;
        }
        deleteToolWindow (kind);
        return;
    }

    if (open != nullptr)
        return; // already registered; the button only catches up

    // Asked before anything is made, so a refusal only has the button to undo.
    if (! mayOpenToolWindow (kind))
    {
        button.setToggleState (false, dontSendNotification);
        return;
    }
    openAndRegister (kind, -1);

    // The player's show control window fills the screen from the default layout.
    if (isPlayerBuild() && kind == ToolWindowKind::showControl && showControlWindow != nullptr)
    {
        showControlWindow->restorePosition (true);
        showControlWindow->setFullScreen (true);
    }
}

// The patch window excludes programmer, cuelist editor and show control, and the rule is checked
// from both sides: whichever is open first blocks the other. Library, device browser and DMX
// output open beside anything. A refusal shows its reason before it returns false.
bool MainWindow::mayOpenToolWindow (ToolWindowKind kind)
{
    auto refuse = [] (const String& title, const String& text)
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS (title), TRANS (text));
        return false;
    };

    switch (kind)
    {
        case ToolWindowKind::patch:
            if (programmerWindow != nullptr || cuelistWindow != nullptr || showControlWindow != nullptr)
                return refuse ("Close windows first!",
                               "Please close programmer, cuelist editor & show control windows before opening the patch window.");
            break;
        case ToolWindowKind::programmer:
            if (patchWindow != nullptr)
                return refuse ("Close patch window first!", "Please close the patch window before opening the programmer.");
            break;
        case ToolWindowKind::cuelist:
            if (patchWindow != nullptr)
                return refuse ("Close patch window first!", "Please close the patch window before opening the cuelist editor.");
            break;
        case ToolWindowKind::showControl:
            if (patchWindow != nullptr)
                return refuse ("Close patch window first!", "Please close the patch window before opening show control.");
            break;
        default:
            break;
    }
    return true;
}

void MainWindow::toggleWindowForAction (int actionCode)
{
    // The codes do not follow the button order: 7 is the patch window at index 6, while 8 is the
    // DMX output at index 5. A code not listed does nothing.
    static const std::pair<int, ToolWindowKind> table[] = {
        { 3, ToolWindowKind::library },   { 4, ToolWindowKind::devices },  { 5, ToolWindowKind::programmer },
        { 6, ToolWindowKind::cuelist },   { 7, ToolWindowKind::patch },    { 8, ToolWindowKind::dmxOutput },
        { 9, ToolWindowKind::showControl },
    };
    for (auto& [code, kind] : table)
    {
        if (code != actionCode)
            continue;
        auto& button = *buttons[(size_t) kind];
        // The synchronous notification runs buttonClicked before this returns, so remote actions
        // meet the same questions and rules as a mouse click.
        button.setToggleState (! button.getToggleState(), sendNotificationSync);
    }
}

void MainWindow::openPatchWindow()
{
    if (patchWindow == nullptr)
        openAndRegister (ToolWindowKind::patch, -1);
    // Checked again, as openAndRegister may have made no window or put it off.
    if (patchWindow != nullptr)
        patchWindow->toFront (true);
}

void MainWindow::openOrReopen (ToolWindowKind kind, int id)
{
    if (auto* open = toolWindowSlot (kind))
    {
        // A kind without a reopen function ignores the id; its window just comes to the front.
        if (auto& reopen = getToolWindowMaker (kind).reopen)
            reopen (open, id);
    }
    else
    {
        openAndRegister (kind, id);
    }
    // The slot is read anew because the opening may have failed or been delayed; a delayed window
    // is not raised here.
    if (auto* open = toolWindowSlot (kind))
        open->toFront (true);
}

void MainWindow::openProgrammerWindow (int lookId)
{
    openOrReopen (ToolWindowKind::programmer, lookId);
}

void MainWindow::openCuelistWindow (int cuelistId)
{
    openOrReopen (ToolWindowKind::cuelist, cuelistId);
}

// One show file among the dragged files is enough; filesDropped picks it out.
bool MainWindow::isInterestedInFileDrag (const StringArray& files)
{
    for (auto& name : files)
        if (name.endsWithIgnoreCase (".lsf"))
            return true;
    return false;
}

void MainWindow::filesDropped (const StringArray& files, int x, int y)
{
    // The list is captured by value because the drop may be carried out much later, when the
    // caller's list is gone.
    if (waitsForModalLoops ([files, x, y] (MainWindow& w) { w.filesDropped (files, x, y); }))
        return;
    // Goes from the last file to the first and stops at the first that opens. Of a.lsf, b.txt and
    // c.lsf, c is tried first and a only if c fails.
    for (int i = files.size(); --i >= 0;)
        if (files[i].endsWithIgnoreCase (".lsf") && File::isAbsolutePath (files[i]) && openShow (File (files[i])))
            break;
}

// Reached through the shell services' hook. The commands' results are not passed on, and unknown
// ids are ignored.
void MainWindow::runCommand (int commandId)
{
    switch (commandId)
    {
        case AppCommandIds::newShowCommand:           newShow(); break;
        case AppCommandIds::closeShowCommand:         closeShowCommand(); break;
        case AppCommandIds::saveShowAsCommand:        saveShowAs(); break;
        case AppCommandIds::gx2StandaloneCommand:     openGx2StandaloneWindow(); break;
        case AppCommandIds::preferencesCommand:       openPreferencesWindow(); break;
        case AppCommandIds::userManualCommand:        openUserManual(); break;
        case AppCommandIds::checkReleaseCommand:      checkForNewRelease(); break;
        case AppCommandIds::resetWindowLayoutCommand: resetWindowLayout(); break;
        default: break;
    }
}

// Must run before a window is asked for: without its maker, openAndRegister only logs that the
// kind is not available.
void registerToolWindowMakers()
{
    registerDmxMonitorWindow();
    registerCuelistWindow();
    registerGx2ShowWindow();
    registerPatchWindow();
    registerLibraryWindow();
    registerShowControlWindow();
    registerProgrammerWindow();
    registerDevicesWindow();
}

ShellWindow* createMainWindow()
{
    registerToolWindowMakers();

    // Test seam: automated runs of the real program keep the surface comms on
    // 127.0.0.1 (ephemeral ports, the poll to the given port) instead of broadcasting.
    if (auto pollPort = SystemStats::getEnvironmentVariable ("LUMETRA_PENDRA_LOOPBACK_POLL_PORT", {}); pollPort.isNotEmpty())
        PendraComms::setSettings ({ "127.0.0.1", 0, 0, "127.0.0.1", pollPort.getIntValue() });

    // Before the event handler exists: creating it starts the comms and attaches it.
    PendraComms::installLink();
    // Nothing here keeps the pointer; the window belongs to the caller.
    return new MainWindow();
}
