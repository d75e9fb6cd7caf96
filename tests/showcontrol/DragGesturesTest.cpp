// Drags over the show control window's panels, driven by the mouse as an
// operator drags: every way a drag can end (a release elsewhere, Escape)
// ends the panels' drag state and highlights, and gives the highlighted
// elements back their own colours; a move of an element in edit mode is
// over for the rest of its press however it ended; a key pressed while a
// button has the focus is a trigger, never a click of that button.
#include "OscLoopback.h"
#include "ShowControlFixture.h"
#include "core/DialogService.h"
#include "core/KeyStroke.h"
#include "database/ShowFileHelpers.h"
#include "editors/LibraryTree.h"
#include "editors/LibraryWindow.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"

namespace
{
const juce::String f5 (KeyStroke::F5Key);

// 0 look 1 (channel 1) on F5 and note 60; 1 look 2 and 2 look 3 in radio group 2; 3 look 1 momentary
// (a flash); the rest of the grid is empty. Snapshots "A" and "B" on the first two snapshot buttons.
const juce::String gestureSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, RadioGroup, Momentary) VALUES"
    " (1, 1, -1, 0, 1, 0, 0), (2, 2, -1, 1, 1, 2, 0), (3, 3, -1, 2, 1, 2, 0), (4, 1, -1, 3, 1, 0, 1);"
    "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (1, 1, '" + f5 + ":0'), (1, 2, '144:60:127');"
    "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'A', 0), (2, 'B', 1);";

constexpr int emptyCell = 7;

struct DragGestures : ShowControlFixture
{
    static juce::Point<int> centreOnScreen (juce::Component& c) { return c.getScreenBounds().getCentre(); }

    // The library window, which the main window opens with the show.
    static LibraryWindow& library()
    {
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return libraryWindow != nullptr && libraryWindow->isShowing(); }));
        return dynamic_cast<LibraryWindow&> (*libraryWindow);
    }

    SnapshotPanel& snapshots() { return *snapshotPanel; }

    // Presses the mouse on cue 2 in the library's tree, where a drag of it starts; where the mouse is.
    juce::Point<int> pressOnLibraryCue (LibraryWindow& library)
    {
        selectCueInLibrary (2);
        auto& tree = library.getPanel().getTree();
        auto* item = tree.getItemComponent (tree.getSelectedItem (0));
        EXPECT_NE (item, nullptr);
        const auto at = item != nullptr ? centreOnScreen (*item) : juce::Point<int>();
        mouseAt (library, at, false);
        mouseAt (library, at, true);
        return at;
    }
    ShowControlSlider& fader (int index) { return *getShowControlWindow()->getSubmasterStrip().getFaders()[(size_t) index]; }

    // The elements a press moves in edit mode: where the press is, an empty place to move it
    // over, the container whose drag moves it, and the row that stores its place.
    struct Element
    {
        const char* name;
        juce::Component& pressed;
        juce::Component& over;
        juce::DragAndDropContainer& container;
        const char* table;
        int id, position;
    };
    std::vector<Element> movedElements()
    {
        return {
            { "a plain button", button (0), button (emptyCell), button (0), "ShowControls", 1, 0 },
            { "a flash", button (3), button (emptyCell), button (3), "ShowControls", 4, 3 },
            { "a snapshot", *snapshots().getButtons()[0], *snapshots().getButtons()[5], *snapshots().getButtons()[0], "Snapshots", 1, 0 },
            { "a fader", fader (0), fader (2), getShowControlWindow()->getSubmasterStrip(), "ShowControls", 5, 0 },
        };
    }

    // What ends a press on its way: Escape, or a box that comes up.
    struct Interrupt { const char* name; std::function<void()> end; };
    std::vector<Interrupt> pressInterrupts()
    {
        return {
            { "Escape", [] { getShowControlWindow()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); } },
            { "a box", [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); } },
        };
    }

    // The elements the properties box edits, by kind and grid index.
    juce::String selection()
    {
        juce::StringArray names;
        auto indexOf = [] (auto& list, auto* element) { return (int) (std::find (list.begin(), list.end(), element) - list.begin()); };
        for (auto* b : showPrefsWindow->getSelectedButtons())
            names.add ("button " + juce::String (indexOf (grid().getButtons(), b)));
        for (auto* b : showPrefsWindow->getSelectedSnapshots())
            names.add ("snapshot " + juce::String (indexOf (snapshots().getButtons(), b)));
        for (auto* f : showPrefsWindow->getSelectedFaders())
            names.add ("fader " + juce::String (indexOf (getShowControlWindow()->getSubmasterStrip().getFaders(), f)));
        return names.joinIntoString (", ");
    }

    // The grid position stored in the show file for a row of the table.
    int storedPosition (const char* table, int id)
    {
        const juce::String idColumn = juce::String (table) == "Snapshots" ? "SnapshotID" : "ShowControlID";
        return scalarOf (folder.file ("ShowControl.lsf"),
                         "SELECT PositionInGrid FROM " + juce::String (table) + " WHERE " + idColumn + " = " + juce::String (id));
    }

    bool anyButtonHighlighted()
    {
        for (auto* b : grid().getButtons())
            if (b != nullptr && b->isDropHighlighted())
                return true;
        return false;
    }

    // A click, the key trigger, a MIDI note and an OSC run each switch button 0 on.
    void switchesWork (OscLoopback& osc)
    {
        struct Switch { const char* name; std::function<void()> on; };
        const Switch switches[] = {
            { "a click", [&] { click (button (0)); } },
            { "the key trigger", [&] { grid().eventReceived (HalvixEventKbd (KeyStroke (f5.getIntValue()), true)); } },
            { "the MIDI note", [&] { grid().eventReceived (HalvixEventMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100))); } },
            { "the OSC run", [&] { osc.send ("/sc/btn/run/1/1/1", 1.0f); } },
        };
        for (auto& s : switches)
        {
            s.on();
            EXPECT_TRUE (outputReaches (0, 255)) << s.name;
            getShowControlWindow()->resetOutput();
            EXPECT_TRUE (outputReaches (0, 0));
        }
    }
};
} // namespace

