/*
 * Checks how a stored colour and contrast become the program's shared palette, and that a change
 * of scheme reaches windows and panels that already exist. The tests write guiColour and
 * guiContrast into the application settings, run applyGuiColourScheme or applyLookAndFeel, and
 * compare the static GuiPalette colours, or a component's own fill, with the result. Both fixtures
 * put the palette back to its built-in values before and after a test, because it is shared by the
 * whole process. The later tests run in the real main window, where panels are looked up by type
 * among the desktop windows. Toolbar button widths and the least font size are covered along the
 * way.
 */
#include "MainWindowFixture.h"
#include "app/AppSettings.h"
#include "app/ColouredViewport.h"
#include "app/ControllerComponent.h"
#include "app/GeneralComponent.h"
#include "app/GuiPalette.h"
#include "app/Gx2ShowWindow.h"
#include "app/HardwareComponent.h"
#include "app/PreferencesWindow.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/DevicePhysical.h"
#include "editors/DevicesPanels.h"
#include "editors/EventWindow.h"
#include "editors/FxStrip.h"
#include "editors/ImportWindow.h"
#include "editors/LeftTabbedArea.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/RecorderComponent.h"
#include "editors/RightPanel.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlWindow.h"
#include "app/NewHalvixToolbar.h"
#include "app/SnapWindow.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteFixture : ::testing::Test
{
    // As a member, env is set up before the constructor body and torn down after the destructor
    // body, so JUCE is still there while the look and feel is deleted.
    JuceTestEnvironment env;
    PaletteFixture() { GuiPalette::resetToBuiltIn(); }
    ~PaletteFixture() override
    {
        deleteApplicationLookAndFeel();
        GuiPalette::resetToBuiltIn();
        // Drops the settings object, so that a guiColour or guiContrast set by one test is not
        // found by the next.
        takeAppSettings().reset();
    }
    // The colour is stored as the decimal text of a signed 32-bit number. With an opaque alpha the
    // top bit is set, so the text is negative: 0xFF444D5A becomes "-12300966".
    static String signedText (uint32 argb) { return String ((int) argb); }
};
} // namespace

TEST_F (PaletteFixture, coloursFollowTheStoredColourAndContrast)
{
    // Each channel is divided by the contrast once for darker and twice for darkest, and
    // multiplied likewise for lighter and lightest. Fractions are cut and results stop at 255. In
    // the first row 0x4D is 77: 77 / 1.5 gives 51 (0x33), 77 / 2.25 gives 34 (0x22), 77 * 1.5 =
    // 115.5 gives 115 (0x73), and 77 * 2.25 gives 173 (0xAD). In the last row 128 * 2 is 256,
    // which is held at 0xFF.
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
        // The contrast text is the opposite of the normal text, so one of the two is black and the
        // other white.
        EXPECT_EQ (GuiPalette::contrastTextColour, c.text == Colours::white ? Colours::black : Colours::white);
    }
}

TEST_F (PaletteFixture, highlightTurnsTheHueAndLightens)
{
    // A grey has no saturation: only the lightness rises by 0.3, and S' = 0.1 tints it.
    const auto grey = highlightFromBase (Colour (0xFF000000));
    EXPECT_EQ (grey.getAlpha(), 255);
    // Perceived brightness weighs the channels and is not the same measure as lightness, hence the
    // tolerance around 0.3.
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
    // With no guiColour stored, the shades are fixed values and not scaled from the base. Scaling
    // 0x44 (68) by a contrast of 3 would give 22 for darker and 255 for lightest, not 0x3B and
    // 0x85. The contrast itself is still taken over.
    EXPECT_EQ (GuiPalette::darkerColour.getARGB(), 0xFF3B414Au);
    EXPECT_EQ (GuiPalette::lightestColour.getARGB(), 0xFF858E9Du);
    EXPECT_EQ (GuiPalette::contrast, 3.0);

    // Text that does not parse keeps the base (and the contrast) but still recomputes.
    setAppSetting ("guiColour", "blue-ish");
    setAppSetting ("guiContrast", "high");
    applyGuiColourScheme();
    EXPECT_EQ (GuiPalette::baseColour.getARGB(), 0xFF444D5Au);
    // The factor 1/3 shows that the contrast of 3 from the first half was kept when "high" could
    // not be read. The order of the two halves therefore matters.
    EXPECT_EQ (GuiPalette::darkerColour.getARGB(), scaleGuiColour (Colour (0xFF444D5A), 1.0 / 3.0).getARGB());
}

