#include "app/ShellServices.h"

ShellServices& getShellServices()
{
    static ShellServices services;
    return services;
}

bool isShowOpen()
{
    auto& s = getShellServices();
    return s.isShowOpen != nullptr && s.isShowOpen();
}

bool engineHasLayers()
{
    auto& s = getShellServices();
    return s.engineHasLayers != nullptr && s.engineHasLayers();
}

juce::String getShowSetting (const juce::String& name, const juce::String& defaultValue)
{
    auto& s = getShellServices();
    return s.getShowSetting != nullptr ? s.getShowSetting (name, defaultValue) : defaultValue;
}

void setShowSetting (const juce::String& name, const juce::String& value)
{
    auto& s = getShellServices();
    if (s.setShowSetting != nullptr)
        s.setShowSetting (name, value);
}
