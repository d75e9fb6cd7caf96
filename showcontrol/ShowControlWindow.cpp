/*
 * Builds the show control window as nested panels and carries calls from outside to the button
 * grid, the fader strip and the cue list timelines inside them. The window owns a vertical panel,
 * which stacks the grid and strip above the snapshot and timeline tabs, with the master controls
 * along the bottom. Free functions reach these parts through global pointers and do nothing while
 * the pointer they need is null. On closing, the engine's layers are unloaded before the panels
 * that refer to them are deleted.
 */
#include "showcontrol/ShowControlWindow.h"
#include "app/Application.h"
#include "app/EventHandlerKeyListener.h"
#include "app/GuiPalette.h"
#include "app/ShellServices.h"
#include "core/DialogService.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "database/ShowControlModel.h"
#include "showcontrol/ElementContents.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlSettings.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "events/RemoteActionTargets.h"

// Plain pointers that own nothing: they are set while the window is built and go back to null as
// its panels are destroyed, so users must test them each time.
VertPanel* vertPanel = nullptr;
SnapshotPanel* snapshotPanel = nullptr;
ColouredBox* timelineContainer = nullptr;
ShowPrefsWindow* showPrefsWindow = nullptr;

RankedLock& getSubmasterLock()
{
    // Inside the engine layer lock; never held together with the rate lock, so it shares that rank.
    static RankedLock lock (LockRank::rate, "submaster lock");
    return lock;
}

void showElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer)
{
    if (vertPanel != nullptr)
        vertPanel->showElementTimeline (element, cuelistId, layer);
}

void removeElementTimeline (Component* element)
{
    if (vertPanel != nullptr)
        vertPanel->removeElementTimeline (element);
}

void followElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer)
{
    if (vertPanel != nullptr)
        vertPanel->followElementTimeline (element, cuelistId, layer);
}

// Tells whether an element that is read again may keep the layer it already has: row, key and cue
// list must be unchanged and the engine must still hold that very layer under the key. A look
// never keeps one. The held pointer is only compared, not followed, so it may belong to a layer
// that is already gone.
DmxEngineLayer* keptCuelistLayer (int heldRowId, int heldKey, int heldCuelistId, DmxEngineLayer* held,
                                  int rowId, int key, int lookId, int cuelistId)
{
    const bool same = held != nullptr && lookId <= 0 && cuelistId > 0 && heldRowId == rowId && heldKey == key
                   && heldCuelistId == cuelistId && held == DmxEngine::getInstance()->getCuelistLayer (key);
    return same ? held : nullptr;
}

Timeline* getElementTimeline (const Component* element)
{
    return vertPanel != nullptr ? vertPanel->getElementTimeline (element) : nullptr;
}

int getElementTimelineCount()
{
    return vertPanel != nullptr ? vertPanel->getElementTimelineCount() : 0;
}

//==============================================================================
LeftButtons::LeftButtons()
    : ColouredBox (&GuiPalette::darkerColour)
{
}

void LeftButtons::resized()
{
    if (buttons != nullptr)
        buttons->setBounds (getLocalBounds());
}

//==============================================================================
HorizPanel::HorizPanel()
    : ColouredBox (&GuiPalette::lighterColour)
{
    setName ("ColouredBox");
    // A show without these settings gets both panels.
    const bool showButtons = ShowControlSettings::isOn ("ShowButtonPanel", 1);
    const bool showFaders = ShowControlSettings::isOn ("ShowSubmasterPanel", 1);

    // The buttons' and faders' looks and cue lists rendered together, each look once.
    ElementContents contents;
    // Both sets must be added before either panel is built from them. The contents end with this
    // constructor, so the panels can use them only while they are being built.
    contents.add (ShowControlModel::getAllButtons(), EventButtonPanel::readCellCount());
    contents.add (ShowControlModel::getAllSubmasters(), SubmasterStrip::readFaderCount());

    leftButtons = new LeftButtons();
    leftButtons->setName ("ColouredBox");
    leftButtons->buttons = new EventButtonPanel (&contents);
    leftButtons->addAndMakeVisible (leftButtons->buttons);
    addAndMakeVisible (leftButtons);

    submasterStrip = new SubmasterStrip (&contents);
    addAndMakeVisible (submasterStrip);

    // The 1 is the bar's own place in the layout, between the buttons at 0 and the faders at 2.
    resizerBar = new StretchableLayoutResizerBar (&layout, 1, true);
    addAndMakeVisible (resizerBar);

    if (showButtons && showFaders)
    {
        // Negative sizes are shares of the whole, positive ones pixels, in the order minimum,
        // maximum, preferred. The buttons start at 60 percent and can be dragged between 10 and
        // 80; the bar is fixed at 6 pixels.
        layout.setItemLayout (0, -0.1, -0.8, -0.6);
        layout.setItemLayout (1, 6, 6, 6);
        layout.setItemLayout (2, -0.1, -0.8, -0.4);
    }
    else if (showButtons)
    {
        // The faders get no width here but are built all the same, so getSubmasterStrip() has a
        // strip to return and remote actions still reach it.
        layout.setItemLayout (0, -1.0, -1.0, -1.0);
        layout.setItemLayout (1, 0, 0, 0);
        layout.setItemLayout (2, 0, 0, 0);
    }
    else
    {
        // Also taken when both settings are off: the faders then fill the width.
        layout.setItemLayout (0, 0, 0, 0);
        layout.setItemLayout (1, 0, 0, 0);
        layout.setItemLayout (2, -1.0, -1.0, -1.0);
    }
}

