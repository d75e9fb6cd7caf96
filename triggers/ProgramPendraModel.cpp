/*
 * Steps fixture levels from encoder movements at once and records them later. handleInput moves
 * the attribute index, turns the encoders and reads the keys; turnEncoder writes the new levels
 * into the programmer's layer and notes the attribute positions in pendingAttributes. The timer
 * takes that set, has the programmer record it and redraws the display, which an encoder turn
 * alone does not do. Display and encoders count items through forEachItem, so both agree on which
 * item an index means. The selection holds plain pointers, so forgetFixtures must run before the
 * fixtures are deleted.
 */
#include "triggers/ProgramPendraModel.h"

#include "database/HalvixDatabase.h"
#include "fixtures/FixtureProxy.h"
#include "events/EventSource.h"
#include "triggers/PendraComms.h"
#include "events/PendraEvent.h"
#include "triggers/PendraProgrammerTarget.h"

#include <algorithm>

namespace
{
struct KeyBit
{
    int key;
    int byte;
    int bit;
};

// Where each key sits in the input packet, in the order the keys are read.
constexpr KeyBit keyBits[] = {
    { 33, 6, 7 }, { 59, 6, 6 },
    { 51, 7, 7 }, { 52, 7, 6 }, { 53, 7, 5 }, { 41, 7, 4 }, { 42, 7, 3 }, { 43, 7, 2 }, { 31, 7, 1 }, { 32, 7, 0 },
    { 58, 8, 7 }, { 54, 8, 6 }, { 55, 8, 5 }, { 44, 8, 4 }, { 45, 8, 3 }, { 34, 8, 2 }, { 35, 8, 1 }, { 57, 8, 0 },
    { 39, 9, 7 }, { 40, 9, 6 }, { 46, 9, 5 }, { 47, 9, 4 }, { 48, 9, 3 }, { 49, 9, 2 }, { 50, 9, 1 }, { 56, 9, 0 },
    { 26, 10, 7 }, { 27, 10, 6 }, { 28, 10, 5 }, { 29, 10, 4 }, { 30, 10, 3 }, { 36, 10, 2 }, { 37, 10, 1 }, { 38, 10, 0 },
    { 18, 11, 7 }, { 19, 11, 6 }, { 20, 11, 5 }, { 21, 11, 4 }, { 22, 11, 3 }, { 23, 11, 2 }, { 24, 11, 1 }, { 25, 11, 0 },
    { 15, 12, 7 }, { 16, 12, 1 }, { 17, 12, 0 },
    { 7, 13, 7 }, { 8, 13, 6 }, { 9, 13, 5 }, { 10, 13, 4 }, { 11, 13, 3 }, { 12, 13, 2 }, { 13, 13, 1 }, { 14, 13, 0 },
    { 0, 14, 7 }, { 1, 14, 6 }, { 2, 14, 5 }, { 3, 14, 4 }, { 4, 14, 3 }, { 5, 14, 1 }, { 6, 14, 0 },
};

constexpr int controlByte = 6;
constexpr int attributeBackBit = 5;
constexpr int attributeForwardBit = 4;
constexpr int fineBits[] = { 3, 2, 1 }; // encoders 0, 1 and 2
// This bit is also key 55 in the table above, so holding it makes all encoders fine and raises
// that key's event too.
constexpr int allFineByte = 8;
constexpr int allFineBit = 5;
constexpr int firstEncoderByte = 25;
constexpr int coarseStep = 5;

// Buttons are active low.
bool isPressed (const PendraPackets::Input& packet, int byte, int bit)
{
    return ((packet[(std::size_t) byte] >> bit) & 1) == 0;
}

int clampLevel (int level) { return juce::jlimit (0, 255, level); }

// The display and the encoders see a fixture's attributes as a flat list of
// items: one per plain or stepped channel, red, green and blue of a colour
// mixer, pan, tilt and (with fine channels) pan fine and tilt fine.
struct Item
{
    int position;          // in the fixture's attribute list
    AttributeProxy* attribute;
    int part;              // colour slot, or 0 to 3 for pan, tilt, pan fine, tilt fine
};

constexpr const char* colourNames[] = { "Red: ", "Green: ", "Blue: " };
constexpr const char* positionNames[] = { "Pan: ", "Tilt: ", "Pan Fine: ", "Tilt Fine: " };

// Visits the items in a fixed order. A plain channel, a colour mixer and a pan/tilt with fine
// channels give item 0, items 1 to 3 and items 4 to 7, at positions 0, 1 and 2.
template <typename Visit>
void forEachItem (const FixtureProxy& fixture, Visit visit)
{
    int position = 0;

    for (auto* attribute : fixture.attributes)
    {
        if (dynamic_cast<SimpleProxy*> (attribute) != nullptr || dynamic_cast<EnumProxy*> (attribute) != nullptr)
            visit (Item { position, attribute, 0 });
        else if (dynamic_cast<RgbProxy*> (attribute) != nullptr)
            for (int part = 0; part < 3; ++part)
                visit (Item { position, attribute, part });
        else if (auto* panTilt = dynamic_cast<PanTiltProxy*> (attribute))
            for (int part = 0; part < (panTilt->hasFine ? 4 : 2); ++part)
                visit (Item { position, attribute, part });

        // Counts attributes of other types too, though they give no item, so position stays a
        // valid index into the list.
        ++position;
    }
}

struct ColourLevels
{
    int values[ScriptAttribute::numColours] {};
};

ColourLevels readColours (RgbProxy& rgb, DmxEngineLayer* layer)
{
    ColourLevels levels;
    rgb.getChannelValues (layer, levels.values);
    return levels;
}

std::pair<int, int> readPanTilt (PanTiltProxy& panTilt, DmxEngineLayer* layer, bool fine)
{
    int pan = 0, tilt = 0;
    if (fine)
        panTilt.getPanTiltFine (layer, pan, tilt);
    else
        panTilt.getPanTilt8 (layer, pan, tilt);
    return { pan, tilt };
}

int readLevel (const Item& item, DmxEngineLayer* layer)
{
    if (auto* simple = dynamic_cast<SimpleProxy*> (item.attribute))
        return simple->getValue (layer);
    if (auto* stepped = dynamic_cast<EnumProxy*> (item.attribute))
        return stepped->getValue (layer);
    if (auto* rgb = dynamic_cast<RgbProxy*> (item.attribute))
        return readColours (*rgb, layer).values[item.part];
    if (auto* panTilt = dynamic_cast<PanTiltProxy*> (item.attribute))
    {
        // Parts 2 and 3 are the fine pair, and odd parts are tilt: part 3 reads the fine pair and
        // returns tilt.
        const auto [pan, tilt] = readPanTilt (*panTilt, layer, item.part >= 2);
        return item.part % 2 == 0 ? pan : tilt;
    }
    return 0;
}

juce::String itemText (const Item& item, DmxEngineLayer* layer)
{
    juce::String label;

    if (dynamic_cast<RgbProxy*> (item.attribute) != nullptr)
        label = colourNames[item.part];
    else if (dynamic_cast<PanTiltProxy*> (item.attribute) != nullptr)
        label = positionNames[item.part];
    else
        label = item.attribute->name + ": ";

    return label + juce::String (readLevel (item, layer));
}

// Adds the step to the level each fixture has now, so differing levels keep their distance until
// one reaches a limit: 253 plus 5 stops at 255.
void stepItem (const Item& item, DmxEngineLayer* layer, int step)
{
    if (auto* simple = dynamic_cast<SimpleProxy*> (item.attribute))
        simple->setValue (layer, clampLevel (simple->getValue (layer) + step));
    else if (auto* stepped = dynamic_cast<EnumProxy*> (item.attribute))
        stepped->setValue (layer, clampLevel (stepped->getValue (layer) + step));
    else if (auto* rgb = dynamic_cast<RgbProxy*> (item.attribute))
    {
        // The mixer is written as a whole, so the other colours are read first and written back
        // with the changed one.
        auto levels = readColours (*rgb, layer);
        levels.values[item.part] += step;
        for (auto& value : levels.values)
            value = clampLevel (value);
        rgb->setChannelValues (layer, levels.values);
    }
    else if (auto* panTilt = dynamic_cast<PanTiltProxy*> (item.attribute))
    {
        const bool fine = item.part >= 2;
        // Pan and tilt are also written as a pair. A fine level stops at 0 or 255 and carries
        // nothing into the coarse one.
        auto [pan, tilt] = readPanTilt (*panTilt, layer, fine);
        (item.part % 2 == 0 ? pan : tilt) += step;
        if (fine)
            panTilt->setPanTiltFine (layer, clampLevel (pan), clampLevel (tilt));
        else
            panTilt->setPanTilt8 (layer, clampLevel (pan), clampLevel (tilt));
    }
}
} // namespace

