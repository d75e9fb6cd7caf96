// A main window over a real show file with patched dimmers, looks, a cue list
// and show-control buttons, and the real show control window opened by the
// main window's "Show Control" button. The engine runs on its own thread;
// tests read its merged output.
#pragma once

#include "app/MainWindowFixture.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MidiFeedback.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"

// Dimmers 1..3 on channels 1..3; looks 1 (255 on ch 1), 2 (128 on ch 2), 3 (200 on ch 3);
// cue list 1 "Song" plays look 3.
inline const char* const showControlShowSql =
    "INSERT INTO PatchedFixtures (PatchedFixtureID, FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber)"
    " VALUES (1, -1, 'Dim1', 0, 0, 1), (2, -1, 'Dim2', 0, 1, 2), (3, -1, 'Dim3', 0, 2, 3);"
    "INSERT INTO Groups (GroupID, IsLibraryGroup, Name) VALUES (1, 0, ''), (2, 0, ''), (3, 0, '');"
    "INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES (1, 1, 0), (2, 2, 0), (3, 3, 0);"
    "INSERT INTO Looks (LookID, Name, Number) VALUES (1, 'Red wash', 1), (2, 'Blue wash', 2), (3, 'Song look', 3);"
    "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (1, 1, 1), (2, 2, 2), (3, 3, 3);"
    "INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES (1, 0, 255), (2, 0, 128), (3, 0, 200);"
    "INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Song', 1);"
    "INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime)"
    " VALUES (1, 1, 3, 1, 0, 3600, 0.3);";

struct ShowControlFixture : MainWindowFixture
{
    ShowControlFixture() { registerShowControlWindow(); }

    ~ShowControlFixture() override { setMidiFeedbackSink ({}); }

    // A show with the rows above, then buttonsSql (ShowControls, Triggers, Things rows).
    juce::File makeShow (const juce::String& buttonsSql)
    {
        auto file = folder.file ("ShowControl.lsf");
        file.deleteFile();
        auto* db = HalvixDatabase::getInstance();
        db->create (file.getFullPathName());
        db->close();
        runSql (file, juce::String (showControlShowSql) + buttonsSql);
        return file;
    }

    // Opens the show in a new main window and the show control window through its button.
    ShowControlWindow& open (const juce::String& buttonsSql)
    {
        createWindow();
        EXPECT_TRUE (window().openShow (makeShow (buttonsSql)));
        return openWindow();
    }

    ShowControlWindow& openWindow()
    {
        window().getButton (ToolWindowKind::showControl).triggerClick();
        // The X server's own pointer goes outside every window, so its events never mix with the synthesized ones.
        juce::Desktop::setMousePosition ({ 1599, 999 });
        JuceTestEnvironment::runFor (20);
        auto* sc = getShowControlWindow();
        EXPECT_NE (sc, nullptr);
        return *sc;
    }

    EventButtonPanel& grid() { return getShowControlWindow()->getButtonPanel(); }
    ShowControlButton& button (int index) { return *grid().getButtons()[(size_t) index]; }
    static DmxEngine& engine() { return *DmxEngine::getInstance(); }

    // Waits until the engine's merged output holds level on channel (from 0).
    static bool outputReaches (int channel, int level)
    {
        return JuceTestEnvironment::runUntil ([&] { return engine().getOutput()[(size_t) channel] == level; });
    }

    // Mouse press and release on a button through the window's peer.
    void mouse (ShowControlButton& b, bool down, juce::ModifierKeys extra = {}, bool pump = true)
    {
        auto& peer = *getShowControlWindow()->getPeer();
        const auto at = peer.getComponent().getLocalPoint (&b, b.getLocalBounds().getCentre()).toFloat();
        time += 40;
        const auto mods = down ? extra.withFlags (juce::ModifierKeys::leftButtonModifier) : extra;
        // The keyboard's modifiers come from the current state, not from the mouse event.
        juce::ModifierKeys::currentModifiers = extra;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = {};
        if (pump)
            JuceTestEnvironment::runFor (5);
    }
    // The loop runs only after the whole click: run between the press and the
    // release, the display's real pointer could end the synthesized press.
    void click (ShowControlButton& b, juce::ModifierKeys extra = {})
    {
        mouse (b, false, extra, false);
        mouse (b, true, extra, false);
        mouse (b, false, extra);
    }

    // One mouse event at a point of the screen. The events go through one window's
    // peer: while the button is held they reach the component that was pressed, and a
    // drag follows them at once. The loop runs only once the button is up: run while it
    // is held, the display's real pointer could end the synthesized press (see click()).
    void mouseAt (juce::Component& window, juce::Point<int> screen, bool down)
    {
        auto& peer = *window.getPeer();
        const auto at = peer.getComponent().getLocalPoint (nullptr, screen).toFloat();
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                               down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 40);
        if (! down)
            JuceTestEnvironment::runFor (5);
    }

    // The held mouse goes to a point in steps, as a hand moves it.
    void dragTo (juce::Component& window, juce::Point<int>& at, juce::Point<int> to)
    {
        const auto from = at;
        for (int step = 1; step <= 5; ++step)
            mouseAt (window, from + (to - from) * step / 5, true);
        at = to;
    }

    // The drag and the fading of its image are over (the image fades on a window of its own).
    static bool dragOver (juce::DragAndDropContainer& container)
    {
        return ! container.isDragAndDropActive() && ! juce::Desktop::getInstance().getAnimator().isAnimating();
    }

    // Escape during a drag, to the drag's image: the window on top of all, which takes the keys
    // when the display gives it the focus.
    static void pressEscapeDuringADrag()
    {
        auto& desktop = juce::Desktop::getInstance();
        ASSERT_GT (desktop.getNumComponents(), 0);
        auto* image = desktop.getComponent (desktop.getNumComponents() - 1);
        ASSERT_EQ (dynamic_cast<juce::TopLevelWindow*> (image), nullptr) << "a drag's image, not a window";
        image->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    void setEditMode (bool on)
    {
        ASSERT_NE (showPrefsWindow, nullptr);
        if (on)
            showPrefsWindow->updateFromSelection (true);
        else
            showPrefsWindow->setVisible (false);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};
