/*
 * Builds the tabbed preferences window and saves what its pages leave until the end. The window
 * owns the panel and the panel's tabs own the pages, so deleting the window deletes the pages too,
 * and the audio page stores its device state at that point. The placement is saved only by the
 * close button, whereas the host is told of the closing on both ways out.
 */
#include "app/PreferencesWindow.h"
#include "app/AppSettings.h"
#include "app/ControllerComponent.h"
#include "app/GeneralComponent.h"
#include "app/GuiPalette.h"
#include "app/HardwareComponent.h"
#include "app/ToolWindows.h"
#include "app/ShellServices.h"
#include "engine/AudioDevices.h"
#include "triggers/HalvixEventHandler.h"

AudioComponent::AudioComponent()
    : ColouredBox (&GuiPalette::baseColour)
{
    selector = new AudioDeviceSelectorComponent (*getAudioDeviceManager(), 0, 2, 0, 2, true, true, true, true);
    selector->setItemHeight (24);
    addAndMakeVisible (selector);
}

AudioComponent::~AudioComponent()
{
    // Only a device choice the user (or a show) made explicitly is kept.
    if (auto state = getAudioDeviceManager()->createStateXml())
        setShowSetting ("AudioMidiSettings", state->toString (XmlElement::TextFormat().singleLine().withoutHeader()));
}

void AudioComponent::resized()
{
    selector->setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

PrefPanel::PrefPanel (DmxEngine* engine)
    : TabbedComponent (TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (25);
    setOutline (0);

    hardware = new HardwareComponent (engine);
    general = new GeneralComponent();
    audio = new AudioComponent();
    controller = new ControllerComponent();

    addTab (TRANS ("General"), GuiPalette::lighterColour, general, true);
    addTab (TRANS ("DMX Outputs"), GuiPalette::lighterColour, hardware, true);
    addTab (TRANS ("Audio/MIDI"), GuiPalette::lighterColour, audio, true);
    addTab (TRANS ("Remote Control"), GuiPalette::lighterColour, controller, true);
}

PrefPanel::~PrefPanel()
{
    // Deletes the pages, as each was added with the delete flag set.
    clearTabs();
}

PreferencesWindow::PreferencesWindow (DmxEngine* engine)
    : SnapWindow (10, TRANS ("Preferences"))
{
    panel = new PrefPanel (engine);
    panel->setSize (600, 600);
    setContentOwned (panel, false);
    // The default size applies only when the show holds no placement under positionKey.
    if (getShowSetting (positionKey).isEmpty())
        setSize (600, 600);

    // The application's placement wins over the one the show keeps.
    const auto placement = getAppSetting ("preferencesWindowPos");
    if (placement.isNotEmpty())
        restoreWindowStateFromString (placement);
    auto bounds = getBounds();
    // checkBounds may alter its first argument in place, so the result has to be set again.
    constrainer->checkBounds (bounds, bounds, {}, false, false, false, false);
    setBounds (bounds);
    setVisible (true);
}

PreferencesWindow::~PreferencesWindow()
{
    if (auto* main = getToolWindowHost())
        main->preferencesWindowClosed();
}

void PreferencesWindow::closeButtonPressed()
{
    // The destructor makes this call again, so the host can hear of one close twice.
    if (auto* main = getToolWindowHost())
        main->preferencesWindowClosed();
    HalvixEventHandler::getInstance()->updateMidiInputs();
    setAppSetting ("preferencesWindowPos", getWindowStateAsString());
    // Comes last: the placement has to be read while the window still exists.
    deleteAfterModalLoops (this);
}
