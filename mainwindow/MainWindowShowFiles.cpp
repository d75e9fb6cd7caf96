// The main window's show-file operations: open, close, new and save-as.
#include "mainwindow/MainWindow.h"
#include "fixtures/ImportJob.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/AudioDeviceSetup.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "app/GuiPalette.h"
#include "app/ShellServices.h"
#include "app/ShowFileCopy.h"
#include "database/HalvixDatabase.h"
#include "database/PatchedFixtureModel.h"
#include "fixtures/OnlineFixtureLibrary.h"
#include "database/ShowOpening.h"
#include "database/ShowSchema.h"
#include "database/ThingModel.h"
#include "editors/DeviceSelection.h"
#include "engine/DmxEngine.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"
#include "triggers/HalvixEventHandler.h"

namespace
{

void tell (const String& title, const String& text, DialogService::Icon icon = DialogService::Icon::none)
{
    getDialogService().showMessage (icon, title, text);
}

// The show's "Fonts" row: "id|small|large|showControl"; missing or unreadable numbers keep the current sizes.
void readFontSizes()
{
    const auto rows = ThingModel::getValues ("Fonts");
    if (rows.isEmpty())
        return;
    const auto parts = StringArray::fromTokens (rows[0], "|", "");
    int sizes[3] = { GuiPalette::smallFontSize, GuiPalette::largeFontSize, GuiPalette::showControlFontSize };
    for (int i = 0; i < 3 && i + 1 < parts.size(); ++i)
    {
        const auto text = parts[i + 1].trim();
        if (text.containsOnly ("0123456789.-+eE") && text.isNotEmpty())
            sizes[i] = (int) text.getDoubleValue(); // the "C" locale: '.' is the decimal point
        else
            break; // the numbers after an unreadable one are not read either
    }
    GuiPalette::setFontSizes (sizes[0], sizes[1], sizes[2]);
}
} // namespace

bool MainWindow::confirmClosingActiveShow (const String& title)
{
    if (! HalvixDatabase::getInstance()->isOpen())
        return true;
    if (engineHasLayers()
        && ! getDialogService().askOkCancel (DialogService::Icon::warning, title,
                                             TRANS ("Do you really want to close the current show? This will stop all active cues & cuelists!"),
                                             TRANS ("Yes"), TRANS ("No")))
        return false;
    // The save questions come before anything closes: "Cancel" keeps the show and the work.
    return toolWindowsMayClose();
}

File MainWindow::chooserStartFolder() const
{
    const auto dir = getAppSetting ("fileChooserDir");
    if (dir.isNotEmpty() && File::isAbsolutePath (dir))
    {
        const File folder (dir);
        return folder.isDirectory() ? folder : folder.getParentDirectory();
    }
    return File::getSpecialLocation (File::userDocumentsDirectory);
}

bool MainWindow::waitsForModalLoops (std::function<void (MainWindow&)> showOperation)
{
    if (! isModalLoopRunning())
        return false;
    afterModalLoops ([self = SafePointer<MainWindow> (this), showOperation] {
        if (self != nullptr)
            showOperation (*self);
    });
    return true;
}

bool MainWindow::openShow (const File& requested)
{
    // Asked for once a quit has come (a hand-over, an opening waiting for a box), it is dropped:
    // the quit would end it half way, or leave it as the last show.
    if (isQuitPending())
        return false;
    if (waitsForModalLoops ([requested] (MainWindow& w) { w.openShow (requested); }))
        return false;
    if (! confirmClosingActiveShow (TRANS ("Close current Lumetra show?")))
        return false;

    File file (requested);
    if (! file.existsAsFile())
    {
        if (file.getFullPathName().isNotEmpty())
            tell (TRANS ("Show file not found"),
                  TRANS ("The show file could not be found. Please locate the file in the next window...") + "\n\n"
                      + file.getFullPathName());
        file = getDialogService().chooseFileToOpen (TRANS ("Choose a show..."), chooserStartFolder(), "*");
        if (file == File())
            return false;
        setAppSetting ("fileChooserDir", file.getParentDirectory().getFullPathName());
    }

    if (! HalvixDatabase::getFixtureLibraryFile().existsAsFile())
    {
        tell (TRANS ("Error"), TRANS ("The 'Fixtures.lsf' fixture library file must be in the same folder as the Lumetra program."));
        return false;
    }

    closeShow();
    const auto path = file.getFullPathName();
    showPath = path;

    // A quit during the opening's boxes ends the opening: nothing further comes up or connects.
    const QuitWatch quit;
    // Writes are accepted once the show's version is.
    if (! openShowDatabase (path) || openingEndedByQuit (quit))
        return false;

    // The patch into the engine (which starts the engine thread on first use).
    FixtureProxyFactory::getInstance()->reload();
    if (openingEndedByQuit (quit))
        return false;

    readFontSizes();
    applyGuiColourScheme();

    HalvixEventHandler::getInstance()->reloadSettings();

    auto* python = PythonEngine::getInstance();
    python->setDeviceSource (&deviceSource);
    DmxEngine::getInstance();

    windowSnapEnabled = ThingModel::getIntValue ("WindowSnap", 1) == 1;

    if (isPlayerBuild())
    {
        // The player plays the show: its show control window, placed by the button.
        if (! getButton (ToolWindowKind::showControl).getToggleState())
            getButton (ToolWindowKind::showControl).setToggleState (true, sendNotificationSync);
    }
    else
    {
        for (auto kind : { ToolWindowKind::library, ToolWindowKind::devices })
            if (! getButton (kind).getToggleState())
                getButton (kind).setToggleState (true, sendNotificationSync);

        restoreAllWindowPositions();
        toFront (true);
    }

    setAppSetting ("lastShow", path);
    recordRecentShow (file);

    setName (getVersionLine() + " | " + file.getFileNameWithoutExtension());
    repaint();

    if (PatchedFixtureModel::getAll ("DeviceNumber").empty())
    {
        openPatchWindow();
        if (patchWindow != nullptr)
            tell (TRANS ("Hint - patch some fixtures first!"),
                  TRANS ("Before you can start creating your show, you need to patch your lighting fixtures.\n\nDrag your fixtures from the manufacturer list on the top-left into the correct DMX address in patch panel on the right. If your fixture is not on the list, click on 'Get new fixtures' - this lets you import additional fixture definitions from the online fixture library.\n\nIf your fixture is not in the online library, you can log into ")
                      + OnlineFixtureLibrary::getRootAddress() + TRANS (" and build a new one - or email ") + lumetraSupportAddress
                      + TRANS (" for assistance.\n\nOnce you have patched your fixtures, you can close the patch window and start creating your show."));
    }
    if (openingEndedByQuit (quit))
        return false;

    DmxEngine::getInstance()->configureOutputs();
    initialiseAudioDevices (getAudioDeviceManager());
    HalvixEventHandler::getInstance()->updateMidiInputs();
    return true;
}

