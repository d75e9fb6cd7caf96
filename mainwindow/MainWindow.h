/*
    The main window: the program's first tool window and its hub. A bar of
    seven toggle buttons opens and closes the editing tool windows (at most
    one of each, under the rules of which may be open together) above the
    command-line panel with the console. It fills the tool-window registry
    (app/ToolWindows) and is the windows' ToolWindowHost; it opens, creates, copies and closes show files, runs the window and help
    commands, opens show files dropped on it, keeps the patch in memory
    following the show's patch (PatchFollower), and its destructor is the one
    place where the program's services are deleted, in their order.

    Tool windows whose classes come later are made through setToolWindowMaker;
    while a kind has no maker its button logs that the window is not available.

    Message thread only (the console panel takes log lines from any thread).
*/
#pragma once

#include "app/ConnectProgressDialog.h"
#include "app/ShellWindow.h"
#include "app/ToolWindows.h"
#include "assembly/FixtureDeviceSource.h"
#include "triggers/MainWindowTarget.h"

#include <array>
#include <functional>
#include <memory>

class CliPanel;
class ColouredBox;
class PatchFollower;
class QuitWatch;
class StroboxInputSink;

class MainWindow final : public ShellWindow,
                         public FileDragAndDropTarget,
                         public Button::Listener,
                         public MainWindowTarget,
                         public ToolWindowHost
{
public:
    MainWindow();
    ~MainWindow() override;

    // Show files.
    bool openShow (const File& file) override;
    void closeShow() override;
    bool closeShowCommand();
    bool newShow();
    bool saveShowAs();
    const String& getShowPath() const { return showPath; }

    // Window and help commands; each returns true (handled).
    bool openPreferencesWindow();
    bool openGx2StandaloneWindow();
    bool openUserManual();
    bool checkForNewRelease();
    void resetWindowLayout() override;

    // Remote actions 3 to 9: flips a button as a click would.
    void toggleWindowForAction (int actionCode) override;

    // ToolWindowHost: what the tool windows ask of the main window.
    bool mayOpenToolWindow (ToolWindowKind kind) override;
    void openPatchWindow() override;
    void openProgrammerWindow (int lookId) override;
    void openCuelistWindow (int cuelistId) override;
    void toolWindowClosed (ToolWindowKind kind, SnapWindow* window) override;

    void closeButtonPressed() override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (Button* button) override;
    bool isInterestedInFileDrag (const StringArray& files) override;
    void filesDropped (const StringArray& files, int x, int y) override;

    TextButton& getButton (ToolWindowKind kind) { return *buttons[(size_t) kind]; }
    // The buttons' texts in the language just chosen.
    void languageChanged() override;
    CliPanel& getConsolePanel() { return *console; }
    const ConnectProgressDialog& getConnectProgress() const { return connectProgress; }
    // The window is being deleted with the program's services.
    bool isClosing() const override { return closing; }
    SnapWindow* getGx2ShowWindow() const { return gx2ShowWindow; }

private:
    // Start-up: opens the show under "lastShow"; the player explains and quits
    // without one (false: the program is quitting).
    bool openLastShow();
    void runCommand (int commandId);
    bool confirmClosingActiveShow (const String& title);
    // True (and the show closed again) when a quit came since the opening began.
    bool openingEndedByQuit (const QuitWatch& quit);
    // A show closed under a box would leave the box's caller on a closed show:
    // while a modal loop runs the operation waits for it to return. True when it waits.
    bool waitsForModalLoops (std::function<void (MainWindow&)> showOperation);
    File chooserStartFolder() const;
    void openAndRegister (ToolWindowKind kind, int id);
    // Opens the window for id, or hands id to the open one; either way brings it to the front.
    void openOrReopen (ToolWindowKind kind, int id);
    void deleteToolWindow (ToolWindowKind kind);

    std::array<std::unique_ptr<TextButton>, 7> buttons;
    bool closing = false;
    CliPanel* console = nullptr;       // owned by the content
    Component* bar = nullptr;          // owned by the content
    ColouredBox* content = nullptr;    // owned by the window
    SnapWindow* preferencesWindow = nullptr;
    SnapWindow* gx2ShowWindow = nullptr;
    String showPath;

    FixtureDeviceSource deviceSource;  // the Python engine's devices; outlives the engine
    ConnectProgressDialog connectProgress;
    std::unique_ptr<StroboxInputSink> stroboxInput;
    std::unique_ptr<PatchFollower> patchFollower;
};

// The main window as a MainWindow (null when there is none).
MainWindow* getMainWindow();

// Deletes the registered tool windows: patch, show control, device browser,
// library, DMX output, programmer, cue list editor.
void closeAllToolWindows();
// Registers the makers of every tool window kind (the program's main window does this first).
void registerToolWindowMakers();
