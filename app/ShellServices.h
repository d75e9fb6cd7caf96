/*
    What the application shell needs of the services around it (the show
    database and its Things settings, the DMX engine, the event handler, the
    show-file and window commands), each reached through one function. A hook
    that is set replaces the service (tests; commands another window owns).
    Message thread only.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace juce { class KeyListener; }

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

// The services, or their hooks when set.
bool isShowOpen();
bool engineHasLayers();
juce::String getShowSetting (const juce::String& name, const juce::String& defaultValue = {});
void setShowSetting (const juce::String& name, const juce::String& value);
// The event handler, created on first use.
juce::KeyListener* getEventHandlerKeyListener();
