/*
 * Turns each input packet of a playback surface into events by comparing it with what earlier
 * packets left behind. handleInput asks for a page step first, and only without one goes on to the
 * faders, the flash buttons and the keys, storing the packet last because handleFader compares
 * with the one before. Fader levels and flash states are kept per page, key states once for all
 * pages.
 */
#include "triggers/PlaybackPendraModel.h"

#include "events/EventSource.h"
#include "events/PendraEvent.h"

#include <cstdlib>

namespace
{
struct ButtonBit
{
    int number;
    int byte;
    int bit;
};

// Where each flash button sits in the input packet, flashes 0 to 9 in order.
constexpr ButtonBit flashBits[] = {
    { 0, 8, 1 }, { 1, 8, 0 }, { 2, 7, 7 }, { 3, 7, 6 }, { 4, 7, 5 },
    { 5, 7, 4 }, { 6, 7, 3 }, { 7, 7, 2 }, { 8, 7, 1 }, { 9, 7, 0 },
};

// Where each key sits, in the order the keys are read.
constexpr ButtonBit keyBits[] = {
    { 29, 8, 7 }, { 22, 8, 6 }, { 23, 8, 5 }, { 24, 8, 4 }, { 25, 8, 3 }, { 26, 8, 2 },
    { 16, 9, 7 }, { 17, 9, 6 }, { 18, 9, 5 }, { 19, 9, 4 }, { 20, 9, 3 }, { 21, 9, 2 }, { 27, 9, 1 }, { 28, 9, 0 },
    { 8, 10, 7 }, { 9, 10, 6 }, { 10, 10, 5 }, { 11, 10, 4 }, { 12, 10, 3 }, { 13, 10, 2 }, { 14, 10, 1 }, { 15, 10, 0 },
    { 0, 11, 7 }, { 1, 11, 6 }, { 2, 11, 5 }, { 3, 11, 4 }, { 4, 11, 3 }, { 5, 11, 2 }, { 6, 11, 1 }, { 7, 11, 0 },
    { 40, 6, 5 }, { 41, 6, 4 },
};

constexpr int pageByte = 6;
constexpr int pageUpBit = 7;
constexpr int pageDownBit = 6;
constexpr int firstFaderByte = 15;
// A fader takes over within 10 steps of the stored level: with 100 stored, 110 takes over and 111
// does not.
constexpr int pickUpDistance = 10;

// Buttons are active low.
juce::uint8 isPressed (const PendraPackets::Input& packet, int byte, int bit)
{
    return ((packet[(std::size_t) byte] >> bit) & 1) == 0 ? 1 : 0;
}

// Scales 0..255 to the two digits of the display, rounding down: 255 gives 99 and 128 gives 49.
int levelToNumber (int level) { return level * 99 / 255; }
} // namespace

PlaybackPendraModel::PlaybackPendraModel (const PendraEndpoint& target)
    : PendraModel (PendraSurfaceType::playback, target)
{
}

void PlaybackPendraModel::handleInput (const PendraPackets::Input& packet)
{
    // A page step ends the packet; it does not become the last one.
    if (handlePageKeys (packet))
        return;

    for (int fader = 0; fader < numFaders; ++fader)
        handleFader (fader, packet[(std::size_t) (firstFaderByte + fader)]);

    // Flashes come after the faders, so a release sends the level this same packet may just have
    // set.
    for (auto& flash : flashBits)
        setFlashState (flash.number, isPressed (packet, flash.byte, flash.bit));

    for (auto& key : keyBits)
        setKeyState (key.number, isPressed (packet, key.byte, key.bit));

    lastInput = packet;
    firstPacketHandled = true;
}

bool PlaybackPendraModel::handlePageKeys (const PendraPackets::Input& packet)
{
    if (! stepPage (isPressed (packet, pageByte, pageUpBit), isPressed (packet, pageByte, pageDownBit), EventSource::playbackPendra))
        return false;
    // The faders stand where the old page left them, so each must come near the new page's stored
    // level before it may change it.
    pickedUp.fill (false);
    return true;
}

void PlaybackPendraModel::handleFader (int fader, juce::uint8 value)
{
    auto& stored = faderLevels[(std::size_t) page][(std::size_t) fader];

    // lastInput still holds the packet before this one. It starts as zeros, so a fader resting at
    // 0 counts as unmoved in the first packet.
    if (value == lastInput[(std::size_t) (firstFaderByte + fader)] || value == stored)
        return;

    // Until the fader reaches the stored level, the display shows that level.
    if (! pickedUp[(std::size_t) fader] && std::abs ((int) value - (int) stored) > pickUpDistance)
    {
        showNumber (levelToNumber (stored));
        return;
    }

    pickedUp[(std::size_t) fader] = true;
    stored = value;

    PendraEvent event (EventSource::playbackPendra, PendraElementType::fader);
    event.faders.push_back ({ page, fader, value });
    raiseEvent (event);
    showNumber (levelToNumber (value));
}

void PlaybackPendraModel::setKeyState (int key, juce::uint8 pressed)
{
    if (key < 0 || key >= numKeys)
        return;

    auto& state = keyStates[(std::size_t) key];

    // Keys keep one state for all pages, so a key held across a page step does not press again.
    if (firstPacketHandled && pressed == state)
        return;

    state = pressed;

    if (pressed != 0)
    {
        PendraEvent event (EventSource::playbackPendra, PendraElementType::key);
        event.page = page;
        event.keys.push_back ({ page, key, 1 });
        raiseEvent (event);
    }
}

void PlaybackPendraModel::setFlashState (int flash, juce::uint8 pressed)
{
    if (flash < 0 || flash >= numFaders)
        return;

    // The state belongs to the page: a flash held while stepping from page 1 to 2 presses again on
    // page 2.
    auto& state = flashStates[(std::size_t) page][(std::size_t) flash];

    if (pressed == state)
        return;

    state = pressed;

    // A release hands the fader its own level back.
    if (pressed != 0)
    {
        PendraEvent event (EventSource::playbackPendra, PendraElementType::flash);
        event.flashes.push_back ({ page, flash, 1 });
        raiseEvent (event);
    }
    else
    {
        PendraEvent event (EventSource::playbackPendra, PendraElementType::fader);
        event.faders.push_back ({ page, flash, faderLevels[(std::size_t) page][(std::size_t) flash] });
        raiseEvent (event);
    }
}
