/*
 * Feeds surface packets to the playback, shortcut and program models and checks what they raise
 * and show. Recording takes the place of a model's way out: events are kept as text and numbers in
 * a list, both for the latest packet alone. A model compares a packet with the state it kept from
 * earlier ones, so the order of packets matters, and an idle packet at the start sets the buttons
 * to released. The last test runs a playback surface through the real comms and a socket instead.
 */
#include "triggers/PendraComms.h"
#include "events/PendraEvent.h"
#include "triggers/PendraObserver.h"
#include "triggers/PlaybackPendraModel.h"
#include "triggers/ProgramPendraModel.h"
#include "triggers/ShortcutPendraModel.h"

#include "support/PendraEventText.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Records what a model raises and shows instead of handing it to the comms.
template <typename Model>
class Recording : public Model
{
public:
    Recording() : Model (PendraEndpoint { "127.0.0.1", 1 }) {}

    void showNumber (int value) override { numbers.push_back (value); }

    // Sends one packet and returns what it raised and showed.
    std::vector<std::string> feed (const PendraPackets::Input& packet)
    {
        // Emptied first, so the results belong to this packet alone; numbers has to be checked
        // before the next feed.
        events.clear();
        numbers.clear();
        Model::handleInput (packet);
        return events;
    }

    // The texts begin with 8 for playback, 9 for shortcut and 7 for program. On the first two the
    // braces start with page and index, so F{1,3,5} is fader 3 on page 1 at level 5; 8:0:2 tells
    // of a step to page 2.
    std::vector<std::string> events;
    std::vector<int> numbers;

protected:
    void raiseEvent (const PendraEvent& event) override { events.push_back (describe (event)); }
};

using Strings = std::vector<std::string>;
using Numbers = std::vector<int>;

// A surface input packet with every button released and every fader at 0.
PendraPackets::Input idle()
{
    PendraPackets::Input p {};
    p[0] = 'P'; p[1] = 'O'; p[2] = 'D'; p[3] = 'D';

    // These are the button bytes of the playback and shortcut models. Byte 14 stays 0, which the
    // program model would read as pressed buttons, so its test sets that byte too.
    for (int byte = 6; byte <= 13; ++byte)
        p[(std::size_t) byte] = 0xff;

    return p;
}

// Buttons are active low: pressing clears the bit.
PendraPackets::Input pressing (std::initializer_list<std::pair<int, juce::uint8>> bits,
                               PendraPackets::Input p = idle())
{
    // A mask may hold several bits. 0xff with mask 0x80 becomes 0x7f, and bits cleared by an
    // earlier pair or in p stay cleared.
    for (auto [byte, mask] : bits)
        p[(std::size_t) byte] &= (juce::uint8) ~mask;

    return p;
}

PendraPackets::Input withFader (int fader, juce::uint8 level, PendraPackets::Input p = idle())
{
    // Faders start at byte 15, so fader 3 is byte 18. With 28 bytes in a packet, fader must be 0
    // to 12.
    p[(std::size_t) (15 + fader)] = level;
    return p;
}

const std::pair<int, juce::uint8> playbackPageUp { 6, 0x80 }, playbackPageDown { 6, 0x40 };
const std::pair<int, juce::uint8> shortcutPageUp { 6, 0x08 }, shortcutPageDown { 6, 0x04 };

// Steps the page up one at a time, releasing the page key in between.
template <typename Model>
void stepUp (Recording<Model>& model, std::pair<int, juce::uint8> pageUp, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        model.feed (pressing ({ pageUp }));
        // Without the release the page key would count as held and the page would move only once.
        // The idle packet also lets go of the other buttons and puts the faders to 0.
        model.feed (idle());
    }
}
} // namespace

