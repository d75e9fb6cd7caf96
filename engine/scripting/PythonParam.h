/*
    The parameters an effect script declares while it is queried, one object
    per declaration, owned by the Python engine's parameter list. Each holds what
    the user may set and its current value, and turns that value into the short
    text the show file keeps and back.
    Created and read on the Python engine's thread inside the scripting lock; the
    message thread reads and sets them only while no script is queued.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

class PythonParam
{
public:
    explicit PythonParam (const juce::String& paramName) : name (paramName) {}
    virtual ~PythonParam() = default;

    virtual juce::String getValueAsString() const = 0;
    virtual void setValueFromString (const juce::String& text) = 0;

    juce::String name;
};

class PythonParamTitle final : public PythonParam
{
public:
    using PythonParam::PythonParam;
    juce::String getValueAsString() const override { return {}; }
    void setValueFromString (const juce::String&) override {}
};

class PythonParamFloat final : public PythonParam
{
public:
    PythonParamFloat (const juce::String& paramName, const juce::String& unit,
                      float min, float max, float defaultVal, bool isLogarithmic);
    juce::String getValueAsString() const override;
    void setValueFromString (const juce::String& text) override;

    float minValue, maxValue, defaultValue;
    bool logarithmic;
    float value;
    juce::String suffix;
};

class PythonParamInt final : public PythonParam
{
public:
    PythonParamInt (const juce::String& paramName, const juce::String& unit,
                    int min, int max, int defaultVal);
    juce::String getValueAsString() const override;
    void setValueFromString (const juce::String& text) override;

    int minValue, maxValue, defaultValue;
    int value;
    juce::String suffix;
};

class PythonParamEnum final : public PythonParam
{
public:
    PythonParamEnum (const juce::String& paramName, const juce::StringArray& choiceLabels, int defaultIdx);
    juce::String getValueAsString() const override;
    void setValueFromString (const juce::String& text) override;

    juce::StringArray labels;
    int defaultIndex;
    int selectedIndex;
};

class PythonParamRgb final : public PythonParam
{
public:
    PythonParamRgb (const juce::String& paramName, int r, int g, int b);
    juce::String getValueAsString() const override;
    void setValueFromString (const juce::String& text) override;

    int red, green, blue;
};

// A parameter's name and value as the show file keeps them.
struct ScriptParamText
{
    juce::String name, value;
};

std::vector<ScriptParamText> paramTexts (const std::vector<PythonParam*>& params);