TEST_F (DragGestures, aLibraryDragThatEndsAnywhereLeavesEveryButtonWorkingAndNothingHighlighted)
{
    registerLibraryWindow();
    open (gestureSql);
    OscLoopback osc;
    osc.switchOn();
    auto& library = this->library();

    struct Ending { const char* name; std::function<void (juce::Point<int>&)> end; };
    const Ending endings[] = {
        { "released over the snapshots, by way of a fader", [&] (juce::Point<int>& at)
          {
              dragTo (library, at, centreOnScreen (fader (0)));
              EXPECT_TRUE (fader (0).isColourSpecified (juce::Slider::thumbColourId)) << "the fader under the drag is highlighted";
              // Straight off the fader: no move on the way lands on the strip beside it.
              at = centreOnScreen (*snapshots().getButtons()[5]);
              mouseAt (library, at, true);
              mouseAt (library, at, false);
          } },
        { "released over a fader", [&] (juce::Point<int>& at) { dragTo (library, at, centreOnScreen (fader (1))); mouseAt (library, at, false); } },
        { "released over the library", [&] (juce::Point<int>& at) { dragTo (library, at, centreOnScreen (library.getPanel().getTree())); mouseAt (library, at, false); } },
        { "released on a fader the last move did not reach", [&] (juce::Point<int>&) { mouseAt (library, centreOnScreen (fader (2)), false); } },
        { "cancelled with Escape", [&] (juce::Point<int>& at) { pressEscapeDuringADrag(); mouseAt (library, at, false); } },
    };
    for (auto& ending : endings)
    {
        SCOPED_TRACE (ending.name);
        auto at = pressOnLibraryCue (library);
        dragTo (library, at, centreOnScreen (button (emptyCell)));
        ASSERT_TRUE (library.isDragAndDropActive());
        EXPECT_TRUE (grid().isDragInProgress());
        EXPECT_TRUE (button (emptyCell).isDropHighlighted());

        ending.end (at);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (library); }));
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! grid().isDragInProgress() && ! anyButtonHighlighted(); }));
        for (int i : { 0, 1, 2 })
            EXPECT_FALSE (fader (i).isColourSpecified (juce::Slider::thumbColourId)) << "fader " << i;
        switchesWork (osc);
    }
}