TEST (PlaybackPendraModelTest, eachButtonBitRaisesItsKeyOrFlash)
{
    struct Case { int byte; juce::uint8 mask; const char* expected; };
    // The numbers do not simply follow the bits: in byte 9 key 21 is followed by 27 and 28, while
    // 22 is in byte 8. Flash 0 and 1 are the last two bits of byte 8, and flash 2 to 9 run through
    // byte 7.
    const Case cases[] = {
        { 11, 0x80, "8:1:1 k{1,0,1}" },  { 11, 0x01, "8:1:1 k{1,7,1}" },
        { 10, 0x80, "8:1:1 k{1,8,1}" },  { 10, 0x01, "8:1:1 k{1,15,1}" },
        { 9, 0x80, "8:1:1 k{1,16,1}" },  { 9, 0x04, "8:1:1 k{1,21,1}" },
        { 9, 0x02, "8:1:1 k{1,27,1}" },  { 9, 0x01, "8:1:1 k{1,28,1}" },
        { 8, 0x80, "8:1:1 k{1,29,1}" },  { 8, 0x40, "8:1:1 k{1,22,1}" },
        { 8, 0x04, "8:1:1 k{1,26,1}" },  { 6, 0x20, "8:1:1 k{1,40,1}" },
        { 6, 0x10, "8:1:1 k{1,41,1}" },  { 8, 0x02, "8:3:0 f{1,0,1}" },
        { 8, 0x01, "8:3:0 f{1,1,1}" },   { 7, 0x80, "8:3:0 f{1,2,1}" },
        { 7, 0x01, "8:3:0 f{1,9,1}" },
    };

    for (auto& c : cases)
    {
        Recording<PlaybackPendraModel> model;
        EXPECT_EQ (model.feed (idle()), Strings {});
        EXPECT_EQ (model.feed (pressing ({ { c.byte, c.mask } })), Strings { c.expected }) << c.byte << " " << (int) c.mask;
        EXPECT_EQ (model.feed (pressing ({ { c.byte, c.mask } })), Strings {}) << "held";
    }
}

TEST (PlaybackPendraModelTest, aFaderIsPickedUpNearItsStoredLevel)
{
    Recording<PlaybackPendraModel> model;
    model.feed (idle());

    // Far from the stored 0: only the stored level is shown.
    EXPECT_EQ (model.feed (withFader (3, 200)), Strings {});
    EXPECT_EQ (model.numbers, Numbers { 0 });
    // 11 is still too far from the stored 0, while 5 below and 8 further down are near enough.
    EXPECT_EQ (model.feed (withFader (3, 11)), Strings {});
    EXPECT_EQ (model.numbers, Numbers { 0 });

    EXPECT_EQ (model.feed (withFader (3, 5)), Strings { "8:2:0 F{1,3,5}" });
    EXPECT_EQ (model.numbers, Numbers { 1 });

    // Picked up: any move follows.
    EXPECT_EQ (model.feed (withFader (3, 255)), Strings { "8:2:0 F{1,3,255}" });
    EXPECT_EQ (model.numbers, Numbers { 99 });
    EXPECT_EQ (model.feed (withFader (3, 128)), Strings { "8:2:0 F{1,3,128}" });
    // The numbers fit level * 99 / 255 rounded down: 5 gives 1, 128 gives 49 (from 49.69) and 255
    // gives 99.
    EXPECT_EQ (model.numbers, Numbers { 49 });

    // An unchanged byte does nothing.
    EXPECT_EQ (model.feed (withFader (3, 128)), Strings {});
    EXPECT_EQ (model.numbers, Numbers {});

    // A new page stores its own level and must be picked up again.
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp }, withFader (3, 128))), Strings { "8:0:2" });
    EXPECT_EQ (model.numbers, Numbers { 2 });
    EXPECT_EQ (model.feed (withFader (3, 100)), Strings {});
    EXPECT_EQ (model.numbers, Numbers { 0 });
    EXPECT_EQ (model.feed (withFader (3, 8)), Strings { "8:2:0 F{2,3,8}" });

    // Back on page 1 the stored 128 is what the fader must come near.
    EXPECT_EQ (model.feed (pressing ({ playbackPageDown }, withFader (3, 8))), Strings { "8:0:1" });
    EXPECT_EQ (model.feed (withFader (3, 30)), Strings {});
    // 30 is too far from the stored 128: the display shows 49, the number for 128, and no event
    // goes out. 120 differs by 8 and picks the fader up.
    EXPECT_EQ (model.numbers, Numbers { 49 });
    EXPECT_EQ (model.feed (withFader (3, 120)), Strings { "8:2:0 F{1,3,120}" });
}

