/*
 * Builds pages of submaster faders and turns each fader's level into playback of a look or cue
 * list in the DMX engine. Database rows reach their faders through loadFader, which gives a fader
 * with content an engine key and an entry in layers. Level changes sent with notification, from
 * the mouse, triggers or a snapshot, end in sliderValueChanged, which plays or releases that
 * content. The engine reports idle layers to engineLayerChanged, which only queues them; the timer
 * empties the queue and removes their timelines. Where both locks are needed, the engine layer
 * lock is the outer one.
 */
#include "showcontrol/SubmasterStrip.h"
#include "app/Application.h"
#include "app/ShowControlGrids.h"
#include "app/GuiPalette.h"
#include "app/ToolWindows.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowControlModel.h"
#include "database/SnapshotModel.h"
#include "editors/LibraryWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "showcontrol/ElementContents.h"
#include "showcontrol/ElementKeys.h"
#include "showcontrol/ElementPages.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/ShowControlSettings.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/SubUpDownSlider.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscFeedbackSender.h"

#include <algorithm>
#include <set>

namespace
{
// Milliseconds between two collections of the queued idle layers, so a timeline can outlast its
// list by about this long.
constexpr int timerMs = 25;

// Stretches a level of 0 to 255 over a 16-bit range: 255 * 257 = 65535, 128 gives 32896 and 0
// stays 0.
int layerMaster (double level)
{
    return (int) (unsigned) (level * 257.0);
}

// Content that comes back empty is built once more; still empty, it is loaded as it is.
// built: the first build, done already (null: built here).
LookContent loadLookContent (int lookId, const LookContent* built = nullptr)
{
    // Oscillators alone count as content, so a look without levels is not built again for that.
    const auto isEmpty = [] (const LookContent& c) { return c.levels.empty() && c.oscillators.empty(); };
    if (built != nullptr && ! isEmpty (*built))
        return *built;
    LookModel look (lookId);
    look.buildContent();
    auto content = look.getContent();
    // With a first build handed in, the build above was already the second try; without one, the
    // retry happens here. Either way an empty look is built twice at most.
    if (built == nullptr && isEmpty (content))
    {
        look.buildContent();
        content = look.getContent();
    }
    return content;
}

// Follows the same rule as loadLookContent: a list without cues counts as empty and gets one more
// try in all, counting the caller's load. A filled one handed in is returned without loading.
CuelistData loadCuelistData (int cuelistId, const CuelistData* built = nullptr)
{
    if (built != nullptr && ! built->cues.empty())
        return *built;
    CuelistModel cuelist (cuelistId);
    cuelist.loadCuelistData();
    if (built == nullptr && cuelist.getCuelistData().cues.empty())
        cuelist.loadCuelistData();
    return cuelist.getCuelistData();
}

// A fader lets its content go as its override setting says, as a button's release does: an
// override fades every channel it drives back to what lies below it, positions included.
void releaseContent (const ShowControlSlider& fader, const DmxEngineLayer* layer)
{
    auto* engine = DmxEngine::getInstance();
    // A look is released whatever its layer is doing; a cue list only when its layer is known and
    // not idle.
    if (fader.hasLook())
        engine->releaseLook (fader.key, false, fader.override, false);
    else if (fader.hasCuelist() && layer != nullptr && layer->getState() != layerIdle)
        engine->releaseCuelist (fader.key, false, fader.override);
}
} // namespace

// Two numbers come back: faders per page, then pages.
std::vector<int> SubmasterStrip::readStripSize()
{
    return ShowControlSettings::readSize ("ShowControlSubmasters", ShowControlGrids::submasterDefaults,
                                          ShowControlGrids::submasterLimits);
}

// For example, 10 faders on each of 2 pages give 20, so grid positions run from 0 to 19.
int SubmasterStrip::readFaderCount()
{
    const auto size = readStripSize();
    return size[0] * size[1];
}

