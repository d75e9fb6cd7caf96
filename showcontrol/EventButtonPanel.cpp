/*
 * Fills a paged grid of show-control buttons from database rows and ties them to the engine layers
 * they play. loadButton puts a row into its cell and, when asked, loads its look or cue list under
 * the button's key; later edits update the engine under that same key. Clicks, snapshots and input
 * events meet in buttonClicked, because switchButton changes the toggle state with notification;
 * from there a click selects in edit mode and otherwise plays or releases. The shared state is the
 * buttons vector, indexed by position over all pages, where null marks a cell without a button. A
 * page must be built before it is laid out.
 */
#include "showcontrol/EventButtonPanel.h"
#include "core/OutsideText.h"
#include "showcontrol/ElementPages.h"
#include "showcontrol/ElementTriggers.h"
#include "app/GuiPalette.h"
#include "app/ShowControlGrids.h"
#include "app/ToolWindows.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowControlModel.h"
#include "database/SnapshotModel.h"
#include "database/TriggerModel.h"
#include "editors/LibraryWindow.h"
#include "editors/LibraryWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "showcontrol/ElementContents.h"
#include "showcontrol/ElementKeys.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlSettings.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscControlMessage.h"

#include <algorithm>
#include <set>


namespace
{
constexpr int tickMs = 250;
constexpr int fullMaster = 65535;

// True for both MIDI forms of a note-off: status 0x8n, or 0x9n with velocity 0. The mask drops the
// channel, so the bytes 0x93 0x3C 0x00 count as a note-off on any channel setting.
bool isMidiNoteOff (const HalvixEvent& event)
{
    auto* midi = dynamic_cast<const HalvixEventMidi*> (&event);
    // The size check keeps the read of raw[2] inside the message, as some MIDI messages have only
    // one or two bytes.
    if (midi == nullptr || midi->message.getRawDataSize() < 3)
        return false;
    const auto* raw = midi->message.getRawData();
    return (raw[0] & 0xF0) == 0x80 || ((raw[0] & 0xF0) == 0x90 && raw[2] == 0);
}

// A message window shown while the buttons load their elements.
struct LoadingNotice
{
    // Shows the window at once and without a modal loop, so the loading code goes on behind it;
    // the window goes away when the notice leaves its scope.
    LoadingNotice() : window (TRANS ("Initialising engine"), TRANS ("Please wait..."), MessageBoxIconType::NoIcon)
    {
        window.addToDesktop (ComponentPeer::windowHasDropShadow);
        window.centreAroundComponent (nullptr, window.getWidth(), window.getHeight());
        window.setVisible (true);
    }

    AlertWindow window;
};
} // namespace

std::vector<int> EventButtonPanel::readGridSize()
{
    return ShowControlSettings::readSize ("ShowControlGridSize", ShowControlGrids::buttonGridDefaults,
                                          ShowControlGrids::buttonGridLimits);
}

int EventButtonPanel::readCellCount()
{
    // The order is rows, columns, pages: 10, 5 and 3 give 150 cells.
    const auto size = readGridSize();
    return size[0] * size[1] * size[2];
}

// Reads the grid size once, so the vectors and the index arithmetic keep the same dimensions for
// the panel's lifetime. Observer and timer start last, when the cells have been filled.
EventButtonPanel::EventButtonPanel (ElementContents* contents)
    : TabbedComponent (TabbedButtonBar::TabsAtTop),
      drag ([] (Component& c, bool lit) { static_cast<ShowControlButton&> (c).setDropHighlight (lit); })
{
    midiLatching = ShowControlSettings::isOn ("MidiLatching", 0);
    const auto size = readGridSize();
    rows = size[0];
    columns = size[1];
    pages = size[2];

    // Cells get their button when their page is first shown or a row is loaded into them.
    buttons.assign ((size_t) (pages * rows * columns), nullptr);
    // Both vectors need their full size before the first tab is added, because currentTabChanged
    // and resized already index them while tabs are being added.
    pageBuilt.assign ((size_t) pages, false);

    for (int p = 0; p < pages; ++p)
    {
        auto* box = new ColouredBox (GuiPalette::darkerColour);
        box->setName ("ColouredBox");
        // The box is listed before addTab: adding the first tab also selects it, which runs
        // currentTabChanged and builds page 0 through pageBoxes.
        pageBoxes.push_back (box);
        addTab (TRANS ("Page") + " " + String (p + 1), GuiPalette::lighterColour, box, true);
    }
    // With a single page there is nothing to choose, so the tab bar gets no height.
    setTabBarDepth (pages == 1 ? 0 : 30);
    setOutline (0);

    reloadButtons (true, contents);
    HalvixEventHandler::getInstance()->addObserver (this);
    startTimer (tickMs);
}