TEST (PlaybackPendraModelTest, aFlashReleaseRestoresTheStoredFaderLevel)
{
    Recording<PlaybackPendraModel> model;
    model.feed (idle());
    const std::pair<int, juce::uint8> flash2 { 7, 0x80 };

    EXPECT_EQ (model.feed (pressing ({ flash2 })), Strings { "8:3:0 f{1,2,1}" });
    EXPECT_EQ (model.feed (pressing ({ flash2 })), Strings {});
    // The release raises no flash event. It sends the level stored for the fader of the same
    // number, 0 so far.
    EXPECT_EQ (model.feed (idle()), Strings { "8:2:0 F{1,2,0}" });

    model.feed (withFader (2, 6));
    // The packet keeps fader 2 at 6. Built from idle alone, it would also move the fader to 0 and
    // raise an event for that.
    EXPECT_EQ (model.feed (pressing ({ flash2 }, withFader (2, 6))), Strings { "8:3:0 f{1,2,1}" });
    EXPECT_EQ (model.feed (withFader (2, 6)), Strings { "8:2:0 F{1,2,6}" });
}

TEST (PlaybackPendraModelTest, pageLimitsAndAHeldPageKey)
{
    Recording<PlaybackPendraModel> model;
    model.feed (idle());

    // Page down on page 1 changes nothing; the rest of the packet is handled.
    EXPECT_EQ (model.feed (pressing ({ playbackPageDown, { 11, 0x80 } })), Strings { "8:1:1 k{1,0,1}" });
    EXPECT_EQ (model.numbers, Numbers {});
    model.feed (idle());

    // A held page key steps once, on its press; the packets while it is held are handled.
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp })), Strings { "8:0:2" });
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp })), Strings {});
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp, { 11, 0x80 } })), Strings { "8:1:2 k{2,0,1}" });
    model.feed (idle());
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp })), Strings { "8:0:3" });
    model.feed (idle());

    // The page is 3 here, and 96 steps lead to the last one, 99.
    stepUp (model, playbackPageUp, 96);
    EXPECT_EQ (model.page, 99);

    EXPECT_EQ (model.feed (pressing ({ playbackPageUp, { 11, 0x01 } })), Strings { "8:1:99 k{99,7,1}" });
    model.feed (idle());
    // With both page keys pressed, the blocked page up does not hide page down: 99 goes to 98.
    EXPECT_EQ (model.feed (pressing ({ playbackPageUp, playbackPageDown })), Strings { "8:0:98" });
    EXPECT_EQ (model.numbers, Numbers { 98 });
}

TEST (PendraSurfaceModelTest, aKeyHeldAcrossAPageStep)
{
    const std::pair<int, juce::uint8> playbackKey0 { 11, 0x80 }, shortcutKey0 { 13, 0x80 };

    // Playback key states are not per page: no second press.
    Recording<PlaybackPendraModel> playback;
    playback.feed (idle());
    EXPECT_EQ (playback.feed (pressing ({ playbackKey0 })), Strings { "8:1:1 k{1,0,1}" });
    EXPECT_EQ (playback.feed (pressing ({ playbackKey0, playbackPageUp })), Strings { "8:0:2" });
    EXPECT_EQ (playback.feed (pressing ({ playbackKey0 })), Strings {});

    // Shortcut key states are per page: the key presses again on the new page.
    Recording<ShortcutPendraModel> shortcut;
    shortcut.feed (idle());
    EXPECT_EQ (shortcut.feed (pressing ({ shortcutKey0 })), Strings { "9:1:0 k{1,0,1}" });
    EXPECT_EQ (shortcut.feed (pressing ({ shortcutKey0, shortcutPageUp })), Strings { "9:0:2" });
    EXPECT_EQ (shortcut.numbers, Numbers { 2 });
    // The step packet raised the page event alone. Page 2 has key 0 stored as released, so the
    // next packet with the key down counts as a press.
    EXPECT_EQ (shortcut.feed (pressing ({ shortcutKey0 })), Strings { "9:1:0 k{2,0,1}" });
}

