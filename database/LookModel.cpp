#include "database/LookModel.h"

#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "database/PatchedFixtureModel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"

#include <algorithm>

namespace
{
const char* const tweakOrder = " ORDER BY CASE WHEN SortOrder = -1 THEN 1 ELSE 0 END, SortOrder, TweakID";
const char* const paletteOrder = " ORDER BY CASE WHEN SortOrder = -1 THEN 1 ELSE 0 END, SortOrder, UniqueID";

// Longest wait for a script to finish declaring its parameters.
constexpr int queryTimeoutMs = 3000;

void logWithArgument (const char* message, const juce::String& argument)
{
    logToConsole (juce::translate (message).replace ("$1", argument));
}

// The fixture's dimmer channel counted from its first channel, or -1 when it has none.
int dimmerOffsetOf (int patchedFixtureId)
{
    auto* proxy = FixtureProxyFactory::getInstance()->getFixtureProxy (patchedFixtureId);
    if (proxy == nullptr || proxy->dimmer == nullptr)
        return -1;
    return proxy->dimmer->getChannelOffset();
}

void applyAttributeTweak (DmxEngineLayer* layer, TweakModel& tweak, const std::vector<int>& devices)
{
    struct Value
    {
        int channel, level;
    };
    std::vector<Value> values;
    for (auto& row : tweak.getAttributeValues())
        values.push_back ({ row.getChannel(), row.getValue() });

    for (int number : devices)
    {
        PatchedFixtureModel fixture;
        fixture.findByDeviceNumber (number);
        if (fixture.getId() == 0)
        {
            logWithArgument ("Error: device number $1 is not patched. Ignoring device.", juce::String (number));
            continue;
        }
        const int universe = fixture.getDmxUniverse();
        const int start = fixture.getDmxChannel();
        for (auto value : values)
        {
            if (value.channel == -1)
            {
                value.channel = dimmerOffsetOf (fixture.getId());
                if (value.channel == -1)
                    continue;
            }
            layer->setValueAt (universe, start + value.channel, value.level);
        }
    }
}

// False when the script never finished declaring its parameters: the rest of the look is skipped.
bool applyEffectTweak (DmxEngineLayer* layer, TweakModel& tweak, int groupId, const std::vector<int>& devices)
{
    const auto effect = tweak.getEffect();
    const auto scriptName = effect.getStringColumn ("PythonFilename");
    auto* python = PythonEngine::getInstance();

    const auto path = python->getDataFolder() + scriptName;
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        logWithArgument ("Error: could not find FX script '$1'", scriptName);
        return true;
    }

    python->queryScriptParams (tweak.getId(), scriptName, groupId, layer);
    for (int waitedMs = 0; python->isQueryingParams();)
    {
        juce::Thread::sleep (2);
        waitedMs += 2;
        if (waitedMs > queryTimeoutMs)
        {
            logWithArgument ("Error: failed while loading FX script '$1'", scriptName);
            return false;
        }
    }

    std::vector<juce::String> values;
    for (auto& parameter : effect.getParameters())
        values.push_back (parameter.getStringColumn ("ParamValue"));
    python->runScript (tweak.getId(), values, groupId, layer, devices);
    return true;
}
} // namespace

void LookModel::create (const juce::String& name, const juce::String& folder, bool palette, int number)
{
    if (number == -1)
        number = nextFreeNumber ("IsPalette=" + juce::String ((int) palette) + " AND IsTemp=0");
    setId (database().execInsert ("INSERT INTO Looks(Name, Description, IsPalette, Number, Folder) VALUES('"
                                  + escapedForSql (name) + "', 'Description goes here...', " + juce::String ((int) palette)
                                  + ", " + juce::String (number) + ", '" + escapedForSql (folder) + "')"));
    announce();
}

void LookModel::createTemporary (bool palette)
{
    setId (database().execInsert ("INSERT INTO Looks(Name, IsPalette, IsTemp) VALUES('TEMP FOR EDITING', "
                                  + juce::String ((int) palette) + ", 1)"));
}

