// The element properties dialog as an operator reads it: every text it shows
// with nothing, one or two buttons selected, in English and in German.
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
