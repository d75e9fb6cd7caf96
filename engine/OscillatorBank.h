/*
    A layer's effect oscillators, one per absolute channel, in one contiguous
    list walked in ascending channel order, with a slot per channel for
    finding one at once. Pointers handed out last until the next change.
    Owned by its layer; used under the engine layer lock.
*/
#pragma once

#include "engine/EffectOscillator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class OscillatorBank
{
public:
    static constexpr int channelCapacity = 4096;

    OscillatorBank() { slotOfChannel.fill (none); }

    EffectOscillator* find (int channel)
    {
        if (! isInRange (channel) || slotOfChannel[(std::size_t) channel] == none)
            return nullptr;
        return &entries[(std::size_t) slotOfChannel[(std::size_t) channel]].oscillator;
    }

    const EffectOscillator* find (int channel) const { return const_cast<OscillatorBank*> (this)->find (channel); }

    // The channel's oscillator, first created with the waveform when it has none
    // (the channel must be in range).
    EffectOscillator& findOrCreate (int channel, int waveform, bool& created)
    {
        auto* existing = find (channel);
        created = existing == nullptr;
        if (existing != nullptr)
            return *existing;
        append (channel, EffectOscillator (waveform));
        return entries.back().oscillator;
    }

    // The oscillator becomes the channel's, replacing any it had.
    void set (int channel, const EffectOscillator& oscillator)
    {
        if (! isInRange (channel))
            return;
        if (auto* existing = find (channel))
            *existing = oscillator;
        else
            append (channel, oscillator);
    }

    void clear()
    {
        for (const auto& e : entries)
            slotOfChannel[(std::size_t) e.channel] = none;
        entries.clear();
        sorted = true;
    }

    bool empty() const { return entries.empty(); }
    int size() const { return (int) entries.size(); }

    // Calls fn (channel, oscillator) for every oscillator in ascending channel order.
    template <typename Fn>
    void forEach (Fn&& fn)
    {
        sortByChannel();
        for (auto& e : entries)
            fn (e.channel, e.oscillator);
    }

    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        sortByChannel();
        for (const auto& e : entries)
            fn (e.channel, e.oscillator);
    }

private:
    static constexpr int32_t none = -1;

    struct Entry
    {
        int32_t channel;
        EffectOscillator oscillator;
    };

    static bool isInRange (int channel) { return channel >= 0 && channel < channelCapacity; }

    void append (int channel, const EffectOscillator& oscillator)
    {
        if (! entries.empty() && entries.back().channel > channel)
            sorted = false;
        slotOfChannel[(std::size_t) channel] = (int32_t) entries.size();
        entries.push_back ({ channel, oscillator });
    }

    // Channels added out of order are put in order before the next walk.
    void sortByChannel() const
    {
        if (sorted)
            return;
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.channel < b.channel; });
        for (std::size_t i = 0; i < entries.size(); ++i)
            slotOfChannel[(std::size_t) entries[i].channel] = (int32_t) i;
        sorted = true;
    }

    mutable std::vector<Entry> entries;
    mutable std::array<int32_t, channelCapacity> slotOfChannel {};
    mutable bool sorted = true;
};
