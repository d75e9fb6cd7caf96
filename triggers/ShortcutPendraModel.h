/*
    The model of a Shortcut Pendra surface: 60 keys on pages 1 to 99. It
    turns the surface's input packets into page and key events and shows the
    page on the surface's two-digit display. Key states are kept per page, so
    a key held across a page step presses again on the new page. Comms thread
    only, with the Pendra lock held.
*/
#pragma once

#include "triggers/PendraModel.h"

#include <array>

class ShortcutPendraModel : public PendraModel
{
public:
    static constexpr int numKeys = 60;
    static constexpr int maxPage = 99;

    explicit ShortcutPendraModel (const PendraEndpoint& endpoint);

    void handleInput (const PendraPackets::Input& packet) override;

    void setKeyState (int key, juce::uint8 pressed);

private:
    bool handlePageKeys (const PendraPackets::Input& packet);

    std::array<std::array<juce::uint8, numKeys>, maxPage + 1> keyStates {};
    PendraPackets::Input lastInput {};
};
