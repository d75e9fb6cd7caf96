#include "app/Application.h"
#include "app/HtmlHelpWindow.h"
#include "app/AppMenus.h"
#include "app/AppSettings.h"
#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "core/ProcessLocale.h"
#include "app/CrashReporter.h"
#include "app/WindowedDialogService.h"
#include "app/GuiPalette.h"
#include "app/InstanceHandover.h"
#include "app/Languages.h"
#include "app/ShellServices.h"
#include "app/ShellWindow.h"
#include "app/TerminateSignal.h"
#include "app/ToolWindows.h"
#include "app/XEventWake.h"
#include "fixtures/OnlineFixtureLibrary.h"

#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>

ApplicationCommandManager* commandManager = nullptr;
ShellWindow* mainWindow = nullptr;

namespace
{
struct CommandText
{
    CommandID id;
    const char* shortName;
    const char* description;
};

// The command table, in the order getAllCommands lists the ids.
const CommandText commandTable[] = {
    { newShowCommand, "New show...", "Creates an empty show." },
    { openShowCommand, "Open show...", "Opens an existing show." },
    { closeShowCommand, "Close show...", "Closes the current show." },
    { saveShowAsCommand, "Save show as...", "Saves the current show into a new file." },
    { gx2StandaloneCommand, "DMX Strobox Gx2 standalone mode...", "Manage standalone feature of Strobox Gx2 hardware" },
    { preferencesCommand, "Preferences...", "Edit program preferences." },
    { userManualCommand, "Read the Lumetra manual...", "Read the Lumetra manual" },
    { checkReleaseCommand, "Check for new software release...", "Check if a newer version of Lumetra is available for download" },
    { exitCommand, "Exit...", "Exit the program." },
    { aboutCommand, "About...", "Display info about Lumetra" },
    { resetWindowLayoutCommand, "Reset window layout...", "Position all windows to their default location" },
};

// The player's commands, in the order getAllCommands lists them.
const CommandID playerCommands[] = { exitCommand, aboutCommand, resetWindowLayoutCommand };

bool isPlayerCommand (CommandID id)
{
    return std::find (std::begin (playerCommands), std::end (playerCommands), id) != std::end (playerCommands);
}

// Set once initialise has run; a launch stopped by the single-instance lock never gets there.
bool initialised = false;
std::unique_ptr<InstanceHandover> handover;
std::unique_ptr<TerminateSignal> terminateSignal;
std::unique_ptr<XEventWake> xEventWake;

// The framework's loop waits for one more event after a quit that a message received
// while it was still being dispatched after a modal loop ran inside it (the File menu's
// Exit and its question). Nothing is posted after a quit, so that event never came and
// the process stayed in its loop: a descriptor that is already readable is that event.
void wakeMessageLoop()
{
    const int fd = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return;
    LinuxEventLoop::registerFdCallback (fd, [] (int readable) {
        LinuxEventLoop::unregisterFdCallback (readable);
        ::close (readable);
    });
}

void quitOnMessageThread()
{
    if (auto* app = dynamic_cast<LumetraApp*> (JUCEApplicationBase::getInstance()))
        app->quitWithoutAsking();
}

File getProgramFolder()
{
    return File::getSpecialLocation (File::currentExecutableFile).getParentDirectory();
}
} // namespace

String getVersionLine()
{
    return String (isPlayerBuild() ? "Lumetra PLAYER | " : "Lumetra | ") + TRANS ("build") + " " + LUMETRA_VERSION;
}

String getLegalNotice()
{
    return TRANS ("Copyright (C) 2026 the Lumetra developers. All rights reserved.");
}

int runLumetraApp (int argc, char* argv[])
{
    fixProcessLocale();
    JUCEApplicationBase::createInstance = [] () -> JUCEApplicationBase* { return new LumetraApp(); };
    // A show's path comes from the file manager as it is on disk; the framework reads arguments as UTF-8 unchecked.
    static const auto arguments = wellFormedArguments (argc, argv);
    static std::vector<const char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back (argument.c_str());
    pointers.push_back (nullptr);
    return JUCEApplicationBase::main ((int) arguments.size(), pointers.data());
}

