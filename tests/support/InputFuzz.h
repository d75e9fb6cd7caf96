/*
    A seeded mutation driver for the parsers of outside bytes: takes a target's
    seed inputs, mutates them (bit flips, chosen bytes, cuts, inserts, deletes,
    pieces of other seeds, duplicated runs; for structured text also deep
    nesting and very long values) or makes random bytes, hands each
    to the target and counts what it accepted. A crash shows as the process
    dying; a target that finds a broken rule reports it with the bytes. Run for
    a fixed number of inputs by the tests and as long as wanted by bench/InputFuzz.
    Runs on the calling thread.
*/
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

struct FuzzFigures
{
    uint64_t inputs = 0;
    uint64_t accepted = 0;
    uint64_t broken = 0;
};

struct FuzzTarget
{
    std::string name;
    std::vector<FuzzBytes> seeds;
    // Mutations land in the first `hotBytes` bytes three times in four (a header, a first page).
    std::size_t hotBytes = 64;
    // Returns true when the input was accepted; sets why when it broke a rule.
    std::function<bool (const FuzzBytes&, std::string& why)> run;
    // Structured text (show files): some mutations also nest an element
    // thousands of levels deep or stretch a value to megabytes.
    bool nestsAndStretches = false;
    // An input that takes more CPU time than this on the calling thread breaks
    // a rule (it would hold the windows); 0: no limit. CPU time, so a busy
    // machine does not make an input late.
    double cpuSecondsPerInput = 0.0;
};

namespace inputfuzz
{
inline FuzzBytes mutate (std::mt19937& rng, const FuzzTarget& target)
{
    auto pick = [&rng] (std::size_t n) { return n == 0 ? (std::size_t) 0 : (std::size_t) (rng() % n); };
    static const uint8_t chosenBytes[] = { 0x00, 0x01, 0x7f, 0x80, 0xff, '|', ',', ' ', '-', '0', '9', '.', 0x0a };

    if (rng() % 16 == 0 || target.seeds.empty())
    {
        FuzzBytes p (pick (96));
        for (auto& b : p) b = (uint8_t) rng();
        return p;
    }

    auto p = target.seeds[pick (target.seeds.size())];
    auto at = [&] {
        const bool hot = rng() % 4 != 0 && target.hotBytes > 0;
        return pick (hot ? std::min (p.size(), target.hotBytes) : p.size());
    };
    if (target.nestsAndStretches && rng() % 8 == 0)
    {
        const auto where = p.begin() + (std::ptrdiff_t) pick (p.size() + 1);
        if (rng() % 2 == 0)
        {
            static const FuzzBytes open { '<', 'a', '>' };
            FuzzBytes nested;
            for (auto levels = 1000 + pick (99000); levels > 0; --levels)
                nested.insert (nested.end(), open.begin(), open.end());
            p.insert (where, nested.begin(), nested.end());
        }
        else
        {
            p.insert (where, 100000 + pick (2000000), chosenBytes[pick (sizeof chosenBytes)]);
        }
        return p;
    }
    for (int n = 1 + (int) pick (5); n > 0; --n)
    {
        switch (rng() % 8)
        {
            case 0: if (! p.empty()) p[at()] ^= (uint8_t) (1u << (rng() % 8)); break;
            case 1: if (! p.empty()) p[at()] = chosenBytes[pick (sizeof chosenBytes)]; break;
            case 2: if (! p.empty()) p[at()] = (uint8_t) rng(); break;
            case 3: if (! p.empty() && rng() % 4 == 0) p.resize (pick (p.size() + 1)); break;
            case 4: p.insert (p.begin() + (std::ptrdiff_t) std::min (p.size(), at()), 1 + pick (8), (uint8_t) rng()); break;
            case 5:
                if (! p.empty())
                {
                    const auto from = at();
                    p.erase (p.begin() + (std::ptrdiff_t) from, p.begin() + (std::ptrdiff_t) std::min (p.size(), from + 1 + pick (8)));
                }
                break;
            case 6:
            {
                const auto& other = target.seeds[pick (target.seeds.size())];
                if (! other.empty())
                {
                    const auto from = pick (other.size());
                    const auto len = std::min (other.size() - from, 1 + pick (24));
                    p.insert (p.begin() + (std::ptrdiff_t) std::min (p.size(), at()), other.begin() + (std::ptrdiff_t) from,
                              other.begin() + (std::ptrdiff_t) (from + len));
                }
                break;
            }
            default: // a run of bytes repeated
                if (! p.empty() && p.size() < 4096)
                {
                    const auto from = at();
                    const auto len = std::min (p.size() - from, 1 + pick (8));
                    const FuzzBytes run (p.begin() + (std::ptrdiff_t) from, p.begin() + (std::ptrdiff_t) (from + len));
                    for (int k = (int) pick (16); k > 0; --k)
                        p.insert (p.begin() + (std::ptrdiff_t) from, run.begin(), run.end());
                }
                break;
        }
    }
    return p;
}
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// Runs the target on one input and holds it to its time limit.
inline bool runTimed (const FuzzTarget& target, const FuzzBytes& bytes, std::string& why)
{
    const auto start = threadCpuSeconds();
    const bool accepted = target.run (bytes, why);
    const auto spent = threadCpuSeconds() - start;
    if (target.cpuSecondsPerInput > 0.0 && spent > target.cpuSecondsPerInput && why.empty())
        why = "took " + std::to_string (spent) + " s of CPU time, more than the limit of "
              + std::to_string (target.cpuSecondsPerInput) + " s";
    return accepted;
}
} // namespace inputfuzz

// Runs for the given time and at least atLeast inputs, however slow the machine.
inline FuzzFigures fuzzInput (const FuzzTarget& target, uint32_t seed, double seconds,
                              const std::function<void (const FuzzBytes&, const std::string&)>& onBroken,
                              uint64_t atLeast = 0)
{
    std::mt19937 rng (seed);
    FuzzFigures figures;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    do
    {
        const auto bytes = inputfuzz::mutate (rng, target);
        std::string why;
        ++figures.inputs;
        if (inputfuzz::runTimed (target, bytes, why))
            ++figures.accepted;
        if (! why.empty())
        {
            ++figures.broken;
            onBroken (bytes, why);
        }
    } while (figures.inputs % 64 != 0 || figures.inputs < atLeast || std::chrono::steady_clock::now() < end);
    return figures;
}
