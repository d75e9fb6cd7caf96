/*
    The preferences window: four pages in tabs ("General", "DMX Outputs",
    "Audio/MIDI", "Remote Control") over the open show's settings and the
    application's interface colour. Every change is stored the moment it is
    made; closing undoes nothing. Its placement is kept in the application
    setting "preferencesWindowPos". Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/SnapWindow.h"

class ControllerComponent;
class DmxEngine;
class GeneralComponent;
class HardwareComponent;

// The "Audio/MIDI" page: the framework's device selector over the program's
// one device manager; stores the chosen state as "AudioMidiSettings" when deleted.
class AudioComponent : public ColouredBox
{
public:
    AudioComponent();
    ~AudioComponent() override;

    void resized() override;

    AudioDeviceSelectorComponent* getSelector() { return selector; }

private:
    AudioDeviceSelectorComponent* selector = nullptr; // owned as a child
};

class PrefPanel : public TabbedComponent
{
public:
    // engine: whose outputs the "DMX Outputs" page rebuilds; null for the process's engine.
    explicit PrefPanel (DmxEngine* engine = nullptr);
    ~PrefPanel() override;

    HardwareComponent* hardware = nullptr;    // the pages, owned as tabs
    GeneralComponent* general = nullptr;
    AudioComponent* audio = nullptr;
    ControllerComponent* controller = nullptr;
};

class PreferencesWindow : public SnapWindow
{
public:
    explicit PreferencesWindow (DmxEngine* engine = nullptr);
    ~PreferencesWindow() override;

    // Re-reads the enabled MIDI inputs, keeps the placement and deletes the window.
    void closeButtonPressed() override;

    PrefPanel& getPanel() { return *panel; }

private:
    PrefPanel* panel = nullptr; // owned as the content
};
