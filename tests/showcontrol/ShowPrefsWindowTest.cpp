// The element properties dialog as an operator reads it: every text it shows
// with nothing, one or two buttons selected, in English and in German.
#include "OscLoopback.h"
#include "ShowControlFixture.h"
#include "app/Languages.h"

namespace
{
const char* const buttonsSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, Momentary) VALUES"
    " (1, 1, -1, 0, 1), (2, -1, 1, 1, 0);";

struct ShowPrefsWindowTest : ShowControlFixture
{
    ~ShowPrefsWindowTest() override { setEnglishLanguage(); }

    // The title and what every control of the dialog shows.
    static juce::StringArray shownTexts()
    {
        juce::StringArray texts { showPrefsWindow->getName() };
        std::function<void (juce::Component&)> add = [&] (juce::Component& c)
        {
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                texts.add (button->getButtonText());
            else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
                texts.add (editor->getText());
            else if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                texts.add (slider->getTextFromValue (slider->getValue()));
            for (auto* child : c.getChildren())
                add (*child);
        };
        add (*showPrefsWindow);
        return texts;
    }

    static bool holdsControlCharacter (const juce::String& text)
    {
        for (auto c : text)
            if (c < 0x20 || c == 0x7f)
                return true;
        return false;
    }

    void select (int index, bool shift)
    {
        auto& b = button (index);
        b.setShiftDown (shift);
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        grid().buttonClicked (&b);
    }
};
} // namespace

TEST_F (ShowPrefsWindowTest, everyTextIsFreeOfControlCharactersInEnglishAndGerman)
{
    struct Case { const char* language; const char* momentary; };
    for (auto c : { Case { "", "Momentary (flash)" }, Case { "Deutsch", "Momentan (Flash)" } })
    {
        if (juce::String (c.language).isEmpty())
            setEnglishLanguage();
        else
            setLanguageFile (juce::File (getLanguagesFolder() + c.language + ".language"));
        open (buttonsSql);
        setEditMode (true);
        for (auto step : { -1, 0, 1 })
        {
            if (step >= 0)
                select (step, step > 0);
            const auto texts = shownTexts();
            EXPECT_TRUE (texts.contains (c.momentary)) << c.language << " " << step;
            for (auto& text : texts)
                EXPECT_FALSE (holdsControlCharacter (text)) << c.language << " " << step << ": " << text;
        }
        deleteWindow();
    }
}

// The name field still holds the focus when "Start trigger" is tapped: the name is
// stored as the editor opens, and the elements reload under it.
TEST_F (ShowPrefsWindowTest, aKeyLearnedRightAfterTypingANameLandsOnTheChosenElement)
{
    open ("INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name) VALUES"
          " (1, 1, -1, 0, 1, ''), (2, 2, -1, 0, 0, 'Blue');"
          "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 0);");
    nameAndTriggerEachKindOfElement (1, 2, 1);
}

// The press on another element takes the focus from the name field, and its release
// changes the selection before the focus-lost is told: the name stays with the element
// it was typed for, and the element chosen next keeps its empty Name.
TEST_F (ShowPrefsWindowTest, aNameTypedRightBeforeChoosingAnotherElementLandsOnTheFirst)
{
    open ("INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name) VALUES"
          " (1, 1, -1, 0, 1, ''), (2, -1, 1, 1, 1, ''), (3, 2, -1, 0, 0, 'Blue'), (4, -1, 1, 1, 0, '');"
          "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 0), (2, 'Dark', 1);");
    typeANameThenQuicklyChooseAnother ({ 1, 2 }, { 3, 4 }, { 1, 2 });
}

