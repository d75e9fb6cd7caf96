// The operator's manual's command lines, typed in the manual's order on the
// demo show with the shipped effects: each one runs without an error.
#include "app/MainWindowFixture.h"
#include "commandline/CmdText.h"
#include "database/EffectModel.h"
#include "database/EffectParameterModel.h"
#include "database/TweakModel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "mainwindow/MainWindow.h"

#include <regex>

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