SubmasterStrip::SubmasterStrip (ElementContents* contents)
    : TabbedComponent (TabbedButtonBar::TabsAtTop),
      drag ([] (Component& c, bool lit)
      {
          // The faders draw their thumbs in the look-and-feel's colour: none of their own to give back.
          if (lit)
              c.setColour (Slider::thumbColourId, Colours::yellow.withAlpha ((uint8) 128));
          else
              c.removeColour (Slider::thumbColourId);
      })
{
    // The order counts: rows can only be loaded into faders that exist, and reloadFaders may hide
    // the tab bar, so the bar's depth is set before it. Events and the timer start last, once the
    // faders are loaded.
    buildFaders();
    setTabBarDepth (30);
    setOutline (0);
    repaint();
    reloadFaders (contents);
    HalvixEventHandler::getInstance()->addObserver (this);
    startTimer (timerMs);
}

SubmasterStrip::~SubmasterStrip()
{
    // The timer walks layers and the handler sends events that move faders, so both are cut off
    // before the members go. The handler is fetched without creating it, since at shutdown it may
    // be gone already.
    stopTimer();
    layers.clear();
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (this);
    for (auto* fader : faders)
        fader->removeListener (this);
    // The tabs delete the pages with their faders and boxes.
}

//==============================================================================
void SubmasterStrip::buildFaders()
{
    // The index of a fader is page * fadersPerPage + row, and boxes runs parallel to faders. With
    // 4 faders per page, row 2 of page 1 (both counted from 0) is index 6. Lookups, layout and the
    // stored grid positions all rely on this.
    const auto size = readStripSize();
    fadersPerPage = size[0];
    pageCount = size[1];

    for (int p = 0; p < pageCount; ++p)
    {
        auto* page = new ColouredBox (GuiPalette::darkerColour);
        page->setName ("ColouredBox");
        pages.push_back (page);
        for (int r = 0; r < fadersPerPage; ++r)
        {
            auto* box = new SubUpDownSlider();
            boxes.push_back (box);
            page->addAndMakeVisible (box);
            // A placeholder size until layOutRows sets the real one.
            box->setBounds (0, 0, 10, 10);

            auto* fader = new ShowControlSlider (*this, p, r);
            // Sent for each position, so one that no row fills has an empty label on the OSC side
            // too.
            OscFeedbackSender::getInstance()->sendString (fader->getLabelAddress(), {});
            fader->addListener (this);
            faders.push_back (fader);
            page->addAndMakeVisible (fader);

            // Fader and box listen to each other. The box copies the fader's level without
            // notification, so a fader move does not come back from it as a second move. The
            // partner pointers serve code that sets a fader silently and must set the box by hand.
            fader->addListener (box);
            box->addListener (fader);
            box->partner = fader;
            fader->partner = box;
        }
        addTab (TRANS ("Page") + " " + String (p + 1), GuiPalette::lighterColour, page, true);
    }
    // While pages were being added, layOutRows turned down any layout for want of faders; now the
    // strip is complete.
    resized();
}

void SubmasterStrip::reloadFaders (ElementContents* contents)
{
    for (int p = 0; p < pageCount; ++p)
        setTabName (p, ElementPages::shownPageName ("SubmasterTabName", p, TRANS ("Page")));
    // A single page needs no tabs, so the bar is folded away.
    if (pageCount == 1 && getTabBarDepth() != 0)
        setTabBarDepth (0);

    // Each position starts out disabled, faded and unlabelled, and loadFader enables those that a
    // row names. The faders' rows, keys and layers stay as they are here, because the steps below
    // compare them with the new rows.
    for (size_t i = 0; i < faders.size(); ++i)
    {
        auto* fader = faders[i];
        fader->setEnabled (false);
        boxes[i]->setEnabled (false);
        fader->setColour (Slider::backgroundColourId, GuiPalette::darkestColour.withAlpha ((uint8) 0x1A));
        fader->setLabel ({});
    }

    // Keys are settled for all rows before the first one is loaded: loading replaces the rows and
    // keys on the faders, which keysForRows reads.
    const auto rows = ShowControlModel::getAllSubmasters();
    const auto keys = keysForRows (rows);
    // All in one render, each look once.
    ElementContents own;
    // A caller may hand in contents gathered earlier; otherwise they are gathered here and live
    // until the last row is loaded.
    if (contents == nullptr)
    {
        own.add (rows, (int) faders.size());
        contents = &own;
    }
    for (size_t n = 0; n < rows.size(); ++n)
        loadFader (rows[n], keys[n], contents);
}