LumetraApp::LumetraApp()
{
    commandManager = new ApplicationCommandManager();
    mainWindow = nullptr;
}

LumetraApp::~LumetraApp()
{
    // The menu-bar model listens to the manager: it stops before the manager goes,
    // or its own destructor would unregister from the freed manager.
    setApplicationCommandManagerToWatch (nullptr);
    delete commandManager;
    commandManager = nullptr;
}

const String LumetraApp::getApplicationName()
{
    // Both programs: one settings file, one single-instance lock and one hand-over mailbox.
    return "Lumetra";
}

const String LumetraApp::getApplicationVersion()
{
    return LUMETRA_VERSION;
}

void LumetraApp::initialise (const String&)
{
    // First, so a log-out during start-up also quits in order; nobody can answer a question then.
    terminateSignal = std::make_unique<TerminateSignal> (quitOnMessageThread);
    xEventWake = std::make_unique<XEventWake>();

    const auto reportFolder = getAppDataFolder();
    reportFolder.createDirectory();
    BT_SetReportFolder (reportFolder.getFullPathName().toRawUTF8());
    BT_InstallSehFilter();
    BT_SetAppName ("Lumetra");
    BT_SetFlags (3);

    showSplash();
    writeLogBanner();

    // Test seam: lets automated runs point the online fixture library at a server of their own.
    if (auto libraryRoot = SystemStats::getEnvironmentVariable ("LUMETRA_FIXTURE_LIBRARY_ROOT", {}); libraryRoot.isNotEmpty())
        OnlineFixtureLibrary::setRootAddress (libraryRoot);

    loadSavedLanguage();
    // Before the main window opens the last show, which can take a while: from now on a
    // second launch sees that its show will be read, and its message waits until then.
    auto mailbox = InstanceHandover::openMailbox (getApplicationName());
    applyLookAndFeel();
    setDefaultDialogService (createWindowedDialogService());
    setConsoleAlertSound ([] { LookAndFeel::getDefaultLookAndFeel().playAlertSound(); });

    auto* window = createMainWindow();
    mainWindow = window;

    setApplicationCommandManagerToWatch (commandManager);
    mainWindow->setMenuBar (this, 20);

    logToConsole (TRANS ("Ready!"));

    initialised = true;
    handover = std::make_unique<InstanceHandover> (std::move (mailbox),
                                                   [this] (const String& commandLine) { anotherInstanceStarted (commandLine); },
                                                   launchedAtTicks);

    // Test seam: lets automated runs start the real program and have it quit
    // on its own through the normal quit path.
    if (auto quitAfter = SystemStats::getEnvironmentVariable ("LUMETRA_AUTOQUIT_MS", {}); quitAfter.isNotEmpty())
        Timer::callAfterDelay (quitAfter.getIntValue(), quitOnMessageThread);
}

void LumetraApp::showSplash()
{
    auto image = ImageCache::getFromFile (getProgramFolder().getChildFile ("splash.png"));
    if (! image.isValid())
        return;

    image = image.createCopy(); // the cache's copy stays clean
    {
        Graphics g (image);
        g.setColour (Colours::black);
        g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::plain));
        const Rectangle<int> area (10, 10, image.getWidth() - 20, image.getHeight() - 20);
        g.drawText (getVersionLine(), area, Justification::topLeft, true);
        g.drawFittedText (getLegalNotice(), area, Justification::bottomRight, 2);
    }

    // Checks every 50 ms and goes at the first check after two seconds or a click.
    auto* window = new SplashScreen ("Lumetra", image, false);
    window->setOpaque (! image.hasAlphaChannel());
    window->deleteAfterDelay (RelativeTime::seconds (2.0), true);
    splash = window;
}

void LumetraApp::writeLogBanner()
{
    logToConsole ("********** " + getVersionLine());
    logToConsole ("********** " + getLegalNotice());
    logToConsole (" ");
    logToConsole (TRANS ("Initialising application..."));
}