ProgramPendraModel::ProgramPendraModel (const PendraEndpoint& target)
    : PendraModel (PendraSurfaceType::program, target)
{
    page = 1; // the attribute index

    // Any thread may start a timer; without a message loop there is nothing to record into.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (50);
}

ProgramPendraModel::~ProgramPendraModel()
{
    // Stopped here, while the members that timerCallback uses still exist.
    stopTimer();
}

void ProgramPendraModel::handleInput (const PendraPackets::Input& packet)
{
    // Both keys are asked in each packet, before the branch below, where a back step would leave
    // the forward key unasked.
    const bool back = attributeBackKey.pressedNow (isPressed (packet, controlByte, attributeBackBit));
    const bool forward = attributeForwardKey.pressedNow (isPressed (packet, controlByte, attributeForwardBit));
    const int oldIndex = page;

    // The index stops at 0 but has no upper limit here; past the last item the lines are blank and
    // the encoders change nothing.
    if (back && page > 0)
        --page;
    else if (forward)
        ++page;

    if (page != oldIndex)
        updateDisplay();

    const bool allFine = isPressed (packet, allFineByte, allFineBit);

    // A byte of 0 means no movement, 129 and up turns up, 1 to 128 turns down. The amount is not
    // used: each packet gives at most one step per encoder.
    for (int encoder = 0; encoder < numEncoders; ++encoder)
        if (const auto movement = packet[(std::size_t) (firstEncoderByte + encoder)]; movement != 0)
            turnEncoder (encoder, movement > 128, allFine || isPressed (packet, controlByte, fineBits[encoder]));

    for (auto& key : keyBits)
        setKeyState (key.key, isPressed (packet, key.byte, key.bit) ? 1 : 0);

    firstPacketHandled = true;
}

