/*
 * Stores, finds, copies and deletes looks as SQL on the show database, along with the tweaks and
 * palette references that belong to them. Rows are read as ids and wrapped in models, so lists are
 * snapshots of the moment they were asked for. Changes to several rows run in nested transactions,
 * which lets copyFrom and deleteLook call deleteAllTweaks and still succeed or fail as a whole.
 * LookRowsCopy at the end serves renders instead: it reads a whole table once and answers by id
 * from memory, in the same order as the single queries.
 */
#include "database/LookModel.h"

namespace
{
// The CASE moves -1 behind all placed rows, where a plain sort would put it first: -1, 2, 0 come
// out as 0, 2, -1. The id settles ties, so replay order, and with it the value that wins, is the
// same each time. The leading space separates it from the query it is appended to.
const char* const tweakOrder = " ORDER BY CASE WHEN SortOrder = -1 THEN 1 ELSE 0 END, SortOrder, TweakID";
const char* const paletteOrder = " ORDER BY CASE WHEN SortOrder = -1 THEN 1 ELSE 0 END, SortOrder, UniqueID";
} // namespace

// Palettes and cue looks are numbered apart, and temporary looks do not count towards the next
// number. The id is 0 after a failed insert.
void LookModel::create (const juce::String& name, const juce::String& folder, bool palette, int number)
{
    if (number == -1)
        number = nextFreeNumber ("IsPalette=" + juce::String ((int) palette) + " AND IsTemp=0");
    setId (database().execInsert ("INSERT INTO Looks(Name, Description, IsPalette, Number, Folder) VALUES('"
                                  + escapedForSql (name) + "', 'Description goes here...', " + juce::String ((int) palette)
                                  + ", " + juce::String (number) + ", '" + escapedForSql (folder) + "')"));
    announce();
}

// Not announced, unlike create: the lists of palettes and cue looks leave temporary looks out, so
// they have nothing new to show.
void LookModel::createTemporary (bool palette)
{
    setId (database().execInsert ("INSERT INTO Looks(Name, IsPalette, IsTemp) VALUES('TEMP FOR EDITING', "
                                  + juce::String ((int) palette) + ", 1)"));
}

// The kind is part of the search because a palette and a cue look may both have, say, number 5.
bool LookModel::findByNumber (int number, bool palette)
{
    return findFirst ("SELECT * FROM Looks WHERE Number=" + juce::String (number)
                      + " AND IsPalette=" + juce::String ((int) palette));
}

// Escapes the name just as create does, which matters for backslashes: "Warm\Red" is stored as
// "Warm/Red" and is found only because the search text is changed the same way.
bool LookModel::findByName (const juce::String& name, bool palette)
{
    return findFirst ("SELECT * FROM Looks WHERE Name='" + escapedForSql (name)
                      + "' AND IsPalette=" + juce::String ((int) palette));
}

bool LookModel::isPalette() const
{
    return getIntColumn ("IsPalette") == 1;
}

// Use as a palette is not included; deleteLook asks isUsedAsPalette separately to report which
// kind of use stood in the way.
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

// Below 1 the GroupID column is left out of the INSERT, so the row gets the column's default
// instead of a number that names no group.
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

// Goes by the reference's own row, so another reference of the look to the same palette stays.
void LookModel::deletePaletteRef (int uniqueId)
{
    database().execQuery ("DELETE FROM CuesHavePalettes WHERE UniqueID=" + juce::String (uniqueId));
}

// Devices 3, 1, 2 give "3,1,2" and differ from "1,2,3". The word in front keeps library group 5
// apart from the single device 5.
juce::String LookModel::selectionKey (int groupId, const std::vector<int>& deviceNumbers)
{
    if (groupId != -1)
        return "group " + juce::String (groupId);
    juce::StringArray numbers;
    for (int number : deviceNumbers)
        numbers.add (juce::String (number));
    return numbers.joinIntoString (",");
}

namespace
{
// For -1 a library group never matches, even with the same devices. The vectors are compared in
// order, so 1, 2 does not match 2, 1.
bool isTweakOf (const TweakModel& tweak, int groupId, const std::vector<int>& deviceNumbers)
{
    const auto group = tweak.getGroup();
    return groupId == -1 ? (group.isLibraryGroup() != 1 && group.getDeviceNumbers() == deviceNumbers)
                         : group.getId() == groupId;
}
} // namespace