TEST (ShortcutPendraModelTest, keyBitsAndPages)
{
    struct Case { int byte; juce::uint8 mask; int key; };
    // In bytes 13 down to 7 a key is (13 - byte) * 8 plus the bit's place from the top: byte 10,
    // mask 0x20 gives 24 + 2 = 26. The upper four bits of byte 6 are keys 56 to 59, with the page
    // keys below them.
    const Case cases[] = {
        { 13, 0x80, 0 }, { 13, 0x01, 7 }, { 12, 0x80, 8 }, { 10, 0x20, 26 }, { 7, 0x80, 48 },
        { 7, 0x01, 55 }, { 6, 0x80, 56 }, { 6, 0x40, 57 }, { 6, 0x20, 58 }, { 6, 0x10, 59 },
    };

    for (auto& c : cases)
    {
        Recording<ShortcutPendraModel> model;
        model.feed (idle());
        const auto expected = "9:1:0 k{1," + std::to_string (c.key) + ",1}";
        EXPECT_EQ (model.feed (pressing ({ { c.byte, c.mask } })), Strings { expected });
        EXPECT_EQ (model.feed (idle()), Strings {}) << "a release raises nothing";
    }

    // Several keys in one packet come in reading order: 56 to 59, then 48 up, ..., 0 up.
    Recording<ShortcutPendraModel> model;
    model.feed (idle());
    EXPECT_EQ (model.feed (pressing ({ { 13, 0x80 }, { 7, 0x80 }, { 6, 0x10 } })),
               (Strings { "9:1:0 k{1,59,1}", "9:1:0 k{1,48,1}", "9:1:0 k{1,0,1}" }));

    model.feed (idle());
    EXPECT_EQ (model.feed (pressing ({ shortcutPageDown })), Strings {});
    model.feed (idle());
    stepUp (model, shortcutPageUp, 98);
    EXPECT_EQ (model.page, 99);
    EXPECT_EQ (model.feed (pressing ({ shortcutPageUp, shortcutPageDown })), Strings { "9:0:98" });
}

TEST (ProgramPendraModelTest, keyBitsRaiseProgramKeysAndTheFirstPacketPressesHeldKeys)
{
    auto programIdle = idle();
    // The program model has buttons in byte 14 too. Left at 0 they would count as pressed on the
    // first packet.
    programIdle[14] = 0xff;

    struct Case { int byte; juce::uint8 mask; int key; };
    const Case cases[] = {
        { 6, 0x80, 33 }, { 6, 0x40, 59 }, { 7, 0x80, 51 }, { 7, 0x01, 32 }, { 8, 0x20, 55 }, { 8, 0x01, 57 },
        { 9, 0x01, 56 }, { 10, 0x04, 36 }, { 11, 0x80, 18 }, { 12, 0x80, 15 }, { 12, 0x02, 16 }, { 12, 0x01, 17 },
        { 13, 0x80, 7 }, { 13, 0x01, 14 }, { 14, 0x80, 0 }, { 14, 0x08, 4 }, { 14, 0x02, 5 }, { 14, 0x01, 6 },
    };

    for (auto& c : cases)
    {
        Recording<ProgramPendraModel> model;
        model.feed (programIdle);
        const auto expected = "7:1:0 k{0," + std::to_string (c.key) + ",1}";
        EXPECT_EQ (model.feed (pressing ({ { c.byte, c.mask } }, programIdle)), Strings { expected }) << c.key;
        EXPECT_EQ (model.feed (pressing ({ { c.byte, c.mask } }, programIdle)), Strings {}) << "held";
        EXPECT_EQ (model.feed (programIdle), Strings {}) << "a release raises nothing";
    }

    // On a new model's first packet every pressed key raises, in reading order;
    // the attribute, fine and unused bits raise nothing.
    Recording<ProgramPendraModel> model;
    // The pairs name byte 14 first, yet key 33 from byte 6 is raised ahead of key 0. Masks 0x3e
    // and 0x7c press ten more bits that must stay silent.
    EXPECT_EQ (model.feed (pressing ({ { 14, 0x80 }, { 6, 0x80 }, { 6, 0x3e }, { 12, 0x7c } }, programIdle)),
               (Strings { "7:1:0 k{0,33,1}", "7:1:0 k{0,0,1}" }));
}