void ProgramPendraModel::setKeyState (int key, juce::uint8 pressed)
{
    if (key < 0 || key >= numKeys)
        return;

    auto& state = keyStates[(std::size_t) key];

    if (firstPacketHandled && state == pressed)
        return;

    state = pressed;

    if (pressed != 0)
    {
        PendraEvent event (EventSource::programPendra, PendraElementType::key);
        event.page = 0;
        event.keys.push_back ({ 0, key, 1 });
        raiseEvent (event);
    }
}

void ProgramPendraModel::turnEncoder (int encoder, bool up, bool fine)
{
    if (programmer == nullptr || selection.empty())
        return;

    const int step = (up ? 1 : -1) * (fine ? 1 : coarseStep);
    // With index 3, encoder 2 changes item 5 of each selected fixture that has so many items.
    const int target = page + encoder;
    auto* layer = programmer->getProgrammerLayer();

    for (auto* fixture : selection)
    {
        int number = 0;

        forEachItem (*fixture, [&] (const Item& item)
        {
            if (number++ != target)
                return;

            stepItem (item, layer, step);
            // A set, so several steps between two timer runs are recorded once per attribute.
            pendingAttributes.insert (item.position);
        });
    }
}

void ProgramPendraModel::updateDisplay()
{
    juce::StringArray lines;
    // All four lines exist from the start, so those without an item go out blank and replace the
    // old text. The fourth is never filled here, as only three encoders have an item to show.
    for (int i = 0; i < numLines; ++i)
        lines.add ({});

    if (programmer != nullptr && ! selection.empty())
    {
        auto* layer = programmer->getProgrammerLayer();
        int number = 0;

        forEachItem (*selection.front(), [&] (const Item& item)
        {
            const int line = number++ - page;
            if (line >= 0 && line < numEncoders)
                lines.set (line, itemText (item, layer));
        });
    }

    setDisplayLines (lines, true);
}

void ProgramPendraModel::setDisplayLines (juce::StringArray lines, bool pad)
{
    while (lines.size() < numLines)
        lines.add ({});

    // Padding only lengthens: "Red: 255" gets 12 spaces, while a longer line passes uncut.
    if (pad)
        for (int i = 0; i < numLines; ++i)
            if (lines[i].length() < lineWidth)
                lines.set (i, lines[i].paddedRight (' ', lineWidth));

    PendraComms::queueDisplayLines (getEndpoint(), lines);
}

void ProgramPendraModel::setProgrammerSelection (PendraProgrammerTarget* newProgrammer,
                                                 const std::vector<FixtureProxy*>& newSelection)
{
    // Compared by pointer and order. An equal hand-in must return here, or it would drop steps not
    // yet recorded and send the index back to 0.
    if (newProgrammer == programmer && newSelection == selection)
        return;

    programmer = newProgrammer;
    selection = newSelection;
    pendingAttributes.clear(); // positions of the old fixtures mean nothing for the new ones
    page = 0;
    updateDisplay();
}

void ProgramPendraModel::forgetFixtures()
{
    if (selection.empty())
        return;

    selection.clear();
    pendingAttributes.clear();
    page = 0;
    updateDisplay();
}

void ProgramPendraModel::timerCallback()
{
    recordPendingAttributes();
}

// Works in three stages: takes the set under the lock, records without it, then locks again to
// redraw. Steps the comms thread makes meanwhile go into the emptied set and wait for the next
// run.
void ProgramPendraModel::recordPendingAttributes()
{
    std::set<int> positions;
    PendraProgrammerTarget* target = nullptr;
    FixtureProxy* fixture = nullptr;

    {
        const ScopedRankedLock sl (PendraComms::getPendraLock());
        positions.swap (pendingAttributes);
        target = programmer;
        fixture = selection.empty() ? nullptr : selection.front();
    }

    if (positions.empty() || target == nullptr || fixture == nullptr)
        return;

    // The programmer and the fixtures change only on this thread, so they stay valid here.
    {
        // One transaction covers all positions and ends with this block, before the editors are
        // refreshed.
        const ScopedTransaction transaction;
        // A position may come from any selected fixture, so one beyond the first fixture's list is
        // skipped.
        for (int position : positions)
            if (position >= 0 && position < (int) fixture->attributes.size())
                target->recordAttributeTweak (fixture->attributes[(std::size_t) position]);
    }

    target->showRecordedLevels();

    const ScopedRankedLock sl (PendraComms::getPendraLock());
    updateDisplay();
}
