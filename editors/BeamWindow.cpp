/*
 * Turns moves of the sliders and the colour selector into values and change flags for the plan.
 * Each callback stores its value and flag first and calls the plan last. In the other direction,
 * load fills the controls silently, so showing an icon's properties does not count as an edit.
 */
#include "editors/BeamWindow.h"
#include "app/GuiPalette.h"
#include "editors/DevicePhysical.h"

namespace
{
// The range comes before the value because setValue limits to the current range: a default slider
// ends at 10 and would cut 180 down.
void setUpSlider (Slider& slider, double maximum, double value, Rectangle<int> bounds, const String& suffix)
{
    slider.setSliderStyle (Slider::LinearBar);
    slider.setRange (0.0, maximum, 1.0);
    slider.setValue (value, dontSendNotification);
    slider.setBounds (bounds);
    slider.setTextValueSuffix (suffix);
}
} // namespace

BeamWindow::BeamWindow (DevicePhysical& owner)
    : DialogWindow (TRANS ("Beam properties"), GuiPalette::baseColour, true, true), plan (owner)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (20);
    setAlwaysOnTop (true);

    setUpSlider (distanceSlider, 1000.0, 100.0, { 10, 10, 100, 25 }, TRANS (" (Power)"));
    // A skew below 1 gives small distances more of the travel: the middle of the bar is about 177
    // of 1000, not 500.
    distanceSlider.setSkewFactor (0.4);
    setUpSlider (directionSlider, 360.0, 180.0, { 10, 40, 100, 25 }, TRANS (" (Direction)"));
    setUpSlider (widthSlider, 180.0, 30.0, { 10, 70, 100, 25 }, TRANS (" (Beam degrees)"));
    colourSelector.setBounds (10, 100, 200, 200);
    for (auto* slider : { &distanceSlider, &directionSlider, &widthSlider })
    {
        slider->addListener (this);
        content.addAndMakeVisible (slider);
    }
    colourSelector.addChangeListener (this);
    content.addAndMakeVisible (colourSelector);
    content.setSize (250, 310);
    // The content is a member, so the window must not own it; the destructor detaches it before it
    // is destroyed.
    setContentNonOwned (&content, false);
    setSize (250, 330);
}

BeamWindow::~BeamWindow()
{
    colourSelector.removeChangeListener (this);
    for (auto* slider : { &distanceSlider, &directionSlider, &widthSlider })
        slider->removeListener (this);
    clearContentComponent();
}

void BeamWindow::closeButtonPressed()
{
    // The window does not hide or delete itself; closing goes through the plan.
    plan.toggleBeamWindow();
}

void BeamWindow::resized()
{
    DialogWindow::resized();
    layoutControls();
}

void BeamWindow::layoutControls()
{
    // Leaves 10 pixels on either side: a window 250 wide gives controls of 230, replacing the
    // widths set in the constructor. Heights stay.
    const int controlWidth = jmax (0, getWidth() - 20);
    for (Component* c : { (Component*) &distanceSlider, (Component*) &directionSlider, (Component*) &widthSlider,
                          (Component*) &colourSelector })
        c->setSize (controlWidth, c->getHeight());
}

void BeamWindow::load (Colour iconColour, int iconDistance, int iconDirection, int iconWidth)
{
    colourSelector.setColourValues (iconColour.getRed(), iconColour.getGreen(), iconColour.getBlue(), 0, 0, 0, 0, 0,
                                    dontSendNotification);
    colour = iconColour.withAlpha ((uint8) 255);
    distanceSlider.setValue (iconDistance, dontSendNotification);
    directionSlider.setValue (iconDirection, dontSendNotification);
    widthSlider.setValue (iconWidth, dontSendNotification);
    // Read back from the sliders, so the fields hold what the ranges allow: a width of 200 is kept
    // as 180.
    distance = (float) distanceSlider.getValue();
    direction = (float) directionSlider.getValue();
    width = (float) widthSlider.getValue();
    colourChanged = distanceChanged = directionChanged = widthChanged = false;
}

void BeamWindow::sliderValueChanged (Slider* slider)
{
    // Flags of earlier moves stay set, so moving distance and then width leaves both marked when
    // the plan is called.
    if (slider == &directionSlider)
        directionChanged = true, direction = (float) slider->getValue();
    else if (slider == &distanceSlider)
        distanceChanged = true, distance = (float) slider->getValue();
    else if (slider == &widthSlider)
        widthChanged = true, width = (float) slider->getValue();
    plan.applyBeamToSelection();
}

void BeamWindow::changeListenerCallback (ChangeBroadcaster*)
{
    colour = colourSelector.getCurrentColour().withAlpha ((uint8) 255);
    colourChanged = true;
    plan.applyBeamToSelection();
}
