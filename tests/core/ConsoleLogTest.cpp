/*
 * Checks that console text logged from several threads keeps its lines whole, both while no panel
 * is set and while one is. Text logged before the panel is taken into its buffer first, then the
 * panel is registered and appends later lines behind it. Once the panel is unset, new lines
 * collect for the next take.
 */
#include "core/ConsoleLog.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
struct RecordingPanel final : ConsoleTextSink
{
    // Adds no line break of its own, so the text must bring one or the late lines would run
    // together.
    void appendConsoleText (const juce::String& line) override
    {
        const ScopedRankedLock sl (getConsoleLock());
        buffer += line;
    }
    juce::String buffer;
};

// Joins its threads before returning, so no worker still logs when the caller sets or unsets the
// panel.
void logFromThreads (const juce::String& prefix, int threads, int linesEach)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([=] {
            for (int i = 0; i < linesEach; ++i)
                logToConsole (prefix + juce::String (t) + "-" + juce::String (i) + " some longer text");
        });
    for (auto& w : workers)
        w.join();
}
} // namespace

TEST (ConsoleLog, linesBeforeAndAfterThePanelArriveWholeAndInOrder)
{
    logToConsole ("banner");
    logToConsole ("");
    logFromThreads ("[early] ", 4, 200);

    RecordingPanel panel;
    EXPECT_TRUE (takeStartupText (panel.buffer));
    EXPECT_FALSE (takeStartupText (panel.buffer)); // taken once
    setConsolePanel (&panel);
    logFromThreads ("[late] ", 4, 200);
    setConsolePanel (nullptr);

    auto lines = juce::StringArray::fromLines (panel.buffer);
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "banner");
    EXPECT_EQ (lines[1], ""); // an empty text gives an empty line
    EXPECT_TRUE (panel.buffer.startsWith ("banner\n\n"));

    int early = 0, late = 0;
    bool lateSeen = false;
    for (auto& l : lines)
    {
        if (l.startsWith ("[early] "))
        {
            EXPECT_FALSE (lateSeen);
            EXPECT_TRUE (l.endsWith (" some longer text")) << l;
            ++early;
        }
        else if (l.startsWith ("[late] "))
        {
            lateSeen = true;
            EXPECT_TRUE (l.endsWith (" some longer text")) << l;
            ++late;
        }
    }
    // 4 threads with 200 lines each give 800; a torn or lost line lowers the count.
    EXPECT_EQ (early, 800);
    EXPECT_EQ (late, 800);

    // After the panel is gone lines collect again.
    logToConsole ("after");
    juce::String rest;
    EXPECT_TRUE (takeStartupText (rest));
    // The exact match also proves that no late line was kept here as well as sent to the panel.
    EXPECT_EQ (rest, "after\n");
}
