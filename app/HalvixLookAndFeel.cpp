/*
 * Draws buttons, toggles, sliders, tabs, alert boxes and property rows in the GuiPalette colours.
 * The constructor fills the colour table once, and most drawing then looks its colours up by id,
 * so a colour set on a single component can still win. Shades are derived from the palette through
 * darkerBy and brighterBy, and fonts come from makeFont. Button text is sized before it is drawn:
 * getTextButtonFont shrinks the font through fitAcross, which measures with the same
 * getTextButtonTextArea that drawButtonText later draws into. ShowControlLookAndFeel replaces the
 * button font and the slider text box font with larger, height-dependent or fixed sizes.
 */
#include "app/HalvixLookAndFeel.h"
#include "app/GuiPalette.h"

namespace
{
// An amount of 1 halves each channel of the darkest palette colour, so the outline stays visible
// against controls filled with that colour. Disabled controls get the same colour at alpha 51, a
// fifth of full.
Colour outlineColour (bool enabled)
{
    auto c = HalvixLookAndFeel::darkerBy (GuiPalette::darkestColour, 1.0f);
    return enabled ? c : c.withAlpha ((uint8) 51);
}
} // namespace

HalvixLookAndFeel::HalvixLookAndFeel()
{
    const struct { int id; Colour colour; } table[] = {
        { TextButton::buttonColourId, GuiPalette::darkestColour },
        { TextButton::buttonOnColourId, GuiPalette::highlightColour },
        { TextButton::textColourOffId, GuiPalette::textColour },
        { TextButton::textColourOnId, GuiPalette::textColour },
        { AlertWindow::backgroundColourId, GuiPalette::darkerColour },
        { AlertWindow::textColourId, GuiPalette::textColour },
        { AlertWindow::outlineColourId, GuiPalette::darkestColour },
        { Slider::backgroundColourId, GuiPalette::darkestColour },
        { Slider::thumbColourId, GuiPalette::lighterColour },
        { Slider::textBoxTextColourId, GuiPalette::textColour },
        { Slider::textBoxBackgroundColourId, GuiPalette::darkestColour },
        { Slider::textBoxOutlineColourId, Colour (0x00000000) },
        { Label::textColourId, GuiPalette::textColour },
        { TextEditor::backgroundColourId, GuiPalette::darkestColour },
        { TextEditor::textColourId, GuiPalette::textColour },
        { TextEditor::highlightColourId, Colour (0x80808080) },
        { TextEditor::highlightedTextColourId, GuiPalette::textColour },
        { CaretComponent::caretColourId, GuiPalette::textColour },
        { TextEditor::focusedOutlineColourId, GuiPalette::lightestColour },
        { ToggleButton::textColourId, GuiPalette::textColour },
        { ComboBox::textColourId, GuiPalette::textColour },
        { ComboBox::backgroundColourId, GuiPalette::darkestColour },
        { ComboBox::outlineColourId, GuiPalette::darkestColour },
        { ComboBox::buttonColourId, GuiPalette::darkestColour },
        { ComboBox::arrowColourId, GuiPalette::lightestColour },
        { ScrollBar::thumbColourId, GuiPalette::lightestColour },
        { ColourSelector::backgroundColourId, GuiPalette::baseColour },
        { TabbedComponent::backgroundColourId, GuiPalette::baseColour },
        { Toolbar::backgroundColourId, GuiPalette::baseColour },
        { Toolbar::labelTextColourId, GuiPalette::textColour },
        { TreeView::backgroundColourId, GuiPalette::baseColour },
        { TreeView::linesColourId, GuiPalette::textColour },
        { ListBox::backgroundColourId, GuiPalette::baseColour },
        { ListBox::outlineColourId, GuiPalette::lightestColour },
    };
    // Components without a colour of their own for an id fall back to the look and feel, so an
    // entry here reaches each such component using this object.
    for (auto& entry : table)
        setColour (entry.id, entry.colour);
}

