/* A manual scene for docs/colour-selector.png: not run by ctest.
     LUMETRA_SCENE_SECONDS=6 xvfb-run -a -s "-screen 0 640x420x24" \
         build/bin/LumetraTests --gtest_also_run_disabled_tests --gtest_filter=DISABLED_ColourSelectorScene.*
   and `import -window root` while it shows. */
#include "app/ColouredBox.h"
#include "support/SceneLook.h"
#include "app/GuiPalette.h"
#include "app/LumetraColourSelector.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

TEST (DISABLED_ColourSelectorScene, programmerAndStripSelectors)
{
    // The environment first: the look opens the display, whose error handling the environment sets.
    WindowTestEnvironment env;
    const SceneLook look;
    ColouredBox panel (GuiPalette::baseColour);
    panel.setBounds (0, 0, 640, 420);

    // The programmer's editor: every section, RGB with amber and white, a warm amber mix.
    auto* rgbaw = new LumetraColourSelector (14, false, true, true);
    rgbaw->setColourValues (255, 40, 0, 180, 60, 0, 0, 0, dontSendNotification);
    rgbaw->setBounds (10, 30, 250, 340);
    // A CMY fixture with a white slider.
    auto* cmy = new LumetraColourSelector (14, true, false, true);
    cmy->setColourValues (0, 0, 0, 0, 0, 200, 30, 0, dontSendNotification);
    cmy->setBounds (270, 30, 200, 300);
    // The effect strip and beam properties: field and hue strip only.
    auto* strip = new LumetraColourSelector (10, false, false, false);
    strip->setColourValues (0, 0, 255, 0, 0, 0, 0, 0, dontSendNotification);
    strip->setBounds (480, 30, 150, 150);
    for (auto* selector : { rgbaw, cmy, strip })
        panel.addAndMakeVisible (selector);

    panel.addToDesktop (0);
    panel.setVisible (true);
    JuceTestEnvironment::runFor (1000 * SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_SECONDS", "3").getIntValue());
    panel.removeFromDesktop();
}
