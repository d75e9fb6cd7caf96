// Longer runs of the OSC packet parser's fuzz driver (the tests run it for two
// seconds): OscParserFuzz [seconds [seed]]. Prints the packets tried and
// accepted; a packet that breaks the parser's rules is printed in hex and
// makes the exit status 1; a crash ends the program.
#include "tests/triggers/OscPacketFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

bool isPlayerBuild() { return false; }

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const auto seed = argc > 2 ? (uint32_t) std::strtoul (argv[2], nullptr, 10) : (uint32_t) std::time (nullptr);
    std::printf ("Fuzzing the OSC packet parser for %.0f s, seed %u\n", seconds, seed);

    const auto figures = fuzzOscPacketParser (seed, seconds, [] (const std::vector<uint8_t>& bytes, const std::string& why) {
        std::printf ("BROKEN: %s:", why.c_str());
        for (auto b : bytes)
            std::printf (" %02x", b);
        std::printf ("\n");
    });

    std::printf ("  packets tried    %12llu (%.0f a second)\n", (unsigned long long) figures.packets, (double) figures.packets / seconds);
    std::printf ("  packets accepted %12llu\n", (unsigned long long) figures.accepted);
    std::printf ("  rules broken     %12llu\n", (unsigned long long) figures.broken);
    return figures.broken == 0 ? 0 : 1;
}
