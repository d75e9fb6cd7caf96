/*
    The "Beam properties" window of the device browser's plan: a small
    always-on-top dialog whose sliders (distance, direction, beam width) and
    colour selector edit the selected icons. Each control sets its change
    flag, and only flagged properties are copied into the icons, until a
    gesture on the plan loads the first selected icon and clears the flags.
    Created hidden with the plan and deleted with it. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "app/LumetraColourSelector.h"

class DevicePhysical;

class BeamWindow : public DialogWindow,
                   private Slider::Listener,
                   private ChangeListener
{
public:
    explicit BeamWindow (DevicePhysical& plan);
    ~BeamWindow() override;

    void closeButtonPressed() override;
    void resized() override;
    // Shows these values without telling anyone and clears the four change flags.
    void load (Colour iconColour, int iconDistance, int iconDirection, int iconWidth);

    Slider& getDistanceSlider() { return distanceSlider; }
    Slider& getDirectionSlider() { return directionSlider; }
    Slider& getWidthSlider() { return widthSlider; }
    LumetraColourSelector& getColourSelector() { return colourSelector; }

    bool colourChanged = false, distanceChanged = false, directionChanged = false, widthChanged = false;
    float direction = 180.0f, distance = 100.0f, width = 30.0f;
    Colour colour { Colours::white };

private:
    void sliderValueChanged (Slider* slider) override;
    void changeListenerCallback (ChangeBroadcaster* source) override;
    void layoutControls();

    DevicePhysical& plan;
    Component content;
    Slider distanceSlider { "Distance" }, directionSlider { "Direction" }, widthSlider { "BeamWidth" };
    LumetraColourSelector colourSelector { LumetraColourSelector::showPreview | LumetraColourSelector::showColourSpace,
                                           false, false, false };
};