EventButtonPanel::~EventButtonPanel()
{
    stopTimer();
    // Asks for the handler without creating it, so that destroying the panel during shutdown does
    // not bring the singleton back.
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (this);
    // The buttons belong to the panel, not to the page boxes the tabs delete.
    for (auto& owned : ownedButtons)
    {
        auto* button = owned.get();
        button->removeListener (this);
        if (auto* parent = button->getParentComponent())
            parent->removeChildComponent (button);
    }
    // The plain pointers go before their owners, so the grid never holds pointers to deleted
    // buttons.
    buttons.clear();
    ownedButtons.clear();
}

//==============================================================================
void EventButtonPanel::reloadButtons (bool loadIntoEngine, ElementContents* contents)
{
    // Names are read again on each reload, which is how a renamed page gets its new tab text.
    for (int p = 0; p < pages; ++p)
        setTabName (p, ElementPages::shownPageName ("BtnTabName", p, TRANS ("Page")));

    const LoadingNotice notice;
    const auto rowsOfShow = ShowControlModel::getAllButtons();
    for (auto* button : buttons)
        if (button != nullptr)
            button->clear (false);
    // All in one render, each look once: one read of the patch, scripts in few turns.
    ElementContents own;
    // Contents are rendered here only if the elements go into the engine and the caller brought
    // none. own is declared outside this block because contents points to it until the loop below
    // has ended.
    if (loadIntoEngine && contents == nullptr)
    {
        own.add (rowsOfShow, (int) buttons.size());
        contents = &own;
    }
    // The key comes from the row's place in the list, not from its grid position, so moving a
    // button does not by itself decide its key.
    for (size_t i = 0; i < rowsOfShow.size(); ++i)
        loadButton (rowsOfShow[i], ElementKeys::buttonKey ((int) i), loadIntoEngine, contents);
}

void EventButtonPanel::loadButton (const ShowControlModel& row, int key, bool loadIntoEngine,
                                   ElementContents* contents)
{
    // Loads one row into the cell it names. A position outside the grid is passed over, as with a
    // row at 150 when the grid has cells 0 to 149.
    const int position = row.getIntColumn ("PositionInGrid");
    const int lookId = row.getIntColumn ("LookID");
    const int cuelistId = row.getIntColumn ("CuelistID");
    if (position < 0 || position >= (int) buttons.size())
        return;
    // This makes the button if the cell has none, so rows on pages not yet shown still get their
    // triggers and layers.
    auto& button = buttonAt (position);

    button.setTriggers (ElementTriggers::build (row));

    // Ids of 0 (NULL in the row) name nothing, as -1 does.
    if (lookId > 0 || cuelistId > 0)
    {
        // Has to run before setRow, since it compares the button's present row, key, cue list and
        // layer with the new ones. When it returns a layer, the whole engine load below is skipped
        // and the button goes on with what it has.
        auto* kept = loadIntoEngine ? keptCuelistLayer (button.hasRow() ? button.getRow()->getId() : 0,
                                                        button.getElementKey(), button.getCuelistId(), button.getLayer(),
                                                        row.getId(), key, lookId, cuelistId)
                                    : nullptr;
        button.setRow (std::make_unique<ShowControlModel> (row.getId()), false);
        if (loadIntoEngine && kept == nullptr)
        {
            auto* engine = DmxEngine::getInstance();
            button.setElementKey (key);
            DmxEngineLayer* layer = nullptr;
            // A row with both ids plays its look; the cue list is used only when there is no look
            // id.
            if (lookId > 0)
            {
                // The row holds seconds and the engine call takes whole milliseconds: 1.5 becomes
                // 1500, and any fraction of a millisecond is cut off.
                const int fadeInMs = (int) (row.getFloatColumn ("FadeIn") * 1000.0f);
                const int fadeOutMs = (int) (row.getFloatColumn ("FadeOut") * 1000.0f);
                const auto* built = contents != nullptr ? contents->findLook (lookId) : nullptr;
                const auto content = built != nullptr ? *built : LookModel (lookId).getContent();
                layer = engine->loadLook (key, content, fadeInMs, fadeOutMs);
            }
            else
            {
                const auto* built = contents != nullptr ? contents->findCuelist (cuelistId) : nullptr;
                CuelistModel cuelist (cuelistId);
                // The cue list is read from the database only if it was not among the contents
                // rendered beforehand.
                if (built == nullptr)
                    cuelist.loadCuelistData();
                const auto data = built != nullptr ? *built : cuelist.getCuelistData();
                layer = engine->loadCuelist (key, data);
                // The layer holds its cues from the start, so a timeline that follows it shows them.
                layer->loadCuelist (data);
                followElementTimeline (&button, cuelistId, layer);
            }
            button.attachLayer (layer);
        }
    }

    // Runs for each row in the grid, also one without a look or cue list or loaded without the
    // engine, so the cell's display and feedback follow the row.
    button.refresh();
    button.sendFeedback();
}

