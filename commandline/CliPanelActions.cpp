// The parse actions of the command-line panel: they fill the command record,
// check named and numbered show objects, select devices live and set hints.
#include "commandline/CliPanel.h"
#include "commandline/CommandWindows.h"
#include "database/CuelistModel.h"
#include "database/GroupModel.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"

namespace
{
// Messages are translated whole before "$1" is filled in.
void logError (const String& message, const String& value = {})
{
    // Callers that build the text from an object word do so before this call, so each kind has its
    // own whole sentence as translation key, such as "Error: cue number $1 already exists." Only
    // the value stays out of the key.
    logToConsole (TRANS (message).replace ("$1", value), true);
}

bool showIsOpen()
{
    auto* database = HalvixDatabase::getInstance();
    return database->isOpen();
}

const char* objectWord (int kind)
{
    // Indexed by the integer value of ObjectKind, so the words must stay in the order of that
    // enum.
    static const char* const words[] = { "cuelist", "palette", "cue", "group" };
    return words[kind];
}
} // namespace

bool CliPanel::parse (const String& text)
{
    // Only the part of the record that any line can fill is reset here. The level signs, object
    // numbers, addresses and effect parameters keep their old values until the action of a keyword
    // or device clears them.
    command.kind = CommandKind::None;
    command.addToSelection = true;
    command.selectedDevices.clear();
    command.groupSelected = false;
    rangeNote.clear();
    // The actions run while the grammar matches, so a line that fails may still have filled the
    // record. execute() uses this: a failed line whose kind is Select logs no error.
    return grammar.parse (text.toStdString());
}

// ---- object lookups

int CliPanel::findObject (ObjectKind kind, int number, const String& name)
{
    const bool byName = name.isNotEmpty();
    // The mark after the kind keeps names and numbers apart: palette number 5 gives 1#5, a palette
    // named 5 gives 1"5. Object keys start with a digit, so they cannot meet the device bound keys
    // kept in the same map.
    const auto key = String ((int) kind) + (byName ? "\"" + name : "#" + String (number));
    if (auto it = lookups.find (key); it != lookups.end())
        return it->second;

    int id = 0;
    if (showIsOpen())
    {
        switch (kind)
        {
            case ObjectKind::cuelist:
            {
                CuelistModel m;
                if (byName ? m.findByName (name) : m.findByNumber (number))
                    id = m.getId();
                break;
            }
            case ObjectKind::palette:
            case ObjectKind::cue:
            {
                // Palettes and cues share one model and are told apart by the flag alone.
                LookModel m;
                const bool isPalette = kind == ObjectKind::palette;
                if (byName ? m.findByName (name, isPalette) : m.findByNumber (number, isPalette))
                    id = m.getId();
                break;
            }
            case ObjectKind::group:
            {
                GroupModel m;
                // The number search asks for library groups only, while the name search does not,
                // which is why lookUpName() tests the group it gets.
                if (byName ? m.findByName (name) : m.findLibraryGroupByNumber (number))
                    id = m.getId();
                break;
            }
        }
    }

    // A miss is kept as 0 too, so an unknown object is searched for once and not again at each key
    // typed.
    lookups[key] = id;
    return id;
}

void CliPanel::lookUpNumber (ObjectKind kind, int number)
{
    // Without a show nothing is looked up: the command says so once when it runs.
    if (! showIsOpen())
        return;
    const auto id = findObject (kind, number, {});
    const auto word = String (objectWord ((int) kind));

    // Recording turns the test round: the object must not exist yet. For a free cue 5 the record
    // gets cueNumber 5; if cue 5 exists, the number stays at the -1 set by onRecordKeyword(), and
    // executeRecord() finds no cue to save.
    if (command.kind == CommandKind::Record)
    {
        if (id != 0)
            logError ("Error: " + word + " number $1 already exists.", String (number));
        else
            objectFound (kind, 0, number, {});
    }
    else if (id == 0)
        logError ("Error: " + word + " number $1 not recognised.", String (number));
    else
        objectFound (kind, id, number, {});
}

