#include "app/AppSettings.h"
#include "app/ControllerComponent.h"
#include "app/GeneralComponent.h"
#include "app/GuiPalette.h"
#include "app/Gx2ShowWindow.h"
#include "app/HardwareComponent.h"
#include "app/PreferencesWindow.h"
#include "editors/DevicesPanels.h"
#include "editors/EventWindow.h"
#include "app/NewHalvixToolbar.h"
#include "app/SnapWindow.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteFixture : ::testing::Test
{
    JuceTestEnvironment env;
    PaletteFixture() { GuiPalette::resetToBuiltIn(); }
    ~PaletteFixture() override
    {
        deleteApplicationLookAndFeel();
        GuiPalette::resetToBuiltIn();
        takeAppSettings().reset();
    }
    static String signedText (uint32 argb) { return String ((int) argb); }
};
} // namespace

TEST_F (PaletteFixture, coloursFollowTheStoredColourAndContrast)
{
    const struct { uint32 base; String contrast; uint32 darker, darkest, lighter, lightest; Colour text; } cases[] = {
        { 0xFF444D5A, "1.5", 0xFF2D333C, 0xFF1E2228, 0xFF667387, 0xFF99ADCA, Colours::white },
        { 0xFFFFFFFF, "1.5", 0xFFAAAAAA, 0xFF717171, 0xFFFFFFFF, 0xFFFFFFFF, Colours::black },
        { 0xFF808080, "2", 0xFF404040, 0xFF202020, 0xFFFFFFFF, 0xFFFFFFFF, Colours::white },
    };
    for (auto& c : cases)
    {
        setAppSetting ("guiColour", signedText (c.base));
        setAppSetting ("guiContrast", c.contrast);
        applyGuiColourScheme();
        EXPECT_EQ (GuiPalette::baseColour.getARGB(), c.base);
        EXPECT_EQ (GuiPalette::darkerColour.getARGB(), c.darker) << String::toHexString ((int) c.base);
        EXPECT_EQ (GuiPalette::darkestColour.getARGB(), c.darkest) << String::toHexString ((int) c.base);
        EXPECT_EQ (GuiPalette::lighterColour.getARGB(), c.lighter) << String::toHexString ((int) c.base);
        EXPECT_EQ (GuiPalette::lightestColour.getARGB(), c.lightest) << String::toHexString ((int) c.base);
        EXPECT_EQ (GuiPalette::textColour, c.text);
        EXPECT_EQ (GuiPalette::contrastTextColour, c.text == Colours::white ? Colours::black : Colours::white);
    }
}

TEST_F (PaletteFixture, highlightTurnsTheHueAndLightens)
{
    // A grey has no saturation: only the lightness rises by 0.3, and S' = 0.1 tints it.
    const auto grey = highlightFromBase (Colour (0xFF000000));
    EXPECT_EQ (grey.getAlpha(), 255);
    EXPECT_NEAR (grey.getPerceivedBrightness(), 0.3f, 0.05f);
    // Pure red turns two thirds round the wheel, to blue.
    const auto fromRed = highlightFromBase (Colour (0xFFFF0000));
    EXPECT_GT (fromRed.getBlue(), fromRed.getRed());
    EXPECT_GT (fromRed.getBlue(), fromRed.getGreen());
    // The default colour gives a light, bluish highlight.
    const auto fromDefault = highlightFromBase (Colour (0xFF444D5A));
    EXPECT_GT (fromDefault.getBrightness(), Colour (0xFF444D5A).getBrightness());
}

TEST_F (PaletteFixture, withoutAStoredColourTheBuiltInColoursStay)
{
    setAppSetting ("guiContrast", "3");
    applyGuiColourScheme();
    EXPECT_EQ (GuiPalette::darkerColour.getARGB(), 0xFF3B414Au);
    EXPECT_EQ (GuiPalette::lightestColour.getARGB(), 0xFF858E9Du);
    EXPECT_EQ (GuiPalette::contrast, 3.0);

    // Text that does not parse keeps the base (and the contrast) but still recomputes.
    setAppSetting ("guiColour", "blue-ish");
    setAppSetting ("guiContrast", "high");
    applyGuiColourScheme();
    EXPECT_EQ (GuiPalette::baseColour.getARGB(), 0xFF444D5Au);
    EXPECT_EQ (GuiPalette::darkerColour.getARGB(), scaleGuiColour (Colour (0xFF444D5A), 1.0 / 3.0).getARGB());
}