void EventButtonPanel::reloadButton (int index)
{
    // Brings an edited element into the engine under the key its button already holds. Indices
    // outside the grid, unmade cells and buttons without a row are ignored.
    if (index < 0 || index >= (int) buttons.size())
        return;
    if (buttons[(size_t) index] == nullptr || ! buttons[(size_t) index]->hasRow())
        return;
    auto& button = *buttons[(size_t) index];
    // The ids are read again first, because the edit may have changed which look or cue list the
    // row names, and the branches below choose by them.
    button.reloadElementIds();

    auto* engine = DmxEngine::getInstance();
    if (button.hasLook())
    {
        LookModel look (button.getLookId());
        look.buildContent();
        engine->updateLook (button.getElementKey(), look.getContent());
    }
    else if (button.hasCuelist())
    {
        CuelistModel cuelist (button.getCuelistId());
        cuelist.loadCuelistData();
        engine->updateCuelist (button.getElementKey(), cuelist.getCuelistData());
        followElementTimeline (&button, button.getCuelistId(), button.getLayer());
    }
}

void EventButtonPanel::reloadButtonsForLook (int lookId)
{
    // Finds the buttons an edited look reaches in three ways: they play it, their look refers to
    // it as a palette, or their cue list uses it. If palette 7 changes, a button with look 12 is
    // reloaded when one of that look's references has PaletteLookID 7.
    const bool isPalette = LookModel (lookId).isPalette();
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i] == nullptr)
            continue;
        auto& button = *buttons[i];
        if (button.hasLook())
        {
            if (button.getLookId() == lookId)
                reloadButton ((int) i);
            if (isPalette)
                for (auto& ref : LookModel (button.getLookId()).getPaletteRefs())
                    if (ref.getIntColumn ("PaletteLookID") == lookId)
                        reloadButton ((int) i);
        }
        if (button.getCuelistId() > 0 && CuelistModel (button.getCuelistId()).usesLook (lookId))
            reloadButton ((int) i);
    }
}

void EventButtonPanel::reloadButtonsForCuelist (int cuelistId)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] != nullptr && buttons[i]->getCuelistId() == cuelistId)
            reloadButton ((int) i);
}

void EventButtonPanel::stopAllButtons()
{
    for (auto* button : buttons)
    {
        if (button == nullptr || button->getLayer() == nullptr)
            continue;
        // The second pass ends a cue list that the first left fading out.
        releaseButtonElement (button, false, true, false);
        releaseButtonElement (button, false, true, false);
        button->sendFeedback();
    }
}

void EventButtonPanel::recallSnapshot (int snapshotId)
{
    // Elements are matched by row id, so a button moved since the snapshot was taken is still
    // found. Values above 0.5 switch on, others off; a lit button the snapshot does not name is
    // switched off.
    const auto elements = SnapshotModel (snapshotId).getElementValues();
    for (auto* button : buttons)
    {
        if (button == nullptr)
            continue;
        bool named = false;
        if (button->hasRow())
            for (auto& element : elements)
                if (element.showControlId == button->getRow()->getId())
                {
                    named = true;
                    switchButton (*button, element.value > 0.5f);
                }
        if (! named && button->getToggleState())
            switchButton (*button, false);
    }
}

