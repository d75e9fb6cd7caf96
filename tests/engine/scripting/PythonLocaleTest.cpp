#include "core/ProcessLocale.h"
#include "engine/scripting/PythonEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace
{
std::string currentLocale()
{
    return std::setlocale (LC_ALL, nullptr);
}
} // namespace

// Each test runs in a process of its own, so the interpreter starts here for the first time.
TEST (PythonLocale, startingTheInterpreterLeavesTheProcessLocaleAsItWas)
{
    // An environment asking for another character type than the process has.
    ::setenv ("LC_ALL", "C.UTF-8", 1);
    ASSERT_NE (std::setlocale (LC_ALL, "C"), nullptr);
    const auto before = currentLocale();

    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().getChildFile ("Macros").createDirectory());
    PythonEngine::setProgramFolder (folder.getFile());
    ASSERT_TRUE (PythonEngine::getInstance()->waitUntilIdle());
    EXPECT_EQ (currentLocale(), before);
    PythonEngine::deleteInstance();
    ::unsetenv ("LC_ALL");
}

TEST (PythonLocale, startUpTakesTheCharacterTypeFromTheEnvironmentAndKeepsNumbersPlain)
{
    ::setenv ("LC_ALL", "C.UTF-8", 1);
    std::setlocale (LC_ALL, "C");
    fixProcessLocale();
    EXPECT_EQ (std::string (std::setlocale (LC_CTYPE, nullptr)), "C.UTF-8");
    EXPECT_EQ (std::string (std::setlocale (LC_NUMERIC, nullptr)), "C");

    ::setenv ("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    fixProcessLocale();
    EXPECT_EQ (std::string (std::setlocale (LC_CTYPE, nullptr)), "C");
    ::unsetenv ("LC_ALL");
}
