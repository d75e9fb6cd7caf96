// Every outside input's fuzz target for two seconds: no crash, no broken rule.
// Longer runs: bench/InputFuzz (see the README).
#include "support/InputFuzzTargets.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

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

void fuzzForTwoSeconds (const FuzzTarget& target, uint64_t atLeast)
{
    const auto figures = fuzzInput (target, 20261213, 2.0, [] (const FuzzBytes& bytes, const std::string& why) {
        ADD_FAILURE() << why << ": " << hex (bytes);
    }, atLeast);
    EXPECT_GE (figures.inputs, atLeast) << target.name;
    EXPECT_GT (figures.accepted, 0u) << target.name;
    EXPECT_EQ (figures.broken, 0u) << target.name;
}
} // namespace

TEST (InputFuzz, surfacePackets) { fuzzForTwoSeconds (surfacePacketTarget(), 10000); }
TEST (InputFuzz, triggerTexts) { fuzzForTwoSeconds (triggerTextTarget(), 1000); }
TEST (InputFuzz, dmxOutputRows) { fuzzForTwoSeconds (dmxOutputRowTarget(), 1000); }
TEST (InputFuzz, gx2ShowImage) { fuzzForTwoSeconds (gx2ShowImageTarget(), 1000); }
TEST (InputFuzz, directControlLists) { fuzzForTwoSeconds (directControlTarget(), 1000); }
TEST (InputFuzz, midiEvents) { fuzzForTwoSeconds (midiEventTarget(), 1000); }
TEST (InputFuzz, libraryPages) { fuzzForTwoSeconds (libraryPageTarget(), 1000); }

TEST (InputFuzz, stroboxReplies)
{
    ScopedScriptedDialogs dialogs;
    fuzzForTwoSeconds (stroboxReplyTarget(), 1000);
}

TEST (InputFuzz, showFiles)
{
    ScopedScriptedDialogs dialogs; // every refusal is a box
    TempFolder folder;
    fuzzForTwoSeconds (showFileTarget (folder.get()), 20);
}
