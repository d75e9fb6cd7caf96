/*
 * Checks that lines logged before a ConsoleWindow exists are kept and shown ahead of later ones,
 * and that lines logged after the window is destroyed are collected for takeStartupText instead.
 */
#include "app/Application.h"
#include "app/ConsoleWindow.h"
#include "WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <thread>

TEST (ConsoleWindow, showsEarlyLinesFirstThenLinesFromAnyThread)
{
    WindowTestEnvironment env;
    LumetraApp app;
    logToConsole ("********** banner");
    logToConsole ("Language set to English");

    ConsoleWindow window;
    EXPECT_EQ (consolePanel.load(), &window.getConsoleView());
    logToConsole ("Ready!");
    std::thread worker ([] { logToConsole ("[DMX engine] started"); });
    worker.join();

    // Waits for the worker's line, the last one logged, so that the order of the three before it
    // can be checked next.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return window.getConsoleView().getShownText().contains ("[DMX engine]"); }));
    EXPECT_TRUE (window.getConsoleView().getShownText().startsWith ("********** banner\nLanguage set to English\nReady!\n"));
}

TEST (ConsoleWindow, linesAfterTheWindowHasGoneCollectAgain)
{
    WindowTestEnvironment env;
    LumetraApp app;
    {
        ConsoleWindow window;
    }
    EXPECT_EQ (consolePanel.load(), nullptr);
    logToConsole ("late");
    String text;
    EXPECT_TRUE (takeStartupText (text));
    EXPECT_EQ (text, "late\n");
}