HorizPanel::~HorizPanel()
{
    deleteAllChildren();
    showPrefsWindow = nullptr;
}

void HorizPanel::resized()
{
    // The order must match the item numbers given to the layout: 0 buttons, 1 bar, 2 faders.
    Component* items[] = { leftButtons, resizerBar, submasterStrip };
    // The false lays the items side by side; the true also stretches each to the full height.
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

//==============================================================================
VertPanel::VertPanel()
    : ColouredBox (GuiPalette::lighterColour)
{
    setName ("ColouredBox");
    // Both answers are kept for the panel's lifetime, because the destructor needs them to know
    // whether the tabs or the panel itself must delete the snapshots and the timeline container.
    showTimeline = ShowControlSettings::isOn ("ShowTimelinePanel", 1);
    showSnapshots = ShowControlSettings::isOn ("ShowSnapshotPanel", 1);

    masterControls = new MasterControls();
    addAndMakeVisible (masterControls);

    horizPanel = new HorizPanel();
    addAndMakeVisible (horizPanel);

    timelineContainer = new ColouredBox (GuiPalette::darkestColour);
    snapshotPanel = new SnapshotPanel();

    bottomTabs = new TabbedComponent (TabbedButtonBar::TabsAtLeft);
    addAndMakeVisible (bottomTabs);
    // A panel whose tab is not shown still goes with this panel.
    if (showSnapshots)
        bottomTabs->addTab (TRANS ("Snapshots"), GuiPalette::lighterColour, snapshotPanel, true);
    if (showTimeline)
        bottomTabs->addTab (TRANS ("Timeline"), GuiPalette::lighterColour, timelineContainer, true);
    // With a single tab there is nothing to choose, so the tab bar gets no room.
    bottomTabs->setTabBarDepth (showSnapshots && showTimeline ? 40 : 0);

    resizerBar = new StretchableLayoutResizerBar (&layout, 1, false);
    addAndMakeVisible (resizerBar);

    if (showSnapshots || showTimeline)
    {
        layout.setItemLayout (0, -0.1, -0.8, -0.7);
        layout.setItemLayout (1, 6, 6, 6);
        layout.setItemLayout (2, -0.1, -0.8, -0.3);
    }
    else
    {
        layout.setItemLayout (0, -1.0, -1.0, -1.0);
        layout.setItemLayout (1, 0, 0, 0);
        layout.setItemLayout (2, 0, 0, 0);
    }

    if (showPrefsWindow == nullptr)
    {
        showPrefsWindow = new ShowPrefsWindow();
        addChildComponent (showPrefsWindow);
        showPrefsWindow->setSize (ShowPrefsWindow::dialogWidth, ShowPrefsWindow::dialogHeight);
    }
}

VertPanel::~VertPanel()
{
    // The map holds plain pointers, so clearing it deletes nothing; it only makes sure no lookup
    // can find a timeline once the container is gone.
    elementTimelines.clear(); // the timelines go with their container
    // The tabs delete what they show; a panel without a tab goes here.
    if (! showSnapshots)
        delete snapshotPanel;
    if (! showTimeline)
        delete timelineContainer;
    deleteAllChildren();
    snapshotPanel = nullptr;
    timelineContainer = nullptr;
    // Cleared only if it still names this panel, so a panel that has taken its place stays
    // reachable.
    if (vertPanel == this)
        vertPanel = nullptr;
}

void VertPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The master controls keep a fixed strip at the bottom and the layout shares out the height
    // above it. The null tests here cover a resize that arrives while the panel is still being
    // built.
    if (masterControls != nullptr)
        masterControls->setBounds (0, h - MasterControls::stripHeight, w, MasterControls::stripHeight);
    if (horizPanel != nullptr && bottomTabs != nullptr)
    {
        Component* items[] = { horizPanel, resizerBar, bottomTabs };
        // In a window lower than the master strip the height left would be negative, so it is held
        // at 0.
        layout.layOutComponents (items, 3, 0, 0, w, jmax (0, h - MasterControls::stripHeight), true, true);
    }
    // The dialog is centred only while hidden. Once open it stays where the user has put it,
    // whatever the window's size does.
    if (showPrefsWindow != nullptr && showPrefsWindow->getParentComponent() == this && ! showPrefsWindow->isVisible())
        showPrefsWindow->setCentrePosition (getLocalBounds().getCentre());

    if (timelineContainer == nullptr || elementTimelines.empty())
        return;
    const int n = (int) elementTimelines.size();
    // Whole pixels: three timelines in a height of 100 get 33 each and one row stays free at the
    // bottom.
    const int each = timelineContainer->getHeight() / n;
    int y = 0;
    for (auto& [element, timeline] : elementTimelines)
    {
        timeline->setBounds (0, y, timelineContainer->getWidth(), each);
        y += each;
    }
}

