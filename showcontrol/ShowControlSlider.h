/*
    One submaster fader of the fader strip: a horizontal bar 0..255 that holds
    one look (a cue or palette) or one cue list of the show. The strip plays
    the content with the level as the layer master; the fader shows its name
    and triggers instead of a number and sends its level to OSC and MIDI.
    In edit mode a click selects it for the element properties dialog.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "database/ShowControlModel.h"
#include "showcontrol/ElementMove.h"
#include "showcontrol/ElementTriggers.h"

#include <memory>

class SubmasterStrip;
class SubUpDownSlider;

class ShowControlSlider : public Slider,
                          public Slider::Listener
{
public:
    ShowControlSlider (SubmasterStrip& owner, int page, int rowIndex);
    ~ShowControlSlider() override;

    // Takes the row; with deleteOld the previous row leaves the show with its triggers.
    void setRow (std::unique_ptr<ShowControlModel> newRow, bool deleteOld);
    void setLabel (const String& text);
    String getTextFromValue (double value) override;
    // Label, colours, enabled state and the OSC label and level.
    void refresh();
    // The level to the MIDI triggers and to OSC.
    void sendFeedback();
    // Deletes the row from the show and empties the fader; its content keeps its key.
    void clear();

    bool hasRow() const { return row != nullptr; }
    bool hasLook() const { return row != nullptr && lookId > 0; }
    bool hasCuelist() const { return row != nullptr && ! hasLook() && cuelistId > 0; }

    String getLabelAddress() const;
    String getLevelAddress() const;

    // The partner box moved: follow it, with notification.
    void sliderValueChanged (Slider* slider) override;
    void paint (Graphics& g) override;
    void mouseDown (const MouseEvent& e) override;
    // In edit mode a drag moves the fader to another place in the strip.
    void mouseDrag (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;
    void focusGained (FocusChangeType cause) override;

    SubmasterStrip& strip;
    std::unique_ptr<ShowControlModel> row;
    ElementTriggers::List triggers;
    String label;
    SubUpDownSlider* partner = nullptr;
    int lookId = -1, cuelistId = -1;
    int key = 0;
    bool override = false;
    int page = 0, rowIndex = 0;
    bool selected = false;

private:
    ElementMove move;
};