std::vector<int> SubmasterStrip::keysForRows (const std::vector<ShowControlModel>& rows) const
{
    // A fader that still holds its row keeps its key, so a reload never leaves a layer
    // playing under a key that no fader reaches; the others take 10000 + their ordinal
    // unless a kept key has it, then a key above every other.
    auto heldKey = [this] (const ShowControlModel& row) {
        // 0 stands for "no kept key": the position lies outside the strip, or the fader there
        // holds another row or none.
        const int position = row.getIntColumn ("PositionInGrid");
        if (position < 0 || position >= (int) faders.size())
            return 0;
        const auto& fader = *faders[(size_t) position];
        return fader.hasRow() && fader.row->getId() == row.getId() ? fader.key : 0;
    };
    std::vector<int> keys;
    std::set<int> taken;
    // The first pass collects every kept key, so the second cannot give one away before reaching
    // the row that keeps it.
    for (auto& row : rows)
    {
        keys.push_back (heldKey (row));
        taken.insert (keys.back());
    }
    // Starts above the keys on all faders as well as the kept ones, so a layer under a key whose
    // row has gone is not taken over by this counter.
    int next = std::max (nextFaderKey(), taken.empty() ? 0 : *taken.rbegin() + 1);
    for (size_t n = 0; n < rows.size(); ++n)
        if (keys[n] == 0)
        {
            // Counting rows from 0: if row 1 kept key 10000, row 0 finds its ordinal key taken and
            // gets next, while row 2 still gets 10002 if that is free. Noting each key in taken
            // stops a later row from using it as its ordinal.
            keys[n] = taken.count (ElementKeys::faderKey ((int) n)) == 0 ? ElementKeys::faderKey ((int) n) : next++;
            taken.insert (keys[n]);
        }
    return keys;
}

void SubmasterStrip::loadFader (const ShowControlModel& row, int key, ElementContents* contents)
{
    const int position = row.getIntColumn ("PositionInGrid");
    const int lookId = row.getIntColumn ("LookID");
    const int cuelistId = row.getIntColumn ("CuelistID");
    // A row placed beyond the present grid, as after a change to fewer faders, is skipped and
    // stays unchanged in the database.
    if (position < 0 || position >= (int) faders.size())
        return;

    auto& fader = *faders[(size_t) position];
    fader.setEnabled (true);
    boxes[(size_t) position]->setEnabled (true);
    fader.setColour (Slider::backgroundColourId, GuiPalette::darkestColour);
    fader.triggers = ElementTriggers::build (row);

    // Ids of 0 (NULL in the row) name nothing, as -1 does.
    if (lookId > 0 || cuelistId > 0)
    {
        auto* engine = DmxEngine::getInstance();
        // A cue list layer can outlive a reload. keptCuelistLayer is given the fader's old row id,
        // key, list and layer beside the new values, and returns the layer to keep or null to load
        // afresh. It has to run before setRow and the new key overwrite the old values.
        const auto held = layers.find (&fader);
        DmxEngineLayer* layer = keptCuelistLayer (fader.hasRow() ? fader.row->getId() : 0, fader.key, fader.cuelistId,
                                                  held != layers.end() ? held->second : nullptr,
                                                  row.getId(), key, lookId, cuelistId);
        const bool keepsList = layer != nullptr;
        fader.setRow (std::make_unique<ShowControlModel> (row.getId()), false);
        fader.key = key;
        // A kept layer already has its cues and this strip as observer, so neither is set up a
        // second time.
        if (! keepsList)
        {
            // A row that names both a look and a cue list is loaded as the look.
            if (lookId > 0)
            {
                auto content = loadLookContent (lookId, contents != nullptr ? contents->findLook (lookId) : nullptr);
                // The row holds seconds and the engine gets milliseconds: 2.5 becomes 2500.
                const int fadeOutMs = (int) (unsigned) (row.getFloatColumn ("FadeOut") * 1000.0f);
                const int fadeInMs = (int) (unsigned) (row.getFloatColumn ("FadeIn") * 1000.0f);
                layer = engine->loadLook (key, content, fadeInMs, fadeOutMs);
                // Loaded at rest; playLook follows when the fader moves.
                layer->setStopped (true);
            }
            else
            {
                const auto data = loadCuelistData (cuelistId, contents != nullptr ? contents->findCuelist (cuelistId) : nullptr);
                layer = engine->loadCuelist (key, data);
                // The layer holds its cues from the start, so a remote run can start it before any fader move.
                layer->loadCuelist (data);
                followElementTimeline (&fader, cuelistId, layer);
            }
            // From here on engineLayerChanged hears when this layer goes idle.
            layer->addObserver (this);
        }
        layers[&fader] = layer;
    }

    // Done for rows without content too, so those faders also show and report their state.
    fader.refresh();
    fader.sendFeedback();
}

