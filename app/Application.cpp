#include "app/Application.h"
#include "app/ConsoleLog.h"

namespace
{
class BootstrapWindow final : public DocumentWindow
{
public:
    explicit BootstrapWindow (const String& name)
        : DocumentWindow (name, Colours::darkgrey, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        centreWithSize (800, 500);
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        JUCEApplication::getInstance()->systemRequestedQuit();
    }
};
} // namespace

const String LumetraApp::getApplicationName()
{
    return isPlayerBuild() ? "Lumetra-Player" : "Lumetra";
}

const String LumetraApp::getApplicationVersion()
{
    return LUMETRA_VERSION;
}

void LumetraApp::initialise (const String&)
{
    mainWindow = std::make_unique<BootstrapWindow> (getApplicationName());
    logToConsole ("Ready!");

    // Test seam: lets automated runs start the real program and have it quit
    // on its own through the normal quit path.
    if (auto quitAfter = SystemStats::getEnvironmentVariable ("LUMETRA_AUTOQUIT_MS", {}); quitAfter.isNotEmpty())
        Timer::callAfterDelay (quitAfter.getIntValue(), [] { JUCEApplication::getInstance()->systemRequestedQuit(); });
}

void LumetraApp::shutdown()
{
    mainWindow = nullptr;
}

void LumetraApp::systemRequestedQuit()
{
    quit();
}

void LumetraApp::anotherInstanceStarted (const String&)
{
}
