#include "editors/CuelistComponent.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "app/ToolWindows.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/AskUntilStored.h"
#include "database/LookModel.h"
#include "database/ThingModel.h"
#include "database/TweakModel.h"
#include "editors/CuelistWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

HalvixButton* showAudioTrackButton = nullptr;
HalvixButton* deleteButton = nullptr;
HalvixButton* editCueButton = nullptr;
HalvixButton* advancedTimingsButton = nullptr;
HalvixButton* saveButton = nullptr;
HalvixButton* saveAsButton = nullptr;
HalvixButton* helpButton = nullptr;

namespace
{
// The red of the two save buttons, alpha byte 191.
Colour saveColour() { return Colours::red.withAlpha ((uint8) 191); }

bool isEditorTable (const char* table)
{
    return strcmp (table, "Tweaks") == 0 || strcmp (table, "Cues") == 0 || strcmp (table, "AudioEvents") == 0;
}

// Every row the query gives, columns joined: what a saved cue list holds.
String rowsText (const String& sql)
{
    String text;
    auto q = HalvixDatabase::getInstance()->execQuery (sql);
    while (! q.eof())
    {
        for (int i = 0; i < q.numFields(); ++i)
            text << (q.fieldIsNull (i) ? juce::String ("NULL") : textFromOutsideBytes (q.fieldValue (i))) << '\x1f';
        text << '\n';
        q.nextRow();
    }
    return text;
}
} // namespace

CuelistComponent::CuelistComponent (DmxEngineLayer* engineLayer, Timeline* theTimeline)
    : ColouredBox (GuiPalette::lighterColour), timeline (theTimeline), layer (engineLayer)
{
    playImmediate = ThingModel::getIntValue ("CuelistPlayImmediate", 0) == 1;

    HalvixDatabase::getInstance()->addObserver (this);
    if (layer != nullptr)
        layer->addObserver (this);
    if (timeline != nullptr)
        timeline->addObserver (this);

    addColumns();
    addToolbarButtons();

    setVisible (true);
    startTimer (100);
}

CuelistComponent::~CuelistComponent()
{
    HalvixDatabase::getInstance()->removeObserver (this);
    if (layer != nullptr)
        layer->removeObserver (this);
    if (timeline != nullptr)
        timeline->removeObserver (this);
    deleteWorkingCopy();
    table->wheelListener = nullptr;
    for (auto** button : { &showAudioTrackButton, &deleteButton, &editCueButton, &advancedTimingsButton,
                           &saveButton, &saveAsButton, &helpButton })
        *button = nullptr;
    stopTimer();
}

void CuelistComponent::addToolbarButtons()
{
    toolbar = std::make_unique<NewHalvixToolbar>();
    addAndMakeVisible (*toolbar);

    showAudioTrackButton = toolbar->addButton (TRANS ("show audio track"), this, false);
    showAudioTrackButton->setClickingTogglesState (true);
    deleteButton = toolbar->addButton (TRANS ("delete..."), this, false);
    deleteButton->setEnabled (false);
    editCueButton = toolbar->addButton (TRANS ("edit cue"), this, false);
    editCueButton->setEnabled (false);
    advancedTimingsButton = toolbar->addButton (TRANS ("advanced timings"), this, false);
    saveButton = toolbar->addButton (TRANS ("save"), this, true);
    saveButton->setEnabled (false);
    saveButton->setColour (TextButton::buttonColourId, saveColour());
    saveAsButton = toolbar->addButton (TRANS ("save as cuelist..."), this, true);
    saveAsButton->setColour (TextButton::buttonColourId, saveColour());
    helpButton = toolbar->addButton ("?", this, true);
}

void CuelistComponent::resized()
{
    toolbar->setBounds (0, 0, getWidth(), 40);
    table->setBounds (0, 40, getWidth(), jmax (0, getHeight() - 40));
}

void CuelistComponent::lookAndFeelChanged()
{
    fillColour = GuiPalette::lighterColour;
    repaint();
}

//==============================================================================
void CuelistComponent::setSaveEnabled (bool enabled)
{
    changed = enabled;
    saveButton->setEnabled (enabled);
}

