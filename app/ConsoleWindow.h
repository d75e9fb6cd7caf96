/*
    The main window until the full one (tool-window buttons, show files)
    takes its place: the menu bar above the console log. It registers the
    application's commands and publishes its console view as the log's
    console panel. Replaced by providing another createMainWindow().
    Message thread only; the console view takes lines from any thread.
*/
#pragma once

#include "app/ConsoleLog.h"
#include "app/ShellWindow.h"

// The read-only console: lines appended under the console lock, shown by a 50 ms timer.
class ConsoleView final : public Component,
                          public ConsoleTextSink,
                          private Timer
{
public:
    ConsoleView();
    ~ConsoleView() override;

    void appendConsoleText (const String& line) override;

    // The text the view shows (after the timer has run).
    String getShownText() const { return view.getText(); }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;

    TextEditor view;
    String buffer;          // guarded by the console lock
    bool bufferChanged = false;
};

class ConsoleWindow final : public ShellWindow
{
public:
    ConsoleWindow();
    ~ConsoleWindow() override;

    bool openShow (const File& file) override;
    void closeShow() override;
    void closeButtonPressed() override;

    ConsoleView& getConsoleView() { return *console; }

private:
    ConsoleView* console = nullptr; // owned as the window's content
};
