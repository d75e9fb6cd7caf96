/*
    The device browser's "Grid" view: one cell per patched device, laid out
    devicesPerRow to a row with a gap row where device numbers skip, each
    showing the device's intensity and colour from a source layer (the
    programmer's layer, or the live output while monitoring). Also the press,
    range and rubber-band selection rules that the grid and the plan share.
    Message thread only; levels are read through the layer's locked accessors.
*/
#pragma once

#include "app/DragEnding.h"
#include "app/JuceHeader.h"
#include "editors/DeviceSelectionView.h"

#include <algorithm>
#include <memory>

class DmxEngineLayer;
class PanTiltProxy;
class RgbProxy;
class SimpleProxy;

// A device's colour, position and intensity proxies (the last of each kind
// wins), looked up afresh: a patch reload deletes every proxy.
struct DeviceProxies
{
    RgbProxy* colour = nullptr;
    PanTiltProxy* position = nullptr;
    SimpleProxy* intensity = nullptr;
};
DeviceProxies findDeviceProxies (int patchedFixtureId);
// The layer a view draws: the live output while monitoring, else the open programmer's layer,
// else null. Found at each call: the programmer opens, closes and replaces its layer on its own.
DmxEngineLayer* deviceViewSourceLayer (bool monitorLiveOutput);

// Sets an item's selected flag and keeps the ordered selection list in step.
template <typename Item>
void setItemSelected (Item* item, bool shouldBeSelected, std::vector<Item*>& selection)
{
    item->selected = shouldBeSelected;
    auto it = std::find (selection.begin(), selection.end(), item);
    if (shouldBeSelected && it == selection.end())
        selection.push_back (item);
    else if (! shouldBeSelected && it != selection.end())
        selection.erase (it);
}

// A press on item hit: Ctrl toggles it; Shift with an anchor toggles the range
// after the anchor up to it (or from anchor - 1 down to it); otherwise an
// unselected item becomes the only selection. A selected hit becomes the anchor.
template <typename Item>
void pressOnItem (const std::vector<Item*>& all, std::vector<Item*>& selection, int hit, int& anchor, const ModifierKeys& mods)
{
    auto toggle = [&] (int i) { setItemSelected (all[(size_t) i], ! all[(size_t) i]->selected, selection); };
    if (mods.isCtrlDown())
        toggle (hit);
    else if (mods.isShiftDown() && anchor >= 0 && anchor < (int) all.size())
    {
        if (anchor < hit)
            for (int i = anchor + 1; i <= hit; ++i)
                toggle (i);
        else
            for (int i = anchor - 1; i >= hit; --i)
                toggle (i);
    }
    else if (! all[(size_t) hit]->selected)
    {
        for (auto* item : all)
            item->selected = false;
        selection.clear();
        setItemSelected (all[(size_t) hit], true, selection);
    }
    if (all[(size_t) hit]->selected)
        anchor = hit;
}

// The rubber band selects every item whose box meets it and, without Ctrl, deselects the rest.
template <typename Item, typename BoxOf>
void bandSelect (const std::vector<Item*>& all, std::vector<Item*>& selection, Rectangle<int> band, bool ctrl, BoxOf boxOf)
{
    for (auto* item : all)
    {
        const auto box = boxOf (*item);
        const bool meets = box.getX() <= band.getRight() && band.getX() <= box.getRight()
                           && box.getY() <= band.getBottom() && band.getY() <= box.getBottom();
        if (meets)
            setItemSelected (item, true, selection);
        else if (! ctrl)
            setItemSelected (item, false, selection);
    }
}

struct GridCell
{
    virtual ~GridCell() = default;
    void paint (DmxEngineLayer* layer, Graphics& g) const;
    Rectangle<int> bounds() const { return { x, y, width, height }; }

    int x = 10, y = 10, width = 35, height = 35;
    int patchedFixtureId = 0;
    int deviceNumber = 0;
    String customName; // as shown: a long one cut
    bool selected = false;
};

class DeviceGrid : public Component,
                   public DeviceSelectionView,
                   private Timer
{
public:
    DeviceGrid();
    ~DeviceGrid() override;

    void rebuild() override;
    void layoutCells();

    void selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection) override;
    std::vector<int> getSelectedDeviceNumbers() const override;
    std::vector<int> getSelectedPatchedFixtureIds() const override;
    void deselectAll();
    void setMonitorLiveOutput (bool monitor);
    DmxEngineLayer* getSourceLayer() const { return deviceViewSourceLayer (monitorLiveOutput); }

    void resized() override { layoutCells(); }
    void paint (Graphics& g) override;
    void mouseDown (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;

    const std::vector<GridCell*>& getCells() const { return cells; }
    bool isBandActive() const { return bandActive; }

    int devicesPerRow = 10;
    bool monitorLiveOutput = false;

private:
    void timerCallback() override { repaint(); }
    void forgetRangeAnchor() override { anchor = -1; }
    // Ends the rubber band, keeping what it chose; false without one.
    bool cancelBand();

    std::vector<std::unique_ptr<GridCell>> owned;
    std::vector<GridCell*> cells;
    std::vector<GridCell*> selection;
    bool bandActive = false;
    Rectangle<int> band;
    Point<int> pressPoint;
    int anchor = -1;

    // Last, so it is gone before what its cancel touches.
    OwnDrag ownDrag { [this] { return cancelBand(); } };
};