//==============================================================================
void EventButtonPanel::switchButton (ShowControlButton& button, bool on)
{
    // The notification is synchronous, so buttonClicked has run before this returns. JUCE sends
    // nothing if the button already has that state, so asking for the same state twice does not
    // restart the element.
    button.setToggleState (on, sendNotificationSync);
}

ShowControlButton* EventButtonPanel::getButtonAt (int page, int row, int column) const
{
    // Null has two meanings here: the position lies outside the grid, or its cell has no button
    // yet.
    const int index = OscControlMessage::gridIndex (page, row, column, pages, rows, columns);
    return index < 0 || index >= (int) buttons.size() ? nullptr : buttons[(size_t) index];
}

void EventButtonPanel::buttonClicked (Button* clicked)
{
    auto* button = dynamic_cast<ShowControlButton*> (clicked);
    if (button == nullptr || ! button->hasRow())
        return;
    if (drag.isActive())
    {
        // JUCE has already flipped the toggle state when the click arrives. Flipping it back
        // without notification leaves the button as it was before the drag.
        button->setToggleState (! button->getToggleState(), dontSendNotification);
        return;
    }
    if (isShowControlEditMode())
        editModeClick (*button);
    else
        playOrRelease (*button);
}

// Expects the toggle state to be the new one already: on plays the element, off releases it.
void EventButtonPanel::playOrRelease (ShowControlButton& button)
{
    auto* engine = DmxEngine::getInstance();
    // Every button in a radio group plays additively; its group is ended by the loop below, which
    // releases the other members one by one.
    const bool additive = button.getRadioGroup() > 0;
    const bool crossfade = button.isOverride();

    if (button.getToggleState())
    {
        if (button.hasLook())
        {
            engine->playLook (button.getElementKey(), additive, crossfade, fullMaster);
        }
        else
        {
            engine->playCuelist (button.getElementKey(), additive, crossfade, fullMaster);
            showElementTimeline (&button, button.getCuelistId(), button.getLayer());
        }

        // The new element is started before the others are released. Row ids are compared as well
        // as pointers, so a button that shows the same row is not released by its twin.
        if (button.getRadioGroup() > 0)
            for (auto* other : buttons)
                if (other != nullptr && other != &button && other->hasRow()
                    && other->getRow()->getId() != button.getRow()->getId()
                    && other->getRadioGroup() == button.getRadioGroup())
                {
                    releaseButtonElement (other, true, false, other->isOverride());
                    other->sendFeedback();
                }
    }
    else
    {
        releaseButtonElement (&button, false, false, button.isOverride());
    }

    if (vertPanel != nullptr)
        vertPanel->resized();
    button.sendFeedback();
}

void EventButtonPanel::editModeClick (ShowControlButton& button)
{
    // Remembered before the selection is cleared, which would otherwise lose it. With A and B
    // selected, a plain click on A leaves nothing selected, a plain click on C leaves only C, and
    // a shift-click on C leaves all three.
    const bool wasSelected = button.isSelected();
    if (! button.wasShiftDown())
        showControlClearSelection();
    button.setSelected (! wasSelected);
    button.repaint();
    // A click in edit mode never changes what plays.
    if (! button.isMomentary())
        button.setToggleState (! button.getToggleState(), dontSendNotification);

    if (showPrefsWindow != nullptr)
    {
        // Collected afresh from the grid rather than added to, so the preferences window gets the
        // whole selection in grid order, including buttons kept by a shift-click.
        std::vector<ShowControlButton*> selection;
        for (auto* b : buttons)
            if (b != nullptr && b->isSelected())
                selection.push_back (b);
        showPrefsWindow->setSelectedButtons (std::move (selection));
        showPrefsWindow->updateFromSelection (false);
    }
}

void EventButtonPanel::clearSelection()
{
    for (auto* button : buttons)
        if (button != nullptr && button->isSelected())
        {
            button->setSelected (false);
            button->repaint();
        }
}

