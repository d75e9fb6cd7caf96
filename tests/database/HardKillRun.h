/*
    Hard kills of a show being edited: a forked child opens the show and makes
    edits through the row models (new cues, cue list renames, patch changes
    and new patched fixtures, look saves, snapshot stores), writing a line to a
    pipe before ("try") and after ("done") each one; the parent kills it with
    SIGKILL at a random moment, then checks that the file passes
    PRAGMA integrity_check, opens through the show's real open sequence, and
    holds every edit reported done (an overwritten value may also be the one
    in flight). Used by the database tests (a few kills) and bench/HardKillBench
    (100 kills). Runs on the calling thread of a process with no other threads
    holding locks the child needs.
*/
#pragma once

#include "database/CppSQLite3.h"
#include "database/CueModel.h"
#include "database/CuelistModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "database/SnapshotModel.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct HardKillFigures
{
    int kills = 0;
    int corruptFiles = 0;
    int unopenableFiles = 0;
    int lostEdits = 0;
    long long editsDone = 0;
    std::vector<std::string> problems;
};

namespace hardkill
{
// Rows every child edits in place.
struct BaseRows
{
    int cuelistId = 0;
    int lookId = 0;
    int patchedFixtureId = 0;
};

inline void writeLine (int fd, const std::string& line)
{
    const auto text = line + "\n"; // shorter than PIPE_BUF: never split
    [[maybe_unused]] auto written = ::write (fd, text.data(), text.size());
}

// The child: edits until killed. Values carry the run number, so each is unique.
[[noreturn]] inline void editUntilKilled (const juce::String& path, const BaseRows& base, int run, uint32_t seed, int fd)
{
    if (! openShowDatabase (path))
    {
        writeLine (fd, "cannot-open");
        ::_exit (1);
    }
    writeLine (fd, "ready");
    std::mt19937 rng (seed);
    for (long long n = 0;; ++n)
    {
        const auto value = std::to_string (run) + "-" + std::to_string (n);
        const int channel = (int) (1 + (run * 100000 + n) % 512);
        switch (rng() % 6)
        {
            case 0:
            {
                writeLine (fd, "try cue");
                CueModel cue;
                cue.create (base.cuelistId, base.lookId);
                writeLine (fd, "done cue " + std::to_string (cue.getId()));
                break;
            }
            case 1:
            {
                writeLine (fd, "try rename " + value);
                CuelistModel (base.cuelistId).setStringColumn ("Name", "List " + value, 1);
                writeLine (fd, "done rename " + value);
                break;
            }
            case 2:
            {
                writeLine (fd, "try channel " + std::to_string (channel));
                PatchedFixtureModel (base.patchedFixtureId).setIntColumn ("DmxChannel", channel, 1);
                writeLine (fd, "done channel " + std::to_string (channel));
                break;
            }
            case 3:
            {
                writeLine (fd, "try patch");
                PatchedFixtureModel fixture;
                fixture.create (1, 0, channel, 1000 + run * 100000 + (int) n, "Fixture " + value);
                writeLine (fd, "done patch " + std::to_string (fixture.getId()));
                break;
            }
            case 4:
            {
                writeLine (fd, "try look");
                LookModel look;
                look.create ("Look " + value, "", false, -1);
                writeLine (fd, "done look " + std::to_string (look.getId()));
                break;
            }
            default:
            {
                writeLine (fd, "try snapshot");
                SnapshotModel snapshot;
                snapshot.create ("Snapshot " + value);
                writeLine (fd, "done snapshot " + std::to_string (snapshot.getId()));
                break;
            }
        }
    }
}

// What the child said, in order.
inline std::vector<std::string> readLinesUntil (int fd, std::chrono::steady_clock::time_point end, std::string& pending,
                                                std::vector<std::string>& lines, bool untilEof)
{
    for (;;)
    {
        int waitMs = -1;
        if (! untilEof)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            waitMs = (int) left;
        }
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, waitMs) <= 0)
            continue;
        char buffer[4096];
        const auto got = ::read (fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append (buffer, (size_t) got);
        for (auto at = pending.find ('\n'); at != std::string::npos; at = pending.find ('\n'))
        {
            lines.push_back (pending.substr (0, at));
            pending.erase (0, at + 1);
        }
    }
    return lines;
}

inline std::string scalarText (CppSQLite3DB& db, const std::string& sql)
{
    auto q = db.execQuery (sql.c_str());
    return q.eof() ? std::string() : std::string (q.getStringField (0, ""));
}

