// Every test process gets its own temporary HOME, so no test reads or writes
// the user's settings, and parallel test processes never share one; and its own
// runtime folder, as a desktop session gives one, so nothing reaches the user's.
#include "core/ModalLoops.h"
#include "engine/DmxEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The player's test program is built with LUMETRA_PLAYER, as the player is.
#ifdef LUMETRA_PLAYER
bool isPlayerBuild() { return true; }
#else
bool isPlayerBuild() { return false; }
#endif

namespace
{
// A quit that a test made, and that went ahead, ends with the test: the next one starts
// with no quit pending, as a fresh program does.
struct QuitEndsWithTheTest final : ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override
    {
        quitDecided (false); // what waited for a refusal is dropped
        quitDecided (true);  // and the quit ends with nothing to run
    }
};
} // namespace

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/lumetra-test-home-XXXXXX";
    const char* home = ::mkdtemp (pattern);
    if (home != nullptr)
    {
        ::setenv ("HOME", home, 1);
        const auto runtime = std::string (home) + "/run";
        if (::mkdir (runtime.c_str(), 0700) == 0)
            ::setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new QuitEndsWithTheTest);
    const int result = RUN_ALL_TESTS();

    // A test that reached the shared engine started its frame thread; it is
    // stopped here, as the program does at quit, before the process's static
    // locks that it uses are destroyed.
    DmxEngine::deleteInstance();

    if (home != nullptr)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
