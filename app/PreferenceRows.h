/*
    The rows of the preference pages' property panels that are the program's
    own: a text row (bound to a value of the page, with a character limit and
    a check that refuses a bad entry at the field), a switch row and the
    interface-colour row. A row knows nothing of where its setting is stored:
    the page listens to the value. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

class MyTextPropertyComponent;

// Says why a typed text cannot be stored, or nothing when it can.
using FieldCheck = std::function<String (const String& text)>;

class MyTextPropLabel : public Label
{
public:
    MyTextPropLabel (MyTextPropertyComponent& owner, int maxChars);

    // A typed entry that the check refuses never reaches the value: the
    // field goes back to the value's text and the refusal is shown.
    void textEditorReturnKeyPressed (TextEditor& editor) override;

    MyTextPropertyComponent& owner;
    int maxChars; // 0: no limit
    FieldCheck check;

protected:
    void editorShown (TextEditor* editor) override;
};

class MyTextPropertyComponent : public PropertyComponent
{
public:
    MyTextPropertyComponent (const Value& valueToControl, const String& propertyName, int maxChars);

    void setText (const String& text);
    String getText() const;
    void refresh() override;

    // Typed entries are checked with this before they are stored.
    void setCheck (FieldCheck newCheck) { label.check = std::move (newCheck); }

    MyTextPropLabel& getLabel() { return label; }

private:
    MyTextPropLabel label;
};

class MyBooleanPropertyComponent : public PropertyComponent
{
public:
    MyBooleanPropertyComponent (const Value& valueToControl, const String& propertyName, const String& buttonText);

    bool getState() const;
    void setState (bool newState);
    void refresh() override;
    void paint (Graphics& g) override;

    ToggleButton& getButton() { return button; }

private:
    ToggleButton button;
    String onText, offText;
};

class ColourPropertyComponent : public PropertyComponent,
                                private ChangeListener
{
public:
    explicit ColourPropertyComponent (const String& propertyName);
    ~ColourPropertyComponent() override;

    void refresh() override;

    ColourSelector& getSelector() { return selector; }

private:
    void changeListenerCallback (ChangeBroadcaster*) override;

    ColourSelector selector { ColourSelector::showColourspace, 4, 7 };
};

// The checks shared by the pages: a whole number within the limits, and an
// IPv4 address of four numbers 0..255; each gives why not, or nothing.
String checkWholeNumber (const String& text, juce::int64 low, juce::int64 high, const String& what);
String checkIpAddress (const String& text);

// Shows a field's refusal in a box titled with the row's name.
void showFieldRefusal (const String& rowName, const String& refusal);
