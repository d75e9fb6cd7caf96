/*
 * Runs the life of the look being edited: load, render, save, discard. loadLook copies a stored
 * look into a temporary one and plays that on the layer; renderWorkingLook rebuilds it after an
 * edit and marks it unsaved; askToSaveChanges settles the unsaved work before a caller moves on.
 * The stored look is written only when saveToEditedLook copies the temporary one back. Two ids
 * carry the state: workingLookId for the copy, editedLookId for its source, with -1 meaning none.
 */
#include "editors/ProgrammerPanel.h"
#include "core/OutsideText.h"
#include "app/GuiPalette.h"
#include "app/ToolWindows.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/AttributePanel.h"
#include "editors/DevicesWindow.h"
#include "editors/FxStrip.h"
#include "editors/LeftTabbedArea.h"
#include "editors/ProgrammerWindow.h"
#include "editors/RecorderComponent.h"
#include "editors/RightPanel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/scripting/PythonEngine.h"
#include "triggers/PendraComms.h"

ProgrammerPanel::ProgrammerPanel (DmxEngineLayer* programmerLayer)
    : ColouredBox (&GuiPalette::lighterColour), layer (programmerLayer)
{
    setName ("ColouredBox");
    leftTabbedArea = new LeftTabbedArea (this);
    attributePanel = &leftTabbedArea->getAttributePanel();
    addAndMakeVisible (leftTabbedArea);
    rightPanel = new RightPanel (this);
    addAndMakeVisible (rightPanel);
    addAndMakeVisible (resizer);

    // Negative sizes are shares of the total width and positive ones are pixels: at 1000 pixels
    // the left area can span 200 to 800 and prefers 300, while the bar stays at 6.
    layout.setItemLayout (0, -0.2, -0.8, -0.3);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.2, -0.8, -0.7);
}

ProgrammerPanel::~ProgrammerPanel()
{
    deleteWorkingCopy();
    // The resizer is a member, not a heap object, so it must leave the child list before
    // deleteAllChildren would delete it.
    removeChildComponent (&resizer);
    // The editors read this panel's layer as they go (a resize on the way out): they go while it is whole.
    deleteAllChildren();
}

