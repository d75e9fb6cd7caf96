/*
    The application object. Lumetra and Lumetra-Player both start this class;
    what differs between them is chosen when the executable is linked
    (isPlayerBuild is defined by each program's entry point).
    Lives on the message thread.
*/
#pragma once

#include "app/JuceHeader.h"

// Defined once by each executable: true in Lumetra-Player.
bool isPlayerBuild();

class LumetraApp : public JUCEApplication
{
public:
    LumetraApp() = default;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const String& commandLine) override;

private:
    std::unique_ptr<DocumentWindow> mainWindow;
};
