/*
    Seeds for the tests that play random sequences: the suite runs a fixed
    set (seconds), and LUMETRA_SEEDS adds more, either a count of seeds taken
    from the clock ("200") or a list to replay ("17,9001"). A failing case
    names its seed and step (SeedTrace), so it can be replayed alone.
    Runs on the calling thread.
*/
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace randomseeds
{
inline std::vector<uint32_t> seeds (std::initializer_list<uint32_t> fixed)
{
    std::vector<uint32_t> all (fixed);
    const char* extra = std::getenv ("LUMETRA_SEEDS");
    if (extra == nullptr || *extra == 0)
        return all;

    const std::string text (extra);
    if (text.find (',') == std::string::npos)
    {
        char* end = nullptr;
        const auto count = std::strtoul (text.c_str(), &end, 10);
        if (end != nullptr && *end == 0)
        {
            std::mt19937 clock ((uint32_t) std::chrono::steady_clock::now().time_since_epoch().count());
            for (unsigned long i = 0; i < count; ++i)
                all.push_back (clock());
            return all;
        }
    }
    all.clear();
    std::stringstream list (text);
    for (std::string item; std::getline (list, item, ',');)
        if (! item.empty())
            all.push_back ((uint32_t) std::strtoul (item.c_str(), nullptr, 10));
    return all;
}

// Names the seed and the step in every failure inside its scope; the test
// sets `step` (and what the step did) as it goes.
struct SeedTrace
{
    explicit SeedTrace (uint32_t s) : seed (s) {}

    std::string where() const
    {
        std::ostringstream o;
        o << "seed " << seed << " (replay: LUMETRA_SEEDS=" << seed << ",), step " << step << ": " << lastStep;
        return o.str();
    }

    uint32_t seed;
    int step = 0;
    std::string lastStep;
};
} // namespace randomseeds