std::vector<TweakModel> LookModel::findTweaks (int groupId, const std::vector<int>& deviceNumbers,
                                               const juce::String& madeFor) const
{
    std::vector<TweakModel> found;
    for (auto& tweak : getTweaks())
        if (! tweak.hasEffect() && isTweakOf (tweak, groupId, deviceNumbers) && tweak.getMadeFor() == madeFor)
            found.push_back (tweak);
    return found;
}

TweakModel LookModel::findTweak (int groupId, const std::vector<int>& deviceNumbers, const juce::String& madeFor) const
{
    // The last one wins on replay, so it is the one an edit goes to.
    auto found = findTweaks (groupId, deviceNumbers, madeFor);
    return found.empty() ? TweakModel (0) : found.back();
}

// A tweak made for a selection may hold only some of its devices, so its own group cannot identify
// it. Device 2's tweak made for the selection 1, 2, 3 is found by its stored key "1,2,3"; a tweak
// without a key is compared by group or devices.
std::vector<TweakModel> LookModel::findTweaksOfEdits (int groupId, const std::vector<int>& deviceNumbers) const
{
    const auto key = selectionKey (groupId, deviceNumbers);
    std::vector<TweakModel> found;
    for (auto& tweak : getTweaks())
    {
        if (tweak.hasEffect())
            continue;
        const auto madeFor = tweak.getMadeFor();
        if (madeFor.isEmpty() ? isTweakOf (tweak, groupId, deviceNumbers) : madeFor == key)
            found.push_back (tweak);
    }
    return found;
}

void LookModel::deleteAllTweaks()
{
    // Makes the deletes one unit when called alone; inside deleteLook or copyFrom it only nests,
    // and the outer transaction decides.
    const ScopedTransaction transaction;
    for (auto& tweak : getTweaks())
        tweak.deleteTweak();
}

LookModel::DeleteResult LookModel::deleteLook()
{
    // Checked first, so a look that is still used never loses its tweaks.
    if (isInUse())
        return DeleteResult::usedByCuesOrShowControls;
    if (isUsedAsPalette())
        return DeleteResult::usedAsPalette;

    // This block ends the transaction before observers are told, so they do not read the show in
    // the middle of it. Tweaks and references go before the look row they name.
    bool wasTemporary = false;
    {
        const ScopedTransaction transaction;
        deleteAllTweaks();
        deletePaletteRefs();
        // Has to be read before the DELETE, as the row is gone afterwards.
        wasTemporary = getIntColumn ("IsTemp") != 0;
        database().execQuery ("DELETE FROM Looks WHERE LookID=" + juce::String (getId()));
    }
    if (! wasTemporary)
        announce();
    return DeleteResult::deleted;
}

juce::String LookModel::getDeleteRefusedText() const
{
    return "\"" + getStringColumn ("Name")
           + "\" is still used by cues, show-control elements or other looks and was not deleted.";
}

// Copies rows, not rendered content. The source is taken by value, which gives a handle on the
// same row without its cache.
bool LookModel::copyFrom (LookModel source)
{
    // A copy onto itself would delete the tweaks it is about to copy.
    if (source.getId() == getId())
        return true;
    // One transaction with the deletes: a failing insert leaves the look as it was, not empty.
    ScopedTransaction transaction;
    deleteAllTweaks();
    deletePaletteRefs();

    for (auto& ref : source.getPaletteRefs())
        addPaletteRef (ref.getIntColumn ("PaletteLookID"), ref.getIntColumn ("GroupID"), ref.getIntColumn ("SortOrder"));

    for (auto& sourceTweak : source.getTweaks())
    {
        auto sourceGroup = sourceTweak.getGroup();
        // A library group is shared: a tweak on group 4 is copied as another tweak on group 4. A
        // private group belongs to one tweak, so the copy is created with -1 and its own group is
        // filled with the source's devices; later edits of one do not reach the other.
        const bool library = sourceGroup.isLibraryGroup() == 1;
        TweakModel tweak;
        tweak.create (getId(), library ? sourceGroup.getId() : -1, sourceTweak.getIntColumn ("SortOrder"));
        if (! library)
        {
            GroupModel (tweak.getRecordedGroupId()).setDevices (sourceGroup.getDeviceNumbers());
            if (const auto madeFor = sourceTweak.getMadeFor(); madeFor.isNotEmpty())
                tweak.setMadeFor (madeFor);
        }
        tweak.copyContentFrom (sourceTweak);
    }
    // Committed by hand for the result; the destructor would commit too, but could not tell the
    // caller about a failure.
    return transaction.commit();
}