// Checks the file after one kill; problems are added to the figures.
inline void checkAfterKill (const juce::String& path, const BaseRows& base, const std::vector<std::string>& lines,
                            HardKillFigures& figures)
{
    auto problem = [&figures] (const std::string& text) { figures.problems.push_back (text); };
    {
        CppSQLite3DB db;
        db.open (path.toRawUTF8());
        const auto verdict = scalarText (db, "PRAGMA integrity_check");
        if (verdict != "ok")
        {
            ++figures.corruptFiles;
            problem ("integrity_check: " + verdict);
            return;
        }
    }
    if (! openShowDatabase (path))
    {
        ++figures.unopenableFiles;
        problem ("the show does not open after a kill");
        return;
    }

    // The last value reported done and the one in flight after it, per overwritten column.
    std::map<std::string, std::pair<std::string, std::string>> overwrites;
    for (const auto& line : lines)
    {
        std::istringstream words (line);
        std::string state, kind, value;
        words >> state >> kind >> value;
        if (kind == "rename" || kind == "channel")
        {
            auto& o = overwrites[kind];
            if (state == "try")
                o.second = value;
            else
                o = { value, {} };
            continue;
        }
        if (state != "done")
            continue;
        ++figures.editsDone;
        static const std::map<std::string, std::string> tables { { "cue", "Cues WHERE CueID=" },
                                                                 { "patch", "PatchedFixtures WHERE PatchedFixtureID=" },
                                                                 { "look", "Looks WHERE LookID=" },
                                                                 { "snapshot", "Snapshots WHERE SnapshotID=" } };
        const auto table = tables.find (kind);
        if (table == tables.end())
            continue;
        const auto sql = "SELECT count(*) FROM " + table->second + value;
        auto count = HalvixDatabase::getInstance()->execQuery (sql);
        if (count.eof() || count.getIntField (0) != 1)
        {
            ++figures.lostEdits;
            problem ("lost: " + line);
        }
    }
    for (const auto& [kind, o] : overwrites)
    {
        ++figures.editsDone;
        const auto stored = kind == "rename"
                                ? CuelistModel (base.cuelistId).getStringColumn ("Name").fromFirstOccurrenceOf ("List ", false, false).toStdString()
                                : std::to_string (PatchedFixtureModel (base.patchedFixtureId).getDmxChannel());
        if (! o.first.empty() && stored != o.first && stored != o.second)
        {
            ++figures.lostEdits;
            problem ("lost: " + kind + " " + o.first + " (stored " + stored + ")");
        }
    }
    HalvixDatabase::getInstance()->close();
}
} // namespace hardkill

// Makes a new show at path and kills an editing child `kills` times, each after
// a random 0 to maxRunMs of editing.
inline HardKillFigures runHardKills (const juce::String& path, int kills, int maxRunMs, uint32_t seed)
{
    HardKillFigures figures;
    hardkill::BaseRows base;
    if (! createShowDatabase (path))
    {
        figures.problems.push_back ("the show could not be made");
        return figures;
    }
    {
        CuelistModel list;
        list.create ("List", "", -1);
        LookModel look;
        look.create ("Look", "", false, -1);
        PatchedFixtureModel fixture;
        fixture.create (1, 0, 1, 1, "Fixture");
        base = { list.getId(), look.getId(), fixture.getId() };
    }
    HalvixDatabase::getInstance()->close();

    std::mt19937 rng (seed);
    for (int run = 1; run <= kills; ++run)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            break;
        const auto childSeed = (uint32_t) rng();
        const auto pid = ::fork();
        if (pid == 0)
        {
            ::close (fds[0]);
            hardkill::editUntilKilled (path, base, run, childSeed, fds[1]);
        }
        ::close (fds[1]);

        std::vector<std::string> lines;
        std::string pending;
        // Waits for the open, then lets the child edit for a random time.
        const auto openBy = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (lines.empty() && std::chrono::steady_clock::now() < openBy)
            hardkill::readLinesUntil (fds[0], std::chrono::steady_clock::now() + std::chrono::milliseconds (10), pending, lines, false);
        const auto runFor = std::chrono::microseconds (rng() % (uint32_t) (maxRunMs * 1000 + 1));
        hardkill::readLinesUntil (fds[0], std::chrono::steady_clock::now() + runFor, pending, lines, false);
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        hardkill::readLinesUntil (fds[0], {}, pending, lines, true);
        ::close (fds[0]);
        ++figures.kills;

        if (lines.empty() || lines.front() != "ready")
        {
            figures.problems.push_back ("run " + std::to_string (run) + ": the child did not open the show");
            ++figures.unopenableFiles;
            continue;
        }
        hardkill::checkAfterKill (path, base, lines, figures);
    }
    return figures;
}