void showControlClearSelection()
{
    // Clears buttons, submaster faders and snapshots together, so a new plain click starts from an
    // empty selection in all of them. Without an open show control window nothing is touched.
    auto* window = getShowControlWindow();
    if (window == nullptr)
        return;
    window->getButtonPanel().clearSelection();
    window->getSubmasterStrip().clearSelection();
    if (showPrefsWindow != nullptr)
    {
        showPrefsWindow->setSelectedButtons ({});
        showPrefsWindow->setSelectedFaders ({});
        showPrefsWindow->updateFromSelection (false);
    }
    if (snapshotPanel != nullptr)
        snapshotPanel->clearSelection();
}

//==============================================================================
void EventButtonPanel::popupMenuClickOnTab (int tabIndex, const String&)
{
    // The reload gives the tab its new name and passes false, so the engine's layers are not
    // loaded again.
    if (ElementPages::renamePage ("BtnTabName", tabIndex))
        reloadButtons (false);
}

void EventButtonPanel::lookAndFeelChanged()
{
    TabbedComponent::lookAndFeelChanged();
    ElementPages::recolour (*this, pageBoxes);
    // The text colours come from the look-and-feel; the refill gives the bodies theirs.
    for (auto* button : buttons)
        if (button != nullptr)
            button->setBodyColours (GuiPalette::darkestColour, GuiPalette::darkestColour);
    reloadButtons (false);
}

void EventButtonPanel::currentTabChanged (int newCurrentTabIndex, const String&)
{
    // JUCE reports -1 when no tab is selected, which would index outside the pages.
    if (newCurrentTabIndex < 0 || newCurrentTabIndex >= pages)
        return;
    // Building comes first, because layOutPage dereferences each cell of the page.
    buildPage (newCurrentTabIndex);
    layOutPage (newCurrentTabIndex);
}

ShowControlButton& EventButtonPanel::buttonAt (int index)
{
    // The reference into the vector lets the new button be stored straight in its cell; the index
    // must be inside the grid, as it is not checked here.
    auto*& slot = buttons[(size_t) index];
    if (slot == nullptr)
    {
        const int perPage = rows * columns;
        const int page = index / perPage;
        // With 10 rows and 5 columns a page has 50 cells, so index 67 is page 1, row 3, column 2,
        // all counted from 0.
        auto button = std::make_unique<ShowControlButton> (*this, page, (index % perPage) / columns, index % columns);
        button->addListener (this);
        slot = button.get();
        ownedButtons.push_back (std::move (button));
        // On a page not built yet the button stays without a parent; buildPage adds it when the
        // page is first shown.
        if (pageBuilt[(size_t) page])
            pageBoxes[(size_t) page]->addAndMakeVisible (slot);
    }
    return *slot;
}

void EventButtonPanel::buildPage (int page)
{
    if (pageBuilt[(size_t) page])
        return;
    // Set before the loop, so that a page is filled only once. The loop also passes over buttons
    // made earlier by loadButton, which have no parent until now.
    pageBuilt[(size_t) page] = true;
    const int perPage = rows * columns;
    auto* box = pageBoxes[(size_t) page];
    for (int i = 0; i < perPage; ++i)
        box->addAndMakeVisible (buttonAt (page * perPage + i));
}

void EventButtonPanel::resized()
{
    // The base class places the page boxes first, as the button sizes are derived from them. Pages
    // not built are left out because their cells may still be null.
    TabbedComponent::resized();
    for (int p = 0; p < pages; ++p)
        if (pageBuilt[(size_t) p])
            layOutPage (p);
}

void EventButtonPanel::layOutPage (int page)
{
    auto* box = pageBoxes[(size_t) page];
    // Every page has the geometry of the page shown.
    if (auto* shown = getCurrentContentComponent(); shown != nullptr && shown != box)
        box->setBounds (shown->getBounds());

    // Leaves a gap of 5 pixels around each button. A box 505 wide with 5 columns gives cells of
    // 100, so buttons start at 5, 105 and so on and are 95 wide. What the division leaves over
    // stays free at the right and bottom. The page must be built.
    const int cellWidth = (box->getWidth() - 5) / columns;
    const int cellHeight = (box->getHeight() - 5) / rows;
    const int perPage = rows * columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            buttons[(size_t) (page * perPage + r * columns + c)]->setBounds (5 + c * cellWidth, 5 + r * cellHeight,
                                                                            cellWidth - 5, cellHeight - 5);
}