void CliPanel::lookUpName (ObjectKind kind, const String& name)
{
    if (! showIsOpen())
        return;
    auto id = findObject (kind, -1, name);
    const auto word = String (objectWord ((int) kind));

    if (command.kind == CommandKind::Record)
    {
        if (id != 0)
            logError ("Error: " + word + " name $1 already exists.", name);
        else
            objectFound (kind, 0, -1, name);
        // Leaving here skips the library test below, so when recording, a group found by this name
        // counts as taken whatever its sort.
        return;
    }

    // A name selects library groups only, never the private group of a tweak.
    if (kind == ObjectKind::group && id != 0 && GroupModel (id).isLibraryGroup() != 1)
        id = 0;

    if (id == 0)
        logError ("Error: " + word + " name $1 not recognised.", name);
    else
        objectFound (kind, id, -1, name);
}

void CliPanel::objectFound (ObjectKind kind, int rowId, int number, const String& name)
{
    // Fills either the number or the name and leaves the other as it was reset. executeRecord()
    // and executeAdd() test the number first.
    const auto store = [&] (int& numberField, String& nameField)
    {
        if (name.isEmpty())
            numberField = number;
        else
            nameField = name;
    };

    switch (kind)
    {
        case ObjectKind::cuelist: store (command.cuelistNumber, command.cuelistName); break;
        case ObjectKind::palette: store (command.paletteNumber, command.paletteName); break;
        case ObjectKind::cue:     store (command.cueNumber, command.cueName); break;
        case ObjectKind::group:
            if (command.kind == CommandKind::Record)
            {
                store (command.groupNumber, command.groupName);
            }
            else
            {
                // Outside recording a group is selected at once, while the line is still being
                // typed. The groupSelected flag stops execute() from pushing the line's device
                // list over that selection afterwards.
                command.kind = CommandKind::Select;
                command.groupSelected = true;
                selectBrowserGroup (rowId);
            }
            break;
    }
}

void CliPanel::onGroupKeyword (const std::string&)
{
    setStatus (TRANS ("[GROUP] Enter group number, or name in quotes"));
    // parse() does not clear the signs, so each keyword or device that starts a selection does.
    // Otherwise a plus from an earlier line would make a later plain level relative.
    command.levelPlus = command.levelMinus = false;
}

void CliPanel::onCueKeyword (const std::string&)
{
    setStatus (TRANS ("[CUE] Enter cue number, or name in quotes"));
    command.levelPlus = command.levelMinus = false;
}

void CliPanel::onPaletteKeyword (const std::string&)
{
    setStatus (TRANS ("[PALETTE] Enter palette number, or name in quotes"));
    command.levelPlus = command.levelMinus = false;
}

void CliPanel::onCuelistKeyword (const std::string&)
{
    setStatus (TRANS ("[CUELIST] Enter cuelist number, or name in quotes"));
    command.levelPlus = command.levelMinus = false;
}

void CliPanel::onGroupNumber (const int& n)          { lookUpNumber (ObjectKind::group, n); }
// The grammar works on the UTF-8 bytes that parse() passed in, so names must be decoded as UTF-8
// or accented letters would be lost.
void CliPanel::onGroupName (const std::string& s)    { lookUpName (ObjectKind::group, String::fromUTF8 (s.c_str())); }
void CliPanel::onCueNumber (const int& n)            { lookUpNumber (ObjectKind::cue, n); }
void CliPanel::onCueName (const std::string& s)      { lookUpName (ObjectKind::cue, String::fromUTF8 (s.c_str())); }
void CliPanel::onPaletteNumber (const int& n)        { lookUpNumber (ObjectKind::palette, n); }
void CliPanel::onPaletteName (const std::string& s)  { lookUpName (ObjectKind::palette, String::fromUTF8 (s.c_str())); }
void CliPanel::onCuelistNumber (const int& n)        { lookUpNumber (ObjectKind::cuelist, n); }
void CliPanel::onCuelistName (const std::string& s)  { lookUpName (ObjectKind::cuelist, String::fromUTF8 (s.c_str())); }

// ---- device selection

bool CliPanel::patchedDeviceBounds (int& lowest, int& highest)
{
    const String lowKey ("devices-low"), highKey ("devices-high");
    // Both keys are written together, so testing one is enough.
    if (lookups.count (highKey) == 0)
    {
        // With low above high the final comparison returns false, and no separate flag is needed
        // for an empty patch.
        int low = 1, high = 0; // none patched
        if (showIsOpen())
        {
            const auto all = PatchedFixtureModel::getAll ("DeviceNumber");
            if (! all.empty())
            {
                // Taking the first and last row relies on the rows being sorted by device number,
                // as requested from getAll().
                low = all.front().getDeviceNumber();
                high = all.back().getDeviceNumber();
            }
        }
        lookups[lowKey] = low;
        lookups[highKey] = high;
    }
    lowest = lookups[lowKey];
    highest = lookups[highKey];
    return lowest <= highest;
}