namespace
{
constexpr int timeoutMs = 5000;

class EventList : public PendraObserver
{
public:
    void pendraEventReceived (const PendraEvent& event) override // comms thread, Pendra lock held
    {
        events.push_back (describe (event));
        // Set after the push, since waitForCount looks only at this atomic and not at the list.
        count = (int) events.size();
    }

    bool waitForCount (int wanted) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

        while (count < wanted)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (1);
        }

        return true;
    }

    Strings events;
    std::atomic<int> count { 0 };
};

std::vector<juce::uint8> receiveFrom (juce::DatagramSocket& socket)
{
    // 1 means data is ready; a time-out and an error both end in an empty vector, which no
    // expected packet equals.
    if (socket.waitUntilReady (true, timeoutMs) != 1)
        return {};

    std::vector<juce::uint8> bytes (2000);
    juce::String sender;
    int senderPort = 0;
    const int size = socket.read (bytes.data(), (int) bytes.size(), false, sender, senderPort);
    // read gives a negative size on failure; cast to size_t without the clamp, it would ask for a
    // huge vector.
    bytes.resize ((std::size_t) std::max (0, size));
    return bytes;
}

void sendTo (juce::DatagramSocket& socket, int port, const juce::uint8* data, std::size_t size)
{
    socket.write ("127.0.0.1", port, data, (int) size);
}
} // namespace

// Through the real comms: a Playback surface on 127.0.0.1 answers, pages up
// and presses a key; its default model shows the page and raises the events.
TEST (PendraSurfaceModelCommsTest, aPlaybackSurfaceGetsItsDefaultModel)
{
    juce::DatagramSocket surface (false);
    surface.setEnablePortReuse (false); // the port is ours alone while the test runs
    ASSERT_TRUE (surface.bindToPort (0, "127.0.0.1"));
    PendraComms::setSettings ({ "127.0.0.1", 0, 0, "127.0.0.1", surface.getBoundPort() });

    EventList observer;
    auto* comms = PendraComms::getInstance();
    comms->addObserver (&observer);

    const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;
    while (! comms->isConnected() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    ASSERT_TRUE (comms->isConnected());

    const juce::uint8 reply[28] = { 'B', 'S', 'P', 'R', 0, 0, 0, 0, 0, 0, 0x00, 0x07 };
    sendTo (surface, comms->getBoundReplyPort(), reply, sizeof (reply));
    // Waiting for page number 1 makes sure the model exists, as input sent earlier would be
    // dropped. It is also the first datagram to arrive: connecting alone sends no poll.
    EXPECT_EQ (receiveFrom (surface), PendraPackets::makeNumber (1));

    // Idle, then page up held, then key 0 pressed with the page key released.
    const auto idlePacket = idle();
    sendTo (surface, comms->getBoundSurfacePort(), idlePacket.data(), idlePacket.size());
    const auto pageUp = pressing ({ playbackPageUp });
    sendTo (surface, comms->getBoundSurfacePort(), pageUp.data(), pageUp.size());
    EXPECT_EQ (receiveFrom (surface), PendraPackets::makeNumber (2));

    const auto key0 = pressing ({ { 11, 0x80 } });
    sendTo (surface, comms->getBoundSurfacePort(), key0.data(), key0.size());

    EXPECT_TRUE (observer.waitForCount (2));
    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        EXPECT_EQ (observer.events, (Strings { "8:0:2", "8:1:2 k{2,0,1}" }));
    }

    // The observer is a local and must be taken out before it is destroyed; the settings are reset
    // last, when no comms use them.
    comms->removeObserver (&observer);
    PendraComms::deleteInstance();
    PendraComms::setSettings ({});
}
