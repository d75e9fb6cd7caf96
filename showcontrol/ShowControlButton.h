/*
    One cell of the button grid. It holds one element of the show, a look (a
    cue or a palette) or a cue list, whose layer the engine keeps under the
    button's key; switched on it plays the element at full master, switched
    off it releases it. It shows its name and triggers, lights while its
    element plays, follows its cue list's end through the engine's report,
    and sends its state to OSC and MIDI surfaces. In edit mode it is
    selected, dragged and long-pressed instead of played.

    Message thread only, except engineLayerChanged (the thread that changed
    the layer, often the engine thread), which only sets layerWentIdle.
    The grid's one timer ticks every button (no timer per button).
*/
#pragma once

#include "app/GuiPalette.h"
#include "app/JuceHeader.h"
#include "database/ShowControlModel.h"
#include "engine/EngineObservable.h"
#include "events/HalvixEvent.h"
#include "showcontrol/ElementButton.h"
#include "showcontrol/ElementMove.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class DmxEngineLayer;
class EventButtonPanel;

class ShowControlButton : public ElementButton,
                          public EngineObserver,
                          public DragAndDropContainer
{
public:
    ShowControlButton (EventButtonPanel& owner, int page, int row, int column);
    ~ShowControlButton() override;

    // Takes the row; with deleteOld the previous row is deleted from the show with its triggers.
    void setRow (std::unique_ptr<ShowControlModel> newRow, bool deleteOld);
    // Back to an empty button; with deleteRow its row and triggers leave the show
    // and an element that still plays on it is released first.
    void clear (bool deleteRow);
    // Shows the row and sends the OSC label and state.
    void refresh();
    // The on/off state to the MIDI triggers' controllers and to OSC.
    void sendFeedback();

    bool hasRow() const { return row != nullptr; }
    bool hasLook() const { return lookId > 0; }
    bool hasCuelist() const { return ! hasLook() && cuelistId > 0; }

    // Stops the element at once from any state, takes its timeline away and
    // turns the button off; the layer stays registered.
    void stopElement();

    // The triggers built from the row's Triggers rows (see ElementTriggers::build).
    void setTriggers (std::vector<std::unique_ptr<HalvixEvent>> newTriggers) { triggers = std::move (newTriggers); }
    bool hasTriggers() const { return ! triggers.empty(); }
    // Matching of triggers against an incoming event of the same kind.
    bool matchesKeyTrigger (const HalvixEvent& event) const;
    bool matchesMidiTrigger (const HalvixEvent& event) const;
    bool matchesPendraTrigger (const HalvixEvent& event) const;
    bool matchesTrigger (const HalvixEvent& event) const;

    String getLabelAddress() const;
    String getStateAddress() const;

    // EngineObserver: only the report that the layer went idle matters.
    void engineLayerChanged (DmxEngineLayer* layer, int event, int arg, int timeMs) override;

    // The grid's 250 ms tick: the idle report and the edit-mode long press (nowMs: the
    // millisecond counter, so a test can drive it).
    void tick (uint32 nowMs);

    // The body's colours off and on (drawn by the look-and-feel's text button).
    void setBodyColours (Colour off, Colour on);
    Colour getBodyColour (bool on) const { return on ? onColour : offColour; }

    void paintButton (Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void focusGained (FocusChangeType cause) override;

    // The show's row and the element it names (0 when none), as last read from the row.
    ShowControlModel* getRow() const { return row.get(); }
    int getLookId() const { return lookId; }
    int getCuelistId() const { return cuelistId; }
    int getRadioGroup() const { return radioGroup; }
    bool isMomentary() const { return momentary; }
    bool isOverride() const { return override; }
    // Rereads only the element ids, after the row's element was edited.
    void reloadElementIds();

    // The key the engine keeps the element's layer under, and that layer (owned by the engine's registry).
    int getElementKey() const { return elementKey; }
    DmxEngineLayer* getLayer() const { return layer; }
    // Takes a new key; a layer loaded under another key stops reporting to the button.
    void setElementKey (int key);
    // Takes the layer loaded under the key, listens to it and leaves it stopped.
    void attachLayer (DmxEngineLayer* newLayer);
    // Stops listening to the layer and forgets it.
    void detachLayer();

    EventButtonPanel& getPanel() const { return panel; }
    int getPage() const { return page; }
    int getGridRow() const { return gridRow; }
    int getGridColumn() const { return gridColumn; }
    // Trades places in the grid with another button.
    void swapGridPlace (ShowControlButton& other);

    // Edit mode: the selection, and whether Shift was held on the last press (it extends the selection).
    bool isSelected() const { return selected; }
    void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }
    bool wasShiftDown() const { return shiftDown; }
    void setShiftDown (bool down) { shiftDown = down; }

    static constexpr uint32 longPressMs = 1000;

private:
    void readRowFlags();
    bool stopIfStillIdle();

    std::unique_ptr<ShowControlModel> row;
    DmxEngineLayer* layer = nullptr;
    std::atomic<bool> layerWentIdle { false };
    EventButtonPanel& panel;
    int lookId = 0;
    int cuelistId = 0;
    int radioGroup = -1;
    int elementKey = 0;
    bool momentary = false;
    bool override = false;
    bool shiftDown = false;
    int page = 0, gridRow = 0, gridColumn = 0;
    bool selected = false;

    std::vector<std::unique_ptr<HalvixEvent>> triggers;
    uint32 pressStartMs = 0; // edit mode: when the standard press began
    ElementMove move;
    Colour offColour { GuiPalette::darkestColour }, onColour { GuiPalette::darkestColour };
};

// Releases the button's element: a look fades out (at once when immediate) and
// the button goes off; a cue list that is not idle is released and the button
// stays lit while its layer is not idle. Nothing without a layer.
void releaseButtonElement (ShowControlButton* button, bool additive, bool immediate, bool crossfade);

// The fixed colours of radio groups, by group modulo 4.
Colour radioGroupColour (int radioGroup);