// The clamp keeps a zero or negative height, as a layout not yet sized can produce, from reaching
// Font.
Font HalvixLookAndFeel::makeFont (float height)
{
    return Font ("Arial", jlimit (0.1f, 10000.0f, height), Font::bold);
}

// Channels are divided by 1 + amount and cut to whole numbers, with alpha kept: at 0.4 a channel
// of 200 becomes 142. An amount of 0 changes nothing; it must stay above -1, where the division
// breaks down.
Colour HalvixLookAndFeel::darkerBy (Colour c, float amount)
{
    const float f = 1.0f / (1.0f + amount);
    return Colour ((uint8) (int) (c.getRed() * f), (uint8) (int) (c.getGreen() * f), (uint8) (int) (c.getBlue() * f), c.getAlpha());
}

// Mirror of darkerBy: the distance to 255 is divided by 1 + amount, so no channel can pass white
// for amounts from 0 up. At 0.4 a channel of 200 is 55 away, which shrinks to about 39.3 and gives
// 215.
Colour HalvixLookAndFeel::brighterBy (Colour c, float amount)
{
    const float f = 1.0f / (1.0f + amount);
    auto up = [f] (uint8 v) { return (uint8) (int) (255.0f - (255.0f - v) * f); };
    return Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

void HalvixLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                              bool, bool isButtonDown)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    Path body;
    // The one pixel inset leaves room for the outline and the shadow inside the button's bounds;
    // jmax stops a button under two pixels from giving a negative size.
    body.addRoundedRectangle (1.0f, 1.0f, jmax (0.0f, w - 2.0f), jmax (0.0f, h - 2.0f), 3.0f);

    DropShadow (Colours::black.withAlpha ((uint8) 0x20), 1, { 0, 1 }).drawForPath (g, body);

    auto base = backgroundColour;
    // A button that is toggled on keeps its colour while pressed; the others brighten.
    if (! button.getToggleState() && isButtonDown)
        base = brighterBy (base, 0.4f);
    // Has to come before the gradient: darkerBy keeps alpha, so both ends of the gradient fade
    // together.
    if (! button.isEnabled())
        base = base.withAlpha ((uint8) 51);

    g.setGradientFill (ColourGradient (base, 0.0f, 0.0f, darkerBy (base, 0.4f), 0.0f, h, false));
    g.fillPath (body);

    g.setColour (outlineColour (button.isEnabled()));
    g.strokePath (body, PathStrokeType (1.0f));
}

// Indents follow the font height but are capped by the corner size, and a side joined to a
// neighbour gets a smaller cap. A free 100 x 30 button with a font height of 15 has indents of 9
// left and right and 4 above and below, leaving 82 x 22. On a very narrow button the width can
// come out negative, so callers must check it.
Rectangle<int> HalvixLookAndFeel::getTextButtonTextArea (TextButton& button, const Font& font)
{
    const int yIndent = jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontIndent = roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    return { leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent, button.getHeight() - yIndent * 2 };
}

// Lowers the font in half-point steps until the widest piece fits, stopping at readableFontHeight;
// a piece may still be too wide there. The squeeze is the narrowest horizontal scale the drawing
// may apply: with 70 pixels of room and a squeeze of 0.7, a piece may measure 100. A font already
// at or below the floor comes back unchanged.
Font HalvixLookAndFeel::fitAcross (TextButton& button, Font font, const StringArray& pieces, float squeeze)
{
    auto widest = [&pieces] (const Font& f) {
        float w = 0.0f;
        for (auto& piece : pieces)
            w = jmax (w, f.getStringWidthFloat (piece.trim()));
        return w;
    };
    // Measured again for each size, because a smaller font also gets smaller indents and so more
    // room.
    auto room = [&button, squeeze] (const Font& f) { return (float) getTextButtonTextArea (button, f).getWidth() / squeeze; };
    // Without the first test a button with no width yet would have its font driven down to the
    // floor for nothing.
    while (room (font) > 0.0f && font.getHeight() > readableFontHeight && widest (font) > room (font))
        font.setHeight (jmax (readableFontHeight, font.getHeight() - 0.5f));
    return font;
}