void LumetraApp::shutdown()
{
    if (! initialised)
    {
        // A second launch: its command line goes to the running instance, and what it
        // says on the way is said in the saved language.
        installSavedLanguage();
        if (! InstanceHandover::handOver (getApplicationName(),
                                          InstanceHandover::resolveCommandLine (getCommandLineParameters(),
                                                                                File::getCurrentWorkingDirectory())))
            setApplicationReturnValue (1);
        return;
    }
    handover = nullptr;
    terminateSignal = nullptr;

    if (mainWindow != nullptr)
    {
        delete mainWindow;
        mainWindow = nullptr;
    }
    // A quit within the splash's two seconds must not leave it behind.
    if (splash != nullptr)
        delete splash.getComponent();
    deleteApplicationLookAndFeel();
    xEventWake = nullptr; // before the framework closes the display
}

void LumetraApp::anotherInstanceStarted (const String& commandLine)
{
    if (mainWindow != nullptr)
        mainWindow->openShow (File (stripEnclosingQuotes (commandLine)));
}

void LumetraApp::systemRequestedQuit()
{
    requestQuit (true);
}

void LumetraApp::quitWithoutAsking()
{
    requestQuit (false);
}

void LumetraApp::requestQuit (bool ask)
{
    // A quit that arrives while a box, a chooser or a progress window runs its loop (the
    // window manager's close, a second request, SIGTERM) would delete the main window
    // under that loop's caller: the boxes are dismissed, answering as cancelled, the
    // loops are cancelled (each stops its worker first), and the quit is asked again
    // until no loop runs any more.
    // From here on nothing new comes up and no show opens, until the operator refuses the quit.
    const bool dismissed = ModalComponentManager::getInstance()->cancelAllModalComponents();
    cancelModalLoops();
    if (dismissed || isModalLoopRunning())
    {
        Timer::callAfterDelay (100, [ask] {
            if (auto* app = dynamic_cast<LumetraApp*> (JUCEApplicationBase::getInstance()))
                app->requestQuit (ask);
        });
        return;
    }

    // The windows' save questions come before anything closes: "Cancel" keeps the program and the work.
    if (ask)
    {
        const QuitWatch anotherQuit;
        QuitQuestions questions;
        const bool refused = ! confirmQuit() || ! toolWindowsMayClose();
        // A question that another quit dismissed is no answer: that quit goes on from here.
        if (anotherQuit.quitCame())
            return;
        if (refused)
        {
            quitDecided (true);
            return;
        }
    }
    quitDecided (false);

    // Without a question nobody is there to answer the windows' save questions either:
    // they go to the log with their default answer, and unsaved work is not kept.
    std::optional<UnattendedBoxes> unattended;
    if (! ask)
        unattended.emplace();

    // Deleting the main window stops the engine, the Python engine and the comms, in that order.
    if (mainWindow != nullptr)
    {
        mainWindow->closeShow();
        auto* window = mainWindow;
        delete window;
        mainWindow = nullptr;
    }
    HtmlHelpWindow::deleteOpenWindows();

    takeAppSettings().reset(); // deleting saves

    quit();
    wakeMessageLoop();
}

bool LumetraApp::confirmQuit()
{
    // The player runs a show in front of an audience: a quit is always confirmed.
    if (isPlayerBuild())
        return getDialogService().askOkCancel (
            DialogService::Icon::warning, TRANS ("About to exit Lumetra!"),
            TRANS ("Do you really want to exit Lumetra?\n\nThis may plunge your room into darkness!"),
            TRANS ("Yes"), TRANS ("No"));

    if (! isShowOpen() || ! engineHasLayers())
        return true;
    return getDialogService().askOkCancel (
        DialogService::Icon::warning, TRANS ("Really close Lumetra?"),
        TRANS ("Do you really want to close Lumetra? This will stop all active cues & cuelists!"),
        TRANS ("Yes"), TRANS ("No"));
}

