/*
    The application object of Lumetra and Lumetra-Player: start-up (crash
    reports, splash, log banner, language, look-and-feel, main window,
    "Ready!"), the eleven commands (three in the player) and the File and
    Help menus, the hand-over from a second launch, and the orderly quit.
    What differs between the two programs is chosen when the executable is
    linked (isPlayerBuild is defined by each program's entry point). Lives on
    the message thread.
*/
#pragma once

#include "app/JuceHeader.h"

// Defined once by each executable: true in Lumetra-Player.
bool isPlayerBuild();

// The program's entry: fixes the process locale before any thread runs, then runs LumetraApp.
int runLumetraApp (int argc, char* argv[]);

// The application's command manager: created by LumetraApp's constructor, deleted by its destructor.
extern ApplicationCommandManager* commandManager;

// "Lumetra | " (the player: "Lumetra PLAYER | ") + translated "build" + " " + the version.
String getVersionLine();

// The program's legal notice (splash, log banner, About box).
String getLegalNotice();

enum AppCommandIds
{
    newShowCommand = 0x2000,
    openShowCommand = 0x2001,
    closeShowCommand = 0x2002,
    saveShowAsCommand = 0x2003,
    gx2StandaloneCommand = 0x2004,
    preferencesCommand = 0x2005,
    exitCommand = 0x2006,
    userManualCommand = 0x2007,
    checkReleaseCommand = 0x2008,
    aboutCommand = 0x2009,
    resetWindowLayoutCommand = 0x200A
};

// JUCEApplication brings the command target.
class LumetraApp : public JUCEApplication,
                   public MenuBarModel
{
public:
    LumetraApp();
    ~LumetraApp() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String& commandLine) override;
    // Confirms as the program requires, then runs the quit sequence.
    void systemRequestedQuit() override;
    // The quit sequence without the question (a start-up that cannot go on, automated runs).
    void quitWithoutAsking();

    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (Array<CommandID>& commands) override;
    void getCommandInfo (CommandID commandID, ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    StringArray getMenuBarNames() override;
    PopupMenu getMenuForIndex (int topLevelMenuIndex, const String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    void requestQuit (bool ask);
    bool confirmQuit();
    void showSplash();
    void writeLogBanner();

    Component::SafePointer<Component> splash;
    // Before the single-instance lock is taken: a launch that posts after this is no left-over.
    const int64 launchedAtTicks = Time::getHighResolutionTicks();
};
