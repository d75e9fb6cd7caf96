// A main window over a real show file with patched dimmers, looks, a cue list
// and show-control buttons, and the real show control window opened by the
// main window's "Show Control" button. The engine runs on its own thread;
// tests read its merged output.
#pragma once

#include "app/MainWindowFixture.h"
#include "editors/EventWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MidiFeedback.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "database/SnapshotModel.h"
#include "events/EventSource.h"
#include "support/PeerMouse.h"

#include <array>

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

    // Mouse press and release on a component of the window (an element, a field, a tab) through the window's peer.
    void mouse (juce::Component& b, bool down, juce::ModifierKeys extra = {}, bool pump = true)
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
    void click (juce::Component& b, juce::ModifierKeys extra = {})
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

    // A click on a component of the show control window through its peer.
    void clickAt (juce::Component& c)
    {
        const auto at = c.getScreenBounds().getCentre();
        auto& sc = *getShowControlWindow();
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        mouseAt (sc, at, false);
    }

    // The properties box as an operator edits the chosen element: a click into the name
    // field, the name typed over the old one (no Return), then a quick click on "Start
    // trigger" (press and release back to back, as a tap gives them); in Trigger Properties
    // "Click to learn", the key, OK. False when the editor did not come up or OK did not close it.
    // storedName reads the chosen element's row: the name is stored before OK is clicked.
    bool typeNameThenLearnKey (const juce::String& typed, const juce::KeyPress& key,
                               const std::function<juce::String()>& storedName)
    {
        auto& sc = *getShowControlWindow();
        auto& prefs = *showPrefsWindow;
        clickAt (prefs.name);
        EXPECT_TRUE (prefs.name.hasKeyboardFocus (false));
        auto& peer = *sc.getPeer();
        peer.handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        for (auto c : typed)
            peer.handleKeyPress (juce::KeyPress ((int) c, {}, c));

        // The editor's loop runs inside the release below; the timer acts from inside it.
        struct Operator : juce::Timer
        {
            std::function<void (EventWindow&)> act;
            void timerCallback() override
            {
                if (auto* w = dynamic_cast<EventWindow*> (juce::Component::getCurrentlyModalComponent()))
                {
                    stopTimer();
                    act (*w);
                }
            }
        } editor;
        bool closedByOk = false;
        editor.act = [&] (EventWindow& w)
        {
            auto& panel = w.getPanel();
            auto& page = *panel.tabs->keyboardPage;
            Mouse mouse (w);
            const auto centre = [&] (juce::Component& c) { return mouse.at (c, c.getLocalBounds().getCentre()); };
            mouse.press (centre (*page.learnButton));
            mouse.release (centre (*page.learnButton));
            EXPECT_TRUE (page.learning);
            w.getPeer()->handleKeyPress (key);
            EXPECT_EQ (page.descriptionField->getText(), key.getTextDescription());
            EXPECT_EQ (storedName(), typed) << "the element reloaded under the editor";
            mouse.press (centre (*panel.okButton));
            mouse.release (centre (*panel.okButton));
            closedByOk = ! w.isCurrentlyModal();
            if (! closedByOk)
                w.exitModalState (0);
        };
        editor.startTimer (10);
        const auto at = prefs.trigger.getScreenBounds().getCentre();
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        mouseAt (sc, at, false);
        editor.stopTimer();
        return closedByOk;
    }

    // In edit mode, the first button, the first fader and the first snapshot button in
    // turn, each chosen by a click, named and given a key of its own (typeNameThenLearnKey).
    // Each element's row then holds its name as typed and its key, and shows both.
    void nameAndTriggerEachKindOfElement (int buttonRow, int faderRow, int snapshotRow)
    {
        auto& sc = *getShowControlWindow();
        auto& fader = *sc.getSubmasterStrip().getFaders()[0];
        ASSERT_NE (snapshotPanel, nullptr);
        auto& snapshot = *snapshotPanel->getButtons()[0];
        struct Case
        {
            const char* kind;
            juce::Component& element;
            std::function<std::unique_ptr<TriggerOwnerModel>()> row;
            std::function<juce::String()> shown;
            int key;
        };
        const Case cases[] = {
            { "button", button (0), [=] { return std::make_unique<ShowControlModel> (buttonRow); },
              [this] { return button (0).getButtonText(); }, juce::KeyPress::F8Key },
            { "fader", fader, [=] { return std::make_unique<ShowControlModel> (faderRow); },
              [&] { return fader.label; }, juce::KeyPress::F9Key },
            { "snapshot", snapshot, [=] { return std::make_unique<SnapshotModel> (snapshotRow); },
              [&] { return snapshot.getButtonText(); }, juce::KeyPress::F10Key },
        };
        setEditMode (true);
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.kind);
            clickAt (c.element);
            auto& prefs = *showPrefsWindow;
            ASSERT_EQ (prefs.getSelectedButtons().size() + prefs.getSelectedFaders().size() + prefs.getSelectedSnapshots().size(), 1u);
            const auto name = juce::String ("Intro ") + c.kind;
            EXPECT_TRUE (typeNameThenLearnKey (name, juce::KeyPress (c.key), [&] { return c.row()->getStringColumn ("Name"); }));

            const auto row = c.row();
            EXPECT_EQ (row->getStringColumn ("Name"), name);
            juce::StringArray triggers;
            for (auto& t : row->getTriggers())
                triggers.add (juce::String (t.getSource()) + " " + t.getParams());
            EXPECT_EQ (triggers, juce::StringArray (juce::String (EventSource::keyboard) + " " + juce::String (c.key) + ":0"));
            EXPECT_TRUE (c.shown().contains (name)) << c.shown();
        }
    }

    // In edit mode, for the first and second button, fader and snapshot button in turn:
    // the first chosen, a name typed into the name field (no Return), then a quick click
    // on the second, whose press takes the focus and whose release changes the selection
    // before the name field's focus-lost is told. The name lands on the first element
    // only; then a click into the second's name field and a quick click back leave the
    // second's Name as it was (a look's or cue list's name shown for an empty Name stays
    // unstored). rows: the ShowControls rows of the buttons and of the faders, the
    // snapshots' rows, each pair in grid order.
    void typeANameThenQuicklyChooseAnother (std::array<int, 2> buttonRows, std::array<int, 2> faderRows,
                                            std::array<int, 2> snapshotRows)
    {
        auto& sc = *getShowControlWindow();
        ASSERT_NE (snapshotPanel, nullptr);
        struct Case
        {
            const char* kind;
            std::array<juce::Component*, 2> elements;
            std::function<std::unique_ptr<DbModel> (int)> row;
            std::array<int, 2> ids;
            std::function<juce::String (int)> shown;
        };
        const auto controlRow = [] (int id) { return std::make_unique<ShowControlModel> (id); };
        const Case cases[] = {
            { "button", { &button (0), &button (1) }, controlRow, buttonRows,
              [this] (int i) { return button (i).getButtonText(); } },
            { "fader", { sc.getSubmasterStrip().getFaders()[0], sc.getSubmasterStrip().getFaders()[1] }, controlRow, faderRows,
              [&] (int i) { return sc.getSubmasterStrip().getFaders()[(size_t) i]->label; } },
            { "snapshot", { snapshotPanel->getButtons()[0], snapshotPanel->getButtons()[1] },
              [] (int id) { return std::make_unique<SnapshotModel> (id); }, snapshotRows,
              [] (int i) { return snapshotPanel->getButtons()[(size_t) i]->getButtonText(); } },
        };
        setEditMode (true);
        auto& prefs = *showPrefsWindow;
        auto& peer = *sc.getPeer();
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.kind);
            const auto storedName = [&] (int i) { return c.row (c.ids[(size_t) i])->getStringColumn ("Name"); };
            const auto secondName = storedName (1);
            clickAt (*c.elements[0]);
            clickAt (prefs.name);
            ASSERT_TRUE (prefs.name.hasKeyboardFocus (false));
            peer.handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            const auto typed = juce::String ("Verse ") + c.kind;
            for (auto ch : typed)
                peer.handleKeyPress (juce::KeyPress ((int) ch, {}, ch));

            clickAt (*c.elements[1]);
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return storedName (0) == typed; })) << storedName (0);
            JuceTestEnvironment::runFor (50);
            EXPECT_EQ (storedName (0), typed);
            EXPECT_EQ (storedName (1), secondName);
            EXPECT_TRUE (c.shown (0).contains (typed)) << c.shown (0);
            EXPECT_TRUE (c.shown (1).contains (prefs.name.getText())) << prefs.name.getText();

            // The second's name field left as shown.
            clickAt (prefs.name);
            ASSERT_TRUE (prefs.name.hasKeyboardFocus (false));
            clickAt (*c.elements[0]);
            JuceTestEnvironment::runFor (50);
            EXPECT_EQ (storedName (1), secondName);
            EXPECT_EQ (storedName (0), typed);
            EXPECT_TRUE (c.shown (0).contains (prefs.name.getText())) << prefs.name.getText();
        }
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};