Font HalvixLookAndFeel::getTextButtonFont (TextButton& button, int)
{
    // A word wider than the button even at the narrowest squeeze of fitted text is set
    // smaller rather than cut short ("Program...").
    return fitAcross (button, makeFont ((float) GuiPalette::smallFontSize),
                      StringArray::fromTokens (button.getButtonText(), " ", {}), Font::getDefaultMinimumHorizontalScaleFactor());
}

void HalvixLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // This call is virtual, so ShowControlLookAndFeel's sizing applies here too. The same font
    // must go to getTextButtonTextArea below, or the text would be drawn into another width than
    // it was fitted to.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    if (const auto area = getTextButtonTextArea (button, font); area.getWidth() > 0)
        g.drawFittedText (button.getButtonText(), area, Justification::centred, 2);
}

void HalvixLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool isMouseOverButton, bool isButtonDown)
{
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    // Sizes the tick box, not the label, which has the palette's font size. At a height of 24 the
    // limit of 15 applies, so the box is 16.5 wide and starts 3.75 from the top.
    const float fontSize = jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (makeFont ((float) GuiPalette::smallFontSize));
    // Must follow setColour, which would replace the opacity set here.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The box starts at 4, so the text begins just past its right edge: a 16.5 wide box ends at
    // 20.5 and the text starts at 21.
    const int textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      Justification::centredLeft, 10);
}

void HalvixLookAndFeel::drawTickBox (Graphics& g, Component& component, float x, float y, float w, float h,
                                     bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    // Ticked is passed as false whatever the state, so the inherited code draws the empty box and
    // the tick below is the one that shows.
    LookAndFeel_V2::drawTickBox (g, component, x, y, w, h, false, isEnabled, isMouseOverButton, isButtonDown);

    if (ticked)
    {
        Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);
        g.setColour (isEnabled ? GuiPalette::textColour : GuiPalette::textColour.withAlpha (0.5f));
        // The tick is laid out on a grid of 9 units and scaled to the box: for a width and height
        // of 16.5 its lowest point (3, 6) lands 5.5 across and 11 down. The transform acts on the
        // points, so the line stays 2.5 thick at any box size.
        g.strokePath (tick, PathStrokeType (2.5f), AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
    }
}

void HalvixLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea, TextLayout& textLayout)
{
    const auto background = alert.findColour (AlertWindow::backgroundColourId);
    g.setGradientFill (ColourGradient (brighterBy (background, 0.1f), 0.0f, 0.0f,
                                       darkerBy (background, 0.1f), 0.0f, (float) alert.getHeight(), false));
    g.fillAll();

    int iconSpaceUsed = 0;
    int iconSize = jmin (130, alert.getHeight() + 20);
    // Alerts with extra components or more than two buttons tie the icon to the text height, so it
    // does not reach far into the controls: a text area 60 high limits it to 110 instead of 130.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = jmin (iconSize, textArea.getHeight() + 50);
    // The negative offset pushes a tenth of the icon past the top left corner: at 130 it spans -13
    // to 117.
    const Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);

    if (alert.getAlertType() != MessageBoxIconType::NoIcon)
    {
        Path icon;
        uint32 colour;
        char character;
        if (alert.getAlertType() == MessageBoxIconType::WarningIcon)
        {
            colour = 0x55ff5555;
            character = '!';
            icon.addTriangle ((float) iconRect.getCentreX(), (float) iconRect.getY(),
                              (float) iconRect.getRight(), (float) iconRect.getBottom(),
                              (float) iconRect.getX(), (float) iconRect.getBottom());
            // Rounding comes before the character is added, so the character keeps its own
            // corners.
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // Any type other than warning and info ends up as the question mark.
            const bool info = alert.getAlertType() == MessageBoxIconType::InfoIcon;
            colour = info ? 0x605555ffu : 0x40b69900u;
            character = info ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
        }

        GlyphArrangement glyphs;
        glyphs.addFittedText (Font ((float) iconRect.getHeight() * 0.9f, Font::bold),
                              String::charToString ((juce_wchar) (uint8) character),
                              (float) iconRect.getX(), (float) iconRect.getY(),
                              (float) iconRect.getWidth(), (float) iconRect.getHeight(), Justification::centred, false);
        glyphs.createPath (icon);
        // With even-odd filling the character, lying inside the shape, becomes a hole showing the
        // background. Non-zero winding could fill it in and hide it.
        icon.setUsingNonZeroWinding (false);
        g.setColour (Colour (colour));
        g.fillPath (icon);
        // Text moves right by this fixed amount, less than a large icon's width, so the two can
        // overlap; the icon's colours are translucent and it is painted first, which keeps the
        // text readable.
        iconSpaceUsed = 80;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpaceUsed).toFloat());

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