bool MainWindow::openingEndedByQuit (const QuitWatch& quit)
{
    if (! quit.quitCame())
        return false;
    // Nothing is left half open, should the quit be refused.
    closeShow();
    return true;
}

void MainWindow::closeShow()
{
    showPath.clear();
    closeAllToolWindows();
    // The highlight lights this show's channels: it ends with the show, so none of them stays
    // lit in the next one, and nothing lights there until the operator turns it on again (the
    // next device browser's buttons start off).
    highlightMode = false;
    if (highlightLayer != nullptr)
        updateHighlightLayer();
    // An import writes the show's fixture library through a connection of its own.
    ImportJob::stopAllJobs();
    HalvixDatabase::getInstance()->close();
    // The engine keeps running and sends zero frames without the proxies.
    FixtureProxyFactory::deleteInstance();
    // Until another show opens, whatever way this close came (a New show whose chooser was
    // cancelled, an opening that failed).
    setName (TRANS ("No show loaded"));
}

bool MainWindow::closeShowCommand()
{
    if (waitsForModalLoops ([] (MainWindow& w) { w.closeShowCommand(); }))
        return false;
    if (! confirmClosingActiveShow (TRANS ("Really close Lumetra show?")))
        return false;
    closeShow();
    repaint();
    return true;
}

namespace
{
// A show file's name as the operator typed it, with ".lsf" added when it does not end so.
File withShowExtension (const File& typed)
{
    return typed.getFileExtension() == ".lsf" ? typed : File (typed.getFullPathName() + ".lsf");
}
} // namespace

bool MainWindow::newShow()
{
    if (waitsForModalLoops ([] (MainWindow& w) { w.newShow(); }))
        return false;
    if (! confirmClosingActiveShow (TRANS ("Really close Lumetra show?")))
        return false;
    closeShow();

    File proposed = chooserStartFolder().getChildFile ("Show-Name.lsf");
    for (;;)
    {
        auto chosen = getDialogService().chooseNewFileToSave (TRANS ("Save the new show..."), proposed, "*.lsf");
        if (chosen == File())
            return false;
        proposed = chosen;
        setAppSetting ("fileChooserDir", chosen.getParentDirectory().getFullPathName());

        chosen = withShowExtension (chosen);

        if (chosen.exists())
        {
            tell (TRANS ("Error"), TRANS ("That show file already exists. Please try a different name"));
            continue;
        }

        // A folder without write access or a full disk: nothing is left behind, the user chooses again.
        if (chosen.create().failed() || ! createShowFile (chosen))
        {
            chosen.deleteFile();
            tell (TRANS ("Error"), TRANS ("Failed saving file! Please try choosing a different location"));
            continue;
        }

        return openShow (chosen);
    }
}

bool MainWindow::saveShowAs()
{
    const File start = showPath.isNotEmpty() ? File (showPath).getParentDirectory()
                                             : chooserStartFolder();
    for (;;)
    {
        const auto typed = getDialogService().chooseFileToSave (TRANS ("Save show as..."), start, "*.lsf");
        if (typed == File())
            return true;

        // The chooser asked before replacing the typed name, not the name with ".lsf" added.
        const auto chosen = withShowExtension (typed);
        if (chosen != typed && chosen.exists() && chosen != File (showPath))
        {
            tell (TRANS ("Error"), TRANS ("That show file already exists. Please try a different name"));
            continue;
        }

        const bool copied = HalvixDatabase::getInstance()->isOpen() && showPath.isNotEmpty()
                         && (chosen == File (showPath) || copyShowFile (File (showPath), chosen));
        if (! copied)
        {
            tell (TRANS ("Error"), TRANS ("Failed creating the new show file! Please try choosing a different location"),
                  DialogService::Icon::warning);
            continue;
        }

        setAppSetting ("fileChooserDir", chosen.getParentDirectory().getFullPathName());
        openShow (chosen);
        return true;
    }
}
