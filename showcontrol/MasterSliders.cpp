/*
 * Sets up the ranges of both faders and converts between their values and the text shown or typed.
 * The speed fader's text also depends on its learning state, while speedToBpm supplies the tempo
 * for both its display and getBpmText.
 */
#include "showcontrol/MasterSliders.h"

GmSlider::GmSlider()
    : Slider (TRANS ("Grand Master"))
{
    setTextBoxIsEditable (true);
    setWantsKeyboardFocus (true);
    setSliderStyle (LinearBar);
    setRange (0.0, 255.0, 1.0);
}

String GmSlider::getTextFromValue (double value)
{
    // A value of 128 is shown as 50.2.
    return TRANS ("Grand Master $1%").replace ("$1", String::formatted ("%.1f", (double) ((float) value * 100.0f / 255.0f)));
}

double GmSlider::getValueFromText (const String& text)
{
    // Reads the leading number and ignores what follows it: "50%" gives 127.5, which the slider's
    // step of 1 rounds to 128.
    return text.trimStart().getDoubleValue() * 255.0 / 100.0;
}

//==============================================================================
float speedToBpm (double speed)
{
    // 10000 * 120 * 0.0001 gives 120 BPM.
    return (float) speed * 120.0f * 0.0001f;
}

TempoSlider::TempoSlider()
    : Slider (TRANS ("Speed"))
{
    setTextValueSuffix (" BPM");
    setTextBoxIsEditable (true);
    setWantsKeyboardFocus (true);
    setRange (2500.0, 40000.0, 1.0);
    // Puts normal speed at the middle of the bar; a linear range would have 21250 there.
    setSkewFactorFromMidPoint (10000.0);
    setSliderStyle (LinearBar);
}

String TempoSlider::getTextFromValue (double value)
{
    const float bpm = speedToBpm (value);
    if (learning)
        return TRANS ("Learning: $1").replace ("$1", String::formatted ("%.2f", (double) bpm));
    return TRANS ("Speed $1% | $2 bpm").replace ("$1", String::formatted ("%.0f", value / 100.0)).replace ("$2", String::formatted ("%.1f", (double) bpm));
}

double TempoSlider::getValueFromText (const String& text)
{
    return text.trimStart().getDoubleValue() * 10000.0 / 120.0;
}

String TempoSlider::getBpmText() const
{
    return String::formatted ("%.1f bpm", (double) speedToBpm (getValue()));
}

void TempoSlider::setLearning (bool on)
{
    // Without this check a repeated call with true would save the green colours as the ones to
    // restore.
    if (on == learning)
        return;
    learning = on;
    if (on)
    {
        savedThumb = findColour (thumbColourId);
        savedBackground = findColour (backgroundColourId);
        const Colour green (0xFF008000);
        setColour (thumbColourId, green);
        setColour (backgroundColourId, Colour::fromRGBA ((uint8) (green.getRed() * 5 / 7), (uint8) (green.getGreen() * 5 / 7),
                                                         (uint8) (green.getBlue() * 5 / 7), green.getAlpha()));
    }
    else
    {
        setColour (backgroundColourId, savedBackground);
        setColour (thumbColourId, savedThumb);
    }
    // The value has not changed, so the text must be refreshed explicitly to switch wording.
    updateText();
}
