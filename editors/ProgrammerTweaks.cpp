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
#include "engine/scripting/PythonEngine.h"
#include "engine/scripting/PythonParam.h"
#include "triggers/PendraComms.h"
#include "fixtures/FixtureProxy.h"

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
int channelIdentifier (const SimpleProxy& proxy, bool mixedModes)
{
    if (proxy.fixture != nullptr
        && ((mixedModes && &proxy == proxy.fixture->dimmer)
            || (proxy.category == AttributeCategory::dimmer && proxy.fixture->singleDimmer)))
        return -1;
    return proxy.getChannelOffset();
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
    std::vector<std::pair<int, int>> pairs;
    auto add = [&] (int identifier, int offset) { pairs.emplace_back (identifier, readLayer (layer, *attribute, offset)); };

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
        add (channelIdentifier (*plain, selectionMixesFixtureModes()), plain->getChannelOffset());
    }
    return pairs;
}

TweakModel ProgrammerPanel::findTweakOfSelection() const
{
    auto* window = getDevicesWindow();
    if (window == nullptr || workingLookId == -1)
        return TweakModel (0);
    return LookModel (workingLookId).findTweak (window->currentGroupId, window->getSelectedDeviceNumbers());
}

void ProgrammerPanel::recordAttributeTweak (AttributeProxy* attribute)
{
    auto* window = getDevicesWindow();
    if (window == nullptr || attribute == nullptr)
        return;
    const auto pairs = getAttributeChannelValues (attribute);
    auto tweak = findTweakOfSelection();
    if (tweak.getId() <= 0)
    {
        tweak = TweakModel();
        tweak.create (workingLookId, window->currentGroupId, -1);
        if (window->currentGroupId == -1)
            tweak.addGroupDevices (window->getSelectedDeviceNumbers());
    }
    for (auto [channel, value] : pairs)
        tweak.setAttributeValue (channel, value);
}

bool ProgrammerPanel::hasAttributeTweak (AttributeProxy* attribute) const
{
    if (getDevicesWindow() == nullptr || attribute == nullptr)
        return false;
    const auto tweak = findTweakOfSelection();
    if (tweak.getId() <= 0)
        return false;
    const auto pairs = getAttributeChannelValues (attribute);
    return ! pairs.empty() && tweak.hasAttributeValue (pairs.front().first);
}

void ProgrammerPanel::showTweakOfSelection()
{
    const int id = getDevicesWindow() != nullptr ? findTweakOfSelection().getId() : -1;
    rightPanel->showTweak (id < 1 ? -1 : id);
}

void ProgrammerPanel::rebuildAttributeEditors()
{
    leftTabbedArea->getFxStrip().clear();
    auto* window = getDevicesWindow();
    attributePanel->createEditors (window != nullptr ? window->getSelectedPatchedFixtureIds() : std::vector<int>());
    leftTabbedArea->setCurrentTabIndex (0);
    PendraComms::setProgrammerSelection (this, attributePanel->getFixtures());
}

std::vector<int> ProgrammerPanel::setDimmerLevel (bool percent, bool add, bool subtract, double level)
{
    const double amount = percent ? level / 100.0 : level / 255.0;
    const auto fixtures = attributePanel->getFixtures();
    std::vector<int> withoutDimmer;
    if (fixtures.empty())
        return withoutDimmer;

    // Of several fixture modes, each fixture's own dimmer: the one channel that replays on every kind.
    const bool mixedModes = selectionMixesFixtureModes();
    auto isLevelChannel = [mixedModes] (const FixtureProxy& fixture, AttributeProxy* attribute)
    {
        if (mixedModes)
            return attribute == fixture.dimmer;
        auto* plain = dynamic_cast<SimpleProxy*> (attribute);
        return plain != nullptr && (plain->name == "Dimmer" || plain->category == AttributeCategory::dimmer);
    };

    {
        const ScopedTransaction transaction;
        for (auto* fixture : fixtures)
        {
            bool found = false;
            for (auto* attribute : fixture->attributes)
            {
                if (! isLevelChannel (*fixture, attribute))
                    continue;
                found = true;
                auto* plain = static_cast<SimpleProxy*> (attribute);
                double v = readLayer (layer, *plain, plain->getChannelOffset()) / 255.0;
                v = add ? v + amount : (subtract ? v - amount : amount);
                const int value = jlimit (0, 255, (int) (jlimit (0.0, 1.0, v) * 255.0));
                if (layer != nullptr && plain->universe >= 0 && plain->startChannel >= 0)
                    layer->setValueAt (plain->universe, plain->startChannel + plain->getChannelOffset(), value);
                recordAttributeTweak (plain);
            }
            if (! found)
                withoutDimmer.push_back (fixture->deviceNumber);
        }
    }
    // Written without re-rendering, but an edit all the same: turning the programmer off asks.
    markEffectChanged();
    attributePanel->refreshEditors();
    showTweakOfSelection();
    return withoutDimmer;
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
                menu.addSubMenu (child.getFileName(), *sub, true);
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