// Alerts, menus, combo boxes and labels share one size, so a change to smallFontSize moves them
// together.
Font HalvixLookAndFeel::getAlertWindowFont()                         { return makeFont ((float) GuiPalette::smallFontSize); }
Font HalvixLookAndFeel::getPopupMenuFont()                           { return makeFont ((float) GuiPalette::smallFontSize); }
Font HalvixLookAndFeel::getMenuBarFont (MenuBarComponent&, int, const String&) { return makeFont ((float) GuiPalette::smallFontSize); }
Font HalvixLookAndFeel::getComboBoxFont (ComboBox&)                  { return makeFont ((float) GuiPalette::smallFontSize); }
Font HalvixLookAndFeel::getLabelFont (Label&)                        { return makeFont ((float) GuiPalette::smallFontSize); }

void HalvixLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, Slider::SliderStyle style, Slider& slider)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.fillRoundedRectangle (fx, fy, fw, fh, 3.0f);

    if (style == Slider::LinearBar || style == Slider::LinearBarVertical)
    {
        const auto c = slider.findColour (Slider::thumbColourId);
        // The gradient's far point sits at the height value itself, as it always has.
        ColourGradient gradient (brighterBy (c, 0.4f), fx, fy, darkerBy (c, 0.4f), fx, fh, false);
        // Extra stops at a tenth and nine tenths hold the end colours flat there, so the blend
        // runs between them: with y at 0 and a height of 20, from 2 to 18.
        gradient.addColour (0.1, brighterBy (c, 0.4f));
        gradient.addColour (0.9, darkerBy (c, 0.4f));
        g.setGradientFill (gradient);
        // A position left of the slider's edge gives an empty bar rather than a negative width.
        g.fillRoundedRectangle (fx, fy, jmax (0.0f, sliderPos - fx), fh, 3.0f);
    }
    else
    {
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }

    // Drawn last so that neither the bar nor the thumb covers the outline.
    g.setColour (outlineColour (slider.isEnabled()));
    g.drawRoundedRectangle (fx, fy, fw, fh, 3.0f, 1.0f);
}

// The slider takes ownership of the returned label.
Label* HalvixLookAndFeel::createSliderTextBox (Slider& slider)
{
    auto* label = LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (makeFont ((float) GuiPalette::smallFontSize));
    return label;
}

