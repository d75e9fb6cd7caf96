// The programmer's tweaks: reading an attribute's values back from the
// programmer's layer, recording them into the tweak of the device browser's
// selection, dimmer levels, and effects.
#include "editors/ProgrammerPanel.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/AttributePanel.h"
#include "editors/DevicesWindow.h"
#include "editors/FxStrip.h"
#include "editors/LeftTabbedArea.h"
#include "editors/RightPanel.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/scripting/PythonEngine.h"
#include "engine/scripting/PythonParam.h"
#include "triggers/PendraComms.h"
#include "fixtures/FixtureProxy.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
int readLayer (const DmxEngineLayer* layer, const AttributeProxy& attribute, int offset)
{
    if (layer == nullptr || attribute.universe < 0 || attribute.startChannel < 0 || offset < 0)
        return 0;
    return layer->getStaticValueAt (attribute.universe, attribute.startChannel + offset);
}

// A fixture's only coarse dimmer is stored as -1, which replays on each device's own dimmer.
// So is every fixture's dimmer in a selection of several fixture modes, where an offset
// would replay on other fixtures' channels.
// mixedModes is asked only when it decides: it looks at the whole selection.
template <typename MixedModes>
int channelIdentifier (const SimpleProxy& proxy, MixedModes&& mixedModes)
{
    if (proxy.fixture != nullptr
        && ((proxy.category == AttributeCategory::dimmer && proxy.fixture->singleDimmer)
            || (&proxy == proxy.fixture->dimmer && mixedModes())))
        return -1;
    return proxy.getChannelOffset();
}

// A plain attribute's one identifier and level in source.
template <typename MixedModes>
std::pair<int, int> plainChannelValue (const DmxEngineLayer* source, const SimpleProxy& plain, MixedModes&& mixedModes)
{
    return { channelIdentifier (plain, mixedModes), readLayer (source, plain, plain.getChannelOffset()) };
}
} // namespace

bool ProgrammerPanel::selectionMixesFixtureModes() const
{
    const auto fixtures = attributePanel->getFixtures();
    return std::any_of (fixtures.begin(), fixtures.end(),
                        [&] (const FixtureProxy* f) { return f->fixtureModeId != fixtures.front()->fixtureModeId; });
}

std::vector<std::pair<int, int>> ProgrammerPanel::getAttributeChannelValues (AttributeProxy* attribute) const
{
    return getAttributeChannelValues (attribute, layer);
}

std::vector<std::pair<int, int>> ProgrammerPanel::getAttributeChannelValues (AttributeProxy* attribute,
                                                                             const DmxEngineLayer* source) const
{
    std::vector<std::pair<int, int>> pairs;
    auto add = [&] (int identifier, int offset) { pairs.emplace_back (identifier, readLayer (source, *attribute, offset)); };

    if (auto* rgb = dynamic_cast<RgbProxy*> (attribute))
    {
        using C = ScriptAttribute;
        auto offsetOf = [rgb] (C::Colour c) { return rgb->offsets[(size_t) c]; };
        auto present = [rgb] (std::initializer_list<C::Colour> list) {
            for (auto c : list)
                if (! rgb->isPresent (c))
                    return false;
            return true;
        };
        auto addColours = [&] (std::initializer_list<C::Colour> list) {
            for (auto c : list)
                add (offsetOf (c), offsetOf (c));
        };
        if (present ({ C::red, C::green, C::blue }))
            addColours ({ C::red, C::green, C::blue });
        if (rgb->isPresent (C::amber))
            addColours ({ C::amber });
        if (rgb->isPresent (C::white))
            addColours ({ C::white });
        if (present ({ C::cyan, C::magenta, C::yellow }))
            addColours ({ C::cyan, C::magenta, C::yellow });
    }
    else if (auto* position = dynamic_cast<PanTiltProxy*> (attribute))
    {
        add (position->pan, position->pan);
        add (position->tilt, position->tilt);
        if (position->hasFine)
        {
            add (position->panFine, position->panFine);
            add (position->tiltFine, position->tiltFine);
        }
    }
    else if (auto* stepped = dynamic_cast<EnumProxy*> (attribute))
    {
        add (stepped->getChannelOffset(), stepped->getChannelOffset());
    }
    else if (auto* plain = dynamic_cast<SimpleProxy*> (attribute))
    {
        pairs.push_back (plainChannelValue (source, *plain, [this] { return selectionMixesFixtureModes(); }));
    }
    return pairs;
}