void CliPanel::addOrRemoveDevice (int n)
{
    auto& list = command.selectedDevices;
    // Taking out a number that is not in the list changes nothing. For example, 1/5 - 3 leaves 1,
    // 2, 4, 5.
    if (command.addToSelection)
        list.push_back (n);
    else if (auto it = std::find (list.begin(), list.end(), n); it != list.end())
        list.erase (it);
}

void CliPanel::onDevice (const int& n)
{
    setStatus (TRANS ("Select devices (e.g. 1/20 + 30/35 +234 - 4/6 - 6)"));
    command.levelPlus = command.levelMinus = false;
    // A single number goes in as typed, without the limit to patched numbers that ranges get.
    addOrRemoveDevice (n);
    command.kind = CommandKind::Select;
    pushBrowserSelection (command.selectedDevices);
}

void CliPanel::onDeviceRangeStart (const int& n)
{
    setStatus (TRANS ("Select devices (e.g. 1/20 + 30/35 +234 - 4/6 - 6)"));
    command.levelPlus = command.levelMinus = false;
    // Nothing is selected until the end of the range arrives.
    command.rangeStart = n;
}

void CliPanel::onDeviceRangeEnd (const int& last)
{
    // A range walks only the numbers that patched devices can have, so a
    // range typed far past the rig answers at once.
    int lowest = 0, highest = 0;
    const bool anyPatched = patchedDeviceBounds (lowest, highest);

    // Told once, when the line runs (the line is parsed again at every key typed): the range
    // is carried out as cut, so this is no error.
    if (last > highest && last >= command.rangeStart)
    {
        // The empty patch must be tested first, since highest is then 0 and the next branch would
        // name a last device 0.
        if (! anyPatched)
            rangeNote = TRANS ("No device is patched: the range selects none");
        else if (command.rangeStart > highest)
            rangeNote = TRANS ("Device range begins past the last device ($1): it selects none").replace ("$1", String (highest));
        else
            rangeNote = TRANS ("Device range cut at the last device ($1)").replace ("$1", String (highest));
    }

    // With devices 10 to 50 patched, 40/99 walks 40 to 50, 1/12 walks 10 to 12, and 60/99 walks
    // none. A range typed backwards also selects none, without a note. Unpatched numbers in gaps
    // between the bounds are still included.
    if (anyPatched)
        for (auto n = jmax (command.rangeStart, lowest); n <= jmin (last, highest); ++n)
            addOrRemoveDevice (n);

    command.kind = CommandKind::Select;
    pushBrowserSelection (command.selectedDevices);
}

// A sign holds for every device and range after it until the other sign comes; parse() starts each
// line with plus.
void CliPanel::onSelectionPlus (const int&)  { command.addToSelection = true; }
void CliPanel::onSelectionMinus (const int&) { command.addToSelection = false; }

// ---- levels

void CliPanel::onAt (const char& c)
{
    if (c != '@')
        return;
    setStatus (TRANS ("Enter a level e.g. 50 / 0.5 / 128d / +10% / -20 / FULL"));
    // Replaces Select, but devices named earlier in the line have already been pushed to the
    // browser, and that selection is what executeLevel() works on.
    command.kind = CommandKind::Level;
}

void CliPanel::onLevelPercent (const double& v)
{
    command.levelIsPercent = true;
    // Both limits are excluded, so 1 means 1 % and not full. Values outside 0 to 100 pass through
    // here and are refused by executeLevel().
    command.level = (v > 0.0 && v < 1.0) ? v * 100.0 : v; // 0.5 is a fraction: 50 %
}

void CliPanel::onLevelDmx (const double& v)
{
    command.levelIsPercent = false;
    command.level = v;
}

// The sign is kept apart from the value: for -20 the level is 20 with levelMinus set, because
// executeLevel() refuses negative levels.
void CliPanel::onLevelPlus (const int&)  { command.levelPlus = true; command.levelMinus = false; }
void CliPanel::onLevelMinus (const int&) { command.levelMinus = true; command.levelPlus = false; }

