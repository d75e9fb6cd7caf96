/*
    The model of a Playback Pendra surface: ten faders with a flash button
    each and 32 keys, on pages 1 to 99. It turns the surface's input packets
    into page, fader, flash and key events and shows the page or a fader's
    level on the surface's two-digit display. A fader must be picked up again
    on every page. Comms thread only, with the Pendra lock held.
*/
#pragma once

#include "triggers/PendraModel.h"

#include <array>

class PlaybackPendraModel : public PendraModel
{
public:
    static constexpr int numFaders = 10;
    static constexpr int numKeys = 42; // keys 0 to 29, 40 and 41
    static constexpr int maxPage = 99;

    explicit PlaybackPendraModel (const PendraEndpoint& endpoint);

    void handleInput (const PendraPackets::Input& packet) override;

    void setKeyState (int key, juce::uint8 pressed);
    void setFlashState (int flash, juce::uint8 pressed);

private:
    bool handlePageKeys (const PendraPackets::Input& packet);
    void handleFader (int fader, juce::uint8 value);

    std::array<std::array<juce::uint8, numFaders>, maxPage + 1> faderLevels {};
    std::array<bool, numFaders> pickedUp {};
    std::array<std::array<juce::uint8, numFaders>, maxPage + 1> flashStates {};
    std::array<juce::uint8, numKeys> keyStates {};
    PendraPackets::Input lastInput {};
    bool firstPacketHandled = false;
};