namespace
{
// The channels, counted from the fixture's first, that tweak channel identifiers set on
// a fixture: -1 is its dimmer.
std::set<int> channelsOn (const FixtureProxy& fixture, const std::vector<int>& identifiers)
{
    std::set<int> channels;
    for (int identifier : identifiers)
        if (identifier != -1)
            channels.insert (identifier);
        else if (fixture.dimmer != nullptr)
            channels.insert (fixture.dimmer->getChannelOffset());
    return channels;
}

// Whether a tweak that replays after the edited one sets, on a fixture of the selection,
// one of the channels just recorded: an effect may set any of them.
bool overridesOnSelection (const TweakModel& later, const std::vector<FixtureProxy*>& selection,
                           const std::vector<int>& recorded)
{
    const auto devices = later.getGroup().getDeviceNumbers();
    std::vector<int> laterIdentifiers;
    for (auto& value : later.getChannelValues())
        laterIdentifiers.push_back (value.channel);
    for (const auto* fixture : selection)
    {
        if (std::find (devices.begin(), devices.end(), fixture->deviceNumber) == devices.end())
            continue;
        if (later.hasEffect())
            return true;
        const auto mine = channelsOn (*fixture, recorded);
        const auto theirs = channelsOn (*fixture, laterIdentifiers);
        if (std::any_of (mine.begin(), mine.end(), [&] (int c) { return theirs.count (c) != 0; }))
            return true;
    }
    return false;
}
} // namespace

TweakModel ProgrammerPanel::findTweakOfSelection() const
{
    auto* window = getDevicesWindow();
    if (window == nullptr || workingLookId == -1)
        return TweakModel (0);
    return LookModel (workingLookId).findTweak (window->currentGroupId, window->getSelectedDeviceNumbers());
}

std::vector<TweakModel> ProgrammerPanel::findTweaksOfSelection() const
{
    auto* window = getDevicesWindow();
    if (window == nullptr || workingLookId == -1)
        return {};
    return LookModel (workingLookId).findTweaksOfEdits (window->currentGroupId, window->getSelectedDeviceNumbers());
}

// Tweaks replay in order, the later over the earlier. An edit must end up after every
// tweak that would override what it just set, so the stage shows it and a recorded cue
// replays it. A tweak holding nothing else moves there; one holding other values stays
// where it is (later tweaks may override those) and gives the edited ones to a new last tweak.
TweakModel ProgrammerPanel::placeEditAfterOverrides (TweakModel tweak, const std::vector<int>& recorded)
{
    const auto tweaks = LookModel (workingLookId).getTweaks();
    auto at = std::find_if (tweaks.begin(), tweaks.end(), [&] (const TweakModel& t) { return t.getId() == tweak.getId(); });
    if (at == tweaks.end())
        return tweak;
    const auto devices = tweak.getGroup().getDeviceNumbers();
    std::vector<FixtureProxy*> selection;
    for (auto* fixture : attributePanel->getFixtures())
        if (std::find (devices.begin(), devices.end(), fixture->deviceNumber) != devices.end())
            selection.push_back (fixture);
    if (std::none_of (std::next (at), tweaks.end(),
                      [&] (const TweakModel& later) { return overridesOnSelection (later, selection, recorded); }))
        return tweak;

    const auto values = tweak.getChannelValues();
    if (std::all_of (values.begin(), values.end(), [&] (const TweakModel::ChannelValue& v) {
            return std::find (recorded.begin(), recorded.end(), v.channel) != recorded.end();
        }))
    {
        tweak.setSortPosition ((int) tweaks.size());
        return tweak;
    }
    for (int channel : recorded)
        tweak.removeAttributeValue (channel);
    return TweakModel (0);
}

void ProgrammerPanel::recordAttributeTweak (AttributeProxy* attribute)
{
    auto* window = getDevicesWindow();
    if (window == nullptr || attribute == nullptr)
        return;
    recordTweakValues (window->currentGroupId, window->getSelectedDeviceNumbers(), getAttributeChannelValues (attribute));
}