int EventButtonPanel::getCellAt (int x, int y) const
{
    // The current tab index can be -1, which is treated as the first page.
    const int page = jmax (0, getCurrentTabIndex());
    auto* box = pageBoxes[(size_t) page];
    const int perPage = rows * columns;
    for (int i = 0; i < perPage; ++i)
    {
        auto* button = buttons[(size_t) (page * perPage + i)];
        if (button == nullptr)
            continue;
        // Button bounds are relative to the page box, so its position is added to compare them
        // with a point of the panel. The far edges count as inside, while the rest of the gap
        // between buttons gives -1.
        const auto r = button->getBounds() + box->getPosition();
        if (x >= r.getX() && x <= r.getRight() && y >= r.getY() && y <= r.getBottom())
            return i;
    }
    return -1;
}

int EventButtonPanel::targetIndexAt (Point<int> position) const
{
    // Turns the cell within the page into a grid index: cell 17 on page 1 of a grid with 50 cells
    // a page is 67.
    const int cell = getCellAt (position.x, position.y);
    return cell < 0 ? -1 : cell + jmax (0, getCurrentTabIndex()) * rows * columns;
}

int EventButtonPanel::getLargestKey() const
{
    int largest = -1;
    for (auto* button : buttons)
        if (button != nullptr)
            largest = jmax (largest, button->getElementKey());
    return largest;
}

void EventButtonPanel::tickButtons (uint32 nowMs)
{
    for (auto* button : buttons)
        if (button != nullptr)
            button->tick (nowMs);

    // A released cue list that no button shows any more stops once it has faded out.
    auto* engine = DmxEngine::getInstance();
    std::erase_if (releasedCuelistKeys, [engine] (int key)
    {
        auto* layer = engine->getCuelistLayer (key);
        // A key is forgotten when its layer is gone and kept while the layer is still busy. Only
        // an idle layer goes on to be stopped, after which its key is dropped too.
        if (layer == nullptr || layer->getState() != layerIdle)
            return layer == nullptr;
        layer->setStopped (true);
        return true;
    });
}

void EventButtonPanel::timerCallback()
{
    tickButtons (Time::getMillisecondCounter());
}

//==============================================================================
bool EventButtonPanel::isInterestedInDragSource (const SourceDetails& details)
{
    const auto kind = details.description.toString();
    return kind == "SCButton" || kind == "Cue" || kind == "Cuelist" || kind == "Palette";
}

void EventButtonPanel::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void EventButtonPanel::itemDragMove (const SourceDetails& details)
{
    const int target = targetIndexAt (details.localPosition);
    // A point between the buttons passes null, so the drag is told that it is over no target.
    drag.moved (details, target < 0 ? nullptr : buttons[(size_t) target]);
}

void EventButtonPanel::itemDragExit (const SourceDetails&)
{
    drag.end();
}

void EventButtonPanel::itemDropped (const SourceDetails& details)
{
    drag.end();
    const auto kind = details.description.toString();
    const int target = targetIndexAt (details.localPosition);

    if (kind == "SCButton")
    {
        // The cast and the search let through only a button of this grid; a source that was
        // deleted during the drag gives null. Dereferencing the target is possible because
        // targetIndexAt names only cells that have a button.
        auto* source = dynamic_cast<ShowControlButton*> (details.sourceComponent.get());
        if (source != nullptr && target >= 0 && std::find (buttons.begin(), buttons.end(), source) != buttons.end()
            && buttons[(size_t) target] != source)
            swapButtons (*source, *buttons[(size_t) target]);
    }
    else if ((kind == "Cuelist" || kind == "Cue" || kind == "Palette") && libraryWindow != nullptr && target >= 0)
    {
        // The dragged ids are the library's own selection, not part of the drag description, hence
        // the test for an open library window.
        dropLibraryItems (kind, target, getLibraryDraggedItemIds());
    }
}

