/*
    The window shown while a Strobox interface is looked for: a small box
    titled "Connecting to Brastel DMX hardware" with the connection task's
    status text, kept on screen until the task's thread ends. The main window
    installs it for the engine's outputs (setConnectProgressWindow).
    Message thread only (the task runs on its own thread meanwhile).
*/
#pragma once

#include "app/JuceHeader.h"
#include "engine/outputs/StroboxConnectTask.h"

class ConnectProgressDialog final : public ConnectProgressWindow
{
public:
    void runModally (StroboxConnectTask& task, const String& title) override;

    // The title and the last status text shown (tests).
    String getLastTitle() const { return lastTitle; }
    String getLastStatus() const { return lastStatus; }

private:
    String lastTitle, lastStatus;
};
