/*
 * Writes a surface event as stored text or as user text, and compares two events for matching. For
 * both texts elementType picks the list to read, and only its first entry is used. Comparison
 * instead goes through all the lists and uses elementType only to tell page changes from the rest.
 */
#include "events/PendraEvent.h"
#include "events/EventSource.h"

#include <algorithm>

PendraEvent::PendraEvent (int surface_, int elementType_)
    : surface (surface_), elementType (elementType_)
{
}

juce::String PendraEvent::toTriggerString() const
{
    juce::String text;
    text << surface << ":" << elementType;

    auto addControl = [&text] (const std::vector<PendraControl>& list)
    {
        // An event whose list is empty keeps the short form, such as "7:1" for a key event without
        // a key.
        if (! list.empty())
            text << ":" << list.front().page << ":" << list.front().index;
    };

    // Page 1, index 10 on surface 8 gives "8:1:1:10" for a key; a page change to 3 gives "8:0:3".
    // An encoder has no page and adds one number.
    switch (elementType)
    {
        case PendraElementType::pageChange: text << ":" << page; break;
        case PendraElementType::key:        addControl (keys); break;
        case PendraElementType::fader:      addControl (faders); break;
        case PendraElementType::flash:      addControl (flashes); break;
        case PendraElementType::encoder:
            if (! encoders.empty())
                text << ":" << encoders.front().number;
            break;
        default: break;
    }

    return text;
}

juce::String PendraEvent::getDescription() const
{
    auto text = EventSource::getName (surface);

    // Keys of the program surface are shown without their page; flashes show theirs only on the
    // playback surface.
    const bool showsKeyPage = surface == EventSource::playbackPendra || surface == EventSource::shortcutPendra;

    if (elementType == PendraElementType::key && ! keys.empty() && showsKeyPage)
        text << " Page " << keys.front().page;
    else if (elementType == PendraElementType::flash && ! flashes.empty() && surface == EventSource::playbackPendra)
        text << " Page " << flashes.front().page;

    switch (elementType)
    {
        case PendraElementType::key:
            // Key indices start at 0 but are shown from 1, so index 10 reads "Key 11". Sliders,
            // flashes and encoders show their stored number unchanged.
            if (! keys.empty())
                text << " Key " << keys.front().index + 1;
            break;
        case PendraElementType::fader:
            if (! faders.empty())
                text << " Slider " << faders.front().index;
            break;
        case PendraElementType::flash:
            if (! flashes.empty())
                text << " Flash " << flashes.front().index;
            break;
        case PendraElementType::encoder:
            if (! encoders.empty())
                text << " Encoder " << encoders.front().number;
            break;
        default: break;
    }

    return text;
}

namespace
{
bool sameControls (const std::vector<PendraControl>& a, const std::vector<PendraControl>& b)
{
    // Passing both ends makes lists of different length unequal and keeps the shorter one from
    // being overrun. As value is left out, a release matches a stored press.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const PendraControl& x, const PendraControl& y)
                       { return x.page == y.page && x.index == y.index; });
}
} // namespace

bool PendraEvent::operator== (const PendraEvent& other) const
{
    // A page change keeps its number in page, not in a list, so it is settled here: "7:0:3" equals
    // "8:0:3".
    if (isPageChange() && other.isPageChange())
        return page == other.page;

    // A page change has no element; without this it would equal every event
    // without one (a default event, an unreadable stored text).
    if (isPageChange() != other.isPageChange())
        return false;

    // A key and a fader with the same page and index differ because they sit in different lists.
    // Two events with no element at all are equal.
    return sameControls (keys, other.keys)
        && sameControls (flashes, other.flashes)
        && sameControls (faders, other.faders)
        && std::equal (encoders.begin(), encoders.end(), other.encoders.begin(), other.encoders.end(),
                       [] (const PendraEncoder& x, const PendraEncoder& y) { return x.number == y.number; });
}