void CuelistComponent::markChanged()
{
    if (editedCuelistId == -1)
        return;
    // A cancelled handle drag takes back its own writes, never this edit.
    if (timeline == nullptr || ! timeline->isWritingHandleDrag())
        editedSinceHandlePress = true;
    setSaveEnabled (true);
}

bool CuelistComponent::openCuelist (int cuelistId)
{
    // The edited list opened again (a change elsewhere followed, changes discarded): its cues
    // came from the working copy's.
    std::map<int, int> workingCueOfStoredCue;
    if (cuelistId == editedCuelistId)
        for (auto& [workingCue, storedCue] : storedCueOfWorkingCue)
            workingCueOfStoredCue[storedCue] = workingCue;
    return openCopyOf (cuelistId, std::move (workingCueOfStoredCue));
}

bool CuelistComponent::openCopyOf (int cuelistId, std::map<int, int> workingCueOfStoredCue)
{
    const ScopedValueSetter<bool> guard (loading, true);

    // The new copy whole before the old one goes: one the show refuses (a full disk) is told
    // once, in words, and leaves nothing behind. The working cues the list's cues came from move
    // into it and take those cues in place: their ids stay, so the editor's layer plays on at
    // its cue.
    CuelistModel copy;
    bool kept = false;
    {
        ScopedTransaction transaction (TRANS ("The cuelist editor's working copy was not stored"));
        copy.createTemporary();
        if (copy.getId() != 0)
        {
            for (auto& [storedCue, workingCue] : workingCueOfStoredCue)
                if (CueModel cue (workingCue); cue.getIntColumn ("CuelistID") == workingCopyId)
                {
                    cue.setIntColumn ("CuelistID", copy.getId(), 1);
                    kept = true;
                }
            copy.copyFrom (CuelistModel (cuelistId), workingCueOfStoredCue);
        }
        if (! transaction.commit() || copy.getId() == 0)
            return false;
    }

    deleteWorkingCopy();
    clearRowCaches();

    editedCuelistId = cuelistId;
    workingCopyId = copy.getId();
    storedCueOfWorkingCue.clear();
    for (auto& [storedCue, workingCue] : workingCueOfStoredCue)
        storedCueOfWorkingCue[workingCue] = storedCue;
    editedFingerprint = fingerprintOfEditedCuelist();

    reload (kept ? LayerReload::edited : LayerReload::opened);
    showUsedColumns();

    showTitle();

    deleteButton->setEnabled (false);
    editCueButton->setEnabled (false);
    table->updateContent();
    setSaveEnabled (false);
    return true;
}

void CuelistComponent::deleteWorkingCopy()
{
    if (workingCopyId == -1)
        return;
    const ScopedSaveContext context (TRANS ("The cuelist editor's working copy was not deleted"));
    CuelistModel (workingCopyId).deleteCuelist();
}

String CuelistComponent::fingerprintOfEditedCuelist() const
{
    const String id (editedCuelistId);
    return rowsText ("SELECT Name FROM Cuelists WHERE CuelistID=" + id)
           + rowsText ("SELECT * FROM Cues WHERE CuelistID=" + id + " ORDER BY CueID")
           + rowsText ("SELECT t.CueID, t.Source, t.Params FROM Triggers t JOIN Cues c ON t.CueID=c.CueID "
                       "WHERE c.CuelistID=" + id + " ORDER BY t.TriggerID")
           + rowsText ("SELECT * FROM AudioEvents WHERE CuelistID=" + id + " ORDER BY AudioEventID");
}