void SubmasterStrip::reloadFader (int faderIndex)
{
    auto* fader = getFader (faderIndex);
    if (fader == nullptr || ! fader->hasCuelist())
        return;
    // The new cues go in under the fader's present key and nothing is released first, so a list
    // may be playing at this point; the end of the method deals with that.
    DmxEngine::getInstance()->updateCuelist (fader->key, loadCuelistData (fader->cuelistId));
    auto* layer = getLayer (faderIndex);
    followElementTimeline (fader, fader->cuelistId, layer);
    // A cue list that plays holds still after an edit until the operator moves on; an idle
    // one stays idle, so the fader's next rise starts it as before, and one that ends or
    // fades out goes on doing so.
    if (layer != nullptr && (layer->getState() == layerRunning || layer->getState() == layerWaitingForTrigger))
        layer->pause();
}

void SubmasterStrip::reloadFadersForLook (int lookId)
{
    for (size_t i = 0; i < faders.size(); ++i)
    {
        auto& fader = *faders[i];
        if (fader.hasLook() && fader.lookId == lookId)
        {
            // The old look is let go by the usual path at 0 before loadFader replaces it under the
            // same key, then the former level plays the new one. Synchronous notification keeps
            // these steps in order. A fader already at 0 is just reloaded.
            const double level = fader.getValue();
            fader.setValue (0.0, sendNotificationSync);
            loadFader (ShowControlModel (fader.row->getId()), fader.key);
            if (level > 0.0)
                fader.setValue (level, sendNotificationSync);
        }
        // A cue list is built from looks, so one that uses the changed look is loaded again as
        // well.
        if (fader.hasCuelist() && CuelistModel (fader.cuelistId).usesLook (lookId))
            reloadFader ((int) i);
    }
}

int SubmasterStrip::reloadFadersForCuelist (int cuelistId)
{
    for (size_t i = 0; i < faders.size(); ++i)
        if (faders[i]->hasCuelist() && faders[i]->cuelistId == cuelistId)
            reloadFader ((int) i);
    // This is the number of faders in the strip, not of those reloaded.
    return (int) faders.size();
}

void SubmasterStrip::recallSnapshot (int snapshotId)
{
    const auto elements = SnapshotModel (snapshotId).getElementValues();
    for (auto* fader : faders)
    {
        // A fader the snapshot does not list goes to 0, and so does one without a row. If several
        // elements name the same row, the last one counts.
        double level = 0.0;
        if (fader->hasRow())
            for (auto& element : elements)
                if (element.showControlId == fader->row->getId())
                    level = element.value;
        fader->setValue (level, sendNotificationAsync);
    }
}

void SubmasterStrip::setFaderLevel (float level, int page, int index)
{
    // Page and index both count from 0 here, unlike the pages in Pendra events. The level runs
    // from 0 to 1: with 4 faders per page, 0.5 on page 1, index 2 asks fader 6 for 127.5.
    if (page < 0 || page >= pageCount || index < 0 || index >= fadersPerPage)
        return;
    faders[(size_t) (page * fadersPerPage + index)]->setValue (level * 255.0, sendNotificationSync);
}

