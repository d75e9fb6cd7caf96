/* A manual scene for docs/default-layout-1600x1000.png and docs/default-layout-1920x1080.png:
   not run by ctest. The demo show with the windows an operator keeps open, after "Default layout".
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=DefaultLayout.DISABLED_Scene
   and the same on a 1920x1080 screen. */
#include "MainWindowFixture.h"
#include "support/SceneLook.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/PatchOperations.h"

namespace
{
struct DefaultLayout : MainWindowFixture
{
};
} // namespace

namespace
{
void writeSceneImage (const Image& image, const String& name)
{
    File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                  .getChildFile (name));
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (image, stream);
}

String desktopSize()
{
    const auto area = Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    return String (area.getWidth()) + "x" + String (area.getHeight());
}
} // namespace

TEST_F (DefaultLayout, DISABLED_Scene)
{
    const SceneLook look;
    const auto show = folder.file ("Demo.lsf");
    ASSERT_TRUE (File::getSpecialLocation (File::currentExecutableFile).getSiblingFile ("Demo.lsf").copyFileTo (show));
    mainWindow = createMainWindow();
    ASSERT_TRUE (window().openShow (show));
    for (auto kind : { ToolWindowKind::programmer, ToolWindowKind::cuelist, ToolWindowKind::showControl })
        if (! window().getButton (kind).getToggleState())
            window().getButton (kind).triggerClick();
    JuceTestEnvironment::runFor (500);
    resetAllWindowPositions();
    JuceTestEnvironment::runFor (1000);

    const auto area = Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    Image desktop (Image::RGB, area.getWidth(), area.getHeight(), true);
    {
        Graphics g (desktop);
        g.fillAll (Colours::darkgrey);
        for (auto* w : snapWindows)
            if (w->isVisible())
                g.drawImageAt (w->createComponentSnapshot (w->getLocalBounds()), w->getX() - area.getX(), w->getY() - area.getY());
    }
    writeSceneImage (desktop, "default-layout-" + desktopSize() + ".png");
}

/* The device browser's Physical and Grid tabs on a new show whose fixtures were just
   patched (no icon placed by hand), in the default layout: docs/device-browser-physical-WxH.png
   and docs/device-browser-grid-WxH.png, with --gtest_filter=DefaultLayout.DISABLED_DevicesScene. */
TEST_F (DefaultLayout, DISABLED_DevicesScene)
{
    const SceneLook look;
    const auto show = folder.file ("Evening.lsf");
    ASSERT_TRUE (HalvixDatabase::getInstance()->create (show.getFullPathName()));
    HalvixDatabase::getInstance()->close();
    mainWindow = createMainWindow();
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (patchGenericDimmers (1, 12, 0, 0));
    ASSERT_TRUE (patchModeCopies (900005, 0, 20, 6, 21)); // RGBW pars
    ASSERT_TRUE (patchModeCopies (900007, 0, 60, 4, 31)); // moving heads
    FixtureProxyFactory::getInstance()->reload();

    if (! window().getButton (ToolWindowKind::devices).getToggleState())
        window().getButton (ToolWindowKind::devices).triggerClick();
    JuceTestEnvironment::runFor (500);
    resetAllWindowPositions();
    JuceTestEnvironment::runFor (1000);
    auto* browser = getToolWindow (ToolWindowKind::devices);
    ASSERT_NE (browser, nullptr);
    auto* tabs = dynamic_cast<TabbedComponent*> (browser->getContentComponent());
    ASSERT_NE (tabs, nullptr);
    for (auto [tab, name] : { std::pair { 1, "device-browser-physical-" }, std::pair { 0, "device-browser-grid-" } })
    {
        tabs->setCurrentTabIndex (tab);
        JuceTestEnvironment::runFor (300);
        writeSceneImage (tabs->createComponentSnapshot (tabs->getLocalBounds()), name + desktopSize() + ".png");
    }
}