void EventButtonPanel::swapButtons (ShowControlButton& source, ShowControlButton& target)
{
    // A button not found gives an index equal to the vector's size, and the swap is refused before
    // anything changes.
    const auto si = (size_t) (std::find (buttons.begin(), buttons.end(), &source) - buttons.begin());
    const auto ti = (size_t) (std::find (buttons.begin(), buttons.end(), &target) - buttons.begin());
    if (si >= buttons.size() || ti >= buttons.size())
        return;

    std::swap (buttons[si], buttons[ti]);
    source.swapGridPlace (target);

    ElementPages::swapPlaces (source, target);

    // The indices are crossed because the cells have been swapped by now. If source was at 3 and
    // target at 8, the source's row stores 8 and the target's row 3. An empty button has no row to
    // store it in.
    for (auto [button, index] : { std::pair (&source, ti), std::pair (&target, si) })
    {
        button->refresh();
        if (button->hasRow())
            button->getRow()->setIntColumn ("PositionInGrid", (int) index, 1);
    }
}

void EventButtonPanel::dropLibraryItems (const String& kind, int target, const std::vector<int>& ids)
{
    const bool cuelists = kind == "Cuelist";
    // Only tells whether a cell is taken; a cell without a button counts as free, just like a
    // button without a row.
    auto holdsElement = [this] (int cell) { return buttons[(size_t) cell] != nullptr && buttons[(size_t) cell]->hasRow(); };
    ElementPages::dropLibraryItems (kind, target, ids, (int) buttons.size(), true, holdsElement,
                                    [this, cuelists] (const ShowControlModel& row, int index, int id)
    {
        // Worked out anew for each item, since the item before it has already given its button a
        // key.
        const int key = ElementKeys::nextButtonKey (getLargestKey());
        auto& button = buttonAt (index);
        // The element the button held is released, instead of playing on out of reach.
        if (button.getLayer() != nullptr)
        {
            releaseButtonElement (&button, false, false, button.isOverride());
            // A cue list may still be fading after its release. Its key is noted here, before
            // loadButton gives the button a new one, so that tickButtons can stop the layer once
            // it is idle.
            if (button.hasCuelist() && button.getLayer()->getState() != layerIdle)
                releasedCuelistKeys.push_back (button.getElementKey());
            button.detachLayer();
            // No notification, because buttonClicked would otherwise treat this as a release by
            // the user.
            button.setToggleState (false, dontSendNotification);
            removeElementTimeline (&button);
        }
        button.setRow (std::make_unique<ShowControlModel> (row.getId()), true);
        button.setBodyColours (button.getBodyColour (false), GuiPalette::lightestColour);
        button.setButtonText (shownOutsideText (cuelists ? CuelistModel (id).getName() : LookModel (id).getStringColumn ("Name")));
        loadButton (row, key, true);
    });
}

//==============================================================================
void EventButtonPanel::takeKeyEvent (ShowControlButton& button, const HalvixEvent& event)
{
    // The cast relies on eventReceived having checked that this is a keyboard event. A momentary
    // button follows the key down and up, while any other flips on each key-down.
    const auto& key = static_cast<const HalvixEventKbd&> (event);
    if (button.isMomentary())
        switchButton (button, key.isDown);
    else if (key.isDown)
        switchButton (button, ! button.getToggleState()); // a release changes nothing
}

void EventButtonPanel::takeMidiEvent (ShowControlButton& button, const HalvixEvent& event)
{
    const auto& message = static_cast<const HalvixEventMidi&> (event).message;
    const bool current = button.getToggleState();
    // The setting makes even momentary buttons latch. Without it, a momentary button goes on at a
    // controller value of 100 and off at 64, since a press must be above 64; a latching one flips
    // at 100 and keeps its state at 64.
    const bool next = ElementTriggers::nextMidiState (message, current, midiLatching || ! button.isMomentary());
    if (next != current)
        switchButton (button, next);
}