void SubmasterStrip::stopAllFaders()
{
    // The engine is stopped directly and the faders are then set to 0 in silence. With
    // notification, sliderValueChanged would release the content once more, this time by the
    // fader's override setting.
    auto* engine = DmxEngine::getInstance();
    for (auto* fader : faders)
    {
        if (fader->lookId > 0)
        {
            // Stopped at once: a last frame after the defaults come back would write the look's
            // positions again, which ignore the master.
            engine->releaseLook (fader->key, false, false, true);
            if (auto* layer = engine->getLookLayer (fader->key))
                layer->setStopped (true);
        }
        else if (fader->cuelistId > 0)
        {
            // The layer comes from the map, so a list that was never loaded is passed over.
            if (auto it = layers.find (fader); it != layers.end())
            {
                auto* layer = it->second;
                // Held over the state check, both releases and the final stop, so the engine
                // cannot merge a frame or change the state between them.
                const ScopedRankedLock oneStep (getEngineLayerLock());
                if (layer->getState() != layerIdle)
                {
                    // The first release starts the fade-out, the second stops the layer.
                    engine->releaseCuelist (fader->key, false, false);
                    engine->releaseCuelist (fader->key, false, false);
                }
                // Left as a fader lowered to 0 leaves its list, at master 0 and stopped: a remote
                // run or step plays nothing of it until the fader rises again.
                layer->setMaster (0);
                layer->setStopped (true);
            }
        }
        removeElementTimeline (fader);
        // Without notification the level box hears nothing, so it is set by hand as well.
        fader->setValue (0.0, dontSendNotification);
        if (fader->partner != nullptr)
            fader->partner->setValue (0.0, dontSendNotification);
        fader->sendFeedback();
    }
    if (vertPanel != nullptr)
        vertPanel->resized();
}

void SubmasterStrip::releaseFader (ShowControlSlider& fader)
{
    // A fader without an entry has no content loaded, so its level and feedback are left alone.
    auto it = layers.find (&fader);
    if (it == layers.end())
        return;
    // The release needs the key and ids the fader still has, so callers replace its row only
    // afterwards. With the map entry gone, an idle report still queued for this layer no longer
    // leads to this fader.
    releaseContent (fader, it->second);
    it->second->removeObserver (this);
    layers.erase (it);
    removeElementTimeline (&fader);
    fader.setValue (0.0, dontSendNotification);
    if (fader.partner != nullptr)
        fader.partner->setValue (0.0, dontSendNotification);
    fader.sendFeedback();
    if (vertPanel != nullptr)
        vertPanel->resized();
}

void SubmasterStrip::clearSelection()
{
    for (auto* fader : faders)
        if (fader->selected)
        {
            fader->selected = false;
            fader->repaint();
        }
}

DmxEngineLayer* SubmasterStrip::getLayer (int faderIndex) const
{
    auto* fader = getFader (faderIndex);
    if (fader == nullptr)
        return nullptr;
    // Looked up by fader rather than by index, so the result stays right after two faders have
    // traded places.
    auto it = layers.find (fader);
    return it == layers.end() ? nullptr : it->second;
}

ShowControlSlider* SubmasterStrip::getFader (int faderIndex) const
{
    return faderIndex < 0 || faderIndex >= (int) faders.size() ? nullptr : faders[(size_t) faderIndex];
}

SubUpDownSlider* SubmasterStrip::getLevelBox (int faderIndex) const
{
    return faderIndex < 0 || faderIndex >= (int) boxes.size() ? nullptr : boxes[(size_t) faderIndex];
}

int SubmasterStrip::nextFaderKey() const
{
    // Counts the keys of all faders, enabled or not. The result therefore differs from each key a
    // fader still carries, including one whose content is fading out.
    int largest = ElementKeys::firstFaderKey;
    for (auto* fader : faders)
        largest = jmax (largest, fader->key);
    return largest + 1;
}

//==============================================================================
void SubmasterStrip::sliderValueChanged (Slider* slider)
{
    // Other sliders and faders without a row end here: nothing plays and no feedback is sent.
    auto* fader = dynamic_cast<ShowControlSlider*> (slider);
    if (fader == nullptr || ! fader->hasRow())
        return;

    auto* engine = DmxEngine::getInstance();
    const double level = fader->getValue();
    const int master = layerMaster (level);
    // Used for the drop to 0 as well as for each move above it, since this call is also what
    // carries a changed master to the engine.
    auto play = [&] {
        if (fader->hasLook())
            engine->playLook (fader->key, false, fader->override, master);
        else if (fader->hasCuelist())
            engine->playCuelist (fader->key, false, fader->override, master);
    };

    if (level == 0.0)
    {
        {
            // At 0 and let go in one step: a frame merged between the two would find content
            // at 0 that has not been let go.
            const ScopedRankedLock oneStep (getEngineLayerLock());
            play();
            auto it = layers.find (fader);
            releaseContent (*fader, it != layers.end() ? it->second : nullptr);
        }
        removeElementTimeline (fader);
        if (vertPanel != nullptr)
            vertPanel->resized();
    }
    else
    {
        // Runs on each move, not only on the first rise from 0; the timeline is then shown for a
        // cue list and repainted if there is one.
        play();
        if (fader->hasCuelist())
            showElementTimeline (fader, fader->cuelistId, layers[fader]);
        if (auto* timeline = getElementTimeline (fader))
            timeline->repaint();
    }
    fader->sendFeedback();
}