void CliPanel::onLevelFull()
{
    // Sets the kind itself, so it does not depend on onAt() having run.
    command.kind = CommandKind::Level;
    command.levelIsPercent = true;
    command.level = 100.0;
}

void CliPanel::onLevelOff()
{
    command.kind = CommandKind::Level;
    command.levelIsPercent = true;
    command.level = 0.0;
}

void CliPanel::onHighlight() { command.kind = CommandKind::Highlight; }

// ---- record and add

void CliPanel::resetObjects (CommandKind newKind)
{
    // The kind must be set before a number or name arrives, because the lookups read it to decide
    // whether the object must be new or must exist. The value -1 and an empty name mean not given.
    command.kind = newKind;
    command.groupNumber = command.cueNumber = command.paletteNumber = command.cuelistNumber = -1;
    command.groupName.clear();
    command.cueName.clear();
    command.paletteName.clear();
    command.cuelistName.clear();
}

void CliPanel::onRecordKeyword()
{
    setStatus (TRANS ("[RECORD] Enter group|cue|palette|cuelist"));
    resetObjects (CommandKind::Record);
}

void CliPanel::onAddKeyword()
{
    setStatus (TRANS ("[ADD] Enter 'cue' and name/number"));
    resetObjects (CommandKind::Add);
}

// ---- park, unpark and patch

void CliPanel::onUniverse (const int& u) { (command.channelRange ? command.rangeEndUniverse : command.universe) = u; }
// Once the range mark has been seen, addresses go to the end fields: 1:20/1:30 stores 1 and 20 as
// the start, then 1 and 30 as the end.
void CliPanel::onChannel (const int& c)  { (command.channelRange ? command.rangeEndChannel : command.channel) = c; }
void CliPanel::onChannelRange()          { command.channelRange = true; }

void CliPanel::onParkKeyword()
{
    setStatus (TRANS ("[PARK} Enter DMX channel (1:115), range (0:20/0:30) or 'CLEAR'"));
    command.kind = CommandKind::Park;
    // A range flag left from an earlier parse would send the first address to the end fields.
    command.channelRange = command.parkClear = false;
    // The address check refuses -1, so a line without a complete address parks nothing.
    command.universe = command.channel = command.rangeEndUniverse = command.rangeEndChannel = -1;
}

void CliPanel::onUnparkKeyword()
{
    setStatus (TRANS ("[UNPARK} Enter DMX channel (1:115) or range (0:20/0:30)"));
    command.kind = CommandKind::Unpark;
    command.channelRange = command.parkClear = false;
    command.universe = command.channel = command.rangeEndUniverse = command.rangeEndChannel = -1;
}

void CliPanel::onParkClear()
{
    setStatus (TRANS ("[PARK] About to unpark all channels! Press enter to confirm..."));
    // Only noted here; executePark() does the clearing on Return and tests this flag before any
    // address.
    command.parkClear = true;
}

void CliPanel::onPatchKeyword()
{
    setStatus (TRANS ("[PATCH] Enter device (e.g. 23) or device range (e.g. 10/20)"));
    command.kind = CommandKind::Patch;
    // executePatch() refuses negative numbers, so a missing device is caught there.
    command.patchDevice = command.patchLastDevice = -1;
    command.patchDeviceRange = false;
    command.channelRange = false;
    command.universe = command.channel = command.rangeEndUniverse = command.rangeEndChannel = -1;
}

void CliPanel::onPatchDevice (const int& n) { command.patchDevice = n; }

void CliPanel::onPatchDeviceRangeStart (const int& n)
{
    command.patchDevice = n;
    // Tells executePatch() to read the last device from patchLastDevice; without it the single
    // device serves as both ends.
    command.patchDeviceRange = true;
}

void CliPanel::onPatchDeviceRangeEnd (const int& n) { command.patchLastDevice = n; }

// ---- effects

void CliPanel::onFxKeyword()
{
    setStatus (TRANS ("Enter effect name in quotes"));
    command.kind = CommandKind::Fx;
    command.effectName.clear();
    // Parameters are appended and the line is parsed again as it is typed, so without this they
    // would pile up.
    command.effectParameters.clear();
}

void CliPanel::onEffectName (const std::string& name) { command.effectName = String::fromUTF8 (name.c_str()); }

// Kept in the order typed; executeEffect() refuses the line if one is not finite.
void CliPanel::onEffectParameter (const double& v) { command.effectParameters.push_back ((float) v); }
