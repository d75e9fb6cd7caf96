/*
 * Builds the cue list editor from a cue table component above a timeline and ties its life to an
 * engine layer. The window registers its layer with the engine before it builds the panel. Its
 * destructor goes the other way: it asks about changes, detaches the timeline, stops and removes
 * the layer, and frees the panel last. The free functions at the end reach the open editor through
 * cuelistWindow, so command-line entries and the tool window maker hold no pointer of their own.
 */
#include "editors/CuelistWindow.h"
#include "app/GuiPalette.h"
#include "app/ToolWindows.h"
#include "database/LookModel.h"
#include "editors/LibraryWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"

CuelistVPanel::CuelistVPanel (DmxEngineLayer* layer) : ColouredBox (GuiPalette::lighterColour)
{
    timeline = new Timeline (false);
    addAndMakeVisible (timeline);
    cuelistComponent = new CuelistComponent (layer, timeline);
    addAndMakeVisible (cuelistComponent);
    resizerBar = std::make_unique<StretchableLayoutResizerBar> (&layout, 1, false);
    addAndMakeVisible (*resizerBar);

    // Sizes are minimum, maximum and preferred; negative ones are shares of the total height,
    // positive ones pixels. Of 1000 pixels the component prefers 600 and may take 100 to 800,
    // while the bar stays at 6.
    layout.setItemLayout (0, -0.1, -0.8, -0.6);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.4);
}

CuelistVPanel::~CuelistVPanel()
{
    // The component first: it leaves the timeline's observers.
    removeChildComponent (resizerBar.get());
    resizerBar.reset();
    delete cuelistComponent;
    delete timeline;
}

void CuelistVPanel::resized()
{
    cuelistComponent->setBounds (getLocalBounds());
    // The order must match the item numbers set in the constructor: 0 component, 1 bar, 2
    // timeline. The first true below stacks them top to bottom, the second gives each the full
    // width.
    Component* items[] = { cuelistComponent, resizerBar.get(), timeline };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void CuelistVPanel::lookAndFeelChanged()
{
    fillColour = GuiPalette::lighterColour;
    repaint();
}

void CuelistVPanel::detachTimeline()
{
    timeline->detachCuelist();
    timeline->repaint();
}

//==============================================================================
CuelistWindow::CuelistWindow (int cuelistId) : CuelistWindow (cuelistId, *DmxEngine::getInstance()) {}

CuelistWindow::CuelistWindow (int cuelistId, DmxEngine& e)
    : SnapWindow (4, "Cue List"), engine (e), layer (&e)
{
    layer.setStopped (false);
    engine.addLayer (&layer);

    // The panel works with a pointer to the layer, so the layer is declared before it and outlives
    // it.
    panel = std::make_unique<CuelistVPanel> (&layer);
    setContentNonOwned (panel.get(), false);
    // No editor shows a working copy the show could not store.
    if (panel->openCuelist (cuelistId))
        setVisible (true);
}

CuelistWindow::~CuelistWindow()
{
    // Closes that could ask have asked already; this one cannot be cancelled any more.
    panel->askToSaveChanges (true);
    panel->detachTimeline();
    layer.stop();
    engine.removeLayer (&layer);
    if (auto* main = getToolWindowHost(); main != nullptr && ! main->isClosing())
        main->cuelistWindowClosed (this);
    // The window does not own its content, so it lets go of the panel before the panel is deleted.
    clearContentComponent();
    panel.reset();
}

void CuelistWindow::closeButtonPressed()
{
    if (panel->askToSaveChanges (true))
        closeToolWindow (this);
}

void CuelistWindow::loadCuelist (int cuelistId, bool askFirst)
{
    if (askFirst && ! panel->askToSaveChanges (true))
        return;
    panel->openCuelist (cuelistId);
}

CuelistWindow* getCuelistWindow()
{
    return dynamic_cast<CuelistWindow*> (cuelistWindow);
}

void registerCuelistWindow()
{
    ToolWindowMaker maker;
    maker.create = [] (int id) -> SnapWindow* {
        // A window that is not handed out is deleted here, and its destructor takes the layer off
        // the engine again.
        auto window = std::make_unique<CuelistWindow> (id);
        // The show could not store its working copy (the box said so): no editor opens.
        return window->getComponent().hasWorkingCopy() ? window.release() : nullptr;
    };
    maker.mayClose = [] (SnapWindow* window) {
        // A window of another type has no changes to ask about, so it may close.
        auto* editor = dynamic_cast<CuelistWindow*> (window);
        return editor == nullptr || editor->getPanel().askToSaveChanges (true);
    };
    maker.reopen = [] (SnapWindow* window, int id)
    {
        if (auto* editor = dynamic_cast<CuelistWindow*> (window))
            editor->loadCuelist (id, true);
    };
    setToolWindowMaker (ToolWindowKind::cuelist, std::move (maker));
}

//==============================================================================
bool saveOpenCuelistAsNewByName (const String& name)
{
    return getCuelistWindow()->getComponent().saveAsNewCuelistByName (name);
}

bool saveOpenCuelistAsNewByNumber (int number)
{
    return getCuelistWindow()->getComponent().saveAsNewCuelistByNumber (number);
}

namespace
{
bool addCueOfLook (LookModel& look, bool found)
{
    if (! found)
        return false;
    return getCuelistWindow()->getComponent().addCueAtEnd (look.getId());
}
} // namespace

bool addCueToOpenCuelistByNumber (int number)
{
    LookModel look;
    // The lookup is an argument and look goes by reference, so the lookup has run before
    // addCueOfLook reads the id.
    return addCueOfLook (look, look.findByNumber (number, false));
}

bool addCueToOpenCuelistByName (const String& name)
{
    LookModel look;
    return addCueOfLook (look, look.findByName (name, false));
}

void selectCueInLibraryWindow (int lookId)
{
    if (libraryWindow != nullptr)
        selectCueInLibrary (lookId);
}

std::vector<int> draggedLibraryCueIds()
{
    if (libraryWindow == nullptr)
        return {};
    return getLibraryDraggedItemIds();
}