void LumetraApp::getAllCommands (Array<CommandID>& commands)
{
    if (isPlayerBuild())
    {
        commands.addArray (playerCommands, (int) std::size (playerCommands));
        return;
    }
    for (auto& c : commandTable)
        commands.add (c.id);
}

void LumetraApp::getCommandInfo (CommandID commandID, ApplicationCommandInfo& result)
{
    for (auto& c : commandTable)
    {
        if (c.id != commandID)
            continue;
        result.setInfo (TRANS (c.shortName), TRANS (c.description), "General", 0);
        if (commandID == resetWindowLayoutCommand)
            result.addDefaultKeypress ('r', ModifierKeys::commandModifier | ModifierKeys::shiftModifier);
        return;
    }
}

bool LumetraApp::perform (const InvocationInfo& info)
{
    if (isPlayerBuild() && ! isPlayerCommand (info.commandID))
        return true;

    switch (info.commandID)
    {
        case exitCommand:
            systemRequestedQuit();
            break;

        case aboutCommand:
            getDialogService().showNotice (getVersionLine(), getLegalNotice());
            break;

        case openShowCommand:
            if (mainWindow != nullptr)
                mainWindow->openShow (File());
            break;

        default:
            // The show-file, window and help commands belong to their own windows.
            if (auto& run = getShellServices().runCommand)
                run (info.commandID);
            break;
    }
    return true;
}

StringArray LumetraApp::getMenuBarNames()
{
    return { TRANS ("File"), TRANS ("Help") };
}

PopupMenu LumetraApp::getMenuForIndex (int topLevelMenuIndex, const String&)
{
    PopupMenu menu;
    if (isPlayerBuild())
    {
        if (topLevelMenuIndex == 0)
            menu.addCommandItem (commandManager, exitCommand);
        else if (topLevelMenuIndex == 1)
            menu.addCommandItem (commandManager, aboutCommand);
        return menu;
    }
    if (topLevelMenuIndex == 0)
    {
        menu.addCommandItem (commandManager, newShowCommand);
        menu.addCommandItem (commandManager, openShowCommand);
        menu.addCommandItem (commandManager, saveShowAsCommand);
        menu.addCommandItem (commandManager, closeShowCommand);
        addRecentShowsSubmenu (menu, StringArray::fromLines (getAppSetting ("recentShows")));
        menu.addSeparator();
        menu.addCommandItem (commandManager, preferencesCommand);
        menu.addSeparator();
        menu.addCommandItem (commandManager, gx2StandaloneCommand);
        menu.addSeparator();
        menu.addCommandItem (commandManager, exitCommand);
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addCommandItem (commandManager, checkReleaseCommand);
        menu.addCommandItem (commandManager, resetWindowLayoutCommand);
        menu.addSubMenu (TRANS ("Language"), createLanguageMenu (findLanguageFiles(), getAppSetting ("language")), true);
        menu.addCommandItem (commandManager, userManualCommand);
        menu.addCommandItem (commandManager, aboutCommand);
    }
    return menu;
}

void LumetraApp::menuItemSelected (int menuItemID, int)
{
    if (menuItemID >= firstRecentShowItem && menuItemID <= lastRecentShowItem)
    {
        const auto recent = StringArray::fromLines (getAppSetting ("recentShows"));
        const auto path = recent[menuItemID - firstRecentShowItem];
        if (mainWindow != nullptr && File::isAbsolutePath (path))
            mainWindow->openShow (File (path));
    }
    else if (menuItemID == englishLanguageItem)
    {
        setEnglishLanguage();
    }
    else if (menuItemID >= firstLanguageFileItem && menuItemID <= lastLanguageFileItem)
    {
        const auto files = findLanguageFiles();
        const int index = menuItemID - firstLanguageFileItem;
        if (index < files.size())
            setLanguageFile (files[index]);
    }
    else
    {
        return;
    }
    if (mainWindow != nullptr)
        mainWindow->languageChanged();
}
