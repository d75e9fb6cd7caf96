/*
    One row of Looks: a stored lighting state (a palette when IsPalette is 1,
    a temporary working copy when IsTemp is 1), made of tweaks and palette
    references. Message thread (the content builder also on the export
    worker); building content waits for the Python engine, so the caller must
    hold no engine lock.
*/
#pragma once

#include "database/CuesHavePalettesModel.h"
#include "database/TweakModel.h"

#include <memory>
#include <optional>
#include <unordered_map>

class DmxEngineLayer;
struct LookContent;

class LookModel : public DbModel
{
public:
    explicit LookModel (int rowId = 0) : DbModel ("Looks", "LookID", rowId) {}

    // A copy names the same row but starts without content: the cache belongs to one handle.
    LookModel (const LookModel& other) : DbModel (other) {}
    LookModel& operator= (const LookModel& other)
    {
        DbModel::operator= (other);
        content.reset();
        return *this;
    }
    // A move hands the cache over: it still belongs to one handle.
    LookModel (LookModel&&) noexcept = default;
    LookModel& operator= (LookModel&&) noexcept = default;

    // number -1: one above the highest number of the saved looks of the same kind.
    void create (const juce::String& name, const juce::String& folder, bool isPalette, int number);
    void createTemporary (bool isPalette);
    bool findByNumber (int number, bool isPalette);
    bool findByName (const juce::String& name, bool isPalette);

    bool isPalette() const;
    bool isInUse() const;
    bool isUsedAsPalette() const;

    // Placed rows by SortOrder, unplaced (-1) last, ties by id.
    std::vector<TweakModel> getTweaks() const;
    std::vector<CuesHavePalettesModel> getPaletteRefs() const;
    bool hasPalettes() const;
    // groupId below 1 stores no group.
    void addPaletteRef (int paletteLookId, int groupId, int sortOrder);
    void deletePaletteRefs();
    void deletePaletteRef (int uniqueId);

    // The attribute tweaks of a selection, in tweak order: those of library group groupId or,
    // for groupId -1, those whose private group holds exactly these devices in order; madeFor
    // as TweakModel::getMadeFor (empty: the selection's own, not those made for another).
    std::vector<TweakModel> findTweaks (int groupId, const std::vector<int>& deviceNumbers,
                                        const juce::String& madeFor = {}) const;
    // The last of them (id 0: none).
    TweakModel findTweak (int groupId, const std::vector<int>& deviceNumbers, const juce::String& madeFor = {}) const;
    // Every attribute tweak that holds values of the selection's edits, in tweak order: its
    // own and those its relative levels made for some of its devices.
    std::vector<TweakModel> findTweaksOfEdits (int groupId, const std::vector<int>& deviceNumbers) const;
    // What names a selection in the tweaks made for it: a library group, or devices in order.
    static juce::String selectionKey (int groupId, const std::vector<int>& deviceNumbers);
    void deleteAllTweaks();
    // What deleteLook did: deleted the look, or refused (nothing deleted) because it is still used.
    enum class DeleteResult { deleted, usedByCuesOrShowControls, usedAsPalette };
    // Refused while cues, show-control elements or other looks use it; shows nothing:
    // the window that asked shows getDeleteRefusedText under deleteRefusedTitle.
    [[nodiscard]] DeleteResult deleteLook();
    static constexpr const char* deleteRefusedTitle = "Delete look";
    juce::String getDeleteRefusedText() const;
    // Replaces this look's tweaks and palette references by copies of the source's;
    // false when that was not stored (the look is then as it was).
    bool copyFrom (LookModel source);

    // The engine's form of the look: renders palettes, tweaks and effect scripts
    // into a scratch layer that never reaches the outputs and caches the result
    // (never changed in place). Blocks while
    // the scripts run; the cache does not follow later database changes.
    void buildContent();
    // A copy of the cached content, built first when there is none.
    LookContent getContent();
    // Applies the cached content (built first when there is none) to the layer;
    // its master fades from 0 to full over fadeSeconds.
    void loadIntoLayer (DmxEngineLayer* layer, double fadeSeconds);

    static std::vector<LookModel> getPalettes();
    static std::vector<LookModel> getCueLooks();
    static std::vector<LookModel> getTemporaryLooks();

private:
    std::shared_ptr<const LookContent> content;
};

// What a render reads of the looks' rows, each table read once at its first use: of a look
// its tweaks and palette references in the order getTweaks and getPaletteRefs give them, of a
// tweak its channel values in the order getChannelValues gives them and its effect. For one
// render: it does not follow later changes.
class LookRowsCopy
{
public:
    struct Tweak
    {
        int id, groupId;
    };
    struct PaletteRef
    {
        int paletteLookId, groupId; // group 0: no limit
    };

    const std::vector<Tweak>& tweaksOf (int lookId);
    const std::vector<PaletteRef>& paletteRefsOf (int lookId);
    const std::vector<TweakModel::ChannelValue>& valuesOf (int tweakId);
    // The tweak's effect row, 0 when it has none.
    int effectOf (int tweakId);

private:
    template <typename Row>
    using ById = std::optional<std::unordered_map<int, std::vector<Row>>>;
    ById<Tweak> tweaks;
    ById<PaletteRef> paletteRefs;
    ById<TweakModel::ChannelValue> values;
    ById<int> effects;
};

// Writes the look's tweaks into the layer, limited to the devices of the limit
// group when it has any. Effect scripts run through the Python engine, which
// the caller waits for; the caller must hold no engine lock.
void applyLookToLayer (DmxEngineLayer* layer, LookModel& look, GroupModel limit);