// Lock order: the engine calls this inside the engine layer lock, so the
// submaster lock is the inner one; nothing here reaches back into the engine.
void SubmasterStrip::engineLayerChanged (DmxEngineLayer* layer, int event, int, int)
{
    // This can run on the engine's thread, so it touches no component and only queues the layer
    // for the timer. The search keeps a layer that goes idle repeatedly between two ticks from
    // being queued twice.
    if (event != layerIdle)
        return;
    const ScopedRankedLock lock (getSubmasterLock());
    if (std::find (idleLayers.begin(), idleLayers.end(), layer) == idleLayers.end())
        idleLayers.push_back (layer);
}

void SubmasterStrip::takeIdleLayers()
{
    // Only the hand-over runs under the submaster lock: deleting a timeline
    // leaves its layer under the engine layer lock, which must never be
    // entered while the submaster lock is held (the engine thread holds
    // them the other way round).
    std::vector<DmxEngineLayer*> idle;
    {
        const ScopedRankedLock lock (getSubmasterLock());
        idle.swap (idleLayers);
    }
    // The queued pointers are only compared with those in layers and never followed, so the list
    // may hold a layer whose fader has been released since.
    for (auto* layer : idle)
        for (auto& [fader, faderLayer] : layers)
            if (faderLayer == layer)
                removeElementTimeline (fader);
}

void SubmasterStrip::timerCallback()
{
    takeIdleLayers();
}

//==============================================================================
void SubmasterStrip::toggle (ShowControlSlider& fader)
{
    // Anything above 0 counts as on: 40 goes to 0, and 0 goes to 255. The notification makes
    // sliderValueChanged play or release the content before this returns.
    fader.setValue (fader.getValue() > 0.0 ? 0.0 : 255.0, sendNotificationSync);
}

bool SubmasterStrip::eventReceived (const HalvixEvent& event)
{
    // A result of true passes the event on to others, false keeps it here. In edit mode everything
    // is passed on and no fader moves.
    if (isShowControlEditMode())
        return true;

    // With 10 faders per page, page 2 and index 3 give fader 13. The result is null outside the
    // strip and for a fader that no row has enabled.
    auto enabledFader = [this] (const PendraControl& control) -> ShowControlSlider* {
        // Surfaces count their faders and flash keys from 0 within a page counted from 1.
        auto* fader = getFader ((control.page - 1) * fadersPerPage + control.index);
        return fader != nullptr && fader->isEnabled() ? fader : nullptr;
    };

    if (auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event))
    {
        const auto& e = pendra->event;
        // Page changes from other surfaces do not turn the tabs. Page 1 is tab 0, and a page
        // without a tab is ignored.
        if (e.surface == (int) EventSource::playbackPendra && e.elementType == PendraElementType::pageChange)
        {
            if (e.page >= 1 && e.page <= getNumTabs())
                setCurrentTabIndex (e.page - 1);
            // Passed on: the button grid turns its page too.
            return true;
        }
        // Only the first entry is used, and the event is kept even when it points at no enabled
        // fader.
        if (! e.faders.empty())
        {
            if (auto* fader = enabledFader (e.faders.front()))
                fader->setValue (e.faders.front().value, sendNotificationAsync);
            return false;
        }
        // A flash sets its fader to full and, like a fader move, is kept whether or not a fader
        // was found.
        if (! e.flashes.empty())
        {
            if (auto* fader = enabledFader (e.flashes.front()))
                fader->setValue (255.0, sendNotificationAsync);
            return false;
        }
        if (! e.keys.empty())
        {
            // Several faders may share a trigger: all of them toggle, and the event is kept if at
            // least one matched.
            bool kept = false;
            for (auto* fader : faders)
                if (fader->hasRow() && ElementTriggers::matchesPendra (fader->triggers, event))
                {
                    toggle (*fader);
                    kept = true;
                }
            return ! kept;
        }
        return true;
    }

    if (dynamic_cast<const HalvixEventKbd*> (&event) != nullptr)
    {
        // Works as for Pendra keys: every match toggles, and a key that matches nothing is passed
        // on.
        bool kept = false;
        for (auto* fader : faders)
            if (fader->hasRow() && ElementTriggers::matchesKey (fader->triggers, event))
            {
                toggle (*fader);
                kept = true;
            }
        return ! kept;
    }

    if (auto* midi = dynamic_cast<const HalvixEventMidi*> (&event))
    {
        const auto& m = midi->message;
        // A one-byte message carries no note or controller number to match.
        if (m.getRawDataSize() < 2)
            return true;
        const int status = m.getRawData()[0];
        const int data2 = m.getRawDataSize() > 2 ? m.getRawData()[2] : 0;
        bool kept = false;
        for (auto* fader : faders)
        {
            if (! fader->hasRow() || ! ElementTriggers::matchesMidi (fader->triggers, event))
                continue;
            kept = true;
            // A controller message (0xB0 to 0xBF) sets twice its value, so 64 gives 128. Any other
            // match acts as a switch: a note-on with velocity above 0 goes to full, while velocity
            // 0, which MIDI treats as a note-off, or another status goes to 0.
            if (status >= 0xB0 && status <= 0xBF)
                fader->setValue (2.0 * data2, sendNotificationSync);
            else
                fader->setValue ((status & 0xF0) == 0x90 && data2 > 0 ? 255.0 : 0.0, sendNotificationAsync);
        }
        return ! kept;
    }
    return true;
}

