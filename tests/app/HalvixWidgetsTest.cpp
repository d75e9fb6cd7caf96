#include "app/GuiPalette.h"
#include "app/HalvixLookAndFeel.h"
#include "app/HalvixTableListBox.h"
#include "app/HalvixTreeView.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct Rows final : TableListBoxModel
{
    int getNumRows() override { return 200; }
    void paintRowBackground (Graphics&, int, int, int, bool) override {}
    void paintCell (Graphics&, int, int, int, int, bool) override {}
};

struct WheelRecorder final : HalvixTableListBoxListener
{
    void tableWheelMoved (float deltaY) override { deltas.add (deltaY); }
    Array<float> deltas;
};

void wheelAt (ComponentPeer& peer, Point<float> where, float deltaY)
{
    MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    peer.handleMouseWheel (MouseInputSource::InputSourceType::mouse, where, Time::currentTimeMillis(), wheel);
}
} // namespace

TEST (HalvixTableListBox, theWheelGoesToTheListenerAndNeverScrolls)
{
    WindowTestEnvironment env;
    Rows rows;
    WheelRecorder recorder;
    DocumentWindow window ("table", Colours::black, 0);
    auto* table = new HalvixTableListBox ("cues", &rows);
    table->getHeader().addColumn ("Cue", 1, 100);
    window.setContentOwned (table, false);
    window.setBounds (0, 0, 300, 200);
    window.setVisible (true);
    JuceTestEnvironment::runFor (50);
    EXPECT_EQ (table->getHeaderHeight(), 18);
    EXPECT_EQ (table->getOutlineThickness(), 1);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    wheelAt (*peer, { 50.0f, 100.0f }, -0.5f); // no listener yet: still no scrolling
    table->wheelListener = &recorder;
    wheelAt (*peer, { 50.0f, 100.0f }, -0.5f);
    wheelAt (*peer, { 50.0f, 100.0f }, -0.25f);
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (table->getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (recorder.deltas, Array<float> ({ -0.5f, -0.25f }));

    // Scrolling by other means stays where it was put, also across a later wheel move.
    table->scrollToEnsureRowIsOnscreen (150);
    const auto scrolled = table->getViewport()->getViewPositionY();
    EXPECT_GT (scrolled, 0);
    JuceTestEnvironment::runFor (20);
    wheelAt (*peer, { 50.0f, 100.0f }, 0.5f);
    EXPECT_EQ (table->getViewport()->getViewPositionY(), scrolled);
}

TEST (HalvixLookAndFeel, takesThePaletteWhenBuilt)
{
    JuceTestEnvironment env;
    GuiPalette::resetToBuiltIn();
    HalvixLookAndFeel look;
    EXPECT_EQ (look.findColour (TextButton::buttonColourId), GuiPalette::darkestColour);
    EXPECT_EQ (look.findColour (TextEditor::highlightColourId).getARGB(), 0x80808080u);
    EXPECT_EQ (look.findColour (Slider::textBoxOutlineColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (ListBox::outlineColourId), GuiPalette::lightestColour);

    EXPECT_EQ (HalvixLookAndFeel::darkerBy (Colour (0x80FF6432), 1.0f).getARGB(), 0x807F3219u);
    EXPECT_EQ (HalvixLookAndFeel::brighterBy (Colour (0xFF000000), 0.4f).getARGB(), 0xFF484848u);

    TextButton button ("Go");
    button.setLookAndFeel (&look);
    EXPECT_EQ (look.getTextButtonFont (button, 80).getHeight(), (float) GuiPalette::smallFontSize);
    button.setLookAndFeel (nullptr);
}

// The show-control grid in the default layout of a 1000-pixel-high desktop has rows about
// 15 pixels high: the chosen 16-pixel words were cut at the bottom.
TEST (ShowControlLookAndFeel, buttonWordsTakeTheChosenSizeWhereTheyFitAndShrinkWhereNot)
{
    JuceTestEnvironment env;
    GuiPalette::resetToBuiltIn();
    ShowControlLookAndFeel showControl;
    TextButton button ("Main");
    const std::pair<int, float> cases[] = {
        { 40, (float) GuiPalette::showControlFontSize }, { 19, (float) GuiPalette::showControlFontSize },
        { 15, 12.0f }, { 8, 9.0f },
    };
    for (auto [height, fontHeight] : cases)
        EXPECT_EQ (showControl.getTextButtonFont (button, height).getHeight(), fontHeight) << height;

    // The fader strip's narrow "+" was shortened to "..": it is set smaller until it fits across.
    TextButton plus ("+");
    plus.setSize (16, 20);
    const auto font = showControl.getTextButtonFont (plus, plus.getHeight());
    EXPECT_LT (font.getHeight(), (float) GuiPalette::showControlFontSize);
    EXPECT_LE (font.getStringWidthFloat ("+") * Font::getDefaultMinimumHorizontalScaleFactor(),
               (float) HalvixLookAndFeel::getTextButtonTextArea (plus, font).getWidth());
}

// The main window's seven buttons share 480 px: a long single word ("Programmer") is set
// smaller so that it fits whole, where it was cut to "Program...".
TEST (HalvixLookAndFeel, aButtonWordTooWideForTheButtonIsSetSmallerInsteadOfCut)
{
    JuceTestEnvironment env;
    HalvixLookAndFeel look;
    for (auto* text : { "Programmer", "Show Control", "Go" })
    {
        TextButton button (text);
        button.setLookAndFeel (&look);
        button.setSize (57, 30);
        const auto font = look.getTextButtonFont (button, 30);
        float widest = 0.0f;
        for (auto& word : StringArray::fromTokens (text, " ", {}))
            widest = jmax (widest, font.getStringWidthFloat (word));
        // The text is drawn this far in from each side and may be squeezed to the framework's narrowest.
        const int indent = jmin (roundToInt (font.getHeight() * 0.6f), 2 + 15 / 2);
        EXPECT_LE (widest * Font::getDefaultMinimumHorizontalScaleFactor(), (float) (57 - 2 * indent)) << text;
        EXPECT_GE (font.getHeight(), 9.0f) << text;
        if (String (text) == "Go")
        {
            EXPECT_EQ (font.getHeight(), (float) GuiPalette::smallFontSize);
        }
        button.setLookAndFeel (nullptr);
    }
}

TEST (HalvixLookAndFeel, disabledAndTinyButtonsPaint)
{
    JuceTestEnvironment env;
    HalvixLookAndFeel look;
    TextButton button ("Stop");
    button.setLookAndFeel (&look);

    const auto bodyAlpha = [&] (int w, int h) {
        button.setSize (w, h);
        Image image (Image::ARGB, jmax (1, w), jmax (1, h), true);
        Graphics g (image);
        look.drawButtonBackground (g, button, button.findColour (TextButton::buttonColourId), false, false);
        return image.getPixelAt (w / 2, h / 2).getAlpha();
    };
    EXPECT_EQ (bodyAlpha (60, 24), 255);
    button.setEnabled (false);
    EXPECT_NEAR (bodyAlpha (60, 24), 51 + 0x20 * 204 / 255, 2); // the body at alpha 51 over its 0x20 shadow
    bodyAlpha (10, 2); // a body of height 0 is drawn without harm
    button.setLookAndFeel (nullptr);
}

TEST (HalvixTreeItem, itemsAreSixteenPixelsHigh)
{
    HalvixTreeItem item;
    EXPECT_EQ (item.getItemHeight(), 16);
    EXPECT_EQ (item.text, "HalvixTreeItem");
}
