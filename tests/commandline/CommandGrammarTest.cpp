// The language of the command line: which lines are commands and the order
// in which the actions hear about their pieces, attempts included.
#include "commandline/CommandGrammar.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// Writes every action as one word with its value, the way the table below reads.
struct ActionTrace final : CommandParseActions
{
    // Calls in the order they arrived. Nothing is taken back, so an alternative that the grammar
    // tried and gave up stays in the list beside the one that matched.
    std::vector<std::string> calls;

    void add (const std::string& name, const std::string& value = {})
    {
        // An action without a value is stored as its bare name, with no trailing blank that the
        // table would have to match.
        calls.push_back (value.empty() ? name : name + " " + value);
    }
    static std::string number (double v)
    {
        // Levels have to read as 50 and 0.5 to match the table; std::to_string would give
        // 50.000000 and 0.500000.
        return juce::String (v).toStdString();
    }

    // The matched keyword text is dropped, so g and G leave the same entry and the trace shows
    // only which keyword was heard.
    void onGroupKeyword (const std::string&) override { add ("onGroupKeyword"); }
    // Quotes mark where a name begins and ends, so one with a blank in it, such as 'front wash',
    // still reads as a single value.
    void onGroupName (const std::string& n) override { add ("onGroupName", "'" + n + "'"); }
    void onGroupNumber (const int& n) override { add ("onGroupNumber", std::to_string (n)); }
    void onCueKeyword (const std::string&) override { add ("onCueKeyword"); }
    void onCueName (const std::string& n) override { add ("onCueName", "'" + n + "'"); }
    void onCueNumber (const int& n) override { add ("onCueNumber", std::to_string (n)); }
    void onPaletteKeyword (const std::string&) override { add ("onPaletteKeyword"); }
    void onPaletteName (const std::string& n) override { add ("onPaletteName", "'" + n + "'"); }
    void onPaletteNumber (const int& n) override { add ("onPaletteNumber", std::to_string (n)); }
    void onCuelistKeyword (const std::string&) override { add ("onCuelistKeyword"); }
    void onCuelistName (const std::string& n) override { add ("onCuelistName", "'" + n + "'"); }
    void onCuelistNumber (const int& n) override { add ("onCuelistNumber", std::to_string (n)); }
    void onDevice (const int& n) override { add ("onDevice", std::to_string (n)); }
    void onDeviceRangeStart (const int& n) override { add ("onDeviceRangeStart", std::to_string (n)); }
    void onDeviceRangeEnd (const int& n) override { add ("onDeviceRangeEnd", std::to_string (n)); }
    // The sign arrives as an int holding its character code, so the trace shows 43 for '+' and 45
    // for '-'.
    void onSelectionPlus (const int& c) override { add ("onSelectionPlus", std::to_string (c)); }
    void onSelectionMinus (const int& c) override { add ("onSelectionMinus", std::to_string (c)); }
    void onAt (const char&) override { add ("onAt"); }
    void onLevelPlus (const int& c) override { add ("onLevelPlus", std::to_string (c)); }
    void onLevelMinus (const int& c) override { add ("onLevelMinus", std::to_string (c)); }
    // A bare level reaches both this action and onLevelPercent: 50 is tried as DMX first and, when
    // no d follows, again as a percentage. 128d is settled here and gives no percent call.
    void onLevelDmx (const double& v) override { add ("onLevelDmx", number (v)); }
    void onLevelPercent (const double& v) override { add ("onLevelPercent", number (v)); }
    void onLevelFull() override { add ("onLevelFull"); }
    void onLevelOff() override { add ("onLevelOff"); }
    void onHighlight() override { add ("onHighlight"); }
    void onRecordKeyword() override { add ("onRecordKeyword"); }
    void onAddKeyword() override { add ("onAddKeyword"); }
    void onUniverse (const int& u) override { add ("onUniverse", std::to_string (u)); }
    void onChannel (const int& c) override { add ("onChannel", std::to_string (c)); }
    void onChannelRange() override { add ("onChannelRange"); }
    // Heard again for each park form that is tried. The range form comes first, so park 1:5
    // reports its keyword, universe and channel twice, the second time as a single channel; park
    // clear gets through after both have failed, with three keywords.
    void onParkKeyword() override { add ("onParkKeyword"); }
    void onUnparkKeyword() override { add ("onUnparkKeyword"); }
    void onParkClear() override { add ("onParkClear"); }
    void onPatchKeyword() override { add ("onPatchKeyword"); }
    void onPatchDevice (const int& n) override { add ("onPatchDevice", std::to_string (n)); }
    void onPatchDeviceRangeStart (const int& n) override { add ("onPatchDeviceRangeStart", std::to_string (n)); }
    void onPatchDeviceRangeEnd (const int& n) override { add ("onPatchDeviceRangeEnd", std::to_string (n)); }
    void onFxKeyword() override { add ("onFxKeyword"); }
    void onEffectName (const std::string& n) override { add ("onEffectName", "'" + n + "'"); }
    void onEffectParameter (const double& v) override { add ("onEffectParameter", number (v)); }
};