void ProgrammerPanel::resized()
{
    // The order must match the layout's item indexes 0, 1 and 2 set in the constructor.
    Component* items[] = { leftTabbedArea, &resizer, rightPanel };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void ProgrammerPanel::loadLook (int lookId)
{
    // This drops the previous copy and its unsaved flag without asking, so a caller that wants to
    // keep the work calls askToSaveChanges first.
    deleteWorkingCopy();
    attributePanel->clearEditors();
    leftTabbedArea->getFxStrip().clear();
    if (layer != nullptr)
        layer->clear();
    enableSaveButton (false);
    editedLookId = lookId;

    const bool isPalette = LookModel (lookId).isPalette();
    LookModel working;
    {
        const ScopedSaveContext context (TRANS ("The programmer's working copy was not stored"));
        working.createTemporary (isPalette);
        // With -1 the copy stays empty, which starts a new look.
        if (lookId != -1)
            working.copyFrom (LookModel (lookId));
    }
    workingLookId = working.getId();
    working.loadIntoLayer (layer, 0.0);

    rightPanel->showLook (workingLookId);
    updateTitle();
}

void ProgrammerPanel::updateTitle()
{
    auto* top = dynamic_cast<ProgrammerWindow*> (getTopLevelComponent());
    if (top == nullptr)
        return;
    const LookModel edited (editedLookId);
    const auto kind = edited.isPalette() ? TRANS ("[Programmer] Palette") : TRANS ("[Programmer] Cue");
    top->setName (kind + " '" + (editedLookId != -1 ? shownOutsideText (edited.getStringColumn ("Name")) : String()) + "'");
}

// Safe to repeat: once workingLookId is -1 no look is deleted, though the unsaved flag and the
// script are still cleared.
void ProgrammerPanel::deleteWorkingCopy()
{
    if (workingLookId != -1)
    {
        LookModel working (workingLookId);
        [[maybe_unused]] auto result = working.deleteLook();
        workingLookId = -1;
    }
    hasUnsavedChanges = false;
    if (auto* python = PythonEngine::getInstanceWithoutCreating())
        python->clearScript();
}

void ProgrammerPanel::renderWorkingLook (bool moveToTop)
{
    auto* python = PythonEngine::getInstanceWithoutCreating();
    if (python != nullptr)
        python->saveContext();

    LookModel working (workingLookId);
    working.buildContent();
    if (layer != nullptr)
    {
        // Must be read before reloadLook replaces the content. If channels 5 and 6 were driven
        // before and only 5 is afterwards, 6 alone is dropped.
        const auto drivenBefore = layer->getDrivenChannels();
        layer->reloadLook (working.getContent(), moveToTop);
        // A channel the edit stopped driving goes back to its default rather than keep the
        // programmer's last value; a level another layer left (a released look's position) stays.
        if (! layer->isBlind())
        {
            const auto drivenAfter = layer->getDrivenChannels();
            DrivenChannelSet dropped;
            drivenBefore.forEach ([&] (int c) {
                if (! drivenAfter.contains (c))
                    dropped.add (c);
            });
            DmxEngine::getInstance()->restoreDefaultLevels (dropped);
        }
    }
    hasUnsavedChanges = true;
    // A new look has no stored one to save onto, so the button stays as it is.
    if (editedLookId != -1)
        enableSaveButton (true);

    if (python != nullptr)
        python->restoreContext (layer);
}

bool ProgrammerPanel::askToSaveChanges (bool saveWithoutAsking)
{
    if (! hasUnsavedChanges)
        return true;

    if (! saveWithoutAsking)
    {
        if (editedLookId == -1)
        {
            const int choice = getDialogService().askChoice (
                DialogService::Icon::question, TRANS ("Programmer contents not yet saved"),
                TRANS ("Do you want to save the window contents to a new cue or palette?"),
                { TRANS ("Save as cue"), TRANS ("Save as palette"), TRANS ("Discard") });
            // A box closed without a choice is a cancel: nothing saved, nothing lost.
            if (choice == 0)
                return false;
            // A cancelled name box, a refusal or a failed save cancels the whole close.
            if (choice == 1 || choice == 2)
                return rightPanel->showSaveAsDialog (choice == 2);
            // Discarding only clears the flag; the working copy lives on until deleteWorkingCopy.
            hasUnsavedChanges = false;
            return true;
        }

        const auto kind = LookModel (editedLookId).isPalette() ? TRANS ("palette") : TRANS ("cue");
        const int answer = getDialogService().askYesNoCancel (
            DialogService::Icon::question, TRANS ("Save") + " " + kind,
            TRANS ("Do you want to save changes made to this") + " " + kind + "?");
        // 0 cancels, 1 saves, and any other answer goes on without saving. A failed save returns
        // before the flag is cleared, so the edits still count as unsaved.
        if (answer == 0 || (answer == 1 && ! saveToEditedLook()))
            return false;
    }
    else if (! saveToEditedLook())
    {
        // Also reached when there is no edited look, because saving without asking cannot choose a
        // name.
        return false;
    }
    hasUnsavedChanges = false;
    enableSaveButton (false);
    return true;
}

// Leaves the unsaved flag and the button to askToSaveChanges.
bool ProgrammerPanel::saveToEditedLook()
{
    if (editedLookId == -1)
        return false;
    LookModel edited (editedLookId);
    const ScopedSaveContext context (edited.isPalette() ? TRANS ("The palette was not saved") : TRANS ("The cue was not saved"));
    if (! edited.copyFrom (LookModel (workingLookId)))
        return false;
    notifyLookSaved (editedLookId);
    return true;
}

bool ProgrammerPanel::saveAsNewLookByName (const String& name, bool isPalette)
{
    return rightPanel->getRecorder().saveAsNewLook (name, {}, isPalette, -1);
}

bool ProgrammerPanel::saveAsNewLookByNumber (int number, bool isPalette)
{
    // Number 12 gives the name "Cue 12" or "Palette 12".
    return rightPanel->getRecorder().saveAsNewLook ((isPalette ? "Palette " : "Cue ") + String (number), {}, isPalette, number);
}

void ProgrammerPanel::setBlind (bool shouldBeBlind)
{
    // Kept even without a layer, so that setLayer can apply it to the next one.
    blind = shouldBeBlind;
    if (layer != nullptr)
        layer->setBlind (blind);
}

void ProgrammerPanel::setLayer (DmxEngineLayer* newLayer)
{
    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        layer = newLayer;
    }
    // Runs after the lock's scope has ended; the lock covers only the pointer change.
    setBlind (blind);
}

void ProgrammerPanel::showRecordedLevels()
{
    attributePanel->refreshEditors();
    showTweakOfSelection();
}

void ProgrammerPanel::setSaveButton (Button* button)
{
    saveButton = button;
    // A button that arrives late takes the state remembered while there was none.
    enableSaveButton (saveEnabled);
}

void ProgrammerPanel::enableSaveButton (bool enabled)
{
    saveEnabled = enabled;
    if (saveButton != nullptr)
        saveButton->setEnabled (enabled);
}

void notifyLookSaved (int lookId)
{
    toolWindowsLookSaved (lookId);
}