bool CuelistComponent::askToSaveChanges (bool movingOn)
{
    if (! changed)
        return true;
    // Escape or the box's own close button answer 0: never a discard.
    const int answer = getDialogService().askChoice (DialogService::Icon::none, TRANS ("Save cuelist"),
                                                     TRANS ("Do you want to save changes made to this cuelist?"),
                                                     { TRANS ("Yes"), TRANS ("No") });
    if (answer == 0)
        return false;
    if (answer == 2)
    {
        if (movingOn)
            setSaveEnabled (false);
        return true;
    }

    // Rows that another window changed since the cue list was opened are not overwritten unasked.
    if (fingerprintOfEditedCuelist() != editedFingerprint
        && ! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Save cuelist"),
                                             TRANS ("This cuelist was changed elsewhere since it was opened. "
                                                    "Overwrite those changes with the edited cuelist?"),
                                             TRANS ("Yes"), TRANS ("No")))
        return false;

    CuelistModel edited (editedCuelistId);
    // Every cue the working copy kept is written into the row it came from: a list playing it
    // follows its cues through the save.
    auto storedCues = storedCueOfWorkingCue;
    bool stored = false;
    {
        const ScopedValueSetter<bool> guard (saving, true);
        ScopedTransaction transaction (TRANS ("The cuelist was not saved"));
        stored = edited.copyFrom (CuelistModel (workingCopyId), storedCues);
        stored = transaction.commit() && stored;
    }
    if (! stored)
        return false;
    storedCueOfWorkingCue = std::move (storedCues);
    editedFingerprint = fingerprintOfEditedCuelist();
    setSaveEnabled (false);
    toolWindowsCuelistSaved (editedCuelistId);
    return true;
}

bool CuelistComponent::saveAsNewCuelist (const String& name, const String& folder, int number)
{
    if (number != -1)
    {
        if (CuelistModel::isNumberInUse (number))
        {
            getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"),
                                            TRANS ("Cuelist number $1 is already in use - please choose another one.")
                                                .replace ("$1", String (number)));
            return false;
        }
    }
    CuelistModel created;
    std::map<int, int> createdCueOfWorkingCue;
    juce::String failure;
    bool stored = false;
    {
        // The new row with its copy, or nothing: a failed copy leaves no empty cue list behind
        // and the working copy open.
        const ScopedValueSetter<bool> guard (saving, true);
        ScopedTransaction transaction (TRANS ("The cuelist was not saved"), &failure);
        created.create (name, folder, number);
        if (created.getId() != 0)
        {
            created.copyFrom (CuelistModel (workingCopyId), createdCueOfWorkingCue);
            created.setStringColumn ("Name", name, 1);
        }
        stored = transaction.commit() && created.getId() != 0;
    }
    if (! stored)
    {
        // Waited for: the box that asked for the name comes back only once it is dismissed.
        showHeldFailure (failure);
        return false;
    }
    // The new list's cues are the working copy's: the editor's layer plays on at its cue.
    std::map<int, int> workingCueOfCreatedCue;
    for (auto& [workingCue, createdCue] : createdCueOfWorkingCue)
        workingCueOfCreatedCue[createdCue] = workingCue;
    openCopyOf (created.getId(), std::move (workingCueOfCreatedCue));
    return true;
}

bool CuelistComponent::saveAsNewCuelistByName (const String& name)
{
    return saveAsNewCuelist (name, {}, -1);
}

bool CuelistComponent::saveAsNewCuelistByNumber (int number)
{
    return saveAsNewCuelist ("Cuelist " + String (number), {}, number);
}

void CuelistComponent::saveAsDialog()
{
    std::vector<DialogService::FormField> fields (3);
    fields[0] = { DialogService::FormField::Kind::text, "Cuelist name", TRANS ("Name"), {}, {} };
    fields[1] = { DialogService::FormField::Kind::text, "Cuelist number", TRANS ("Number (optional)"), {}, {} };
    fields[2] = { DialogService::FormField::Kind::text, "Cuelist folder", TRANS ("Library folder (optional)"), {}, {} };
    const std::vector<DialogService::FormButton> buttons {
        { TRANS ("OK"), 1, DialogService::FormButton::Key::returnKey },
        { TRANS ("Cancel"), 0, DialogService::FormButton::Key::escapeKey },
    };
    // The box's fields keep what was typed: a copy the show could not store (a full disk) is asked again.
    while (getDialogService().askForm (TRANS ("Save contents as a new cuelist..."), TRANS ("Enter new cuelist details:"),
                                       fields, buttons) == 1)
    {
        int number = -1;
        if (fields[1].value.isNotEmpty() && ! parseLeadingInt (fields[1].value.toRawUTF8(), number))
            number = 0;
        if (saveAsNewCuelist (fields[0].value, fields[2].value, number))
            return;
        // A number in use was refused with a box of its own.
        if (number != -1 && CuelistModel::isNumberInUse (number))
            return;
    }
}