// The result and the actions are independent expectations: 1 @ 50 hl is refused, yet by then it
// has reported everything that 1 @ 50 does.
struct GrammarCase
{
    std::string line;
    bool result;
    std::string actions; // the trace joined with ", "
};

std::string join (const std::vector<std::string>& calls)
{
    std::string s;
    // The separator is left out only while the text is still empty, so a trace without calls joins
    // to "", which is what lines that trigger no action expect.
    for (auto& c : calls)
        s += (s.empty() ? "" : ", ") + c;
    return s;
}

// Device 1 is tried as the start of a range and, with no slash after it, taken as a single device.
// The level 50 goes through its two attempts in the same way.
const std::string oneAt50 = "onDeviceRangeStart 1, onDevice 1, onAt, onLevelDmx 50, onLevelPercent 50";
const std::string oneAtPlus10 = "onDeviceRangeStart 1, onDevice 1, onAt, onLevelPlus 43, onLevelDmx 10, onLevelPercent 10";

// Near-identical lines pin down the rules. Blanks may surround @ but not the slash of a range, nor
// split a sign from its level: 1/5 passes, while 1 / 5 stops after device 1. Words need no
// boundary, so in record cuelist 5 the front of cuelist first matches as the cue keyword; when no
// cue number follows, the grammar goes back to record and reaches the cuelist form later.
// 99999999999 does not fit an int and is refused before any action is heard.
const GrammarCase grammarCases[] = {
    { "", true, "" },
    { "   ", false, "" },
    { "1 @ 50", true, oneAt50 },
    { "1/5 @ FULL", true, "onDeviceRangeStart 1, onDeviceRangeEnd 5, onAt, onLevelFull" },
    { "1 / 5 @ 50", false, "onDeviceRangeStart 1, onDevice 1" },
    { "1 + 2 - 3/4 hl", true, "onDeviceRangeStart 1, onDevice 1, onSelectionPlus 43, onDeviceRangeStart 2, onDevice 2, "
                               "onSelectionMinus 45, onDeviceRangeStart 3, onDeviceRangeEnd 4, onHighlight" },
    { "1 @ +10", true, oneAtPlus10 },
    { "1 @ + 10", false, "onDeviceRangeStart 1, onDevice 1, onAt, onLevelPlus 43" },
    { "1 @ 128d", true, "onDeviceRangeStart 1, onDevice 1, onAt, onLevelDmx 128" },
    { "1 @ 128 d", false, "onDeviceRangeStart 1, onDevice 1, onAt, onLevelDmx 128, onLevelPercent 128" },
    { "1 @ +10%", false, oneAtPlus10 },
    { "-3 @ 50", true, "onDeviceRangeStart -3, onDevice -3, onAt, onLevelDmx 50, onLevelPercent 50" },
    { "1-3 @ 50", true, "onDeviceRangeStart 1, onDevice 1, onSelectionMinus 45, onDeviceRangeStart 3, onDevice 3, "
                         "onAt, onLevelDmx 50, onLevelPercent 50" },
    { "1 @ 50 hl", false, oneAt50 },
    { "1 FULL", false, "onDeviceRangeStart 1, onDevice 1" },
    { "2 on", true, "onDeviceRangeStart 2, onDevice 2, onLevelFull" },
    { "G 3 OFF", true, "onGroupKeyword, onGroupNumber 3, onLevelOff" },
    { "@ 50", false, "" },
    { "g \"front wash\" @ 50", true, "onGroupKeyword, onGroupName 'front wash', onAt, onLevelDmx 50, onLevelPercent 50" },
    { "g \"caf\xc3\xa9\" @ 50", false, "onGroupKeyword" },
    { "g \"\" @ 50", false, "onGroupKeyword" },
    { "record cuelist 5", true, "onRecordKeyword, onRecordKeyword, onCueKeyword, onRecordKeyword, onRecordKeyword, "
                                 "onCuelistKeyword, onCuelistNumber 5" },
    { "r c 7", true, "onRecordKeyword, onRecordKeyword, onCueKeyword, onCueNumber 7" },
    { "park 1:5", true, "onParkKeyword, onUniverse 1, onChannel 5, onParkKeyword, onUniverse 1, onChannel 5" },
    { "park 1:1/1:10", true, "onParkKeyword, onUniverse 1, onChannel 1, onChannelRange, onUniverse 1, onChannel 10" },
    { "park 1:1 / 1:10", false, "onParkKeyword, onUniverse 1, onChannel 1, onParkKeyword, onUniverse 1, onChannel 1" },
    { "park clear", true, "onParkKeyword, onParkKeyword, onParkKeyword, onParkClear" },
    { "patch 1/10 @ 2:1", true, "onPatchKeyword, onPatchDevice 1, onPatchKeyword, onPatchDeviceRangeStart 1, "
                                 "onPatchDeviceRangeEnd 10, onUniverse 2, onChannel 1" },
    { "fx \"Chase\" 1 0.5", true, "onFxKeyword, onEffectName 'Chase', onEffectParameter 1, onEffectParameter 0.5" },
    { "fx Chase", false, "onFxKeyword" },
    { "99999999999 @ 50", false, "" },
    { "  1 @ 50  ", true, oneAt50 },
    { "1 @ .5", true, "onDeviceRangeStart 1, onDevice 1, onAt, onLevelDmx 0.5, onLevelPercent 0.5" },
    // No word boundaries, any letter case, no blanks needed.
    { "g5@FULL", true, "onGroupKeyword, onGroupNumber 5, onAt, onLevelFull" },
    { "PaTcH 3@1:1", true, "onPatchKeyword, onPatchDevice 3, onUniverse 1, onChannel 1" },
    { "a cue 4", true, "onAddKeyword, onCueKeyword, onCueNumber 4" },
    { "unpark 2:1", true, "onUnparkKeyword, onUniverse 2, onChannel 1, onUnparkKeyword, onUniverse 2, onChannel 1" },
};
} // namespace

TEST (CommandGrammar, linesGiveTheirResultAndActionsInOrder)
{
    for (auto& c : grammarCases)
    {
        ActionTrace trace;
        // The grammar reports into the trace while parsing, so the trace is declared first and
        // outlives it. Both are new for each case, which keeps one line's calls out of the next
        // comparison.
        const CommandGrammar grammar (trace);
        EXPECT_EQ (grammar.parse (c.line), c.result) << c.line;
        // Compared for refused lines too, since the attempts made before the failure are part of
        // what the table fixes.
        EXPECT_EQ (join (trace.calls), c.actions) << c.line;
    }
}

TEST (CommandGrammar, oneGrammarParsesManyLinesWithoutCarryingAnythingOver)
{
    ActionTrace trace;
    const CommandGrammar grammar (trace);
    // This line fails after device 1 has already been reported, so the parser is left partway
    // through a command when the next line starts.
    EXPECT_FALSE (grammar.parse ("1 / 5 @ 50"));
    // The trace only grows; without this the second comparison would still begin with the refused
    // line's two device calls.
    trace.calls.clear();
    EXPECT_TRUE (grammar.parse ("1 @ 50"));
    EXPECT_EQ (join (trace.calls), oneAt50);
}
