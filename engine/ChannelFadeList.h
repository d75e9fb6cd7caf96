/*
    A layer's channel fades in the order they were added, in one contiguous
    list, with an index from each coarse channel to its fades, so a new fade
    finds the older fades of its channel without walking the whole list.
    Owned by its layer; used under the engine layer lock.
*/
#pragma once

#include "engine/ChannelFade.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ChannelFadeList
{
public:
    static constexpr int channelCapacity = 4096;

    ChannelFadeList() { newestOfChannel.fill (none); }

    auto begin() { return fades.begin(); }
    auto end() { return fades.end(); }
    auto begin() const { return fades.begin(); }
    auto end() const { return fades.end(); }
    std::size_t size() const { return fades.size(); }
    bool empty() const { return fades.empty(); }

    void add (const ChannelFade& fade)
    {
        const auto index = (int32_t) fades.size();
        fades.push_back (fade);
        olderOfChannel.push_back (none);
        link (index);
    }

    void clear()
    {
        for (const auto& fade : fades)
            if (isIndexed (fade.channel))
                newestOfChannel[(std::size_t) fade.channel] = none;
        fades.clear();
        olderOfChannel.clear();
    }

    // Calls fn (fade) for every fade whose channel equals the given one, newest first.
    template <typename Fn>
    void forEachOfChannel (int channel, Fn&& fn)
    {
        if (! isIndexed (channel))
        {
            for (auto& fade : fades)
                if (fade.channel == channel)
                    fn (fade);
            return;
        }
        for (auto i = newestOfChannel[(std::size_t) channel]; i != none; i = olderOfChannel[(std::size_t) i])
            fn (fades[(std::size_t) i]);
    }

    // Calls visit (fade) for every fade in order; a fade for which it returns
    // false is dropped and the others close up, keeping their order.
    template <typename Visit>
    void visitAndDrop (Visit&& visit)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < fades.size(); ++i)
        {
            if (! visit (fades[i]))
                continue;
            if (kept != i)
                fades[kept] = fades[i];
            ++kept;
        }
        if (kept == fades.size())
            return;
        fades.erase (fades.begin() + (std::ptrdiff_t) kept, fades.end());
        olderOfChannel.assign (kept, none);
        newestOfChannel.fill (none);
        for (std::size_t i = 0; i < kept; ++i)
            link ((int32_t) i);
    }

private:
    static constexpr int32_t none = -1;

    static bool isIndexed (int channel) { return channel >= 0 && channel < channelCapacity; }

    void link (int32_t index)
    {
        const int channel = fades[(std::size_t) index].channel;
        if (! isIndexed (channel))
            return;
        olderOfChannel[(std::size_t) index] = newestOfChannel[(std::size_t) channel];
        newestOfChannel[(std::size_t) channel] = index;
    }

    std::vector<ChannelFade> fades;
    // For each fade, the index of the next older fade of its channel.
    std::vector<int32_t> olderOfChannel;
    std::array<int32_t, channelCapacity> newestOfChannel {};
};