void ProgrammerPanel::recordTweakValues (int groupId, const std::vector<int>& devices,
                                         const std::vector<std::pair<int, int>>& values,
                                         const std::vector<int>& differingDevices)
{
    // A tweak of no device lights nothing and replays nothing: without a selection nothing is recorded.
    if (devices.empty())
        return;
    std::vector<int> recorded;
    for (auto& value : values)
        recorded.push_back (value.first);
    // A relative level's other levels go to tweaks of their own, never into a tweak that a
    // selection of those devices made: a release of this selection takes them back whole.
    const bool own = differingDevices.empty();
    const auto madeFor = own ? String() : LookModel::selectionKey (groupId, devices);
    auto tweak = own ? LookModel (workingLookId).findTweak (groupId, devices)
                     : LookModel (workingLookId).findTweak (-1, differingDevices, madeFor);
    if (tweak.getId() > 0)
        tweak = placeEditAfterOverrides (tweak, recorded);
    if (tweak.getId() <= 0)
    {
        tweak = TweakModel();
        tweak.create (workingLookId, own ? groupId : -1, -1);
        if (! own)
        {
            tweak.addGroupDevices (differingDevices);
            tweak.setMadeFor (madeFor);
        }
        else if (groupId == -1)
        {
            tweak.addGroupDevices (devices);
        }
    }
    for (auto [channel, value] : values)
        tweak.setAttributeValue (channel, value);
    dropOverriddenValues (groupId, devices, tweak, recorded);
}

void ProgrammerPanel::dropOverriddenValues (int groupId, const std::vector<int>& devices, const TweakModel& written,
                                            const std::vector<int>& recorded)
{
    auto sorted = [] (std::vector<int> numbers) {
        std::sort (numbers.begin(), numbers.end());
        return numbers;
    };
    const auto covered = sorted (written.getGroup().getDeviceNumbers());
    for (auto& earlier : LookModel (workingLookId).findTweaksOfEdits (groupId, devices))
    {
        if (earlier.getId() == written.getId())
            break; // later tweaks replay over it
        const auto theirs = sorted (earlier.getGroup().getDeviceNumbers());
        if (! std::includes (covered.begin(), covered.end(), theirs.begin(), theirs.end()))
            continue;
        for (int channel : recorded)
            if (earlier.hasAttributeValue (channel) && earlier.removeAttributeValue (channel))
                break; // the emptied tweak is gone
    }
}

bool ProgrammerPanel::hasAttributeTweak (AttributeProxy* attribute) const
{
    if (attribute == nullptr)
        return false;
    const auto pairs = getAttributeChannelValues (attribute);
    if (pairs.empty())
        return false;
    if (selectionTweakChannels)
        return selectionTweakChannels->count (pairs.front().first) != 0;
    const auto tweaks = findTweaksOfSelection();
    return std::any_of (tweaks.begin(), tweaks.end(),
                        [&] (const TweakModel& t) { return t.hasAttributeValue (pairs.front().first); });
}

ProgrammerPanel::ScopedSelectionTweaks::ScopedSelectionTweaks (const ProgrammerPanel& panel) : owner (panel)
{
    if (owner.selectionTweakChannels)
        return;
    outermost = true;
    std::set<int> channels;
    for (auto& tweak : owner.findTweaksOfSelection())
        for (int channel : tweak.getValueChannels())
            channels.insert (channel);
    owner.selectionTweakChannels = std::move (channels);
}

ProgrammerPanel::ScopedSelectionTweaks::~ScopedSelectionTweaks()
{
    if (outermost)
        owner.selectionTweakChannels.reset();
}

void ProgrammerPanel::showTweakOfSelection()
{
    const int id = getDevicesWindow() != nullptr ? findTweakOfSelection().getId() : -1;
    rightPanel->showTweak (id < 1 ? -1 : id);
}

void ProgrammerPanel::rebuildAttributeEditors()
{
    leftTabbedArea->getFxStrip().clear();
    createAttributeEditors();
    leftTabbedArea->setCurrentTabIndex (0);
}

void ProgrammerPanel::createAttributeEditors()
{
    auto* window = getDevicesWindow();
    attributePanel->createEditors (window != nullptr ? window->getSelectedPatchedFixtureIds() : std::vector<int>());
    PendraComms::setProgrammerSelection (this, attributePanel->getFixtures());
}

void ProgrammerPanel::reloadAttributeEditors()
{
    // The effect strip and the tab stay: the selection and its effects are the same.
    attributePanel->clearEditors();
    createAttributeEditors();
    showTweakOfSelection();
}