void VertPanel::showElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer)
{
    // An element has at most one timeline. A second call changes nothing, not even the cue list
    // shown; followElementTimeline() is the way to point it at another.
    if (timelineContainer == nullptr || elementTimelines.count (element) != 0)
        return;
    auto* timeline = new Timeline (true);
    timelineContainer->addAndMakeVisible (timeline);
    elementTimelines[element] = timeline;
    timeline->attachCuelist (cuelistId, layer);
    // Shares the container's height out again, now with the new timeline.
    resized();
}

void VertPanel::removeElementTimeline (Component* element)
{
    auto it = elementTimelines.find (element);
    if (it == elementTimelines.end())
        return;
    // A deleted component takes itself out of its parent, so the container needs no call. The
    // entry must follow at once, as it now points to nothing, and before resized() walks the map.
    delete it->second;
    elementTimelines.erase (it);
    resized();
}

void VertPanel::followElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer)
{
    // Only redirects a timeline that is already open; an element without one does not get one
    // here.
    if (auto it = elementTimelines.find (element); it != elementTimelines.end())
        it->second->attachCuelist (cuelistId, layer);
}

Timeline* VertPanel::getElementTimeline (const Component* element) const
{
    auto it = elementTimelines.find (element);
    return it != elementTimelines.end() ? it->second : nullptr;
}

void VertPanel::lookAndFeelChanged()
{
    // The fill colours are values taken when the boxes were built, so a changed palette shows only
    // after they are assigned again.
    fillColour = GuiPalette::lighterColour;
    repaint();
    if (timelineContainer != nullptr)
    {
        timelineContainer->fillColour = GuiPalette::darkestColour;
        timelineContainer->repaint();
    }
}

//==============================================================================
ShowControlWindow::ShowControlWindow()
    : SnapWindow (5, isPlayerBuild() ? TRANS ("Lumetra Show Player") : TRANS ("Show Control"))
{
    // The player's window is never minimised: it is the only window the player shows.
    if (isPlayerBuild())
        setTitleBarButtonsRequired (DocumentWindow::maximiseButton | DocumentWindow::closeButton, false);

    // Set before the content is built, so the panels start under it and the
    // grid is not filled a second time for a change of look.
    lookAndFeel = std::make_unique<ShowControlLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    content = new VertPanel();
    content->setVisible (true);
    // From here the window owns the panel and deletes it; the false keeps the window from taking
    // its size from the content.
    setContentOwned (content, false);
    // Set only once the whole content stands, so a timeline asked for by a button or fader during
    // its construction is not shown.
    vertPanel = content;
    if (isPlayerBuild())
        setFullScreenOverBounds();
    setVisible (true);

    playCuelistImmediately = ShowControlSettings::isOn ("CuelistPlayImmediate", 0);
    // Comes last, so a remote action cannot find the window before its panels and settings are
    // ready.
    RemoteActionTargets::showControl = this;
}

