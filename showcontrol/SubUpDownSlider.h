/*
    The small percentage box left of a submaster fader: shows the fader's
    level as "OFF" or a percentage, follows the fader silently, and moves it
    (with notification) when typed into or stepped. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class ShowControlSlider;

class SubUpDownSlider : public Slider,
                        public Slider::Listener
{
public:
    SubUpDownSlider();

    String getTextFromValue (double value) override;
    double getValueFromText (const String& text) override;
    // The fader moved: follow it without notification.
    void sliderValueChanged (Slider* slider) override;

    ShowControlSlider* partner = nullptr;
};
