/* A manual scene for docs/default-layout-1600x1000.png and docs/default-layout-1920x1080.png:
   not run by ctest. The demo show with the windows an operator keeps open, after "Default layout".
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=DefaultLayout.DISABLED_Scene
   and the same on a 1920x1080 screen. */
#include "MainWindowFixture.h"

namespace
{
struct DefaultLayout : MainWindowFixture
{
};
} // namespace

TEST_F (DefaultLayout, DISABLED_Scene)
{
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
    const auto name = "default-layout-" + String (area.getWidth()) + "x" + String (area.getHeight()) + ".png";
    File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                  .getChildFile (name));
    out.deleteFile();
    FileOutputStream stream (out);
    PNGImageFormat().writeImageToStream (desktop, stream);
}