bool LookModel::findByNumber (int number, bool palette)
{
    return findFirst ("SELECT * FROM Looks WHERE Number=" + juce::String (number)
                      + " AND IsPalette=" + juce::String ((int) palette));
}

bool LookModel::findByName (const juce::String& name, bool palette)
{
    return findFirst ("SELECT * FROM Looks WHERE Name='" + escapedForSql (name)
                      + "' AND IsPalette=" + juce::String ((int) palette));
}

bool LookModel::isPalette() const
{
    return getIntColumn ("IsPalette") == 1;
}

bool LookModel::isInUse() const
{
    const auto idText = juce::String (getId());
    return hasRows ("SELECT * FROM Cues WHERE LookID=" + idText) || hasRows ("SELECT * FROM ShowControls WHERE LookID=" + idText);
}

bool LookModel::isUsedAsPalette() const
{
    return hasRows ("SELECT * FROM CuesHavePalettes WHERE PaletteLookID=" + juce::String (getId()));
}

std::vector<TweakModel> LookModel::getTweaks() const
{
    return makeModels<TweakModel> (
        queryIds ("SELECT TweakID FROM Tweaks WHERE LookID = " + juce::String (getId()) + tweakOrder));
}

std::vector<CuesHavePalettesModel> LookModel::getPaletteRefs() const
{
    return makeModels<CuesHavePalettesModel> (
        queryIds ("SELECT UniqueID FROM CuesHavePalettes WHERE CueLookID = " + juce::String (getId()) + paletteOrder));
}

bool LookModel::hasPalettes() const
{
    return ! getPaletteRefs().empty();
}

void LookModel::addPaletteRef (int paletteLookId, int groupId, int sortOrder)
{
    const auto look = juce::String (getId()), palette = juce::String (paletteLookId);
    if (groupId < 1)
        database().execQuery ("INSERT INTO CuesHavePalettes(CueLookID, PaletteLookID, SortOrder) VALUES(" + look + ", "
                              + palette + ", " + juce::String (sortOrder) + ")");
    else
        database().execQuery ("INSERT INTO CuesHavePalettes(CueLookID, PaletteLookID, GroupID, SortOrder) VALUES("
                              + look + ", " + palette + ", " + juce::String (groupId) + ", "
                              + juce::String (sortOrder) + ")");
}

void LookModel::deletePaletteRefs()
{
    database().execQuery ("DELETE FROM CuesHavePalettes WHERE CueLookID=" + juce::String (getId()));
}

void LookModel::deletePaletteRef (int uniqueId)
{
    database().execQuery ("DELETE FROM CuesHavePalettes WHERE UniqueID=" + juce::String (uniqueId));
}

TweakModel LookModel::findTweak (int groupId, const std::vector<int>& deviceNumbers) const
{
    for (auto& tweak : getTweaks())
    {
        if (tweak.hasEffect())
            continue;
        auto group = tweak.getGroup();
        if (groupId == -1)
        {
            if (group.isLibraryGroup() != 1 && group.getDeviceNumbers() == deviceNumbers)
                return tweak;
        }
        else if (group.getId() == groupId)
        {
            return tweak;
        }
    }
    return TweakModel (0);
}

void LookModel::deleteAllTweaks()
{
    database().beginTransaction();
    for (auto& tweak : getTweaks())
        tweak.deleteTweak();
    database().commitTransaction();
}

void LookModel::deleteLook()
{
    // Checked first, so a look that is still used never loses its tweaks.
    if (isInUse() || isUsedAsPalette())
    {
        getDialogService().showMessage (DialogService::Icon::warning, "Delete look",
                                        "\"" + getStringColumn ("Name")
                                            + "\" is still used by cues, show-control elements or other looks "
                                              "and was not deleted.");
        return;
    }

    database().beginTransaction();
    deleteAllTweaks();
    deletePaletteRefs();
    const bool wasTemporary = getIntColumn ("IsTemp") != 0;
    database().execQuery ("DELETE FROM Looks WHERE LookID=" + juce::String (getId()));
    database().commitTransaction();
    if (! wasTemporary)
        announce();
}

