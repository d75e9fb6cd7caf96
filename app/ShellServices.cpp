/*
 * Answers each request from its hook if one is set, otherwise from the database, the engine or the
 * key forwarder. The hook is looked up on every call, so setting or clearing it takes effect at
 * the next one.
 */
#include "app/ShellServices.h"
#include "app/EventHandlerKeyListener.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"

ShellServices& getShellServices()
{
    // Made on the first call, with every hook empty.
    static ShellServices services;
    return services;
}

bool isShowOpen()
{
    if (auto& hook = getShellServices().isShowOpen)
        return hook();
    return HalvixDatabase::getInstance()->isOpen();
}

bool engineHasLayers()
{
    if (auto& hook = getShellServices().engineHasLayers)
        return hook();
    // No engine yet means no layers; asking must not start one.
    auto* engine = DmxEngine::getInstanceWithoutCreating();
    return engine != nullptr && engine->hasLayers();
}

juce::String getShowSetting (const juce::String& name, const juce::String& defaultValue)
{
    if (auto& hook = getShellServices().getShowSetting)
        return hook (name, defaultValue);
    return ThingModel::getStringValue (name, defaultValue);
}

void setShowSetting (const juce::String& name, const juce::String& value)
{
    // A set hook takes the write alone; ThingModel is not called as well.
    if (auto& hook = getShellServices().setShowSetting)
        hook (name, value);
    else
        ThingModel::setStringValue (name, value);
}

juce::KeyListener* getEventHandlerKeyListener()
{
    if (auto& hook = getShellServices().eventHandlerKeyListener)
        return hook();
    return getEventHandlerKeyForwarder();
}
