// The vendor library is looked for in the program's folder, which every test
// process shares; so the test runs a second copy of this program (a hard link)
// from a folder of its own that holds a real library lacking the driver's calls.
#include "engine/outputs/D2xxLibrary.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

namespace
{
constexpr const char* childVariable = "LUMETRA_DRIVER_ERROR_CHILD";

// Runs in the second copy: the library next to it lacks FT_Write.
void loadTheVendorLibraryAndCheckTheBox()
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    setDialogService (dialogs);
    EXPECT_FALSE (loadD2xxLibrary());
    EXPECT_EQ (getD2xxBackendName(), "libftd2xx");
    ASSERT_EQ (dialogs->count(), 1u);
    const auto box = dialogs->boxes()[0];
    EXPECT_EQ (box.kind, "notice"); // nobody waits for a click at an unattended start
    EXPECT_EQ (box.title, "Driver Error");
    EXPECT_EQ (box.text, "Cannot locate FT_Write in D2XX library. Please reinstall Lumetra.");
    unloadD2xxLibrary();
    setDialogService (nullptr);
}
} // namespace

TEST (D2xxLibrary, aVendorLibraryLackingACallIsReportedWithoutWaiting)
{
    if (juce::SystemStats::getEnvironmentVariable (childVariable, {}).isNotEmpty())
        return loadTheVendorLibraryAndCheckTheBox();

    // Beside the build's programs, so that the hard link stays on one file system.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto folder = program.getParentDirectory().getSiblingFile ("driver-error-tests")
                            .getNonexistentChildFile ("run", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const struct Removal
    {
        juce::File folder;
        ~Removal() { folder.deleteRecursively(); }
    } removal { folder };
    const auto copy = folder.getChildFile (program.getFileName());
    ASSERT_EQ (::link (program.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()), 0);

    Dl_info sqlite {};
    ASSERT_NE (::dladdr ((void*) &sqlite3_libversion, &sqlite), 0);
    ASSERT_TRUE (juce::File (sqlite.dli_fname).copyFileTo (folder.getChildFile ("libftd2xx.so")));

    juce::ChildProcess child;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE (child.start (juce::StringArray { "env", juce::String (childVariable) + "=1", copy.getFullPathName(),
                                                  juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name() }));
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