//==============================================================================
bool CuelistComponent::belongsToWorkingCopy (const char* tableName, int id) const
{
    const String t (tableName);
    if (t == "Cues")
        return std::find (cueIds.begin(), cueIds.end(), id) != cueIds.end()
               || CueModel (id).getIntColumn ("CuelistID") == workingCopyId;
    if (t == "AudioEvents")
        return std::find (audioEventIds.begin(), audioEventIds.end(), id) != audioEventIds.end()
               || AudioEventModel (id).getIntColumn ("CuelistID") == workingCopyId;
    return false;
}

void CuelistComponent::dbChanged (const char* tableName, int id, int kind)
{
    if (loading || saving || workingCopyId == -1)
        return;

    // A look's tweaks change how the cues look on stage, not the cue list itself.
    if (strcmp (tableName, "Tweaks") == 0)
    {
        followTweakChange (id);
        return;
    }

    const bool editorTable = isEditorTable (tableName);
    if (editorTable)
    {
        const bool own = belongsToWorkingCopy (tableName, id);
        if (own)
        {
            reload (kind == 0);
            // A refused edit shows the copy as it is again and leaves nothing to save.
            if (! HalvixDatabase::getInstance()->isAnnouncingUndoneChange())
                markChanged();
            return;
        }
    }
    if (strcmp (tableName, "Looks") == 0)
    {
        showLookName (id);
        return;
    }
    if (strcmp (tableName, "Cuelists") == 0 && id == editedCuelistId)
        followRename();
    if (editorTable || strcmp (tableName, "Cuelists") == 0)
        editedChangedElsewhere = true;
}

void CuelistComponent::showLookName (int lookId)
{
    // A look renamed in the library: its cues show the new name; the working copy is unchanged.
    for (size_t row = 0; row < cues.size() && (int) row < cellTexts[1].size(); ++row)
        if (cues[row].getIntColumn ("LookID") == lookId)
        {
            cellTexts[1].set ((int) row, shownOutsideText (LookModel (lookId).getStringColumn ("Name")));
            table->repaint();
        }
}

void CuelistComponent::followRename()
{
    // The working copy takes the new name too, so that saving it keeps the rename, also when an
    // edit comes before an unchanged copy is copied anew from the renamed list (timerCallback):
    // a failure for that copy is told by the new copy's.
    const auto name = CuelistModel (editedCuelistId).getName();
    CuelistModel workingCopy (workingCopyId);
    if (workingCopy.getName() != name)
    {
        const ScopedValueSetter<bool> guard (loading, true);
        String failureToldByTheNewCopy;
        ScopedTransaction transaction (TRANS ("The new cuelist name was not stored in the editor"),
                                       changed ? nullptr : &failureToldByTheNewCopy);
        workingCopy.setStringColumn ("Name", name, 1);
    }
    showTitle();
}

void CuelistComponent::showTitle()
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* window = dynamic_cast<CuelistWindow*> (c))
            window->setName ("[" + TRANS ("Cuelist") + "] '" + shownOutsideText (CuelistModel (editedCuelistId).getName()) + "'");
}

void CuelistComponent::followTweakChange (int tweakId)
{
    // Programmer records come many a second: only a look the working copy shows is rendered
    // again, into the layer where it plays, which keeps its place.
    const int lookId = TweakModel (tweakId).getIntColumn ("LookID");
    CuelistModel workingCopy (workingCopyId);
    if (layer == nullptr || (lookId > 0 && ! workingCopy.usesLook (lookId)))
        return;
    workingCopy.refreshLayerLook (*layer, lookId);
}

