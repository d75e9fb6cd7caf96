// The player over a copy of the shipped demo show: its Art-Net node is a
// socket of the test's own on 127.0.0.1, "lastShow" names the copy, and the
// main window is built as the player builds it.
#pragma once

#include "app/LoopbackReceiver.h"
#include "showcontrol/ShowControlFixture.h"

#include <dirent.h>
#include <set>
#include <string>

struct PlayerFixture : ShowControlFixture
{
    LoopbackReceiver artNet;

    // The demo show's copy, sending Art-Net universe 1 to the test's socket.
    juce::File demoShow (const juce::String& name = "Gala.lsf")
    {
        auto file = folder.file (name);
        const auto demo = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getParentDirectory()
                              .getChildFile ("Demo.lsf");
        EXPECT_TRUE (demo.copyFileTo (file));
        runSql (file, "UPDATE Things SET Value = 'ARTNET|1|" + juce::String (artNet.port())
                          + "|127.0.0.1|0|0' WHERE Name = 'DmxOutput'");
        return file;
    }

    // Starts the player with lastShow under "lastShow" (empty: none recorded);
    // settle runs the message loop a moment after the start.
    MainWindow& startPlayer (const juce::String& lastShow, bool settle = true)
    {
        setAppSetting ("lastShow", lastShow);
        juce::Desktop::setMousePosition ({ 1599, 999 });
        auto& main = createWindow();
        if (settle)
            JuceTestEnvironment::runFor (20);
        return main;
    }

    // Waits for an Art-Net packet of universe 1 whose DMX channel (from 0) holds level.
    bool artNetCarries (int channel, int level)
    {
        bool seen = false;
        JuceTestEnvironment::runUntil ([&] {
            const auto packet = artNet.receiveUntil ([&] (auto& p) { return p.size() == 530 && p[(size_t) (18 + channel)] == level; }, 50);
            seen = ! packet.empty();
            return seen;
        });
        return seen;
    }

    // The names of the process's threads, as the kernel lists them.
    static std::multiset<std::string> threadNames()
    {
        std::multiset<std::string> names;
        if (auto* dir = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (dir))
            {
                if (entry->d_name[0] == '.')
                    continue;
                const auto comm = juce::File ("/proc/self/task/" + juce::String (entry->d_name) + "/comm");
                names.insert (comm.loadFileAsString().trim().toStdString());
            }
            ::closedir (dir);
        }
        return names;
    }

    // The threads before the player starts, the framework's timer thread among them.
    static std::multiset<std::string> threadsBeforeThePlayer()
    {
        juce::Timer::callAfterDelay (1, [] {});
        JuceTestEnvironment::runFor (20);
        return threadNames();
    }

    // Every row of the show file's window positions, "name=value".
    static juce::StringArray positionRows (const juce::File& show)
    {
        juce::StringArray rows;
        CppSQLite3DB db;
        db.open (show.getFullPathName().toRawUTF8());
        auto q = db.execQuery ("SELECT Name, Value FROM Things WHERE Name LIKE '%Pos' ORDER BY Name");
        for (; ! q.eof(); q.nextRow())
            rows.add (juce::String (q.getStringField (0)) + "=" + q.getStringField (1));
        return rows;
    }
};