//==============================================================================
int SubmasterStrip::faderIndexAt (int x, int y) const
{
    if (pages.empty())
        return -1;
    // The first page stands for the page shown, because layOutRows gives all pages the same
    // geometry. Fader bounds are relative to the page, and the offset turns them into the strip's
    // coordinates.
    const auto offset = pages.front()->getPosition();
    for (int r = 0; r < fadersPerPage; ++r)
    {
        const auto b = faders[(size_t) r]->getBounds() + offset;
        // Row 2 on the third tab with 4 faders per page gives 2 + 2 * 4 = 10. The edges count as
        // inside; a point in the gap between rows or on a level box gives -1.
        if (x >= b.getX() && x <= b.getRight() && y >= b.getY() && y <= b.getBottom())
            return r + jmax (0, getCurrentTabIndex()) * fadersPerPage;
    }
    return -1;
}

bool SubmasterStrip::isInterestedInDragSource (const SourceDetails& details)
{
    // "SCSlider" is a fader dragged to another place; the other three are items from the library.
    const auto kind = details.description.toString();
    return kind == "SCSlider" || kind == "Cue" || kind == "Palette" || kind == "Cuelist";
}

void SubmasterStrip::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void SubmasterStrip::itemDragMove (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;
    // A point off the faders gives index -1 and so a null fader, which leaves nothing to light.
    auto* fader = getFader (faderIndexAt (details.localPosition.x, details.localPosition.y));
    // A colour change rebuilds a fader's text box, which would end the drag of the fader under the mouse.
    drag.moved (details, fader != nullptr && fader == details.sourceComponent.get() ? nullptr : fader);
}

void SubmasterStrip::itemDragExit (const SourceDetails&)
{
    drag.end();
}

void SubmasterStrip::itemDropped (const SourceDetails& details)
{
    const auto kind = details.description.toString();
    // The highlight ends before the drop changes any fader, and also when the drop comes to
    // nothing.
    drag.end();
    if (! isInterestedInDragSource (details))
        return;
    const int target = faderIndexAt (details.localPosition.x, details.localPosition.y);
    if (target < 0)
        return;
    if (kind == "SCSlider")
    {
        // The source must be a fader of this strip, and dropping it on itself changes nothing.
        auto* source = dynamic_cast<ShowControlSlider*> (details.sourceComponent.get());
        if (source != nullptr && std::find (faders.begin(), faders.end(), source) != faders.end()
            && faders[(size_t) target] != source)
            swapFaders (*source, *faders[(size_t) target]);
    }
    else if (libraryWindow != nullptr)
    {
        // The drag itself tells only the kind; the ids come from the library, hence the check for
        // its window.
        dropLibraryItems (kind, target, getLibraryDraggedItemIds());
    }
}