// A name typed for one element (no Return), then another element chosen in each way
// an operator or a remote can choose it: the name lands on the element it was typed
// for, the other keeps its own, and the box shows the new selection from the rows as
// they stand after the name was stored (storing it reloads the element under the box).
TEST_F (ShowPrefsWindowTest, aNameTypedThenAnotherElementChosenAnyWayLandsOnItsElement)
{
    // Buttons 1 (look, fade in 1.5 s, momentary) and 2 (cue list "Song"), button 5 on the
    // second page; faders 3 ("Blue", fade in 2.5 s) and 4 (cue list); snapshots 1 and 2.
    const char* const sql =
        "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, FadeIn, Momentary) VALUES"
        " (1, 1, -1, 0, 1, '', 1.5, 1), (2, -1, 1, 1, 1, '', 0, 0), (5, 3, -1, 50, 1, 'Far', 0.5, 0),"
        " (3, 2, -1, 0, 0, 'Blue', 2.5, 0), (4, -1, 1, 1, 0, '', 0, 0);"
        "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 0), (2, 'Dark', 1);";
    enum Kind { buttonKind, faderKind, snapshotKind };
    struct Element { Kind kind; int index, id; };
    const Element button0 { buttonKind, 0, 1 }, button1 { buttonKind, 1, 2 }, farButton { buttonKind, 50, 5 };
    const Element fader0 { faderKind, 0, 3 }, fader1 { faderKind, 1, 4 };
    const Element snapshot0 { snapshotKind, 0, 1 }, snapshot1 { snapshotKind, 1, 2 };
    enum Way { click, shiftClick, ctrlClick, pageThenShiftClick, oscRun };
    struct Case
    {
        const char* name;
        Element typedFor, chosen;
        Way way;
        const char* boxName; // what the name field shows then
        double fadeIn;       // the front element's fade in, or -1: the field is off
    };
    const Case cases[] = {
        { "button, click on a button", button0, button1, click, "Song", 0.0 },
        { "button, Shift-click on a button", button0, button1, shiftClick, "Editing 2 objects", 1.5 },
        { "button, Ctrl-click on a button", button0, button1, ctrlClick, "Song", 0.0 },
        { "button, another page, Shift-click there", button0, farButton, pageThenShiftClick, "Editing 2 objects", 1.5 },
        { "fader, Shift-click on a fader", fader0, fader1, shiftClick, "Editing 2 objects", 2.5 },
        { "fader, Ctrl-click on a fader", fader0, fader1, ctrlClick, "Song", 0.0 },
        { "fader, Shift-click on a button", fader0, button0, shiftClick, "Editing 2 objects", 1.5 },
        { "snapshot, Shift-click on a snapshot", snapshot0, snapshot1, shiftClick, "Editing 2 objects", -1.0 },
        { "button, Shift-click on a snapshot", button0, snapshot0, shiftClick, "Editing 2 objects", 1.5 },
        { "button, a remote switches a snapshot", button0, snapshot1, oscRun, "Dark", -1.0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& sc = open (sql);
        OscLoopback osc;
        if (c.way == oscRun)
            osc.switchOn();
        auto component = [&] (const Element& e) -> juce::Component&
        {
            if (e.kind == buttonKind)
                return button (e.index);
            if (e.kind == faderKind)
                return *sc.getSubmasterStrip().getFaders()[(size_t) e.index];
            return *snapshotPanel->getButtons()[(size_t) e.index];
        };
        auto storedName = [] (const Element& e)
        {
            return e.kind == snapshotKind ? SnapshotModel (e.id).getStringColumn ("Name")
                                          : ShowControlModel (e.id).getStringColumn ("Name");
        };
        const auto chosenName = storedName (c.chosen);
        setEditMode (true);
        auto& prefs = *showPrefsWindow;
        // Clicks through the window's peer, with the keys held; the loop runs only after the
        // release (see click()), so the display's own pointer never ends a press as a drag.
        auto clickOn = [&] (juce::Component& target, int keys) { this->click (target, juce::ModifierKeys (keys)); };

        clickOn (component (c.typedFor), 0);
        clickOn (prefs.name, 0);
        ASSERT_TRUE (prefs.name.hasKeyboardFocus (false));
        auto& peer = *sc.getPeer();
        peer.handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        const juce::String typed ("Chorus");
        for (auto ch : typed)
            peer.handleKeyPress (juce::KeyPress ((int) ch, {}, ch));

        switch (c.way)
        {
            case click: clickOn (component (c.chosen), 0); break;
            case shiftClick: clickOn (component (c.chosen), juce::ModifierKeys::shiftModifier); break;
            case ctrlClick: clickOn (component (c.chosen), juce::ModifierKeys::ctrlModifier); break;
            case pageThenShiftClick:
                clickOn (*grid().getTabbedButtonBar().getTabButton (1), 0);
                ASSERT_TRUE (grid().isPageBuilt (1));
                clickOn (component (c.chosen), juce::ModifierKeys::shiftModifier);
                break;
            case oscRun:
                osc.send ("/sc/snap/run/1/1/" + juce::String (c.chosen.index + 1), 1.0f);
                ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return prefs.getSelectedSnapshots().size() == 1; }));
                break;
        }
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return storedName (c.typedFor) == typed; })) << storedName (c.typedFor);
        JuceTestEnvironment::runFor (50); // the name field's focus-lost, told late
        EXPECT_EQ (storedName (c.typedFor), typed);
        EXPECT_EQ (storedName (c.chosen), chosenName);
        EXPECT_EQ (prefs.name.getText(), c.boxName);
        EXPECT_EQ (prefs.fadeIn.isEnabled(), c.fadeIn >= 0.0);
        if (c.fadeIn >= 0.0)
        {
            EXPECT_NEAR (prefs.fadeIn.getValue(), c.fadeIn, 0.05);
        }
        if (! prefs.getSelectedButtons().empty())
        {
            EXPECT_EQ (prefs.momentary.getToggleState(), prefs.getSelectedButtons().front() == &button (0));
        }
        deleteWindow();
    }
}
