// Every outside input's fuzz target for a fixed number of inputs (the same
// inputs on every run, however busy the machine): no crash, no broken rule.
// Longer runs: bench/InputFuzz (see the README).
#include "support/InputFuzzTargets.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
std::string hex (const FuzzBytes& bytes)
{
    std::string text;
    char two[4];
    for (auto b : bytes)
    {
        std::snprintf (two, sizeof two, "%02x ", b);
        text += two;
    }
    return text;
}

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
// A sanitizer build records the whole stack of every allocation: a quarter of the
// inputs keeps each target within a minute or two on a busy machine.
constexpr uint64_t inputShare = 4;
#else
constexpr uint64_t inputShare = 1;
#endif

void fuzz (const FuzzTarget& target, uint64_t allInputs)
{
    const auto inputs = std::max<uint64_t> (1, allInputs / inputShare);
    const auto figures = fuzzInput (target, 20261213, 0.0, [] (const FuzzBytes& bytes, const std::string& why) {
        ADD_FAILURE() << why << ": " << hex (bytes);
    }, inputs);
    EXPECT_GE (figures.inputs, inputs) << target.name;
    EXPECT_GT (figures.accepted, 0u) << target.name;
    EXPECT_EQ (figures.broken, 0u) << target.name;
}
} // namespace

TEST (InputFuzz, surfacePackets) { fuzz (surfacePacketTarget(), 2000000); }
TEST (InputFuzz, triggerTexts) { fuzz (triggerTextTarget(), 60000); }
TEST (InputFuzz, dmxOutputRows) { fuzz (dmxOutputRowTarget(), 300000); }
TEST (InputFuzz, gx2ShowImage) { fuzz (gx2ShowImageTarget(), 300000); }
TEST (InputFuzz, directControlLists) { fuzz (directControlTarget(), 1500); }
TEST (InputFuzz, midiEvents) { fuzz (midiEventTarget(), 300000); }
TEST (InputFuzz, libraryPages) { fuzz (libraryPageTarget(), 200000); }

TEST (InputFuzz, stroboxReplies)
{
    ScopedScriptedDialogs dialogs;
    fuzz (stroboxReplyTarget(), 500000);
}

TEST (InputFuzz, showFiles)
{
    ScopedScriptedDialogs dialogs; // every refusal is a box
    TempFolder folder;
    fuzz (showFileTarget (folder.get()), 300);
}

TEST (InputFuzz, showSettings)
{
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    fuzz (showSettingTarget (folder.get()), 120);
    HalvixDatabase::getInstance()->close();
}
