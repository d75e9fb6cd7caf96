/*
    The programmer's content: it edits a working copy of a look (a temporary
    Looks row) that plays on the programmer window's own engine layer, so
    every edit shows on the fixtures at once. Left: the tabbed area with the
    attribute editors and the effect strip; right: the recorder panel. It
    records each edit as a tweak of the device browser's selection, renders
    the working copy after edits, asks to save and saves it back onto the
    stored look. Message thread only; scripts run on the scripting thread
    while it waits.
*/
#pragma once

#include "app/ColouredBox.h"
#include "database/TweakModel.h"
#include "triggers/PendraProgrammerTarget.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class AttributePanel;
class AttributeProxy;
class DmxEngineLayer;
class LeftTabbedArea;
class RightPanel;

// What a level set on the selection's dimmers did: stored is false when the show
// refused it (the stage then keeps what is stored); withoutDimmer holds the
// device numbers of the selected fixtures that have no dimmer, left as they were.
struct DimmerLevelResult
{
    bool stored = true;
    std::vector<int> withoutDimmer;
};

class ProgrammerPanel : public ColouredBox,
                        public PendraProgrammerTarget
{
public:
    explicit ProgrammerPanel (DmxEngineLayer* layer);
    ~ProgrammerPanel() override;

    void resized() override;

    // The working look.
    void loadLook (int lookId);
    void deleteWorkingCopy();
    // The layer plays the working look as stored; an effect that stays as it was runs on. An
    // edit that moved nothing on the stage leaves the layer at its place among the layers.
    void renderWorkingLook (bool moveToTop = true);
    // True when the caller may go on (saved, discarded or nothing to save); false when
    // cancelled or the save failed: the work is kept then.
    bool askToSaveChanges (bool saveWithoutAsking);
    bool saveAsNewLookByName (const String& name, bool isPalette);
    bool saveAsNewLookByNumber (int number, bool isPalette);

    // Tweaks of the device browser's selection.
    std::vector<std::pair<int, int>> getAttributeChannelValues (AttributeProxy* attribute) const;
    // The same values as source holds them.
    std::vector<std::pair<int, int>> getAttributeChannelValues (AttributeProxy* attribute,
                                                                const DmxEngineLayer* source) const;
    void recordAttributeTweak (AttributeProxy* attribute) override;
    bool hasAttributeTweak (AttributeProxy* attribute) const;
    // While one lives, hasAttributeTweak answers from one read of the selection's tweaks:
    // the editors of a selection ask it for every attribute of every selected device.
    class ScopedSelectionTweaks
    {
    public:
        explicit ScopedSelectionTweaks (const ProgrammerPanel& panel);
        ~ScopedSelectionTweaks();

    private:
        const ProgrammerPanel& owner;
        bool outermost = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedSelectionTweaks)
    };
    // The working copy's tweak of the selection (id 0: none, or the device browser is closed).
    TweakModel findTweakOfSelection() const;
    // Every attribute tweak that holds values of the selection's edits: its own, and the private
    // tweaks its relative levels made for devices whose level differs.
    std::vector<TweakModel> findTweaksOfSelection() const;
    void showTweakOfSelection();
    void rebuildAttributeEditors();
    // The editors built again for the same selection, as a change of the selection builds them,
    // so they show what its tweaks hold now; every editor is deleted, the caller too. The
    // effect strip keeps what it shows.
    void reloadAttributeEditors();
    // A level for the selection's dimmers (the command line's).
    DimmerLevelResult setDimmerLevel (bool percent, bool add, bool subtract, double level);

    // Effects.
    bool createEffect (const String& scriptName, const std::vector<float>& parameterValues);
    TweakModel addEffectTweak (const String& scriptPath);
    void showEffectParameters (int tweakId);
    // The recorder's "add effect": the chosen item of a menu from buildEffectMenu; false when nothing was made.
    bool addEffectFromMenu (int menuResult, const std::map<int, String>& itemPaths);
    // An edit that is not re-rendered (an effect added, an effect parameter stored,
    // a command-line level): the look has unsaved changes.
    void markEffectChanged();

    // The recorder's "save" button: enabled exactly while a stored look has unsaved changes.
    void setSaveButton (Button* button);
    bool isSaveEnabled() const { return saveEnabled; }

    // Blind keeps the working look off the output; a new layer takes the same state.
    void setBlind (bool shouldBeBlind);
    bool isBlind() const { return blind; }

    DmxEngineLayer* getLayer() const { return layer; }
    // Under the Pendra lock: a Program surface reads the layer from its thread.
    void setLayer (DmxEngineLayer* newLayer);

    // What a Program surface records into and refreshes.
    DmxEngineLayer* getProgrammerLayer() const override { return layer; }
    void showRecordedLevels() override;
    int getWorkingLookId() const { return workingLookId; }
    int getEditedLookId() const { return editedLookId; }
    // The window's title: the kind and name of the edited look.
    void updateTitle();
    bool hasChanges() const { return hasUnsavedChanges; }
    AttributePanel& getAttributePanel() const { return *attributePanel; }
    LeftTabbedArea& getLeftTabbedArea() const { return *leftTabbedArea; }
    RightPanel& getRightPanel() const { return *rightPanel; }

private:
    void enableSaveButton (bool enabled);
    // The editors for the device browser's selection, unless they are built for it already.
    void createAttributeEditors();
    // The selected fixtures are of more than one fixture mode.
    bool selectionMixesFixtureModes() const;
    // Stores channel values in the tweak of a selection (a library group, or for -1 these devices)
    // or, for a relative level's devices whose level differs, in the private tweak of those
    // devices made for the selection.
    void recordTweakValues (int groupId, const std::vector<int>& devices, const std::vector<std::pair<int, int>>& values,
                            const std::vector<int>& differingDevices = {});
    // Takes the recorded channel identifiers out of the selection's tweaks before the one
    // just written whose devices it covers: they are overridden there; an emptied tweak goes.
    void dropOverriddenValues (int groupId, const std::vector<int>& devices, const TweakModel& written,
                               const std::vector<int>& recorded);
    // The tweak that an edit of its recorded channel identifiers goes to, placed after every
    // tweak that would override them on its devices; id 0 when a new last tweak must take them.
    TweakModel placeEditAfterOverrides (TweakModel tweak, const std::vector<int>& recorded);
    // Puts the working copy onto the stored look and tells the show control window.
    // False when nothing was stored (no edited look, or the save failed).
    bool saveToEditedLook();

    int workingLookId = -1;
    int editedLookId = -1;
    // The channels that the selection's tweaks hold values for, while a ScopedSelectionTweaks lives.
    mutable std::optional<std::set<int>> selectionTweakChannels;
    DmxEngineLayer* layer;
    StretchableLayoutManager layout;
    StretchableLayoutResizerBar resizer { &layout, 1, true };
    AttributePanel* attributePanel = nullptr;
    RightPanel* rightPanel = nullptr;
    LeftTabbedArea* leftTabbedArea = nullptr;
    bool hasUnsavedChanges = false;
    bool saveEnabled = false;
    bool blind = false;
    Component::SafePointer<Button> saveButton;
};

// The effect menu of the scripts below folder (the script folder at the top), sub-menus for
// subfolders with scripts, item ids from nextItemId; itemPaths maps an id to its script path.
void buildEffectMenu (const String& folder, PopupMenu& menu, std::vector<std::unique_ptr<PopupMenu>>& ownedSubMenus,
                      int& nextItemId, std::map<int, String>& itemPaths);

// Called after a stored look was saved: the show control window reloads what plays it.
void notifyLookSaved (int lookId);