ShowControlWindow::~ShowControlWindow()
{
    if (auto* listener = getEventHandlerKeyListener())
        removeKeyListener (listener);

    // Every element's layer goes first, so the buttons and faders need not leave them.
    DmxEngine::getInstance()->unloadAll();

    // Remote actions are cut off before the content goes, as the entry points follow its pointers
    // without a test.
    if (RemoteActionTargets::showControl == this)
        RemoteActionTargets::showControl = nullptr;
    // With no host, or one that is closing, the global is cleared here, so getShowControlWindow()
    // stops finding this window before its panels are deleted.
    if (auto* main = getToolWindowHost(); main != nullptr && ! main->isClosing())
        main->showControlWindowClosed (this);
    else if (showControlWindow == this)
        showControlWindow = nullptr;

    // The panels go while their look-and-feel is still alive. It is then detached, because the
    // window's base class outlives the member that owns it.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void ShowControlWindow::closeButtonPressed()
{
    // Closing the player's window ends the program, after the application's question.
    if (isPlayerBuild())
    {
        if (auto* app = JUCEApplication::getInstance())
            app->systemRequestedQuit();
        return;
    }
    // The question comes only while the engine holds layers; otherwise the window closes without
    // asking.
    if (engineHasLayers()
        && ! getDialogService().askOkCancel (DialogService::Icon::warning, TRANS ("Really stop show?"),
                                             TRANS ("Do you really want to close Show Control? This will stop all active cues & cuelists!"),
                                             TRANS ("Yes"), TRANS ("No")))
        return;
    closeToolWindow (this);
}

EventButtonPanel& ShowControlWindow::getButtonPanel() const
{
    // Valid from the time the constructor has set the content until the destructor clears it; the
    // chain of pointers is not tested.
    return *content->horizPanel->leftButtons->buttons;
}

SubmasterStrip& ShowControlWindow::getSubmasterStrip() const
{
    return *content->horizPanel->submasterStrip;
}

void ShowControlWindow::resetOutput()
{
    // Buttons and faders stop first, so the default levels return after the elements have been
    // told to end.
    getButtonPanel().stopAllButtons();
    getSubmasterStrip().stopAllFaders();
    DmxEngine::getInstance()->restoreDefaultLevels();
}

bool ShowControlWindow::switchButton (int page, int row, int column, bool on)
{
    auto* button = getButtonPanel().getButtonAt (page, row, column);
    // False means no button at that place or an empty one. True says only that the switch was
    // passed on, not that the button changed state.
    if (button == nullptr || ! button->hasRow())
        return false;
    EventButtonPanel::switchButton (*button, on);
    return true;
}

void ShowControlWindow::setButtonEffectSpeed (int page, int row, int column, float speed)
{
    // A button whose element has no layer is passed over, so the speed is not remembered for a
    // layer attached later.
    if (auto* button = getButtonPanel().getButtonAt (page, row, column); button != nullptr && button->getLayer() != nullptr)
        button->getLayer()->setEffectSpeed (speed);
}

void ShowControlWindow::setButtonEffectPhase (int page, int row, int column, float phase)
{
    if (auto* button = getButtonPanel().getButtonAt (page, row, column); button != nullptr && button->getLayer() != nullptr)
        button->getLayer()->setEffectPhase (phase);
}

ShowControlWindow* getShowControlWindow()
{
    // The global holds the general window type. The cast of a null pointer is null, so callers
    // need a single test for both no window and another kind.
    return dynamic_cast<ShowControlWindow*> (showControlWindow);
}

void showControlLookChanged (int lookId)
{
    if (auto* window = getShowControlWindow())
    {
        // The same look can sit on buttons and faders at once, so both panels are told.
        window->getButtonPanel().reloadButtonsForLook (lookId);
        window->getSubmasterStrip().reloadFadersForLook (lookId);
    }
}

void showControlCuelistChanged (int cuelistId)
{
    if (auto* window = getShowControlWindow())
    {
        window->getButtonPanel().reloadButtonsForCuelist (cuelistId);
        window->getSubmasterStrip().reloadFadersForCuelist (cuelistId);
    }
}

void registerShowControlWindow()
{
    // The window is built only when the maker is called. The two notices are plain functions that
    // look the window up at each call, so they can stay registered while it is closed and then do
    // nothing.
    ToolWindowMaker maker;
    maker.create = [] (int) -> SnapWindow* { return new ShowControlWindow(); };
    setToolWindowMaker (ToolWindowKind::showControl, std::move (maker));
    setSavedWorkNotices (ToolWindowKind::showControl, { showControlLookChanged, showControlCuelistChanged });
}
