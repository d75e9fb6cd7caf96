/*
    What the application shell needs of services other developers build (the
    show database's Things settings, the DMX engine, the show-file and window
    commands). Each is one small hook that the service sets when it lands;
    until then the shell behaves as with no show open. Message thread only.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace juce { class KeyListener; }
#include <functional>

struct ShellServices
{
    // The show database reports a show open.
    std::function<bool()> isShowOpen;
    // The DMX engine holds at least one layer.
    std::function<bool()> engineHasLayers;
    // A show setting (Things row): the value, or the default while no show is open.
    std::function<juce::String (const juce::String& name, const juce::String& defaultValue)> getShowSetting;
    // Stores a show setting; dropped while no show is open.
    std::function<void (const juce::String& name, const juce::String& value)> setShowSetting;
    // The event handler as every window's key listener, created on first use.
    std::function<juce::KeyListener*()> eventHandlerKeyListener;
    // Runs one of the application's commands that another window owns (by command id).
    std::function<void (int commandId)> runCommand;
};

ShellServices& getShellServices();

// The hooks with their defaults applied (no show, no layers, nothing stored).
bool isShowOpen();
bool engineHasLayers();
juce::String getShowSetting (const juce::String& name, const juce::String& defaultValue = {});
void setShowSetting (const juce::String& name, const juce::String& value);