TEST_F (PaletteFixture, toolbarButtonWidthsFollowTheBarWidth)
{
    // Each button takes an equal share of the bar less a gap of 10, cut to a whole number and at
    // most 80 wide. Four buttons on 300 get 75 - 10 = 65, and four on 359 get 89.75 - 10, cut to
    // 79. Two on 300 would get 140 and are held at 80.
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
        // A margin of 5 on each side leaves a height of 30 from the bar's 40.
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
    // The window owns the bar from here on and deletes it, so the test must not.
    window.setContentOwned (bar, false);
    EXPECT_EQ (window.getBackgroundColour(), GuiPalette::lightestColour);

    setAppSetting ("guiColour", signedText (0xFF5A3D2B));
    applyLookAndFeel();
    // The contrast is still the built-in 1.5: 0x5A is 90, and 90 / 1.5 = 60 is 0x3C.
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
    // The table holds addresses of the palette colours, not copies, so the comparison below reads
    // the values of the second scheme.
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
    // The panels are added without being made visible, so the new colour has to reach hidden
    // components too.
    for (auto& p : panels)
        content->addChildComponent (p.panel);

    setAppSetting ("guiColour", signedText (0xFF5A3D2B));
    applyLookAndFeel();
    for (auto& p : panels)
        EXPECT_EQ (p.panel->fillColour, *p.colour) << p.name;
    // A JUCE parent does not delete its children, so the panels are deleted here, while content is
    // still alive. Each one takes itself out of its parent as it goes.
    for (auto& p : panels)
        delete p.panel;
}

TEST_F (PaletteFixture, fontSizesAreAtLeastEight)
{
    // The arguments are the small, large and show control sizes. 5 is raised to 8, while 20 and
    // the limit itself, 8, pass unchanged.
    GuiPalette::setFontSizes (5, 20, 8);
    EXPECT_EQ (GuiPalette::smallFontSize, 8);
    EXPECT_EQ (GuiPalette::largeFontSize, 20);
    EXPECT_EQ (GuiPalette::showControlFontSize, 8);
}

namespace
{
// The demo show in the real main window, with tool windows opened by its buttons.
struct PaletteInOpenWindows : MainWindowFixture
{
    PaletteInOpenWindows() { GuiPalette::resetToBuiltIn(); }
    ~PaletteInOpenWindows() override
    {
        // The window goes first, because its components may still use the look and feel that is
        // deleted next.
        deleteWindow();
        deleteApplicationLookAndFeel();
        GuiPalette::resetToBuiltIn();
    }

    void openDemoShow()
    {
        // The show is opened from a copy in the fixture's folder, so the Demo.lsf beside the test
        // program stays as it is.
        const auto show = folder.file ("Demo.lsf");
        ASSERT_TRUE (File::getSpecialLocation (File::currentExecutableFile).getSiblingFile ("Demo.lsf").copyFileTo (show));
        mainWindow = createMainWindow();
        ASSERT_TRUE (window().openShow (show));
    }

    void setOpen (std::initializer_list<ToolWindowKind> kinds, bool open)
    {
        // The same click opens and closes a window, so a button already in the wanted state is
        // left alone.
        for (auto kind : kinds)
            if (window().getButton (kind).getToggleState() != open)
                window().getButton (kind).triggerClick();
        // triggerClick only posts the click, so the message loop has to run until each window has
        // appeared or gone.
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
            return std::all_of (kinds.begin(), kinds.end(), [&] (auto kind) { return (getToolWindow (kind) != nullptr) == open; });
        }));
    }

    static void changeScheme (uint32 argb)
    {
        setAppSetting ("guiColour", String ((int) argb));
        applyLookAndFeel();
    }
};

// Searches depth first, testing a component before its children, and returns the first match or
// nullptr.
Component* findIn (Component& parent, const std::function<bool (Component&)>& wanted)
{
    if (wanted (parent))
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findIn (*child, wanted))
            return found;
    return nullptr;
}

// The first component of that class in any window on the desktop.
template <typename Panel>
Component* findOpen()
{
    // Visibility is not asked for, but a component has to be in the tree of a desktop window at
    // that moment. A tab's content that is detached while another tab shows would be missed.
    for (int i = 0; i < Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = findIn (*Desktop::getInstance().getComponent (i),
                                  [] (Component& c) { return dynamic_cast<Panel*> (&c) != nullptr; }))
            return found;
    return nullptr;
}

// The three classes keep their fill in different places, so the type decides where to read it. Any
// other component gives the transparent default colour, which matches no opaque palette colour and
// so fails the comparison.
Colour fillOf (Component& c)
{
    if (auto* box = dynamic_cast<ColouredBox*> (&c))
        return box->fillColour;
    if (auto* viewport = dynamic_cast<ColouredViewport*> (&c))
        return viewport->fillColour;
    if (auto* window = dynamic_cast<SnapWindow*> (&c))
        return window->getBackgroundColour();
    return {};
}

struct PanelColour
{
    const char* name;
    // Run anew at each check, so one table can serve several schemes and finds panels that were
    // created in between.
    std::function<Component*()> find;
    // Points at the palette entry itself, so it follows a change of scheme.
    const Colour* palette;
};

void expectPaletteColours (const std::vector<PanelColour>& panels)
{
    for (auto& p : panels)
    {
        auto* panel = p.find();
        if (panel == nullptr)
            ADD_FAILURE() << p.name << " is not open";
        else
            EXPECT_EQ (fillOf (*panel), *p.palette) << p.name;
    }
}