void LookModel::copyFrom (LookModel source)
{
    // A copy onto itself would delete the tweaks it is about to copy.
    if (source.getId() == getId())
        return;
    deleteAllTweaks();
    database().beginTransaction();
    deletePaletteRefs();

    for (auto& ref : source.getPaletteRefs())
        addPaletteRef (ref.getIntColumn ("PaletteLookID"), ref.getIntColumn ("GroupID"), ref.getIntColumn ("SortOrder"));

    for (auto& sourceTweak : source.getTweaks())
    {
        auto sourceGroup = sourceTweak.getGroup();
        const bool library = sourceGroup.isLibraryGroup() == 1;
        TweakModel tweak;
        tweak.create (getId(), library ? sourceGroup.getId() : -1, sourceTweak.getIntColumn ("SortOrder"));
        if (! library)
            GroupModel (tweak.getRecordedGroupId()).setDevices (sourceGroup.getDeviceNumbers());
        tweak.copyContentFrom (sourceTweak);
    }
    database().commitTransaction();
}

std::vector<LookModel> LookModel::getPalettes()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsPalette=1 AND IsTemp=0 ORDER BY Number"));
}

std::vector<LookModel> LookModel::getCueLooks()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsPalette=0 AND IsTemp=0 ORDER BY Number"));
}

std::vector<LookModel> LookModel::getTemporaryLooks()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsTemp=1 ORDER BY Number"));
}

//==============================================================================
void applyLookToLayer (DmxEngineLayer* layer, LookModel& look, GroupModel limit)
{
    if (layer == nullptr)
        return;

    auto limitDevices = limit.getDeviceNumbers();
    std::sort (limitDevices.begin(), limitDevices.end());

    for (auto& tweak : look.getTweaks())
    {
        const auto group = tweak.getGroup();
        auto devices = group.getDeviceNumbers();
        if (! limitDevices.empty())
        {
            std::sort (devices.begin(), devices.end());
            std::vector<int> common;
            std::set_intersection (devices.begin(), devices.end(), limitDevices.begin(), limitDevices.end(),
                                   std::back_inserter (common));
            devices = std::move (common);
        }
        if (devices.empty())
            continue;

        if (tweak.hasEffect())
        {
            if (! applyEffectTweak (layer, tweak, group.getId(), devices))
                return;
        }
        else
        {
            applyAttributeTweak (layer, tweak, devices);
        }
    }
}

void LookModel::buildContent()
{
    content.reset();
    auto built = std::make_shared<LookContent>();

    auto scratch = std::make_unique<DmxEngineLayer> (DmxEngine::getInstance());
    {
        const juce::ScopedLock sl (getEngineLayerLock());
        scratch->setStopped (false);
    }

    for (auto& reference : getPaletteRefs())
    {
        LookModel palette (reference.getIntColumn ("PaletteLookID"));
        applyLookToLayer (scratch.get(), palette, GroupModel (reference.getIntColumn ("GroupID")));
    }
    applyLookToLayer (scratch.get(), *this, GroupModel (0));

    scratch->captureContent (*built);
    scratch.reset();
    content = std::move (built);
}

LookContent LookModel::getContent()
{
    if (content == nullptr)
        buildContent();
    return *content;
}

void LookModel::loadIntoLayer (DmxEngineLayer* layer, double fadeSeconds)
{
    if (content == nullptr)
        buildContent();
    if (layer == nullptr)
        return;
    const auto fadeMs = (unsigned) std::max (0.0, fadeSeconds * 1000.0);
    layer->applyLook (*content, false, {}, (int) fadeMs, 0);
}