//==============================================================================
void CuelistComponent::buttonClicked (Button* button)
{
    if (button == showAudioTrackButton)
        timeline->setAudioTrackVisible (showAudioTrackButton->getToggleState());
    else if (button == deleteButton)
        deleteClicked();
    else if (button == editCueButton)
        editCueClicked();
    else if (button == advancedTimingsButton)
        showColumnMenu();
    else if (button == saveButton)
        askToSaveChanges (false);
    else if (button == saveAsButton)
        saveAsDialog();
    else if (button == helpButton)
        new HtmlHelpWindow (this, "ClHelp.html", 600, 350, TRANS ("Help"));
}

void CuelistComponent::deleteClicked()
{
    auto& dialogs = getDialogService();
    if (audioEventSelected)
    {
        if (dialogs.askOkCancel (DialogService::Icon::none, TRANS ("Delete audio event"),
                                 TRANS ("Do you want to delete the selected audio event?"), TRANS ("Yes"), TRANS ("No")))
            timeline->deleteSelectedAudioEvent();
        return;
    }
    if (selectedCueId == 0)
    {
        dialogs.showMessage (DialogService::Icon::none, TRANS ("Delete cues"), TRANS ("Select at least one cue in the table first!"));
        return;
    }
    if (! dialogs.askOkCancel (DialogService::Icon::none, TRANS ("Delete cues"),
                               TRANS ("Do you want to delete the selected cues?"), TRANS ("Yes"), TRANS ("No")))
        return;

    auto ids = selectedCueIds();
    auto* database = HalvixDatabase::getInstance();
    database->suspendNotifications (true);
    bool deleted = false;
    {
        // Every cue with its triggers, or nothing.
        ScopedTransaction transaction (TRANS ("The cues were not deleted"));
        CuelistModel workingCopy (workingCopyId);
        for (int cueId : ids)
            workingCopy.removeCue (cueId);
        deleted = transaction.commit();
    }
    database->suspendNotifications (false);
    reload (false);
    table->updateContent();
    if (! deleted)
        return;
    deleteButton->setEnabled (false);
    editCueButton->setEnabled (false);
    markChanged();
}

void CuelistComponent::editCueClicked()
{
    auto rows = selectedRows();
    if (audioEventSelected || selectedCueId == 0 || rows.isEmpty() || rows[0] >= rowCount)
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Edit cue"), TRANS ("Select a cue in the table first!"));
        return;
    }
    if (auto* main = getToolWindowHost())
        main->openProgrammerWindow (CueModel (cueIds[(size_t) rows[0]]).getIntColumn ("LookID"));
}

//==============================================================================
void CuelistComponent::timerCallback()
{
    if (layerChanged.exchange (false))
    {
        timeline->repaint();
        const int current = layer != nullptr ? layer->getCurrentCue() : -1;
        if (current >= 0 && current < rowCount)
        {
            table->selectRow (current, false, true);
            table->scrollToEnsureRowIsOnscreen (current);
        }
        timeline->setSelectedCues (selectedRows(), columnCategory (selectedColumn));
    }
    if (wheelEditsPending)
        writeWheelEdits();
    if (editedChangedElsewhere)
    {
        editedChangedElsewhere = false;
        // An unedited working copy follows the saved cue list; an edited one is checked when saved.
        if (! changed && fingerprintOfEditedCuelist() != editedFingerprint)
            openCuelist (editedCuelistId);
    }
}

void CuelistComponent::engineLayerChanged (DmxEngineLayer*, int, int, int)
{
    layerChanged.store (true);
}

void CuelistComponent::timelineSelectionChanged (int kind, int index)
{
    if (kind == 0)
    {
        audioEventSelected = true;
        deleteButton->setEnabled (true);
        table->updateContent();
    }
    else if (kind == 1)
    {
        audioEventSelected = false;
    }
    else if (kind == 2 && index >= 0 && index < rowCount)
    {
        table->selectRow (index, false, true);
        clickCell (index, 1);
    }
    else if (kind == 3)
    {
        changedAtHandlePress = changed;
        editedSinceHandlePress = false;
    }
    else if (kind == 4) // the handle drag was put back: what else was edited is still to save
        setSaveEnabled (changedAtHandlePress || editedSinceHandlePress);
}
