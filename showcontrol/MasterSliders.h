/*
    The two faders of the master controls: the grand master (0..255, shown
    and typed as a percentage) and the speed (2500..40000 speed units,
    10000 = 100 % = 120 beats per minute, typed as beats per minute), which
    turns green and shows the tempo being learned while taps come in.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class GmSlider : public Slider
{
public:
    GmSlider();
    String getTextFromValue (double value) override;
    double getValueFromText (const String& text) override;
};

class TempoSlider : public Slider
{
public:
    TempoSlider();
    String getTextFromValue (double value) override;
    double getValueFromText (const String& text) override;
    String getBpmText() const;
    void setLearning (bool on);
    bool isLearning() const { return learning; }

private:
    bool learning = false;
    Colour savedThumb, savedBackground;
};

// Beats per minute of a speed value, in single precision as the display shows them.
float speedToBpm (double speed);