DimmerLevelResult ProgrammerPanel::setDimmerLevel (bool percent, bool add, bool subtract, double level)
{
    const double amount = percent ? level / 100.0 : level / 255.0;
    const auto fixtures = attributePanel->getFixtures();
    DimmerLevelResult result;
    auto& withoutDimmer = result.withoutDimmer;
    if (fixtures.empty())
        return result;

    // Of several fixture modes, each fixture's own dimmer: the one channel that replays on every kind.
    const bool mixedModes = selectionMixesFixtureModes();
    auto isLevelChannel = [mixedModes] (const FixtureProxy& fixture, AttributeProxy* attribute)
    {
        if (mixedModes)
            return attribute == fixture.dimmer;
        auto* plain = dynamic_cast<SimpleProxy*> (attribute);
        return plain != nullptr && (plain->name == "Dimmer" || plain->category == AttributeCategory::dimmer);
    };

    // A relative level leaves devices at different levels, but a tweak holds one level per
    // channel: the levels most devices share go to the selection's tweak, the others to
    // tweaks of the devices that share them, after it.
    std::map<std::vector<std::pair<int, int>>, std::vector<int>> devicesByLevels;
    std::vector<std::pair<int, int>> selectionLevels;
    size_t mostDevices = 0;
    {
        // Every device's level reaches the stage in the same frame.
        const ScopedStageEdit oneFrame;
        for (auto* fixture : fixtures)
        {
            std::vector<std::pair<int, int>> levels;
            for (auto* attribute : fixture->attributes)
            {
                if (! isLevelChannel (*fixture, attribute))
                    continue;
                auto* plain = static_cast<SimpleProxy*> (attribute);
                double v = readLayer (layer, *plain, plain->getChannelOffset()) / 255.0;
                v = add ? v + amount : (subtract ? v - amount : amount);
                const int value = jlimit (0, 255, (int) (jlimit (0.0, 1.0, v) * 255.0));
                if (layer != nullptr && plain->universe >= 0 && plain->startChannel >= 0)
                    layer->setValueAt (plain->universe, plain->startChannel + plain->getChannelOffset(), value);
                // The selection's modes are known: asking again per device made the hold grow with n^2.
                levels.push_back (plainChannelValue (layer, *plain, [mixedModes] { return mixedModes; }));
            }
            if (levels.empty())
            {
                withoutDimmer.push_back (fixture->deviceNumber);
                continue;
            }
            auto& devices = devicesByLevels[levels];
            devices.push_back (fixture->deviceNumber);
            if (devices.size() > mostDevices)
                mostDevices = devices.size(), selectionLevels = levels;
        }
    }

    if (auto* window = getDevicesWindow(); window != nullptr && ! devicesByLevels.empty())
    {
        ScopedTransaction transaction (TRANS ("The programmer change was not recorded"));
        recordTweakValues (window->currentGroupId, window->getSelectedDeviceNumbers(), selectionLevels);
        for (auto& [levels, devices] : devicesByLevels)
            if (levels != selectionLevels)
                recordTweakValues (window->currentGroupId, window->getSelectedDeviceNumbers(), levels, devices);
        result.stored = transaction.commit();
    }
    // Written without re-rendering, but an edit all the same: turning the programmer off asks.
    markEffectChanged();
    // As after any failed record, the stage shows what a recorded cue would replay.
    if (! result.stored)
        renderWorkingLook();
    attributePanel->refreshEditors();
    showTweakOfSelection();
    return result;
}

//==============================================================================
TweakModel ProgrammerPanel::addEffectTweak (const String& scriptPath)
{
    auto* window = getDevicesWindow();
    if (window == nullptr)
        return TweakModel (0);
    TweakModel tweak;
    tweak.create (workingLookId, window->currentGroupId, -1);
    tweak.addEffect (scriptPath);
    if (window->currentGroupId == -1)
        tweak.addGroupDevices (window->getSelectedDeviceNumbers());
    // A new effect plays at once: it is unsaved work as any other edit.
    markEffectChanged();
    return tweak;
}

void ProgrammerPanel::showEffectParameters (int tweakId)
{
    leftTabbedArea->getFxStrip().populate (TweakModel (tweakId), PythonEngine::getInstance()->getParams());
    leftTabbedArea->setCurrentTabIndex (0);
    leftTabbedArea->setCurrentTabIndex (1);
}

void ProgrammerPanel::markEffectChanged()
{
    hasUnsavedChanges = true;
    if (editedLookId != -1)
        enableSaveButton (true);
}

namespace
{
bool refuseWithoutSelection()
{
    if (getDevicesWindow() != nullptr && ! getDevicesWindow()->getSelectedPatchedFixtureIds().empty())
        return false;
    getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"),
                                    TRANS ("You must select something in the Device Browser before creating an effect"));
    return true;
}

// Folders below the script folder that hold modules and the start-up script, never effects.
bool isEffectFolder (const File& folder)
{
    return folder.getFileName() != "Python" && folder.getFileName() != "System";
}