void HalvixLookAndFeel::drawTabButtonText (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    // From here length runs along the text and depth across it, so the layout below is the same
    // for all four orientations.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    auto font = makeFont ((float) GuiPalette::smallFontSize);
    font.setUnderline (button.hasKeyboardFocus (false));

    AffineTransform t;
    switch (button.getTabbedButtonBar().getOrientation())
    {
        // Text is laid out at the origin and then turned into place. For a left tab 30 wide and
        // 100 high at (0, 0), the end of the line at (100, 0) turns to (0, -100) and moves down by
        // 100 to the top, so it reads upwards. Right tabs turn the other way and read downwards.
        case TabbedButtonBar::TabsAtLeft:  t = t.rotated (MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom()); break;
        case TabbedButtonBar::TabsAtRight: t = t.rotated (MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY()); break;
        default:                           t = t.translated (area.getX(), area.getY()); break;
    }

    Colour colour;
    // A front tab with no front colour set falls through to the general tab colour, and without
    // that to a contrast with its background.
    if (button.isFrontTab() && (button.isColourSpecified (TabbedButtonBar::frontTextColourId)
                                || isColourSpecified (TabbedButtonBar::frontTextColourId)))
        colour = findColour (TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (TabbedButtonBar::tabTextColourId) || isColourSpecified (TabbedButtonBar::tabTextColourId))
        colour = findColour (TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    g.setColour (colour.withMultipliedAlpha (alpha));

    GlyphArrangement glyphs;
    // One line is allowed per 12 pixels of depth and at least one: a depth of 30 gives two, 23
    // gives one.
    glyphs.addFittedText (font, button.getButtonText().trim(), 0.0f, 0.0f, length, depth,
                          Justification::centred, jmax (1, (int) depth / 12));
    glyphs.draw (g, t);
}

void HalvixLookAndFeel::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool isOpen, int width, int height)
{
    // The box takes three quarters of the height and is centred in it: at a height of 22 it is 16
    // with a margin of 3, and the text starts at 24.
    const int d = height * 3 / 4;
    const int c = (height - d) / 2;
    drawTreeviewPlusMinusBox (g, Rectangle<float> ((float) c, (float) c, (float) d, (float) d), Colours::white, isOpen, false);

    const int textX = d + c * 2 + 2;
    g.setColour (GuiPalette::textColour);
    g.setFont (makeFont ((float) GuiPalette::smallFontSize));
    g.drawText (name, textX, 0, width - textX - 4, height, Justification::centredLeft, true);
}

void HalvixLookAndFeel::drawPropertyComponentBackground (Graphics& g, int width, int height, PropertyComponent&)
{
    g.setColour (GuiPalette::darkerColour);
    // The bottom pixel row is left unpainted, which shows as a line between neighbouring
    // properties.
    g.fillRect (0, 0, width, height - 1);
}

void HalvixLookAndFeel::drawPropertyComponentLabel (Graphics& g, int, int, PropertyComponent& component)
{
    g.setColour (GuiPalette::textColour.withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.6f));
    g.setFont (makeFont ((float) GuiPalette::smallFontSize));
    // The name gets a third of the width, up to 200, less 5: 95 pixels in a component 300 wide,
    // 195 in one 900 wide.
    g.drawFittedText (component.getName(), 3, 1, jmin (200, component.getWidth() / 3) - 5, component.getHeight() - 3,
                      Justification::centredLeft, 2);
}

Font ShowControlLookAndFeel::getTextButtonFont (TextButton& button, int buttonHeight)
{
    // Rows of buttons in a low window are shorter than the chosen size: the words are set
    // smaller so that every line (the triggers above the name) stays whole. The framework
    // squeezes a text of one line and breaks it at its blanks; the lines of a text of
    // several it neither squeezes nor keeps whole when they are wider than the button.
    const auto& text = button.getButtonText();
    const auto lines = StringArray::fromLines (text);
    // An empty text has no lines; counting it as one avoids a division by zero below.
    const int count = jmax (1, lines.size());
    // Three pixels of height stay free and the rest is shared among the lines: 33 pixels and three
    // lines give 10 each. The result is raised to readableFontHeight if lower, then capped at
    // showControlFontSize.
    const auto font = makeFont (jmin ((float) GuiPalette::showControlFontSize,
                                      jmax (readableFontHeight, ((float) buttonHeight - 3.0f) / (float) count)));
    // Whole lines are the pieces here, with a squeeze of 1 so that each must fit at its natural
    // width. A single line is measured word by word instead, since it may wrap and be squeezed.
    if (count > 1)
        return fitAcross (button, font, lines, 1.0f);
    return fitAcross (button, font, StringArray::fromTokens (text, " ", {}), Font::getDefaultMinimumHorizontalScaleFactor());
}

// Starts from the LookAndFeel_V2 label because the font is replaced anyway; unlike the button
// font, this size does not adapt to the slider's height.
Label* ShowControlLookAndFeel::createSliderTextBox (Slider& slider)
{
    auto* label = LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (makeFont ((float) GuiPalette::showControlFontSize));
    return label;
}
