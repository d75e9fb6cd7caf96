// The operator's manual's command lines, typed in the manual's order on the
// demo show with the shipped effects: each one runs without an error. Its OSC
// table is the address space the program reads.
#include "app/MainWindowFixture.h"
#include "commandline/CmdText.h"
#include "database/EffectModel.h"
#include "database/EffectParameterModel.h"
#include "database/TweakModel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "mainwindow/MainWindow.h"
#include "triggers/OscControlMessage.h"

#include <regex>
#include <set>
#include <sstream>

namespace
{
// Every literal of the manual that begins as a typed command does: a device
// number or a command word followed by more. What the manual types after a
// selection (``@ 50``, ``OFF``, ``hl``) follows a selection of the demo's pars.
// Syntax lines with a placeholder ("...") are left out.
juce::StringArray manualCommandLines()
{
    const auto text = juce::File (LUMETRA_MANUAL_FILE).loadFileAsString().toStdString();
    const std::regex literal ("``([^`]+)``");
    const std::regex command (R"(^(\d+([ /+@-].*)?|(fx|record|rec|r|add|a|park|unpark|patch|group|grp|g) .+)$)",
                              std::regex::icase);
    const std::regex afterSelection (R"(^(@ .+|ON|OFF|highlight|hl)$)");
    juce::StringArray lines;
    for (std::sregex_iterator it (text.begin(), text.end(), literal), end; it != end; ++it)
    {
        const auto line = (*it)[1].str();
        if (line.find ("...") != std::string::npos)
            continue;
        if (std::regex_match (line, command))
            lines.add (juce::String (line));
        else if (std::regex_match (line, afterSelection))
            lines.add ("1/4 " + juce::String (line));
    }
    return lines;
}

struct ManualExamples : MainWindowFixture
{
    ManualExamples()
    {
        registerToolWindowMakers();
        const auto demo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Demo.lsf");
        EXPECT_TRUE (demo.copyFileTo (show));
        createWindow();
        EXPECT_TRUE (window().openShow (show)); // opens the device browser, which the main window owns
        EXPECT_NE (getDevicesWindow(), nullptr);
        dialogs->clear();
    }

    ~ManualExamples() override { highlightMode = false; }

    // Runs the line as Return does; returns what it logged.
    juce::String enter (const juce::String& line)
    {
        auto& panel = window().getConsolePanel();
        panel.timerCallback();
        const auto before = consoleText();
        panel.getEntryField().setText (line, false);
        panel.getEntryField().returnPressed();
        panel.timerCallback();
        return consoleText().substring (before.length());
    }

    // The patch window is never open beside the programmer, the cue list editor and show
    // control, as the manual says: before a line of the other side the operator closes
    // that side's windows with their buttons.
    void closeTheWindowsThatExclude (const juce::String& line)
    {
        const bool patch = line.startsWithIgnoreCase ("patch ");
        const auto others = patch ? std::vector<ToolWindowKind> { ToolWindowKind::programmer, ToolWindowKind::cuelist,
                                                                  ToolWindowKind::showControl }
                                  : std::vector<ToolWindowKind> { ToolWindowKind::patch };
        for (auto kind : others)
        {
            if (getToolWindow (kind) == nullptr)
                continue;
            dialogs->clear();
            dialogs->answer (2); // "No" to saving the cue or cue list the lines left edited
            window().getButton (kind).setToggleState (false, juce::sendNotificationSync);
            EXPECT_EQ (getToolWindow (kind), nullptr) << titles().joinIntoString (" | ");
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([kind] { return ! isToolWindowClosing (kind); }));
        }
        dialogs->clear();
    }

    juce::File show = folder.file ("Demo.lsf");
};
} // namespace

TEST_F (ManualExamples, everyCommandLineOfTheManualRunsOnTheDemoShow)
{
    const auto lines = manualCommandLines();
    ASSERT_GE (lines.size(), 20) << lines.joinIntoString (" | ");
    int effects = 0;
    for (auto& line : lines)
    {
        // A line that acts on the selection (an effect, highlight, record group) finds the
        // demo's devices selected, as the operator selects before typing it.
        closeTheWindowsThatExclude (line);
        getDevicesWindow()->setSelectedDeviceNumbers ({ 1, 2, 3, 4, 5 }, false, false);
        const auto logged = enter (line);
        EXPECT_FALSE (logged.contains ("Error")) << line << ": " << logged;
        EXPECT_EQ (dialogs->count(), 0u) << line << ": " << dialogs->boxes().back().text;
        dialogs->clear();

        if (line.startsWithIgnoreCase ("fx "))
        {
            ++effects;
            // Typed values go to the effect's value parameters in order: past the title
            // that every shipped effect opens with.
            auto q = HalvixDatabase::getInstance()->execQuery (
                "SELECT TweakID FROM Effects ORDER BY EffectID DESC LIMIT 1");
            ASSERT_FALSE (q.eof()) << line;
            juce::StringArray stored;
            for (auto& p : TweakModel (q.getIntField (0)).getEffect().getParameters())
                stored.add (p.getStringColumn ("ParamValue"));
            const auto typed = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("\" ", false, false), " ", "");
            for (int i = 0; i < typed.size(); ++i)
                EXPECT_EQ (stored[i + 1], typed[i]) << line << ": " << stored.joinIntoString ("|");
        }
    }
    EXPECT_GE (effects, 1);
}

// The manual's OSC table is the address space the program reads: each address it lists is read
// as what the program does with it, and every such thing is listed once. OSC does nothing else.
TEST (ManualOsc, theAddressTableIsWhatTheProgramReads)
{
    const auto text = juce::File (LUMETRA_MANUAL_FILE).loadFileAsString().toStdString();
    // A row: the address literal, its element numbers in italics, then what it does.
    const std::regex row (R"(^``(/sc/[a-z/]+)``(\\ \*([a-z/]+)\*)? +\S)");
    std::set<OscControlMessage::Kind> kinds;
    int rows = 0;
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
    {
        std::smatch m;
        if (! std::regex_search (line, m, row))
            continue;
        ++rows;
        // Page 1, then row 2, column 3 (or fader 2).
        juce::String address (m[1].str());
        const int numbers = m[3].matched ? juce::StringArray::fromTokens (m[3].str(), "/", "").size() : 0;
        for (int i = 1; i <= numbers; ++i)
            address << (address.endsWithChar ('/') ? "" : "/") << i;
        SCOPED_TRACE (address);
        const auto parsed = OscControlMessage::parse (juce::OSCMessage (juce::OSCAddressPattern (address), 1.0f));
        EXPECT_NE (parsed.kind, OscControlMessage::Kind::none);
        EXPECT_TRUE (kinds.insert (parsed.kind).second) << "listed twice";
        if (numbers > 0)
        {
            EXPECT_EQ (parsed.page, 1);
        }
    }
    EXPECT_EQ (rows, 13);
    EXPECT_EQ (kinds.size(), (size_t) OscControlMessage::Kind::snapshotRun);
}
