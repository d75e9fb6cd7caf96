// The main window's window and help commands: preferences, Gx2 standalone
// window, window layout, user manual and the release check.
#include "app/DesktopOpener.h"
#include "mainwindow/MainWindow.h"
#include "app/PreferencesWindow.h"
#include "core/ConsoleLog.h"
#include "core/DialogService.h"

namespace
{
// Shown untranslated between two translated pieces of the question's title.
const char* const makerSiteName = "brastel.example";
const char* const productPage = "https://www.brastel.example/lumetra";

// The sentence is put together before TRANS looks it up, so each value of what needs a translation
// entry of its own; without one the English text appears.
void sayNotAvailable (const String& what)
{
    getDialogService().showMessage (DialogService::Icon::none, TRANS ("Not available"),
                                    TRANS ("The " + what + " is not available in this version of Lumetra yet."));
}
} // namespace

// At most one window exists: toolWindowClosed clears the pointer, so a non-null one is still open.
// Without a registered maker the built-in window is used.
bool MainWindow::openPreferencesWindow()
{
    if (refusedWithoutShow())
        return true;
    if (preferencesWindow != nullptr)
        preferencesWindow->toFront (true);
    else if (auto& maker = getToolWindowMaker (ToolWindowKind::preferences); maker.create)
        preferencesWindow = maker.create (-1);
    else
        preferencesWindow = new PreferencesWindow(); // shows itself
    return true;
}

// Unlike preferences there is no built-in fallback: without a maker the pointer stays null and a
// message appears.
bool MainWindow::openGx2StandaloneWindow()
{
    if (refusedWithoutShow())
        return true;
    if (gx2ShowWindow != nullptr)
        gx2ShowWindow->toFront (true);
    else if (auto& maker = getToolWindowMaker (ToolWindowKind::gx2Show); maker.create)
        gx2ShowWindow = maker.create (-1);
    else
        sayNotAvailable ("Strobox Gx2 standalone window");
    return true;
}

void MainWindow::resetWindowLayout()
{
    if (getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Reset window layout"),
                                        TRANS ("This will move all open windows to their default position on your primary display. Continue?"),
                                        TRANS ("Yes"), TRANS ("No")))
        resetAllWindowPositions();
}

bool MainWindow::openUserManual()
{
    // Looked up beside the executable, so the working directory does not matter.
    const auto manual = File::getSpecialLocation (File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("Documentation/lumetra.pdf");
    // A missing file is not handed to the desktop; both failures end in the same message.
    if (! manual.existsAsFile() || ! openWithDesktop (manual.getFullPathName()))
        getDialogService().showMessage (DialogService::Icon::warning, TRANS ("Manual not found!"),
                                        TRANS ("Failed to open the user manual.\nPlease reinstall the latest version of Lumetra"));
    return true;
}

// Compares no versions itself: it only offers to open the product page, and returns true on Cancel
// as well.
bool MainWindow::checkForNewRelease()
{
    if (getDialogService().askOkCancel (DialogService::Icon::question,
                                        TRANS ("Check ") + makerSiteName + TRANS (" for new releases"),
                                        TRANS ("Please visit the Brastel Lumetra product page to check for new software releases."),
                                        TRANS ("Open in browser"), TRANS ("Cancel")))
        openWithDesktop (productPage);
    return true;
}
