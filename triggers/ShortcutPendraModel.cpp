#include "triggers/ShortcutPendraModel.h"

#include "events/EventSource.h"
#include "events/PendraEvent.h"

namespace
{
constexpr int pageByte = 6;
constexpr int pageUpBit = 3;
constexpr int pageDownBit = 2;

// Buttons are active low.
juce::uint8 isPressed (const PendraPackets::Input& packet, int byte, int bit)
{
    return ((packet[(std::size_t) byte] >> bit) & 1) == 0 ? 1 : 0;
}

// Keys 0 to 55 run from byte 13 bit 7 down to byte 7 bit 0; 56 to 59 are
// the high bits of byte 6.
juce::uint8 keyPressed (const PendraPackets::Input& packet, int key)
{
    if (key >= 56)
        return isPressed (packet, pageByte, 7 - (key - 56));

    return isPressed (packet, 13 - key / 8, 7 - key % 8);
}
} // namespace

ShortcutPendraModel::ShortcutPendraModel (const PendraEndpoint& target)
    : PendraModel (PendraSurfaceType::shortcut, target)
{
}

void ShortcutPendraModel::handleInput (const PendraPackets::Input& packet)
{
    // A page step ends the packet; it does not become the last one.
    if (handlePageKeys (packet))
        return;

    for (int key = 56; key < numKeys; ++key)
        setKeyState (key, keyPressed (packet, key));

    for (int row = 48; row >= 0; row -= 8)
        for (int key = row; key < row + 8; ++key)
            setKeyState (key, keyPressed (packet, key));

    lastInput = packet;
}

bool ShortcutPendraModel::handlePageKeys (const PendraPackets::Input& packet)
{
    return stepPage (isPressed (packet, pageByte, pageUpBit), isPressed (packet, pageByte, pageDownBit), EventSource::shortcutPendra);
}

void ShortcutPendraModel::setKeyState (int key, juce::uint8 pressed)
{
    if (key < 0 || key >= numKeys)
        return;

    auto& state = keyStates[(std::size_t) page][(std::size_t) key];

    if (pressed == state)
        return;

    state = pressed;

    if (pressed != 0)
    {
        PendraEvent event (EventSource::shortcutPendra, PendraElementType::key);
        event.keys.push_back ({ page, key, 1 });
        raiseEvent (event);
    }
}