std::vector<LookModel> LookModel::getPalettes()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsPalette=1 AND IsTemp=0 ORDER BY Number"));
}

std::vector<LookModel> LookModel::getCueLooks()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsPalette=0 AND IsTemp=0 ORDER BY Number"));
}

// Gives both kinds together, palettes and cue looks.
std::vector<LookModel> LookModel::getTemporaryLooks()
{
    return makeModels<LookModel> (queryIds ("SELECT LookID FROM Looks WHERE IsTemp=1 ORDER BY Number"));
}

//==============================================================================
namespace
{
// The rows the query gives, by the id in its first field, read at the first call.
template <typename Row, typename Make>
const std::vector<Row>& rowsOf (std::optional<std::unordered_map<int, std::vector<Row>>>& byId, const juce::String& sql,
                                int id, Make make)
{
    // The optional tells "not read yet" from "read and empty", so an empty table is not queried
    // again for each id. Rows (4, 10), (6, 12), (4, 11) become 4: 10, 11 and 6: 12, each list in
    // query order.
    if (! byId)
    {
        byId.emplace();
        for (auto q = HalvixDatabase::getInstance()->execQuery (sql); ! q.eof(); q.nextRow())
            (*byId)[q.getIntField (0, 0)].push_back (make (q));
    }
    // Gives ids without rows something lasting to refer to. Looking up with [] would add an entry
    // to the map instead.
    static const std::vector<Row> none;
    const auto found = byId->find (id);
    return found == byId->end() ? none : found->second;
}
} // namespace

// The sort runs over the tweaks of all looks at once; splitting the rows by look keeps their
// relative order, so each look gets its own in replay order. Rows without a look are left out,
// because their null would be read as id 0.
const std::vector<LookRowsCopy::Tweak>& LookRowsCopy::tweaksOf (int lookId)
{
    return rowsOf (tweaks, "SELECT LookID, TweakID, GroupID FROM Tweaks WHERE LookID IS NOT NULL" + juce::String (tweakOrder),
                   lookId, [] (CppSQLite3Query& q) { return Tweak { q.getIntField (1, 0), q.getIntField (2, 0) }; });
}

// A null GroupID is read as 0, which is the value for no limit.
const std::vector<LookRowsCopy::PaletteRef>& LookRowsCopy::paletteRefsOf (int lookId)
{
    return rowsOf (paletteRefs, "SELECT CueLookID, PaletteLookID, GroupID FROM CuesHavePalettes" + juce::String (paletteOrder),
                   lookId, [] (CppSQLite3Query& q) { return PaletteRef { q.getIntField (1, 0), q.getIntField (2, 0) }; });
}

const std::vector<TweakModel::ChannelValue>& LookRowsCopy::valuesOf (int tweakId)
{
    // In row order, as a tweak's own query reads them.
    return rowsOf (values, "SELECT TweakID, Channel, Value FROM AttributeValues WHERE TweakID IS NOT NULL ORDER BY rowid",
                   tweakId, [] (CppSQLite3Query& q) {
                       return TweakModel::ChannelValue { q.getIntField (1, 0), q.getIntField (2, 0) };
                   });
}

int LookRowsCopy::effectOf (int tweakId)
{
    // The first row of a tweak, as its own query finds it.
    const auto& ids = rowsOf (effects, "SELECT TweakID, EffectID FROM Effects WHERE TweakID IS NOT NULL ORDER BY rowid",
                              tweakId, [] (CppSQLite3Query& q) { return q.getIntField (1, 0); });
    // With effect rows 9 and 12 for one tweak, 9 is given and 12 is ignored.
    return ids.empty() ? 0 : ids.front();
}