// The shipped effects' folder is named in the operator's language; folders of one's own keep their names.
String effectFolderText (const File& scriptFolder, const File& folder)
{
    return folder == scriptFolder.getChildFile ("Effects") ? TRANS ("Effects") : folder.getFileName();
}

// The first effect script of that name below the script folder, or a File() when none.
File findEffectScript (const File& scriptFolder, const String& scriptName)
{
    // A name is a file name, never a path or a pattern.
    if (scriptName.isEmpty() || scriptName.containsAnyOf ("/\\*?") || scriptName == "." || scriptName == "..")
        return {};
    for (auto& child : scriptFolder.findChildFiles (File::findFilesAndDirectories, false, "*"))
    {
        if (child.isDirectory())
        {
            if (! isEffectFolder (child))
                continue;
            if (auto found = findEffectScript (child, scriptName); found != File())
                return found;
        }
        else if (child.getFileName() == scriptName + ".py")
        {
            return child;
        }
    }
    return {};
}

// The script's path below the script folder with "/" separators, beginning with "/".
String relativeScriptPath (const File& scriptFolder, const File& script)
{
    return "/" + script.getRelativePathFrom (scriptFolder).replaceCharacter ('\\', '/');
}
} // namespace

bool ProgrammerPanel::createEffect (const String& scriptName, const std::vector<float>& parameterValues)
{
    if (refuseWithoutSelection())
        return false;
    auto* python = PythonEngine::getInstance();
    const File scriptFolder (python->getDataFolder());
    const auto script = findEffectScript (scriptFolder, scriptName);
    if (script == File())
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"),
                                        TRANS ("Effect '$1' not found").replace ("$1", scriptName));
        return false;
    }
    const auto scriptPath = relativeScriptPath (scriptFolder, script);
    auto tweak = addEffectTweak (scriptPath);
    const int groupId = tweak.getGroup().getId();
    rightPanel->showTweak (tweak.getId());

    python->queryScriptParams (tweak.getId(), scriptPath, groupId, layer);
    showEffectParameters (tweak.getId());
    tweak.setEffectParameters (python->getParams());
    // Typed values go to the value parameters in order; a title takes none.
    std::vector<String> values;
    auto typed = parameterValues.begin();
    for (auto* parameter : python->getParams())
    {
        if (typed == parameterValues.end())
            break;
        if (dynamic_cast<PythonParamTitle*> (parameter) != nullptr)
            values.push_back ({});
        else
            values.push_back (String::formatted ("%f", *typed++));
    }
    python->runScript (tweak.getId(), values, groupId, layer, {});
    tweak.setEffectParameters (python->getParams());
    return true;
}

bool ProgrammerPanel::addEffectFromMenu (int menuResult, const std::map<int, String>& itemPaths)
{
    if (menuResult < 1 || itemPaths.count (menuResult) == 0)
        return false;
    if (refuseWithoutSelection())
        return false;
    const auto& scriptPath = itemPaths.at (menuResult);
    auto tweak = addEffectTweak (scriptPath);
    const int groupId = tweak.getGroup().getId();
    rightPanel->showTweak (tweak.getId());
    auto* python = PythonEngine::getInstance();
    python->queryScriptParams (tweak.getId(), scriptPath, groupId, layer);
    showEffectParameters (tweak.getId());
    python->runScript (tweak.getId(), {}, groupId, layer, {});
    return true;
}

void buildEffectMenu (const String& folder, PopupMenu& menu, std::vector<std::unique_ptr<PopupMenu>>& ownedSubMenus,
                      int& nextItemId, std::map<int, String>& itemPaths)
{
    const File scriptFolder (PythonEngine::getInstance()->getDataFolder());
    const File here (folder);
    auto children = here.findChildFiles (File::findFilesAndDirectories, false, "*");
    children.sort();
    for (auto& child : children)
    {
        if (child.isHidden())
            continue;
        if (child.isDirectory())
        {
            if (! isEffectFolder (child))
                continue;
            const int before = nextItemId;
            auto sub = std::make_unique<PopupMenu>();
            buildEffectMenu (child.getFullPathName(), *sub, ownedSubMenus, nextItemId, itemPaths);
            if (nextItemId != before)
            {
                menu.addSubMenu (effectFolderText (scriptFolder, child), *sub, true);
                ownedSubMenus.push_back (std::move (sub));
            }
        }
        else if (child.hasFileExtension ("py"))
        {
            menu.addItem (nextItemId, child.getFileNameWithoutExtension(), true, false);
            itemPaths[nextItemId] = relativeScriptPath (scriptFolder, child);
            ++nextItemId;
        }
    }
}