TEST_F (DragGestures, aHighlightGivesBackTheColoursOfARadioGroupButtonAndOfASnapshot)
{
    registerLibraryWindow();
    open (gestureSql);
    auto& library = this->library();
    const auto green = juce::Colour (68, 255, 68);

    // A cue dragged over the two buttons of radio group 2 and released over the snapshots.
    auto at = pressOnLibraryCue (library);
    dragTo (library, at, centreOnScreen (button (1)));
    EXPECT_TRUE (button (1).isDropHighlighted());
    dragTo (library, at, centreOnScreen (button (2)));
    EXPECT_FALSE (button (1).isDropHighlighted());
    EXPECT_TRUE (button (2).isDropHighlighted());
    dragTo (library, at, centreOnScreen (*snapshots().getButtons()[5]));
    mouseAt (library, at, false);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (library) && ! anyButtonHighlighted(); }));
    for (int i : { 1, 2 })
    {
        EXPECT_EQ (button (i).getBodyColour (false), green.withAlpha (0.2f)) << i;
        EXPECT_EQ (button (i).getBodyColour (true), green.withAlpha (0.8f)) << i;
    }

    // In edit mode snapshot "A" dragged over "B" and released over the grid.
    setEditMode (true);
    auto& a = *snapshots().getButtons()[0];
    auto& b = *snapshots().getButtons()[1];
    auto& sc = *getShowControlWindow();
    at = centreOnScreen (a);
    mouseAt (sc, at, false);
    mouseAt (sc, at, true);
    dragTo (sc, at, centreOnScreen (b));
    EXPECT_TRUE (b.isDropHighlighted());
    dragTo (sc, at, centreOnScreen (button (emptyCell)));
    mouseAt (sc, at, false);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (a) && ! b.isDropHighlighted(); }));
    EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId), GuiPalette::darkestColour);
    EXPECT_EQ (b.getSnapshot()->getId(), 2) << "nothing moved";
}

// Cue 2 dragged from the library onto an empty grid cell or a fader; while the mouse is held
// something else selects cue 3 (or the cue list) in the library. The drop takes cue 2, the cue
// the press took.
TEST_F (DragGestures, aLibraryDropTakesWhatThePressTookWhateverTheSelectionDoesMeanwhile)
{
    registerLibraryWindow();
    open (gestureSql);
    auto& library = this->library();

    // Each case drops on an element of its own, empty until then.
    struct Case { const char* name; std::function<juce::Component&()> element; int position; bool isButton; std::function<void()> select; };
    const Case cases[] = {
        { "a grid cell, another cue selected", [&]() -> juce::Component& { return button (emptyCell); }, emptyCell, true,
          [] { selectCueInLibrary (3); } },
        { "a grid cell, a cue list selected", [&]() -> juce::Component& { return button (emptyCell + 1); }, emptyCell + 1, true,
          [] { selectCuelistInLibrary (1); } },
        { "a fader, another cue selected", [&]() -> juce::Component& { return fader (1); }, 1, false, [] { selectCueInLibrary (3); } },
        { "a fader, a cue list selected", [&]() -> juce::Component& { return fader (2); }, 2, false, [] { selectCuelistInLibrary (1); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto at = pressOnLibraryCue (library);
        dragTo (library, at, centreOnScreen (c.element()));
        ASSERT_TRUE (library.isDragAndDropActive());
        c.select();
        dragTo (library, at, centreOnScreen (c.element()) + juce::Point<int> (2, 2));
        mouseAt (library, at, false);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (library); }));
        EXPECT_EQ (scalarOf (folder.file ("ShowControl.lsf"),
                             "SELECT LookID FROM ShowControls WHERE IsButton = " + juce::String (c.isButton ? 1 : 0)
                                 + " AND PositionInGrid = " + juce::String (c.position)),
                   2);
    }
}