Component* toolWindow (ToolWindowKind kind)
{
    return getToolWindow (kind);
}
} // namespace

// Runs two rounds with different colours, since the patch window cannot be open together with the
// programmer, cue list and show control. The panels in the first table are checked in both rounds,
// so one that took just the first change is caught in the second.
TEST_F (PaletteInOpenWindows, aNewSchemeReachesEveryPanelOfTheOpenWindows)
{
    applyLookAndFeel();
    openDemoShow();
    ImportWindow import;

    // The device browser's panels also while their tab is not shown.
    const std::vector<PanelColour> everywhere = {
        { "main window", [] () -> Component* { return getMainWindow(); }, &GuiPalette::lightestColour },
        { "library window", [] { return toolWindow (ToolWindowKind::library); }, &GuiPalette::lightestColour },
        { "device browser", [] { return toolWindow (ToolWindowKind::devices); }, &GuiPalette::lightestColour },
        { "library panel", findOpen<LibraryPanel>, &GuiPalette::baseColour },
        { "toolbar", findOpen<NewHalvixToolbar>, &GuiPalette::darkerColour },
        { "device list", [] () -> Component* { return devicesTreePanel; }, &GuiPalette::baseColour },
        { "device grid", [] () -> Component* { return devicesGridPanel; }, &GuiPalette::baseColour },
        { "device plan", [] () -> Component* { return devicesPhysicalPanel; }, &GuiPalette::baseColour },
        { "import panel", [&import] () -> Component* { return &import.getPanel(); }, &GuiPalette::baseColour },
    };
    auto expectTabsLighter = [] {
        auto* tabs = dynamic_cast<DevicesWindowTabs*> (findOpen<DevicesWindowTabs>());
        ASSERT_NE (tabs, nullptr);
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            EXPECT_EQ (tabs->getTabBackgroundColour (i), GuiPalette::lighterColour) << "device browser tab " << i;
    };

    // The patch window opens only while the programmer, cue list and show control are closed.
    setOpen ({ ToolWindowKind::library, ToolWindowKind::devices, ToolWindowKind::patch }, true);
    changeScheme (0xFF5A3D2B);
    expectPaletteColours (everywhere);
    expectTabsLighter();
    expectPaletteColours ({
        { "patch window", [] { return toolWindow (ToolWindowKind::patch); }, &GuiPalette::lightestColour },
        { "patch left panel", findOpen<LeftPanel>, &GuiPalette::baseColour },
        { "patch main panel", findOpen<MainPanel>, &GuiPalette::baseColour },
    });
    // The plan's viewport and cached layers, which the device browser renews.
    ASSERT_NE (devicesPhysicalPanel, nullptr);
    // The viewport has a fill of its own, which the check of the device plan panel around it does
    // not cover.
    auto* plan = findIn (*devicesPhysicalPanel, [] (Component& c) { return dynamic_cast<DevicePhysicalVP*> (&c) != nullptr; });
    ASSERT_NE (plan, nullptr);
    EXPECT_EQ (fillOf (*plan), GuiPalette::baseColour);

    // Has to come before the next line: the patch window must be gone before the other three are
    // opened.
    setOpen ({ ToolWindowKind::patch }, false);
    setOpen ({ ToolWindowKind::programmer, ToolWindowKind::cuelist, ToolWindowKind::showControl }, true);
    changeScheme (0xFF2B5A3D);
    expectPaletteColours (everywhere);
    expectTabsLighter();
    expectPaletteColours ({
        { "programmer window", [] { return toolWindow (ToolWindowKind::programmer); }, &GuiPalette::lightestColour },
        { "programmer", findOpen<ProgrammerPanel>, &GuiPalette::lighterColour },
        { "effect strip", [] () -> Component* {
              // With the programmer closed this gives nullptr, which is then reported as a panel
              // that is not open.
              auto* programmer = dynamic_cast<ProgrammerPanel*> (findOpen<ProgrammerPanel>());
              return programmer == nullptr ? nullptr : &programmer->getLeftTabbedArea().getFxStrip();
          }, &GuiPalette::darkerColour },
        { "programmer right panel", findOpen<RightPanel>, &GuiPalette::baseColour },
        { "recorder", findOpen<RecorderComponent>, &GuiPalette::baseColour },
        { "cue list window", [] { return toolWindow (ToolWindowKind::cuelist); }, &GuiPalette::lightestColour },
        { "cue list panel", findOpen<CuelistVPanel>, &GuiPalette::lighterColour },
        { "cue list", findOpen<CuelistComponent>, &GuiPalette::lighterColour },
        { "show control window", [] { return toolWindow (ToolWindowKind::showControl); }, &GuiPalette::lightestColour },
        { "master controls", findOpen<MasterControls>, &GuiPalette::darkerColour },
        { "show control buttons", findOpen<LeftButtons>, &GuiPalette::darkerColour },
        { "show control panel", findOpen<HorizPanel>, &GuiPalette::lighterColour },
    });
}
