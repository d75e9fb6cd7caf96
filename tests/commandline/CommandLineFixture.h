// The main window's command-line panel over a real show: ten generic dimmers
// (devices 1 to 10 on universe 1, channels 1 to 10), library groups, looks
// and cue lists. Keys are typed through the entry field and the event
// handler's queue, as an operator's keys arrive.
#pragma once

#include "app/MainWindowFixture.h"
#include "engine/DmxEngine.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

struct CommandLineFixture : MainWindowFixture
{
    juce::File show;

    CommandLineFixture()
    {
        show = folder.file ("Commands.lsf");
        auto* db = HalvixDatabase::getInstance();
        db->create (show.getFullPathName());
        db->close();
        juce::String sql;
        for (int d = 1; d <= 10; ++d)
            sql << "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) VALUES (-1, 'Dim"
                << d << "', 0, " << (d - 1) << ", " << d << ");";
        sql << "INSERT INTO Groups (GroupID, IsLibraryGroup, Name, Number) VALUES (1, 1, 'Front', 1), (2, 0, 'Private', 0), (3, 1, 'Back', 7);"
               "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (1, 2, 0), (1, 4, 1);"
               "INSERT INTO Looks (Name, IsPalette, Number) VALUES ('Blue', 0, 5), ('Red', 1, 3);"
               "INSERT INTO Cuelists (Name, Number) VALUES ('Main', 2);";
        runSql (show, sql);

        createWindow();
        EXPECT_TRUE (window().openShow (show));
        dialogs->clear();
    }

    CliPanel& panel() { return window().getConsolePanel(); }
    CmdText& entry() { return panel().getEntryField(); }
    const ParsedCommand& command() { return panel().getCommand(); }

    // The field has the keyboard focus, so it is an event observer.
    bool focusEntry()
    {
        window().toFront (true);
        panel().focusCommandLine (nullptr);
        return JuceTestEnvironment::runUntil ([&] { return entry().hasKeyboardFocus (false); });
    }

    static void dispatchKeys() { HalvixEventHandler::getInstance()->timerCallback(); }

    // Types each character as a key press into the field, then the handler dispatches them.
    void type (const juce::String& text)
    {
        for (auto c : text)
            entry().keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        dispatchKeys();
    }

    void press (int keyCode)
    {
        entry().keyPressed (juce::KeyPress (keyCode));
        dispatchKeys();
    }

    // Everything logged since the test began (the panel shows it at its next tick).
    juce::String console()
    {
        panel().timerCallback();
        return consoleText();
    }

    // The command line's own lines logged since the console held `before`;
    // lines tagged by other parts ("[Main window] ...", from any thread) are left out.
    juce::String linesSince (const juce::String& before)
    {
        juce::String own;
        for (auto& l : juce::StringArray::fromLines (console().substring (before.length())))
            if (l.isNotEmpty() && ! l.startsWith ("["))
                own << l << "\n";
        return own;
    }

    // Runs one line as Return in the field does; true when it was echoed.
    bool enter (const juce::String& line)
    {
        entry().setText (line, false);
        const auto before = console();
        entry().returnPressed();
        const auto logged = linesSince (before);
        return logged.contains (line + "\n") && ! logged.contains ("Error");
    }

    int showScalar (const juce::String& sql) { return scalarOf (show, sql); }
};
