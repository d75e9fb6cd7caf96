/*
    The pages of submaster faders right of the button grid. Each fader holds
    one look or one cue list, loaded into the engine's registry under the key
    ElementKeys::faderKey (its row's ordinal); raising it plays the content
    with the level × 257 as the layer master, 0 releases it. A playing cue
    list shows a compact timeline until it stops. The strip follows edits of
    looks and cue lists, recalls snapshots, stops everything for stop-all,
    takes library drops and works faders from the input events that no
    event mapping took (keys, MIDI, Pendra surfaces).

    Message thread only, except engineLayerChanged (the thread that changed
    the layer, often the engine thread while it holds the engine layer lock),
    which only notes the idle layer under the submaster lock.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/JuceHeader.h"
#include "engine/EngineObservable.h"
#include "events/HalvixEventObserver.h"
#include "showcontrol/ElementDragState.h"

#include <map>
#include <vector>

class DmxEngineLayer;
class ElementContents;
class ShowControlModel;
class ShowControlSlider;
class SubUpDownSlider;

class SubmasterStrip : public TabbedComponent,
                       public Slider::Listener,
                       public DragAndDropTarget,
                       public DragAndDropContainer,
                       public HalvixEventObserver,
                       public EngineObserver,
                       private Timer
{
public:
    // contents: what the faders play, rendered with the window's other elements (null: here).
    explicit SubmasterStrip (ElementContents* contents = nullptr);
    ~SubmasterStrip() override;

    // Faders a page and pages as the show's settings give them, and the faders in all.
    static std::vector<int> readStripSize();
    static int readFaderCount();

    void reloadFaders (ElementContents* contents = nullptr);
    // contents: the elements' contents rendered already (null: rendered here).
    void loadFader (const ShowControlModel& row, int key, ElementContents* contents = nullptr);
    void reloadFader (int faderIndex);
    void reloadFadersForLook (int lookId);
    int reloadFadersForCuelist (int cuelistId);
    void recallSnapshot (int snapshotId);
    // Level 0..1 to the fader at page and index (from 0), at once; nothing outside the strip.
    void setFaderLevel (float level, int page, int index);
    void stopAllFaders();
    // Releases what the fader plays and sets it to 0, before its content is replaced or
    // cleared: the old content never plays on out of reach.
    void releaseFader (ShowControlSlider& fader);
    // Clears the faders' part of the edit-mode selection.
    void clearSelection();

    // The fader under a point of the strip (all pages counted), -1 for none.
    int faderIndexAt (int x, int y) const;
    // The engine layer of fader n, or null.
    DmxEngineLayer* getLayer (int faderIndex) const;
    ShowControlSlider* getFader (int faderIndex) const;
    // The level box beside fader n, or null.
    SubUpDownSlider* getLevelBox (int faderIndex) const;
    // One above the largest key of all faders, at least 10001.
    int nextFaderKey() const;
    // Fills the faders from target on with new rows for these library items
    // ("Cuelist", "Cue" or "Palette"); -1 skips an item; stops at the last fader.
    void dropLibraryItems (const String& kind, int target, const std::vector<int>& ids);
    // The two faders (with their level boxes) change places, addresses and stored positions.
    void swapFaders (ShowControlSlider& source, ShowControlSlider& target);

    void sliderValueChanged (Slider* slider) override;
    void engineLayerChanged (DmxEngineLayer* layer, int event, int arg, int timeMs) override;
    // The idle hand-over from the engine (the 25 ms timer; tests call it directly).
    void takeIdleLayers();

    bool eventReceived (const HalvixEvent& event) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void popupMenuClickOnTab (int tabIndex, const String& tabName) override;
    void lookAndFeelChanged() override;
    void resized() override;

    const std::vector<ShowControlSlider*>& getFaders() const { return faders; }
    int getFadersPerPage() const { return fadersPerPage; }
    int getPageCount() const { return pageCount; }

private:
    void buildFaders();
    // The key for each submaster row (in order) that reloadFaders loads it under.
    std::vector<int> keysForRows (const std::vector<ShowControlModel>& rows) const;
    void layOutRows();
    void toggle (ShowControlSlider& fader);
    void timerCallback() override;

    std::vector<ShowControlSlider*> faders;       // page-major; owned by their pages
    std::vector<SubUpDownSlider*> boxes;          // parallel to faders
    std::map<ShowControlSlider*, DmxEngineLayer*> layers; // owned by the engine
    std::vector<ColouredBox*> pages;              // owned by the tabs
    ElementDragState drag;
    int fadersPerPage = 10, pageCount = 3;

    // Written by the engine thread, taken by the timer; guarded by the submaster lock.
    std::vector<DmxEngineLayer*> idleLayers;
};
