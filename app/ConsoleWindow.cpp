/*
 * Collects log lines in a buffer and shows them in a read-only editor, inside a plain shell window
 * that serves as the main window. appendConsoleText adds to the buffer under the console lock, and
 * a timer copies the text into the editor only when something has changed. The window's destructor
 * also deletes the engine, database and audio services, so they end with it.
 */
#include "app/ConsoleWindow.h"
#include "app/Application.h"
#include "app/GuiPalette.h"
#include "app/AudioDevices.h"
#include "database/HalvixDatabase.h"
#include "engine/DmxEngine.h"
#include "engine/scripting/PythonEngine.h"
#include "triggers/HalvixEventHandler.h"

ConsoleView::ConsoleView()
{
    view.setMultiLine (true, true);
    view.setReadOnly (true);
    view.setCaretVisible (false);
    view.setScrollbarsShown (true);
    view.setFont (Font (Font::getDefaultMonospacedFontName(), 13.0f, Font::plain));
    addAndMakeVisible (view);

    {
        const ScopedLock sl (getConsoleLock());
        bufferChanged = takeStartupText (buffer);
    }
    consolePanel.store (this, std::memory_order_release);
    startTimer (50);
    // Run once by hand, so text logged before the view existed shows without waiting for the first
    // tick.
    timerCallback();
}

ConsoleView::~ConsoleView()
{
    ConsoleTextSink* self = this;
    consolePanel.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
    stopTimer();
}

void ConsoleView::appendConsoleText (const String& line)
{
    const ScopedLock sl (getConsoleLock());
    buffer += line;
    bufferChanged = true;
}

void ConsoleView::timerCallback()
{
    String text;
    {
        const ScopedLock sl (getConsoleLock());
        if (! bufferChanged)
            return;
        // Copied out so that the editor's layout work runs without the lock and logging threads
        // need not wait for it.
        text = buffer;
        bufferChanged = false;
    }
    view.setText (text, false);
    // Setting the text anew loses the scroll position; moving the caret to the end brings the
    // newest line back into view.
    view.moveCaretToEnd();
}

void ConsoleView::resized()
{
    view.setBounds (getLocalBounds().reduced (4));
}

void ConsoleView::lookAndFeelChanged()
{
    view.applyColourToAllText (GuiPalette::textColour);
    repaint();
}

ConsoleWindow::ConsoleWindow()
    : ShellWindow (0, "Lumetra")
{
    commandManager->registerAllCommandsForTarget (JUCEApplication::getInstance());

    console = new ConsoleView();
    setContentOwned (console, false);
    setVisible (true);
}

ConsoleWindow::~ConsoleWindow()
{
    setMenuBar (nullptr);

    // As the main window does: the services go with the window, engine first.
    PythonEngine::deleteInstance();
    DmxEngine::deleteInstance();
    HalvixEventHandler::deleteInstance();
    HalvixDatabase::deleteInstance();
    deleteAudioDeviceManager();
}

bool ConsoleWindow::openShow (const File&)
{
    // Show files are opened by the full main window.
    return false;
}

void ConsoleWindow::closeShow()
{
}

void ConsoleWindow::closeButtonPressed()
{
    JUCEApplication::getInstance()->systemRequestedQuit();
}

ShellWindow* createMainWindow()
{
    return new ConsoleWindow();
}
