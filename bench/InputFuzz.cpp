// Longer runs of the outside inputs' fuzz targets (the tests run each for two
// seconds): InputFuzz [target|all [seconds [seed]]]. Prints the inputs tried
// and accepted per target; an input that breaks a target's rule is printed in
// hex and makes the exit status 1; a crash ends the program.
#include "tests/support/InputFuzzTargets.h"
#include "tests/support/ScriptedDialogService.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

bool isPlayerBuild() { return false; }

int main (int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "all";
    const double seconds = argc > 2 ? std::atof (argv[2]) : 60.0;
    const auto seed = argc > 3 ? (uint32_t) std::strtoul (argv[3], nullptr, 10) : (uint32_t) std::time (nullptr);

    ScopedScriptedDialogs dialogs; // refused shows answer as the tests' boxes do
    auto folder = juce::File::createTempFile ("lumetra-fuzz");
    folder.createDirectory();
    const std::vector<FuzzTarget> targets { surfacePacketTarget(), triggerTextTarget(), dmxOutputRowTarget(),
                                            gx2ShowImageTarget(), directControlTarget(), showFileTarget (folder),
                                            midiEventTarget(), stroboxReplyTarget(), libraryPageTarget(),
                                            showSettingTarget (folder) };
    uint64_t broken = 0;
    for (const auto& target : targets)
    {
        if (which != "all" && which != target.name)
            continue;
        std::printf ("Fuzzing %s for %.0f s, seed %u\n", target.name.c_str(), seconds, seed);
        const auto figures = fuzzInput (target, seed, seconds, [] (const FuzzBytes& bytes, const std::string& why) {
            std::printf ("BROKEN: %s:", why.c_str());
            for (auto b : bytes)
                std::printf (" %02x", b);
            std::printf ("\n");
        });
        std::printf ("  inputs tried    %12llu (%.0f a second)\n", (unsigned long long) figures.inputs, (double) figures.inputs / seconds);
        std::printf ("  inputs accepted %12llu\n", (unsigned long long) figures.accepted);
        std::printf ("  rules broken    %12llu\n", (unsigned long long) figures.broken);
        broken += figures.broken;
    }
    folder.deleteRecursively();
    return broken == 0 ? 0 : 1;
}