bool EventButtonPanel::eventReceived (const HalvixEvent& event)
{
    // In edit mode the event is reported as not taken and no button or page changes.
    if (isShowControlEditMode())
        return true;

    // Pages on the surface count from 1 and tabs from 0, so page 2 selects tab 1; a page the grid
    // lacks is ignored. The event then still goes on to the button triggers.
    if (auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event))
        if (pendra->event.surface == (int) EventSource::playbackPendra && pendra->event.isPageChange()
            && pendra->event.page >= 1 && pendra->event.page <= getNumTabs())
            setCurrentTabIndex (pendra->event.page - 1);

    const auto handled = stepRadioGroups (event);
    // Buttons of a group that the step has dealt with are left out below; otherwise the same event
    // could flip a button back right after the step had switched it.
    const std::set<ShowControlButton*> skip (handled.begin(), handled.end());

    const bool isKey = dynamic_cast<const HalvixEventKbd*> (&event) != nullptr;
    const bool isMidi = dynamic_cast<const HalvixEventMidi*> (&event) != nullptr;
    bool consumed = false;
    for (auto* button : buttons)
    {
        if (button == nullptr || ! button->hasTriggers() || skip.count (button) != 0)
            continue;
        if (isKey && button->matchesKeyTrigger (event))
        {
            takeKeyEvent (*button, event);
            // Set on any match, even if the button's state stays the same, so the key release of a
            // latching button counts as taken too.
            consumed = true;
        }
        else if (isMidi && button->matchesMidiTrigger (event))
        {
            takeMidiEvent (*button, event);
            consumed = true;
        }
        else if (button->matchesPendraTrigger (event))
        {
            switchButton (*button, ! button->getToggleState());
            consumed = true;
        }
    }
    return ! consumed;
}

std::vector<ShowControlButton*> EventButtonPanel::stepRadioGroups (const HalvixEvent& event)
{
    // Events other than MIDI and keyboard, such as those from Pendra, have no release here and
    // always count as a press.
    bool press = true;
    if (auto* midi = dynamic_cast<const HalvixEventMidi*> (&event))
    {
        press = ElementTriggers::isMidiPress (midi->message);
    }
    else if (auto* key = dynamic_cast<const HalvixEventKbd*> (&event))
    {
        press = key->isDown;
    }

    // Lists each group number once, in grid order; 0 or less means that the button is in no group.
    std::vector<int> groups;
    for (auto* button : buttons)
        if (button != nullptr && button->getRadioGroup() > 0
            && std::find (groups.begin(), groups.end(), button->getRadioGroup()) == groups.end())
            groups.push_back (button->getRadioGroup());

    std::vector<ShowControlButton*> result;
    for (const int group : groups)
    {
        ShowControlButton* first = nullptr;
        ShowControlButton* current = nullptr;
        bool stepped = false;
        bool listed = false;
        // Only members with a trigger for this event take part in the stepping, so one group can
        // hold several independent sets of triggers.
        auto matches = [&] (ShowControlButton* b) { return b != nullptr && b->getRadioGroup() == group && b->matchesTrigger (event); };

        for (size_t i = 0; i < buttons.size(); ++i)
        {
            auto* button = buttons[i];
            if (! matches (button))
                continue;
            if (first == nullptr)
                first = button;
            if (! listed)
            {
                // The first match lists the whole group, including members that do not match. This
                // happens for releases as well, so eventReceived leaves the group alone in both
                // cases.
                listed = true;
                for (auto* member : buttons)
                    if (member != nullptr && member->getRadioGroup() == group)
                        result.push_back (member);
            }
            if (! button->getToggleState())
                continue;

            current = button;
            // Without MIDI latching, a note-off ends the lit button. A controller falling to a low
            // value is no note-off and does not do this.
            if (! midiLatching && isMidiNoteOff (event))
                switchButton (*button, false);
            if (press)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    if (matches (buttons[j]))
                    {
                        switchButton (*buttons[j], true);
                        stepped = true;
                        // Without this jump the walk would meet the button just lit, take it as
                        // the current one and step on again, running through to the last match.
                        i = j; // the walk goes on after it
                        break;
                    }
        }

        if (! press)
            continue;
        if (current != nullptr)
        {
            // The lit button was the last match, so the press turns it off. For A, B and C on one
            // note: only A lit moves to B, only B to C, only C goes off, and with none lit the
            // press starts again at A.
            if (! stepped && current->getToggleState())
                switchButton (*current, false);
        }
        else if (first != nullptr)
        {
            switchButton (*first, true);
        }
    }
    return result;
}
