/*
 * Converts between a level of 0 to 255 and the percentage text shown for it, and copies a fader's
 * level without echoing it back.
 */
#include "showcontrol/SubUpDownSlider.h"
#include "core/DmxPercent.h"

#include <cstdio>

SubUpDownSlider::SubUpDownSlider()
    : Slider ("subUpDownSlider")
{
    setSliderStyle (IncDecButtons);
    setTextBoxStyle (TextBoxRight, false, 100, 100);
    setRange (0.0, 255.0, 1.0);
    setValue (0.0, sendNotificationAsync);
}

String SubUpDownSlider::getTextFromValue (double value)
{
    if (value == 0.0)
        return TRANS ("OFF");
    return dmxLevelPercentText (value);
}

double SubUpDownSlider::getValueFromText (const String& text)
{
    float percent = 0.0f;
    // Text without a number, such as "OFF", leaves 0; "50" gives 127.5.
    std::sscanf (text.toRawUTF8(), "%f", &percent);
    return percent * 255.0 / 100.0;
}

void SubUpDownSlider::sliderValueChanged (Slider* slider)
{
    setValue (slider->getValue(), dontSendNotification);
}