// Return is bound as the trigger of button 4; button 0 (plain), button 3 (a flash) and snapshot "A"
// are clicked and then hold the keyboard focus when Return comes.
TEST_F (DragGestures, returnOnAFocusedButtonIsTheWindowsTriggerNotAClickOfTheButton)
{
    const juce::String returnKey (KeyStroke::returnKey);
    open (gestureSql
          + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton) VALUES (5, 2, -1, 4, 1);"
            "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (5, 1, '" + returnKey + ":0');");
    auto& peer = *getShowControlWindow()->getPeer();
    auto pressReturn = [&] { peer.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)); };

    struct Case { const char* name; juce::Button* focused; bool litAfterClick; };
    const Case cases[] = {
        { "a plain button", &button (0), true },
        { "a flash", &button (3), false },
        { "a snapshot", snapshots().getButtons()[0], true },
    };
    bool returnBoundOn = false;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (auto* b = dynamic_cast<ShowControlButton*> (c.focused))
            click (*b);
        else
            c.focused->triggerClick();
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return c.focused->getToggleState() == c.litAfterClick; }));
        c.focused->grabKeyboardFocus();
        ASSERT_TRUE (c.focused->hasKeyboardFocus (false));

        pressReturn();
        returnBoundOn = ! returnBoundOn;
        EXPECT_TRUE (outputReaches (1, returnBoundOn ? 128 : 0)) << "the bound button plays or releases";
        EXPECT_EQ (c.focused->getToggleState(), c.litAfterClick) << "the focused button is left as it was";
    }
}

// In edit mode a press that moved an element stays a move until it is released: Escape or a
// box that comes up during the move ends it, and then the held mouse starts no new move, the
// held press is no long press, and the release moves nothing and clicks nothing (a click would
// make the element the only one selected). A flash's move that is dropped or released off the
// panels is no click either.
TEST_F (DragGestures, aMoveEndedByEscapeOrABoxIsOverForTheRestOfThePress)
{
    // Fader 0 holds look 2.
    open (gestureSql + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton) VALUES (5, 2, -1, 0, 0);");
    click (button (0));
    ASSERT_TRUE (outputReaches (0, 255)) << "look 1 plays: a long press of its button would stop it";
    setEditMode (true);
    auto& sc = *getShowControlWindow();

    const auto elements = movedElements();
    auto interrupts = pressInterrupts();
    interrupts.push_back ({ "a notice", [] { getDialogService().showNotice ("Could not find media file", "gone.wav"); } });
    auto selectButton1 = [&]
    {
        if (selection() != "button 1")
            click (button (1));
        ASSERT_EQ (selection(), "button 1");
    };

    for (auto& e : elements)
        for (auto& interrupt : interrupts)
            for (const bool movesOn : { true, false })
            {
                SCOPED_TRACE (juce::String (e.name) + ", " + interrupt.name + (movesOn ? ", moved on" : ", let go at once"));
                selectButton1();
                auto at = centreOnScreen (e.pressed);
                mouseAt (sc, at, false);
                mouseAt (sc, at, true);
                dragTo (sc, at, centreOnScreen (e.over));
                ASSERT_TRUE (e.container.isDragAndDropActive());

                interrupt.end();
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (e.container); }));
                if (auto* b = dynamic_cast<ShowControlButton*> (&e.pressed))
                    b->tick (juce::Time::getMillisecondCounter() + 2 * ShowControlButton::longPressMs);

                // The hand moves on and lets go over the other element, or lets go where it is.
                if (movesOn)
                {
                    dragTo (sc, at, centreOnScreen (e.over) + juce::Point<int> (0, 3));
                    EXPECT_FALSE (e.container.isDragAndDropActive()) << "no new move";
                    dragTo (sc, at, centreOnScreen (e.over));
                }
                mouseAt (sc, at, false);
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (e.container); }));
                EXPECT_EQ (storedPosition (e.table, e.id), e.position);
                if (&e.pressed != &fader (0)) // a fader is selected by its press
                {
                    EXPECT_EQ (selection(), "button 1");
                }
            }
    EXPECT_TRUE (button (0).getToggleState());
    EXPECT_TRUE (outputReaches (0, 255)) << "no long press stopped look 1";

    // The flash released over the snapshots, then dropped on the empty cell.
    auto& flash = button (3);
    for (auto* over : { static_cast<juce::Component*> (snapshots().getButtons()[5]), static_cast<juce::Component*> (&button (emptyCell)) })
    {
        selectButton1();
        auto at = centreOnScreen (flash);
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        dragTo (sc, at, centreOnScreen (*over));
        mouseAt (sc, at, false);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (flash); }));
        EXPECT_EQ (selection(), "button 1");
    }
    EXPECT_EQ (storedPosition ("ShowControls", 4), emptyCell) << "the drop moved the flash";
}

