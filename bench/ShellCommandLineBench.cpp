// Command-line benchmark: parsing and executing 10,000 command lines on the
// command-line panel over a show of 100 generic dimmers, as Return runs them.
// Prints the mean time per command for each kind of line.
//   xvfb-run -a build/bin/ShellCommandLineBench
#include "commandline/CliPanel.h"
#include "database/HalvixDatabase.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "BenchTiming.h"

#include <chrono>
#include <cstdio>

bool isPlayerBuild() { return false; }

namespace
{
constexpr int commands = 10000;

// Runs the line `commands` times with run and prints the mean per command.
template <typename Run>
void measure (const char* what, const String& line, Run&& run)
{
    const double start = nowMs();
    for (int i = 0; i < commands; ++i)
        run (line);
    const double perCommand = (nowMs() - start) * 1000.0 / commands;
    std::printf ("%-9s %-34s %9.2f us per command\n", what, ("'" + line + "'").toRawUTF8(), perCommand);
}
} // namespace

int main()
{
    ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("cli-bench", "", false);
    folder.createDirectory();
    if (! createShowDatabase (folder.getChildFile ("bench.lsf").getFullPathName()))
        return 1;

    {
        CliPanel panel;
        setConsolePanel (&panel);
        panel.execute ("patch 1/100 @ 1:1");

        std::printf ("%d commands each, 100 patched dimmers\n", commands);
        const char* const lines[] = {
            "1/20 + 30/35 - 4/6 @ 50", "g \"Front\" @ full", "record cue 6", "park 1:1/2:512",
            "unpark 1:1/2:512", "1/2000000000", "fx \"Chase\" 1 0.5 2", "this is no command",
        };
        for (auto* line : lines)
            measure ("parse", line, [&] (const String& l) { panel.parse (l); });
        for (auto* line : lines)
            measure ("execute", line, [&] (const String& l) { panel.execute (l); });
        setConsolePanel (nullptr);
    }

    DmxEngine::deleteInstance();
    HalvixDatabase::getInstance()->close();
    HalvixDatabase::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
