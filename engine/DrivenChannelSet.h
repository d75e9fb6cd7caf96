/*
    The ascending set of absolute channels a layer writes, kept as a bit set of
    4096 channels so that adding, testing and walking it never allocate.
    Owned by its layer; used under the engine layer lock.
*/
#pragma once

#include <array>
#include <bit>
#include <cstdint>

class DrivenChannelSet
{
public:
    static constexpr int capacity = 4096;

    void add (int channel)
    {
        if (channel >= 0 && channel < capacity)
            words[(size_t) channel >> 6] |= uint64_t { 1 } << (channel & 63);
    }

    void remove (int channel)
    {
        if (channel >= 0 && channel < capacity)
            words[(size_t) channel >> 6] &= ~(uint64_t { 1 } << (channel & 63));
    }

    bool contains (int channel) const
    {
        return channel >= 0 && channel < capacity
            && (words[(size_t) channel >> 6] >> (channel & 63) & 1) != 0;
    }

    void clear() { words.fill (0); }

    bool isEmpty() const
    {
        for (auto w : words)
            if (w != 0)
                return false;
        return true;
    }

    int size() const
    {
        int n = 0;
        for (auto w : words)
            n += std::popcount (w);
        return n;
    }

    // Calls fn (channel) for every channel in ascending order.
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (size_t i = 0; i < words.size(); ++i)
            for (auto w = words[i]; w != 0; w &= w - 1)
                fn ((int) (i * 64 + (size_t) std::countr_zero (w)));
    }

private:
    std::array<uint64_t, capacity / 64> words {};
};