TEST_F (DragGestures, aPressEndsWhenItsLeftButtonGoesUpBeforeASecondButton)
{
    open (gestureSql);
    auto& sc = *getShowControlWindow();
    using Mods = juce::ModifierKeys;
    // The left button down, the right one too, the left let go, then the right: the
    // framework reports only the first press and the last release, as the press's release.
    auto pressBothButtons = [&] (ShowControlButton& b, juce::Component* moveOver)
    {
        auto at = centreOnScreen (b);
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        if (moveOver != nullptr)
            dragTo (sc, at, centreOnScreen (*moveOver));
        auto& peer = *sc.getPeer();
        const auto local = peer.getComponent().getLocalPoint (nullptr, at).toFloat();
        for (const auto mods : { Mods (Mods::leftButtonModifier | Mods::rightButtonModifier), Mods (Mods::rightButtonModifier), Mods() })
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods, juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, time += 40);
        JuceTestEnvironment::runFor (5);
    };

    auto& flash = button (3);
    pressBothButtons (flash, nullptr);
    EXPECT_FALSE (flash.getToggleState()) << "the flash is released";

    click (button (0));
    ASSERT_TRUE (outputReaches (0, 255));
    setEditMode (true);
    pressBothButtons (button (0), nullptr);
    EXPECT_FALSE (button (0).isDown());
    EXPECT_EQ (selection(), "button 0") << "the release is the click that selects";
    button (0).tick (juce::Time::getMillisecondCounter() + 2 * ShowControlButton::longPressMs);
    EXPECT_TRUE (button (0).getToggleState());
    EXPECT_TRUE (outputReaches (0, 255)) << "no long press with no mouse held";

    // Moved over the snapshots, where a release drops nothing.
    for (auto* moved : { &flash, &button (0) })
    {
        pressBothButtons (*moved, snapshots().getButtons()[5]);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (*moved); }));
        EXPECT_FALSE (moved->isDown()) << "the move's press is over";
        EXPECT_EQ (selection(), "button 0");
    }
}

TEST_F (DragGestures, aPressABoxInterruptsSelectsNothingInEditModeAndStillReleasesAFlash)
{
    open (gestureSql);
    click (button (0));
    ASSERT_TRUE (outputReaches (0, 255)) << "look 1 plays: a long press of its button would stop it";
    auto& sc = *getShowControlWindow();
    auto pressWithABox = [&] (ShowControlButton& b)
    {
        const auto at = centreOnScreen (b);
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        getDialogService().showMessage (DialogService::Icon::none, "Box", "up");
        b.tick (juce::Time::getMillisecondCounter() + 2 * ShowControlButton::longPressMs);
        mouseAt (sc, at, false);
    };

    setEditMode (true);
    click (button (1));
    ASSERT_EQ (selection(), "button 1");
    for (auto* pressed : { &button (3), &button (0) })
    {
        SCOPED_TRACE (pressed == &button (3) ? "a flash" : "a plain button");
        pressWithABox (*pressed);
        EXPECT_EQ (selection(), "button 1") << "nothing selected behind the box";
        EXPECT_FALSE (pressed->isDown());
    }
    EXPECT_TRUE (button (0).getToggleState());
    EXPECT_TRUE (outputReaches (0, 255)) << "no long press stopped look 1";

    setEditMode (false);
    pressWithABox (button (3));
    EXPECT_FALSE (button (3).getToggleState()) << "the flash's light goes off";
}

