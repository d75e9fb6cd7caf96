/*
    The program's look-and-feel: the palette's colours copied into the
    framework's colour table when built, "Arial" bold at the palette's sizes,
    and its own painting of buttons, toggles, alert boxes, bar sliders, tab
    texts and property panels. A changed palette takes effect through a new
    instance (applyLookAndFeel). ShowControlLookAndFeel only makes the
    show-control window's button and slider texts larger.
    Built, installed and called on the message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class HalvixLookAndFeel : public LookAndFeel_V2
{
public:
    HalvixLookAndFeel();

    // "Arial" bold at the given height (limited to 0.1..10000).
    static Font makeFont (float height);

    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    void drawButtonText (Graphics&, TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    // Where drawButtonText fits a text button's words set in this font: the base look's indents.
    static Rectangle<int> getTextButtonTextArea (TextButton&, const Font&);
    void drawToggleButton (Graphics&, ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;

    void drawAlertBox (Graphics&, AlertWindow&, const Rectangle<int>& textArea, TextLayout&) override;
    Font getAlertWindowFont() override;

    Font getPopupMenuFont() override;
    Font getMenuBarFont (MenuBarComponent&, int itemIndex, const String& itemText) override;
    Font getComboBoxFont (ComboBox&) override;
    Font getLabelFont (Label&) override;

    void drawLinearSlider (Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, Slider::SliderStyle, Slider&) override;
    Label* createSliderTextBox (Slider&) override;

    void drawTabButtonText (TabBarButton&, Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawPropertyPanelSectionHeader (Graphics&, const String& name, bool isOpen, int width, int height) override;
    void drawPropertyComponentBackground (Graphics&, int width, int height, PropertyComponent&) override;
    void drawPropertyComponentLabel (Graphics&, int width, int height, PropertyComponent&) override;

    // Button words are set no smaller than this when they are made to fit.
    static constexpr float readableFontHeight = 9.0f;

    // darker(a) and brighter(a) as this look computes them (alpha unchanged).
    static Colour darkerBy (Colour c, float amount);
    static Colour brighterBy (Colour c, float amount);

protected:
    // The font made smaller, down to the readable height, until the widest of the pieces
    // fits across the button's text area widened by the squeeze the framework may apply.
    static Font fitAcross (TextButton&, Font, const StringArray& pieces, float squeeze);
};

class ShowControlLookAndFeel : public HalvixLookAndFeel
{
public:
    // The show-control size, smaller where the button is too low for all its lines or too
    // narrow for its words, down to the readable height.
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    Label* createSliderTextBox (Slider&) override;
};
