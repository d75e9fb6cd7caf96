/*
 * Binds fields to Value objects and turns checks into refusal texts. Each text and switch row
 * makes its widget's own value refer to the one it is given, so an edit reaches that value without
 * further code here, and refresh reads it back without notifying. A typed entry passes the check
 * first; an empty refusal means it is accepted. The colour row has no bound value and stores each
 * change through storeGuiColour.
 */
#include "app/PreferenceRows.h"
#include "app/GeneralComponent.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "engine/outputs/DmxOutputRow.h"

String checkWholeNumber (const String& text, juce::int64 low, juce::int64 high, const String& what)
{
    // Only the reader's verdict counts here; the number it fills in is dropped.
    int value = 0;
    if (DmxOutputRow::readWholeNumber (text.trim(), low, high, value))
        return {};
    return TRANS ("The $1 must be a whole number from $2 to $3.")
        .replace ("$1", TRANS (what)).replace ("$2", String (low)).replace ("$3", String (high));
}

String checkIpAddress (const String& text)
{
    String address;
    if (DmxOutputRow::readNodeAddress (text.trim(), address))
        return {};
    return TRANS ("The IP address must be four numbers from 0 to 255 joined with dots, like 127.0.0.1.");
}

void showFieldRefusal (const String& rowName, const String& refusal)
{
    getDialogService().showMessage (DialogService::Icon::warning, rowName, refusal);
}

MyTextPropLabel::MyTextPropLabel (MyTextPropertyComponent& o, int limit)
    : Label ({}, {}), owner (o), maxChars (limit)
{
    // A single click opens the editor, and leaving the field submits the text as Return does.
    setEditable (true, true, false);
    setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::plain));
    setColour (Label::backgroundWhenEditingColourId, GuiPalette::darkestColour);
    setColour (Label::textWhenEditingColourId, GuiPalette::textColour);
}

void MyTextPropLabel::editorShown (TextEditor* shownEditor)
{
    // Label makes a new editor for each edit, so the limit and colours are set every time.
    shownEditor->setInputRestrictions (maxChars);
    shownEditor->setColour (TextEditor::backgroundColourId, GuiPalette::darkestColour);
    shownEditor->setColour (TextEditor::textColourId, GuiPalette::textColour);
}

void MyTextPropLabel::textEditorReturnKeyPressed (TextEditor& returnEditor)
{
    const auto typed = returnEditor.getText();
    // Unchanged text skips the check, so a value that would now be refused can be left as it is.
    const auto refusal = check != nullptr && typed != getText() ? check (typed) : String();
    if (refusal.isEmpty())
    {
        Label::textEditorReturnKeyPressed (returnEditor);
        return;
    }
    // The value keeps its text, so nothing is stored.
    textEditorEscapeKeyPressed (returnEditor);
    showFieldRefusal (owner.getName(), refusal);
}

MyTextPropertyComponent::MyTextPropertyComponent (const Value& valueToControl, const String& propertyName, int maxChars)
    : PropertyComponent (propertyName, 25), label (*this, maxChars)
{
    label.getTextValue().referTo (valueToControl);
    addAndMakeVisible (label);
}

void MyTextPropertyComponent::setText (const String& text)
{
    // Text set by code does not pass the check, which runs only when an editor entry is submitted.
    label.setText (text, sendNotification);
}

String MyTextPropertyComponent::getText() const
{
    return label.getText();
}

void MyTextPropertyComponent::refresh()
{
    label.setText (label.getTextValue().toString(), dontSendNotification);
}

MyBooleanPropertyComponent::MyBooleanPropertyComponent (const Value& valueToControl, const String& propertyName,
                                                        const String& buttonText)
    : PropertyComponent (propertyName, 25), onText (buttonText), offText (buttonText)
{
    button.setClickingTogglesState (true);
    // From here the button shows the given value's state, and a click writes it back.
    button.getToggleStateValue().referTo (valueToControl);
    button.setButtonText (buttonText);
    addAndMakeVisible (button);
}

bool MyBooleanPropertyComponent::getState() const
{
    return button.getToggleState();
}

void MyBooleanPropertyComponent::setState (bool newState)
{
    button.setToggleState (newState, sendNotification);
}

void MyBooleanPropertyComponent::refresh()
{
    button.setToggleState ((bool) button.getToggleStateValue().getValue(), dontSendNotification);
    button.setButtonText (button.getToggleState() ? onText : offText);
}

void MyBooleanPropertyComponent::paint (Graphics& g)
{
    // Paints before the child button, so the box drawn here lies behind its tick and text.
    PropertyComponent::paint (g);
    const auto area = button.getBounds();
    g.setColour (GuiPalette::darkerColour);
    g.fillRect (area);
    g.setColour (findColour (ComboBox::outlineColourId));
    g.drawRect (area, 1);
}

ColourPropertyComponent::ColourPropertyComponent (const String& propertyName)
    : PropertyComponent (propertyName, 200)
{
    // White goes in before the listener is attached, so this first colour is not stored.
    selector.setCurrentColour (Colours::white, dontSendNotification);
    selector.addChangeListener (this);
    addAndMakeVisible (selector);
    // A base colour other than white counts as a change, as any pick does.
    selector.setCurrentColour (GuiPalette::baseColour.withAlpha ((uint8) 255));
}

ColourPropertyComponent::~ColourPropertyComponent()
{
    selector.removeChangeListener (this);
}

void ColourPropertyComponent::refresh()
{
    // Setting the colour already shown sends no change, so a refresh of an opaque colour stores
    // nothing.
    selector.setCurrentColour (selector.getCurrentColour().withAlpha ((uint8) 255));
}

void ColourPropertyComponent::changeListenerCallback (ChangeBroadcaster*)
{
    storeGuiColour (selector.getCurrentColour().withAlpha ((uint8) 255));
}