TEST_F (PaletteFixture, toolbarButtonWidthsFollowTheBarWidth)
{
    const struct { int width, left, right, buttonWidth; } cases[] = {
        { 300, 2, 2, 65 }, { 300, 2, 0, 80 }, { 360, 4, 0, 80 }, { 359, 4, 0, 79 },
    };
    for (auto& c : cases)
    {
        NewHalvixToolbar bar;
        for (int i = 0; i < c.left + c.right; ++i)
            bar.addButton ("B" + String (i), nullptr, i >= c.left);
        bar.setSize (c.width, 40);
        for (auto* b : bar.leftButtons)
            EXPECT_EQ (b->getWidth(), c.buttonWidth) << c.width;
        ASSERT_FALSE (bar.leftButtons.isEmpty());
        EXPECT_EQ (bar.leftButtons[0]->getBounds(), Rectangle<int> (5, 5, c.buttonWidth, 30));
        if (c.left > 1)
        {
            EXPECT_EQ (bar.leftButtons[1]->getX(), 5 + c.buttonWidth + 10);
        }
        if (! bar.rightButtons.isEmpty())
        {
            EXPECT_EQ (bar.rightButtons.getLast()->getRight(), c.width - 5);
        }
    }
}

TEST_F (PaletteFixture, aNewColourReachesEveryOpenWindow)
{
    StandaloneX11Errors xErrors;
    applyLookAndFeel();
    SnapWindow window (1, "Library");
    auto* bar = new NewHalvixToolbar();
    window.setContentOwned (bar, false);
    EXPECT_EQ (window.getBackgroundColour(), GuiPalette::lightestColour);

    setAppSetting ("guiColour", signedText (0xFF5A3D2B));
    applyLookAndFeel();
    EXPECT_EQ (GuiPalette::darkerColour.getARGB(), 0xFF3C281Cu);
    EXPECT_EQ (window.getBackgroundColour(), GuiPalette::lightestColour);
    EXPECT_EQ (bar->fillColour, GuiPalette::darkerColour);
    EXPECT_EQ (LookAndFeel::getDefaultLookAndFeel().findColour (TextButton::buttonColourId), GuiPalette::darkestColour);
}

TEST_F (PaletteFixture, theEditingPanelsTakeANewColourAtOnce)
{
    StandaloneX11Errors xErrors;
    applyLookAndFeel();
    SnapWindow window (10, "Preferences");
    auto* content = new Component();
    window.setContentOwned (content, false);
    const struct { ColouredBox* panel; const Colour* colour; const char* name; } panels[] = {
        { new GeneralComponent(), &GuiPalette::baseColour, "general page" },
        { new AudioComponent(), &GuiPalette::baseColour, "audio page" },
        { new ControllerComponent(), &GuiPalette::baseColour, "remote control page" },
        { new HardwareComponent(), &GuiPalette::baseColour, "DMX outputs page" },
        { new KeyboardComp(), &GuiPalette::darkerColour, "keyboard triggers" },
        { new MidiComp (false), &GuiPalette::darkerColour, "MIDI triggers" },
        { new PendraComp(), &GuiPalette::darkerColour, "surface triggers" },
        { new Gx2Panel(), &GuiPalette::baseColour, "Gx2 panel" },
        { new DevicesTreePanel(), &GuiPalette::baseColour, "device list" },
        { new DevicesGridPanel(), &GuiPalette::baseColour, "device grid" },
        { new DevicesPhysicalPanel(), &GuiPalette::baseColour, "device plan" },
    };
    for (auto& p : panels)
        content->addChildComponent (p.panel);

    setAppSetting ("guiColour", signedText (0xFF5A3D2B));
    applyLookAndFeel();
    for (auto& p : panels)
        EXPECT_EQ (p.panel->fillColour, *p.colour) << p.name;
    for (auto& p : panels)
        delete p.panel;
}

TEST_F (PaletteFixture, fontSizesAreAtLeastEight)
{
    GuiPalette::setFontSizes (5, 20, 8);
    EXPECT_EQ (GuiPalette::smallFontSize, 8);
    EXPECT_EQ (GuiPalette::largeFontSize, 20);
    EXPECT_EQ (GuiPalette::showControlFontSize, 8);
}
