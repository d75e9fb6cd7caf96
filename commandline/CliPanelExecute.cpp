// The command executor: carries out the command that the parse actions
// recorded for the line on which Return was pressed.
#include "commandline/CliPanel.h"
#include "commandline/CommandWindows.h"
#include "app/ToolWindows.h"
#include "core/ModalLoops.h"
#include "database/PatchedFixtureModel.h"
#include "engine/DmxEngine.h"
#include "fixtures/PatchOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
void logError (const String& message, const String& value = {})
{
    logToConsole (TRANS (message).replace ("$1", value), true);
}

// A level or an effect acts on the device browser's selection: without one (or
// without the browser) it is refused, and told once.
bool refusedWithoutSelection()
{
    if (deviceBrowserHasSelection())
        return false;
    logError ("Error: no devices selected");
    return true;
}

int absoluteChannel (int universe, int channel)
{
    return (universe - 1) * channelsPerUniverse + (channel - 1);
}
} // namespace

bool CliPanel::execute (const String& text)
{
    // Every lookup is made afresh for the line that runs.
    lookups.clear();

    const auto windowsBefore = desktopWindowsBackToFront();
    const bool entryHadTheKeys = entry.hasKeyboardFocus (false);
    const ScopeGuard watchRaisedWindows { [&] { watchWindowsRaisedSince (windowsBefore, entryHadTheKeys); } };

    const bool parsed = parse (text);
    const auto note = rangeNote;
    if (! parsed)
    {
        if (command.kind != CommandKind::Select)
            logError ("Error: command '$1' not recognised", text);
        return false;
    }

    // Said once, by the box the main window's buttons show, before any window opens.
    if (needsShow (command.kind) && refusedWithoutShow())
        return false;

    const bool waits = needsProgrammer (command.kind) && programmerIsClosing();
    if (waits)
        runOnceProgrammerMayOpen (text, command, note);
    const bool result = ! waits && executeCommand();
    // What the line's ranges selected goes with a line that ran; a refusal (nothing
    // changed) is told alone.
    if (result && note.isNotEmpty())
        logToConsole (note, false);
    // A group the line selected stays in the browser (and so in the programmer's editors).
    if (! command.groupSelected)
        pushBrowserSelection (command.selectedDevices);
    lookups.clear();
    return result;
}

bool CliPanel::needsProgrammer (CommandKind kind)
{
    return kind == CommandKind::Level || kind == CommandKind::Fx;
}

bool CliPanel::needsShow (CommandKind kind)
{
    return kind != CommandKind::None && kind != CommandKind::Park && kind != CommandKind::Unpark
           && kind != CommandKind::Highlight;
}

void CliPanel::runOnceProgrammerMayOpen (const String& text, const ParsedCommand& line, const String& rangeNoteOfLine)
{
    // Queued behind the closed programmer's deletion (and the new one's opening, when asked for).
    auto run = [self = SafePointer<CliPanel> (this), text, line, rangeNoteOfLine] {
        if (self == nullptr)
            return;
        if (programmerIsClosing())
        {
            self->runOnceProgrammerMayOpen (text, line, rangeNoteOfLine);
            return;
        }
        const auto windowsBefore = desktopWindowsBackToFront();
        const bool entryHadTheKeys = self->entry.hasKeyboardFocus (false);
        // The line runs as typed, whatever is typed meanwhile.
        const auto typed = std::exchange (self->command, line);
        const bool done = self->executeCommand();
        self->command = typed;
        if (done)
        {
            if (rangeNoteOfLine.isNotEmpty())
                logToConsole (rangeNoteOfLine, false);
            logToConsole (text, false);
        }
        self->watchWindowsRaisedSince (windowsBefore, entryHadTheKeys);
    };
    if (isModalLoopRunning())
        afterModalLoops (std::move (run));
    else
        MessageManager::callAsync (std::move (run));
}

bool CliPanel::executeCommand()
{
    bool result = false;
    switch (command.kind)
    {
        case CommandKind::Level:     result = executeLevel(); break;
        case CommandKind::Highlight: result = executeHighlight(); break;
        case CommandKind::Fx:        result = executeEffect(); break;
        case CommandKind::Record:    result = executeRecord(); break;
        case CommandKind::Add:       result = executeAdd(); break;
        case CommandKind::Park:
        case CommandKind::Unpark:    result = executePark(); break;
        case CommandKind::Patch:     result = executePatch(); break;
        case CommandKind::Select:
        case CommandKind::None:      break;
    }
    return result;
}

namespace
{
// Device numbers as the command line writes them: runs as "first/last".
String deviceListText (std::vector<int> numbers)
{
    std::sort (numbers.begin(), numbers.end());
    StringArray parts;
    for (size_t i = 0; i < numbers.size();)
    {
        size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        parts.add (last == i ? String (numbers[i]) : String (numbers[i]) + "/" + String (numbers[last]));
        i = last + 1;
    }
    return parts.joinIntoString (", ");
}
} // namespace

bool CliPanel::openProgrammer()
{
    if (! toolWindowMayOpen (ToolWindowKind::programmer))
        return false;
    if (! openProgrammerForCommand())
    {
        logError ("Error: the programmer window could not be opened");
        return false;
    }
    return true;
}

bool CliPanel::executeLevel()
{
    if (! openProgrammer())
        return false;

    if (refusedWithoutSelection())
        return false;

    // Written so that a level that is not a number (nan) fails the test too.
    if (command.levelIsPercent && ! (command.level >= 0.0 && command.level <= 100.0))
    {
        logError ("Error: percentage level must be between 0% and 100%");
        return false;
    }

    if (! command.levelIsPercent && ! (command.level >= 0.0 && command.level <= 255.0))
    {
        logError ("Error: absolute level must be between 0 and 255");
        return false;
    }

    std::vector<int> withoutDimmer;
    const bool stored = programmerSetLevel (command.levelIsPercent, command.levelPlus, command.levelMinus,
                                            command.level, withoutDimmer);
    if (! withoutDimmer.empty())
        logToConsole (TRANS ("Devices without a dimmer were left as they are: $1").replace ("$1", deviceListText (withoutDimmer)));
    // A level the show refused was told by its box and console line, and is not echoed as done.
    return stored;
}

