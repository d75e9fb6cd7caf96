// Kills an editing child process 100 times (or as asked) and checks the show
// after each kill: HardKillBench [kills [max-ms-between [seed]]]. Prints the
// kills, corrupt files, unopenable files, lost edits and edits checked; exit
// status 1 on any corrupt file or lost edit.
#include "tests/database/HardKillRun.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

bool isPlayerBuild() { return false; }

int main (int argc, char** argv)
{
    const int kills = argc > 1 ? std::atoi (argv[1]) : 100;
    const int maxMs = argc > 2 ? std::atoi (argv[2]) : 300;
    const auto seed = argc > 3 ? (uint32_t) std::strtoul (argv[3], nullptr, 10) : (uint32_t) std::time (nullptr);
    auto folder = juce::File::createTempFile ("lumetra-hardkill");
    folder.createDirectory();
    std::printf ("Killing an editing child %d times (up to %d ms of edits each), seed %u\n", kills, maxMs, seed);

    const auto figures = runHardKills (folder.getChildFile ("Killed.lsf").getFullPathName(), kills, maxMs, seed);
    for (const auto& p : figures.problems)
        std::printf ("PROBLEM: %s\n", p.c_str());
    std::printf ("  kills            %d\n", figures.kills);
    std::printf ("  corrupt files    %d\n", figures.corruptFiles);
    std::printf ("  unopenable files %d\n", figures.unopenableFiles);
    std::printf ("  lost edits       %d\n", figures.lostEdits);
    std::printf ("  edits checked    %lld\n", figures.editsDone);
    folder.deleteRecursively();
    return figures.corruptFiles == 0 && figures.unopenableFiles == 0 && figures.lostEdits == 0 ? 0 : 1;
}
