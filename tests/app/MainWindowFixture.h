// A main window over real show files: the application object (commands and
// menus), the scripted dialog service and a temporary folder of shows.
#pragma once

#include "app/AppSettings.h"
#include "app/Application.h"
#include "mainwindow/MainWindow.h"
#include "app/ShellServices.h"
#include "commandline/CliPanel.h"
#include "database/HalvixDatabase.h"
#include "database/ShowFileHelpers.h"
#include "support/ScriptedDialogService.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

struct MainWindowFixture : ::testing::Test
{
    WindowTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    LumetraApp app;
    TempFolder folder;

    MainWindowFixture() { setAppSetting ("lastShow", {}); }

    ~MainWindowFixture() override
    {
        deleteWindow();
        for (int k = 0; k < 9; ++k)
            setToolWindowMaker ((ToolWindowKind) k, {});
        getShellServices() = {};
        takeAppSettings().reset();
    }

    MainWindow& createWindow()
    {
        auto* window = new MainWindow();
        mainWindow = window;
        return *window;
    }

    MainWindow& window() { return *getMainWindow(); }

    void deleteWindow()
    {
        delete mainWindow;
        mainWindow = nullptr;
    }

    // A current show with the given name in the temporary folder.
    juce::File newShowFile (const juce::String& name)
    {
        auto file = folder.file (name);
        makeNewShow (file);
        return file;
    }

    juce::StringArray titles()
    {
        juce::StringArray t;
        for (auto& b : dialogs->boxes())
            t.add (b.title);
        return t;
    }

    bool hasBox (const juce::String& title) { return titles().contains (title); }

    juce::String consoleText()
    {
        return window().getConsolePanel().getConsoleEditor().getText();
    }
};