bool CliPanel::executeHighlight()
{
    // Carried out with or without a selection: the devices selected next light up.
    setHighlightMode (true);
    return true;
}

bool CliPanel::executeEffect()
{
    if (! openProgrammer())
        return false;

    // Refused here, before the programmer would refuse it with a box of its own.
    if (refusedWithoutSelection())
        return false;

    for (auto v : command.effectParameters)
        if (! std::isfinite (v))
        {
            logError ("Error: effect parameters must be numbers");
            return false;
        }

    // The name is a script's name, never a path out of the effects folder.
    if (command.effectName.containsAnyOf ("/\\") || command.effectName.contains (".."))
    {
        logError ("Error: effect '$1' not found", command.effectName);
        return false;
    }

    return programmerCreateEffect (command.effectName, command.effectParameters);
}

bool CliPanel::executeRecord()
{
    const bool browser = deviceBrowserIsOpen();
    const bool programmer = programmerIsOpen();
    const bool cuelists = cuelistEditorIsOpen();

    if (command.groupNumber != -1 && browser)   return recordBrowserSelectionAsGroup (command.groupNumber);
    if (command.groupName.isNotEmpty() && browser) return recordBrowserSelectionAsGroup (command.groupName);
    if (command.cueNumber != -1 && programmer)   return programmerSaveAsNewLook (command.cueNumber, false);
    if (command.cueName.isNotEmpty() && programmer) return programmerSaveAsNewLook (command.cueName, false);
    if (command.paletteNumber != -1 && programmer) return programmerSaveAsNewLook (command.paletteNumber, true);
    if (command.paletteName.isNotEmpty() && programmer) return programmerSaveAsNewLook (command.paletteName, true);
    if (command.cuelistNumber != -1 && cuelists)  return saveAsNewCuelist (command.cuelistNumber);
    if (command.cuelistName.isNotEmpty() && cuelists) return saveAsNewCuelist (command.cuelistName);
    return false;
}

bool CliPanel::executeAdd()
{
    if (! cuelistEditorIsOpen())
    {
        if (toolWindowMayOpen (ToolWindowKind::cuelist))
            openCuelistEditor();
        return false;
    }

    if (command.cueNumber != -1)
        return addCueToOpenCuelist (command.cueNumber);
    if (command.cueName.isNotEmpty())
        return addCueToOpenCuelist (command.cueName);
    return false;
}

bool CliPanel::checkAddress (int universe, int channel)
{
    return checkAddresses ({ { universe, channel } });
}

bool CliPanel::checkAddresses (std::initializer_list<std::pair<int, int>> addresses)
{
    for (auto& [universe, channel] : addresses)
        if (universe < 1 || universe > universeCount)
        {
            logError ("Error: universe number must be between 1 and $1", String (universeCount));
            return false;
        }

    for (auto& [universe, channel] : addresses)
        if (channel < 1 || channel > channelsPerUniverse)
        {
            logError ("Error: channel number must be between 1 and 512");
            return false;
        }

    return true;
}

bool CliPanel::executePark()
{
    auto* engine = DmxEngine::getInstance();
    const bool park = command.kind == CommandKind::Park;

    if (park && command.parkClear)
    {
        engine->cancelAllDirectControl();
        return true;
    }

    const bool range = command.channelRange;
    if (! (range ? checkAddresses ({ { command.universe, command.channel },
                                     { command.rangeEndUniverse, command.rangeEndChannel } })
                 : checkAddress (command.universe, command.channel)))
        return false;

    const auto first = absoluteChannel (command.universe, command.channel);
    const auto last = range ? absoluteChannel (command.rangeEndUniverse, command.rangeEndChannel) : first;

    for (auto c = first; c <= last; ++c)
    {
        if (park)
            engine->setDirectOverride (c, engine->getOutputValue (c));
        else
            engine->clearDirectOverride (c);
    }
    return true;
}

bool CliPanel::executePatch()
{
    if (! toolWindowMayOpen (ToolWindowKind::patch))
        return false;
    if (patchWindow == nullptr)
        if (auto* main = getToolWindowHost())
            main->openPatchWindow();

    if (! checkAddress (command.universe, command.channel))
        return false;

    const auto firstDevice = command.patchDevice;
    const auto lastDevice = command.patchDeviceRange ? command.patchLastDevice : firstDevice;
    if (firstDevice < 0 || lastDevice < 0)
    {
        logError ("Error: device numbers must not be negative");
        return false;
    }

    if (lastDevice < firstDevice)
        return true;

    // The whole range must fit below the last channel of the last universe.
    const auto start = absoluteChannel (command.universe, command.channel);
    if ((juce::int64) start + ((juce::int64) lastDevice - firstDevice) >= (juce::int64) universeCount * channelsPerUniverse)
    {
        logError ("Error: the devices do not fit before the end of universe $1", String (universeCount));
        return false;
    }

    // A device number names one fixture: the show refuses a second row for it.
    for (auto device = firstDevice; device <= lastDevice; ++device)
    {
        PatchedFixtureModel existing;
        existing.findByDeviceNumber (device);
        if (existing.getId() != 0)
        {
            logError ("Error: device $1 is already patched", String (device));
            return false;
        }
    }

    return patchGenericDimmers (firstDevice, lastDevice, command.universe - 1, command.channel - 1);
}