// In edit mode Escape or a box that comes up before the pointer has gone the move distance ends
// the press too: the held mouse then goes to another place and lets go, and nothing moves or is
// selected.
TEST_F (DragGestures, aPressEndedBeforeItsMoveStartedMovesNothingWhenTheMouseGoesOn)
{
    open (gestureSql + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton) VALUES (5, 2, -1, 0, 0);");
    setEditMode (true);
    auto& sc = *getShowControlWindow();
    const auto elements = movedElements();
    const auto interrupts = pressInterrupts();
    for (auto& e : elements)
        for (auto& interrupt : interrupts)
        {
            SCOPED_TRACE (juce::String (e.name) + ", " + interrupt.name);
            if (selection() != "button 1")
                click (button (1));
            ASSERT_EQ (selection(), "button 1");
            auto at = centreOnScreen (e.pressed);
            mouseAt (sc, at, false);
            mouseAt (sc, at, true);
            mouseAt (sc, at + juce::Point<int> (2, 0), true);
            interrupt.end();
            dragTo (sc, at, centreOnScreen (e.over));
            EXPECT_FALSE (e.container.isDragAndDropActive()) << "no move";
            mouseAt (sc, at, false);
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (e.container); }));
            EXPECT_EQ (storedPosition (e.table, e.id), e.position);
            if (&e.pressed != &fader (0)) // a fader is selected by its press
            {
                EXPECT_EQ (selection(), "button 1");
            }
        }
}

// Only the left button moves an element: a right-button press (a grid button's comes with a notice)
// held and dragged to another place moves nothing, in edit mode and, for a fader's level, outside it.
TEST_F (DragGestures, aRightButtonPressMovesNoElementAndNoLevel)
{
    open (gestureSql + "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton) VALUES (5, 2, -1, 0, 0);");
    auto& sc = *getShowControlWindow();
    Mouse hand (sc);
    auto rightDrag = [&] (juce::Component& pressed, juce::Component& over)
    {
        auto at = hand.at (pressed, pressed.getLocalBounds().getCentre());
        const auto to = hand.at (over, over.getLocalBounds().getCentre());
        hand.sendButtons (at, 0);
        hand.sendButtons (at, juce::ModifierKeys::rightButtonModifier);
        for (int step = 1; step <= 5; ++step)
            hand.sendButtons (at + (to - at) * step / 5, juce::ModifierKeys::rightButtonModifier);
    };

    // A fader's level follows a left press; a right press sets it to 0 and its drag moves it no more.
    auto& level = fader (0);
    const auto left = hand.at (level, { 5, level.getHeight() / 2 });
    const auto right = hand.at (level, { level.getWidth() - 5, level.getHeight() / 2 });
    hand.press (left);
    hand.drag (right);
    hand.release (right);
    ASSERT_GT (level.getValue(), 200.0) << "a left press drags the level";
    rightDrag (level, level);
    hand.sendButtons (right, juce::ModifierKeys::rightButtonModifier);
    hand.sendButtons (left, juce::ModifierKeys::rightButtonModifier);
    hand.sendButtons (right, juce::ModifierKeys::rightButtonModifier);
    hand.sendButtons (right, 0);
    EXPECT_EQ (level.getValue(), 0.0);

    setEditMode (true);
    const auto elements = movedElements();
    for (auto& e : elements)
    {
        SCOPED_TRACE (e.name);
        rightDrag (e.pressed, e.over);
        EXPECT_FALSE (e.container.isDragAndDropActive()) << "no move";
        hand.sendButtons (hand.at (e.over, e.over.getLocalBounds().getCentre()), 0);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (e.container); }));
        EXPECT_EQ (storedPosition (e.table, e.id), e.position);
    }
}

// A snapshot's press that a box interrupted is over: outside edit mode the held mouse overwrites
// nothing and the release recalls nothing; in edit mode the release selects nothing.
TEST_F (DragGestures, aSnapshotPressABoxInterruptsNeitherLongPressesNorSelects)
{
    open (gestureSql);
    auto& sc = *getShowControlWindow();
    auto& a = *snapshots().getButtons()[0];
    auto pressWithABox = [&]
    {
        const auto at = centreOnScreen (a);
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        getDialogService().showMessage (DialogService::Icon::none, "Box", "up");
        snapshots().checkLongPress (juce::Time::getMillisecondCounter() + 2 * SnapshotPanel::longPressMs);
        mouseAt (sc, at, false);
    };

    pressWithABox();
    for (auto& box : dialogs->boxes())
        EXPECT_NE (box.title, "Overwrite Snapshot");
    EXPECT_FALSE (a.getToggleState()) << "nothing recalled";

    setEditMode (true);
    clickAt (*snapshots().getButtons()[1]);
    ASSERT_EQ (selection(), "snapshot 1");
    pressWithABox();
    EXPECT_EQ (selection(), "snapshot 1") << "nothing selected behind the box";
    EXPECT_FALSE (a.isDown());
}
