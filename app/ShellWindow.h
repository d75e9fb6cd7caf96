/*
    What the application object needs of its main window: open and close a
    show. The window that fills the role (MainWindow) is made by
    createMainWindow(); tests put simpler windows in its place.
    Message thread only.
*/
#pragma once

#include "app/SnapWindow.h"

class ShellWindow : public SnapWindow
{
public:
    using SnapWindow::SnapWindow;

    // Opens a show file; an empty File lets the user choose one. False when none opened.
    virtual bool openShow (const File& file) = 0;

    // Closes the current show: tool windows deleted, database closed, fixture proxies deleted.
    virtual void closeShow() = 0;

    // The language has just been switched: texts built once are set again.
    virtual void languageChanged() {}
};

// The main window; null while it is being built and after quit.
extern ShellWindow* mainWindow;

// Builds the main window (registers the application's commands, builds the console).
ShellWindow* createMainWindow();
