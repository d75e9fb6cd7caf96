/*
 * Turns each kind of script parameter into its stored text and back. paramTexts walks a list and
 * lets each object choose its own form through getValueAsString; setValueFromString goes the other
 * way and overwrites the current value, which the constructors of the ranged and choice kinds
 * start at the default.
 */
#include "engine/scripting/PythonParam.h"

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace
{
// Decimal integer as the C library reads it: blanks, a sign, digits, then stop.
int readDecimalInt (const juce::String& text)
{
    // Text that does not start with a number gives 0; "12abc" gives 12 and "3.7" gives 3.
    return (int) std::strtol (text.toRawUTF8(), nullptr, 10);
}
} // namespace

PythonParamFloat::PythonParamFloat (const juce::String& paramName, const juce::String& unit,
                                    float min, float max, float defaultVal, bool isLogarithmic)
    : PythonParam (paramName), minValue (min), maxValue (max), defaultValue (defaultVal),
      logarithmic (isLogarithmic), value (defaultVal), suffix (unit)
{
}

juce::String PythonParamFloat::getValueAsString() const
{
    // A stream's default form: 6 significant digits, always in the "C" locale.
    std::ostringstream out;
    // Under a global locale with a decimal comma, 0.5 would be written as "0,5", which
    // getDoubleValue reads back as 0.
    out.imbue (std::locale::classic());
    // Rounding makes the round trip inexact for long values: 1234567 becomes "1.23457e+06" and
    // reads back as 1234570.
    out << (double) value;
    return juce::String (out.str());
}

void PythonParamFloat::setValueFromString (const juce::String& text)
{
    value = (float) text.getDoubleValue();
}

PythonParamInt::PythonParamInt (const juce::String& paramName, const juce::String& unit,
                                int min, int max, int defaultVal)
    : PythonParam (paramName), minValue (min), maxValue (max), defaultValue (defaultVal),
      value (defaultVal), suffix (unit)
{
}

juce::String PythonParamInt::getValueAsString() const
{
    return juce::String (value);
}

void PythonParamInt::setValueFromString (const juce::String& text)
{
    value = readDecimalInt (text);
}

PythonParamEnum::PythonParamEnum (const juce::String& paramName, const juce::StringArray& choiceLabels,
                                  int defaultIdx)
    : PythonParam (paramName), labels (choiceLabels), defaultIndex (defaultIdx), selectedIndex (defaultIdx)
{
}

juce::String PythonParamEnum::getValueAsString() const
{
    // The index is kept, not the label, so a stored choice follows its position if the labels are
    // reordered.
    return juce::String (selectedIndex);
}

void PythonParamEnum::setValueFromString (const juce::String& text)
{
    selectedIndex = readDecimalInt (text);
}

PythonParamRgb::PythonParamRgb (const juce::String& paramName, int r, int g, int b)
    : PythonParam (paramName), red (r), green (g), blue (b)
{
}

juce::String PythonParamRgb::getValueAsString() const
{
    return juce::String (red) + ":" + juce::String (green) + ":" + juce::String (blue);
}

// "10:20" sets red and green and leaves blue; an empty text changes nothing, whereas the number
// kinds fall to 0.
void PythonParamRgb::setValueFromString (const juce::String& text)
{
    // The scan stops at the first mismatch; the colours after it keep their values.
    std::sscanf (text.toRawUTF8(), "%d:%d:%d", &red, &green, &blue);
}

// Keeps the list's order and includes titles, with an empty value. Every pointer must be non-null.
std::vector<ScriptParamText> paramTexts (const std::vector<PythonParam*>& params)
{
    std::vector<ScriptParamText> texts;
    for (auto* p : params)
        texts.push_back ({ p->name, p->getValueAsString() });
    return texts;
}