void SubmasterStrip::swapFaders (ShowControlSlider& source, ShowControlSlider& target)
{
    // Both places are looked up before anything changes. An index equal to the size means the
    // fader is not in this strip.
    const auto si = (size_t) (std::find (faders.begin(), faders.end(), &source) - faders.begin());
    const auto ti = (size_t) (std::find (faders.begin(), faders.end(), &target) - faders.begin());
    if (si >= faders.size() || ti >= faders.size())
        return;

    // A fader's level box moves with it, so the box beside a fader always shows that fader.
    std::swap (faders[si], faders[ti]);
    std::swap (boxes[si], boxes[ti]);
    // Keys and layers are not exchanged: they belong to the fader object, so whatever it plays
    // moves along with it.
    std::swap (source.page, target.page);
    std::swap (source.rowIndex, target.rowIndex);

    // After the swaps above, boxes[ti] is the source's box, so both calls name the source's
    // component first.
    ElementPages::swapPlaces (source, target);
    ElementPages::swapPlaces (*boxes[ti], *boxes[si]);

    // The source is now at ti and the target at si. Storing these indices makes the next reload
    // find each row at its new place.
    for (auto [fader, index] : { std::pair (&source, ti), std::pair (&target, si) })
    {
        fader->refresh();
        if (fader->hasRow())
            fader->row->setIntColumn ("PositionInGrid", (int) index, 1);
    }
}

void SubmasterStrip::dropLibraryItems (const String& kind, int target, const std::vector<int>& ids)
{
    auto holdsElement = [this] (int cell) { return faders[(size_t) cell]->hasRow(); };
    ElementPages::dropLibraryItems (kind, target, ids, (int) faders.size(), false, holdsElement,
                                    [this] (const ShowControlModel& row, int index, int)
    {
        // The old content is released while the fader still has its old row. The new content takes
        // an unused key, since the old may still be fading out under the previous one.
        auto& fader = *faders[(size_t) index];
        releaseFader (fader);
        fader.setRow (std::make_unique<ShowControlModel> (row.getId()), true);
        fader.removeColour (Slider::thumbColourId);
        loadFader (row, nextFaderKey());
    });
}

//==============================================================================
void SubmasterStrip::popupMenuClickOnTab (int tabIndex, const String&)
{
    // In a player build the pages keep their names.
    if (isPlayerBuild())
        return;
    // A rename changes the name only: what the page's faders play keeps playing.
    if (ElementPages::renamePage ("SubmasterTabName", tabIndex))
        setTabName (tabIndex, ElementPages::shownPageName ("SubmasterTabName", tabIndex, TRANS ("Page")));
}

void SubmasterStrip::lookAndFeelChanged()
{
    TabbedComponent::lookAndFeelChanged();
    ElementPages::recolour (*this, pages);
    for (auto* fader : faders)
        fader->setColour (Slider::backgroundColourId, fader->isEnabled() ? GuiPalette::darkestColour.withAlpha ((uint8) 0x1A)
                                                                         : GuiPalette::darkestColour);
}

void SubmasterStrip::resized()
{
    // The base class sizes the shown page first, and layOutRows then copies its bounds to the
    // others.
    TabbedComponent::resized();
    layOutRows();
}

void SubmasterStrip::layOutRows()
{
    // Laid out once every page holds its faders.
    if (pages.size() != (size_t) pageCount || faders.size() != (size_t) (pageCount * fadersPerPage))
        return;
    auto* first = pages.front();
    // Every page has the geometry of the page shown.
    if (auto* shown = getCurrentContentComponent())
        for (auto* page : pages)
            if (page != shown)
                page->setBounds (shown->getBounds());

    // Each row includes a 5 pixel gap. A page 405 high with 4 faders gives (405 - 5) / 4 = 100, so
    // row 2 starts at 205 and is 95 high. Pixels left over by the division stay empty at the
    // bottom.
    const int rowHeight = (first->getHeight() - 5) / fadersPerPage;
    for (int p = 0; p < pageCount; ++p)
        for (int r = 0; r < fadersPerPage; ++r)
        {
            const auto i = (size_t) (p * fadersPerPage + r);
            // The box takes x 5 to 75 and the fader starts at 80, ending 20 pixels before the
            // page's right edge.
            boxes[i]->setBounds (5, 5 + r * rowHeight, 70, rowHeight - 5);
            faders[i]->setBounds (80, 5 + r * rowHeight, first->getWidth() - 100, rowHeight - 5);
        }
}
