/*
 * Drives the Python engine through its whole life: start-up, the two phases of a script, refused
 * paths, errors, time-outs, and saving and restoring the current script. A query loads a script
 * and lets it declare parameters until it calls QueryParamsComplete; a run then executes the same
 * file with values, and declares again if that call never came. Scripts report through the
 * console, so most tests compare the lines logged since a mark. The macro below must precede
 * Python.h, which in turn belongs before the standard headers because it may define macros that
 * affect them.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "ScriptRig.h"

#include <cstdio>
#include <future>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
// Declares five parameters, the title included, and in phase two prints the flag and the other
// four values on one line. Tests rely on the order title, Speed, Count, Tint, Mode, since values
// are passed by position.
const char* declaringScript = R"PY(
import DmxApi
if DmxApi.QueryParams():
    DmxApi.HalvixWrite('phase one ' + type(DmxApi.QueryParams()).__name__ + ' ' + repr(DmxApi.QueryParams()))
    DmxApi.AddTitle('Heading')
    DmxApi.AddParam('Speed', 's', 0.1, 10.0, 2.5, True)
    DmxApi.AddIntParam('Count', '', 1, 8, 3)
    DmxApi.AddColourParam('Tint', 10, 20, 30)
    DmxApi.AddSwitch3('Mode', 'One', 'Two', 'Three', 1)
    DmxApi.QueryParamsComplete()
else:
    DmxApi.HalvixWrite('phase two %r %g %d %d %d:%d:%d' % (DmxApi.QueryParams(),
        DmxApi.GetParamVal('Speed'), DmxApi.GetIntParamVal('Count'), DmxApi.GetSwitchVal('Mode'),
        DmxApi.GetColourParamRed('Tint'), DmxApi.GetColourParamGreen('Tint'), DmxApi.GetColourParamBlue('Tint')))
)PY";

// Takes what the process writes on its standard error (file descriptor 2) while it exists.
class StderrCapture
{
public:
    // Redirects the descriptor itself, so that output from the interpreter's C code is caught as
    // well as that of C++ streams.
    StderrCapture()
    {
        // Text buffered before the capture must leave now, or it would land in the file and be
        // blamed on the code under test.
        std::cerr.flush();
        std::fflush (stderr);
        // Keeps a duplicate of the real standard error, which is needed to put it back later.
        saved = ::dup (2);
        ::dup2 (::fileno (file), 2);
    }

    ~StderrCapture() { restore(); std::fclose (file); }

    // Ends the capture: what is written after this call goes to the real standard error again.
    std::string text()
    {
        restore();
        std::string bytes;
        // Writes through descriptor 2 moved the offset it shares with the file, so reading has to
        // start over from the beginning.
        std::rewind (file);
        // The variable is an int because a char could not tell EOF from a byte of 255.
        for (int c; (c = std::fgetc (file)) != EOF;)
            bytes += (char) c;
        return bytes;
    }

private:
    // Runs from text() and again from the destructor; the -1 in saved makes the second call do
    // nothing, so the descriptor is not closed twice.
    void restore()
    {
        if (saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, so that buffered text counts as
        // captured.
        std::cerr.flush();
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        saved = -1;
    }

    // Opened before the constructor's body runs, which needs its descriptor; a temporary file of
    // this kind is deleted when it is closed.
    std::FILE* file = std::tmpfile();
    int saved = -1;
};
} // namespace

TEST_F (ScriptingTest, startsWithTheMacrosFolderOnTheModulePathAndRunsTheStartupScript)
{
    // The data folder and the module path are both checked against absolute paths, in the order
    // Macros, then Macros/Python.
    const auto folder = programFolder().getFullPathName();
    EXPECT_EQ (engine().getDataFolder(), folder + "/Macros");
    EXPECT_TRUE (console().contains ("[Python engine] Started!"));
    EXPECT_TRUE (console().contains ("[Python engine] startup ran ['" + folder + "/Macros', '" + folder
                                     + "/Macros/Python']"));
    // The console streams live outside the scripts' main namespace.
    EXPECT_EQ (query ("Names.py", "import DmxApi\nDmxApi.HalvixWrite(repr('ConsoleStream' in globals()))\n"),
               juce::StringArray { "[Python engine] False" });
}

TEST_F (ScriptingTest, phaseOneDeclaresTheParametersAndPhaseTwoReadsTheirValues)
{
    const auto lines = query ("Declare.py", declaringScript);
    EXPECT_EQ (lines, juce::StringArray { "[Python engine] phase one bool True" });
    EXPECT_FALSE (engine().isQueryingParams());

    auto& params = engine().getParams();
    ASSERT_EQ (params.size(), 5u);
    // The title is a parameter too and takes index 0, so the first value of a run belongs to it.
    EXPECT_NE (dynamic_cast<PythonParamTitle*> (params[0]), nullptr);
    auto* speed = dynamic_cast<PythonParamFloat*> (params[1]);
    ASSERT_NE (speed, nullptr);
    EXPECT_EQ (speed->name, "Speed");
    EXPECT_EQ (speed->suffix, "s");
    EXPECT_FLOAT_EQ (speed->minValue, 0.1f);
    EXPECT_FLOAT_EQ (speed->value, 2.5f);
    EXPECT_TRUE (speed->logarithmic);
    auto* mode = dynamic_cast<PythonParamEnum*> (params[4]);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->labels, (juce::StringArray { "One", "Two", "Three" }));
    EXPECT_EQ (mode->selectedIndex, 1);
    EXPECT_EQ (params[3]->getValueAsString(), "10:20:30");

    // Values beyond the last parameter are ignored.
    EXPECT_EQ (run ({ "", "7.5", "6", "1:2:3", "2", "extra" }),
               juce::StringArray { "[Python engine] phase two False 7.5 6 2 1:2:3" });
    // Parameters beyond the last value keep theirs.
    EXPECT_EQ (run ({ "", "0.5" }), juce::StringArray { "[Python engine] phase two False 0.5 6 2 1:2:3" });
}

TEST_F (ScriptingTest, lookupsMatchNameAndKindAndLogWhatTheyDoNotFind)
{
    query ("Lookups.py", R"PY(
import DmxApi
if DmxApi.QueryParams():
    DmxApi.AddIntParam('Speed', '', 0, 10, 4)
    DmxApi.AddParam('Speed', '', 0.0, 1.0, 0.25, False)
    DmxApi.QueryParamsComplete()
else:
    DmxApi.HalvixWrite('%d %g %d %g %d' % (DmxApi.GetIntParamVal('Speed'), DmxApi.GetParamVal('Speed'),
        DmxApi.GetIntParamVal('Size'), DmxApi.GetParamVal('speed'), DmxApi.GetSwitchVal('Speed')))
)PY");
    // The integer and the float named Speed exist side by side, and each getter finds the one of
    // its own kind. Names are case-sensitive, a failed lookup gives 0, and a failed GetIntParamVal
    // is logged under the name GetParamVal. The errors come first because the arguments are
    // evaluated before HalvixWrite is called.
    EXPECT_EQ (run(), (juce::StringArray {
        "[Python engine] Python error in /Test/Lookups.py (GetParamVal call) 'Size' not recognised",
        "[Python engine] Python error in /Test/Lookups.py (GetParamVal call) 'speed' not recognised",
        "[Python engine] Python error in /Test/Lookups.py (GetSwitchVal call) 'Speed' not recognised",
        "[Python engine] 4 0.25 0 0 0" }));
}

TEST_F (ScriptingTest, aScriptThatNeverCompletesItsQueryLeavesTheFlagSet)
{
    query ("NoComplete.py", "import DmxApi\nif DmxApi.QueryParams():\n    DmxApi.AddTitle('T')\n");
    EXPECT_TRUE (engine().isQueryingParams());
    // A run while the flag is set declares again.
    run();
    // One title from the query and one from the run: a run does not empty the list before the
    // script declares again.
    EXPECT_EQ (engine().getParams().size(), 2u);
}

TEST_F (ScriptingTest, scriptNamesOutsideTheMacrosFolderAreRefused)
{
    auto outside = programFolder().getChildFile ("Outside.py");
    outside.replaceWithText ("import DmxApi\nDmxApi.HalvixWrite('outside ran')\n");
    // The data folder ends without a slash, so the name Outside.py simply appended to it would
    // give MacrosOutside.py beside the folder. The file exists so that such a mistake would run it
    // and show up in the log.
    programFolder().getChildFile ("MacrosOutside.py").replaceWithText (outside.loadFileAsString());
    macros().getChildFile ("Test").createDirectory();
    // The link lies inside the folder but its target does not, so the check has to follow links.
    auto link = macros().getChildFile ("Test/Link.py");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    const juce::String names[] = { "/../Outside.py", "/Test/../../Outside.py", "Outside.py",
                                   outside.getFullPathName(), "/Test/Link.py", "\\..\\Outside.py" };
    for (auto& name : names)
    {
        // A valid script is loaded before each refused name. If the refusal left it in place, the
        // run below would log 'inside ran' again and the comparison would fail.
        query ("Inside.py", "import DmxApi\nDmxApi.HalvixWrite('inside ran')\n");
        ASSERT_EQ (engine().getParams().size(), 0u);
        // Marked after the valid script has logged its line, so that only the refusal and the run
        // that follows are compared.
        const int mark = console().mark();
        engine().queryScriptParams (1, name, 0, channels.layer());
        run();
        EXPECT_EQ (console().linesSince (mark),
                   juce::StringArray { "[Python engine] Script refused, it is not inside the Macros folder: " + name })
            << name;
        EXPECT_FALSE (engine().isQueryingParams());
    }
}

TEST_F (ScriptingTest, aRaisingScriptLogsItsTracebackAndLeavesTheEngineUsable)
{
    const auto lines = query ("Raises.py", "import DmxApi\nDmxApi.AddTitle('Before')\nraise ValueError('broken effect')\n");
    ASSERT_GE (lines.size(), 3);
    // The traceback is logged line by line, each with the engine's prefix; the frames in between
    // are not compared because they contain paths.
    EXPECT_EQ (lines[0], "[Python engine] Traceback (most recent call last):");
    EXPECT_TRUE (lines.contains ("[Python engine] ValueError: broken effect"));
    EXPECT_EQ (engine().getParams().size(), 1u); // what it did before the error stays

    EXPECT_EQ (query ("After.py", "import DmxApi\nDmxApi.HalvixWrite('after')\n"),
               juce::StringArray { "[Python engine] after" });
}

TEST_F (ScriptingTest, aScriptThatNeverReturnsIsInterruptedAfterTheTimeOut)
{
    // Shortened so that the endless loop is cut off quickly, and raised again before the next
    // script so that it has ample time.
    engine().setRunTimeoutMs (300);
    const auto lines = query ("Forever.py", "import DmxApi\nDmxApi.AddTitle('T')\nwhile True:\n    pass\n");
    engine().setRunTimeoutMs (2000);

    EXPECT_FALSE (engine().isBusy());
    EXPECT_TRUE (lines.contains ("[Python engine] A script did not finish within 300 ms and is being stopped"));
    // The interruption reaches the script as a Python exception, which ends the loop and is logged
    // like any other error.
    EXPECT_TRUE (lines.contains ("[Python engine] TimeoutError"));
    EXPECT_EQ (query ("After.py", "import DmxApi\nDmxApi.HalvixWrite('after')\n"),
               juce::StringArray { "[Python engine] after" });
}

TEST_F (ScriptingTest, anIdleEngineLeavesTheInterpreterLockFreeForAnInterrupt)
{
    // An interrupt takes the interpreter lock; a time-out that fires just as a
    // script ends finds the engine idle and must still get it.
    query ("Quick.py", "import DmxApi\nDmxApi.AddTitle('T')\n");
    ASSERT_FALSE (engine().isBusy());

    // Shared with the thread because the thread is detached: if the lock is never released, it
    // outlives this test and must not refer to its local variables.
    auto taken = std::make_shared<std::promise<void>>();
    auto result = taken->get_future();
    std::thread ([taken]
    {
        const auto gil = PyGILState_Ensure();
        PyGILState_Release (gil);
        taken->set_value();
    }).detach();
    // A bounded wait turns a lock that is still held into a failed test; joining the thread would
    // hang the whole program.
    EXPECT_EQ (result.wait_for (std::chrono::seconds (5)), std::future_status::ready);
}

TEST_F (ScriptingTest, clearingForgetsTheScriptAndRestoringQueriesTheSavedOneAgain)
{
    source.groups[1] = { 1, 2 };
    source.addDevice (1);
    source.addDevice (2);
    source.groups[2] = { 3 };
    source.addDevice (3);

    query ("Declare.py", declaringScript, 1);
    engine().clearScript();
    EXPECT_TRUE (engine().getParams().empty());
    EXPECT_EQ (engine().getTargetLayer(), nullptr);
    EXPECT_TRUE (run().isEmpty()); // an empty path does not open

    query ("Declare.py", declaringScript, 1);
    // This run sets the filter to device 2, which is part of the context saved next.
    engine().runScript (5, {}, 1, channels.layer(), { 2 });
    engine().saveContext();
    RigChannels other;
    // Replaces script, group and layer, so that the checks after the restore cannot pass on values
    // that were simply never changed. Group 2 holds one device.
    engine().queryScriptParams (6, writeScript ("Other.py", "import DmxApi\nDmxApi.AddTitle('X')\n"), 2, other.layer());
    EXPECT_EQ (engine().getDevices().size(), 1u);

    // restoreContext is called with the scripting lock held, here until the end of the test, and
    // the flag checked below is still up at that point.
    const ScopedRankedLock sl (getScriptingLock());
    engine().restoreContext (channels.layer());
    EXPECT_TRUE (engine().isQueryingParams());
    // Both devices of group 1 are back although the filter names only one: the filter does not
    // shorten the device list.
    EXPECT_EQ (engine().getDevices().size(), 2u);
    EXPECT_EQ (engine().getDeviceFilter(), std::vector<int> { 2 });
    EXPECT_EQ (engine().getGroupId(), 1);
    EXPECT_EQ (engine().getTargetLayer(), channels.layer());
    EXPECT_EQ (engine().getScriptName(), "/Test/Declare.py");
    EXPECT_TRUE (engine().isBusy() || ! engine().isQueryingParams());
}

TEST_F (ScriptingTest, restoringAfterALookRenderQueriesOnTheOwnersLayerNeverOnTheFreedScratchLayer)
{
    using C = ScriptAttribute;
    source.addDevice (1).add<RigChannel> (channels, C::Kind::plain, "Dimmer", AttributeCategory::dimmer, 0);
    source.groups[1] = { 1 };
    // A user script that writes the layer while it declares its parameters.
    const auto touching = writeScript ("Touching.py", R"PY(
import DmxApi
if DmxApi.QueryParams():
    DmxApi.SetDimmer(0, 0.5)
    DmxApi.AddParam('Level', '%', 0.0, 100.0, 50.0, False)
    DmxApi.QueryParamsComplete()
)PY");
    EffectRun run;
    run.scriptName = touching;
    run.tweakId = 1;
    run.groupId = 1;
    run.target = channels.layer();
    ASSERT_EQ (engine().runEffect (run).size(), 1u);
    EXPECT_EQ (engine().getTargetLayer(), nullptr); // the caller's layer is not kept
    engine().saveContext();
    // Wipes the level written by runEffect, so that a value on channel 0 at the end can only come
    // from the restored query.
    channels.levels.clear();

    // A look render: the batch runs the script on a scratch layer that is freed afterwards.
    auto scratch = std::make_unique<RigChannels>();
    // Kept for comparing addresses only; it must not be dereferenced once the scratch layer is
    // gone.
    const auto* freed = scratch->layer();
    auto batch = std::make_shared<ScriptBatch> (1);
    auto& step = batch->front();
    // Built on an empty shared pointer, so it points to the layer without owning it. The scratch
    // object remains the owner and has to outlive the batch.
    step.target = std::shared_ptr<DmxEngineLayer> (std::shared_ptr<DmxEngineLayer>(), scratch->layer());
    step.scriptName = touching;
    step.tweakId = 2;
    step.groupId = 1;
    ASSERT_TRUE (engine().runBatch (batch));
    // The batch goes before the layer it points to.
    batch.reset();
    scratch.reset();
    EXPECT_EQ (engine().getTargetLayer(), nullptr);

    {
        // The lock's scope ends before the wait for the query below.
        const ScopedRankedLock sl (getScriptingLock());
        engine().restoreContext (channels.layer());
        EXPECT_EQ (engine().getTargetLayer(), channels.layer());
        EXPECT_NE (engine().getTargetLayer(), freed);
    }
    ASSERT_TRUE (engine().waitUntilIdle());
    // The script writes 0.5 to the dimmer while it declares its parameters, which makes the layer
    // used by a query visible.
    EXPECT_GT (channels.get (0), 0); // the query wrote the owner's layer
    EXPECT_EQ (engine().getScriptName(), touching);
}


// What a render does with the engine (a query, a run, a look's batch, the saved
// script asked again, also none) leaves the program's standard error empty.
TEST_F (ScriptingTest, runningScriptsWritesNothingOnStandardError)
{
    source.groups[1] = { 1 };
    source.addDevice (1);
    const auto name = writeScript ("Quiet.py", declaringScript);

    // Started after the script file is written, and restored by the destructor if an assertion
    // leaves the test early.
    StderrCapture stderrText;
    query ("Quiet.py", declaringScript, 1);
    run ({ "", "1.5" }, 1);
    engine().saveContext();
    auto batch = std::make_shared<ScriptBatch> (1);
    // A pointer without ownership again, as the fixture owns this layer.
    batch->front().target = std::shared_ptr<DmxEngineLayer> (std::shared_ptr<DmxEngineLayer>(), channels.layer());
    batch->front().scriptName = name;
    batch->front().groupId = 1;
    ASSERT_TRUE (engine().runBatch (batch));
    {
        const ScopedRankedLock sl (getScriptingLock());
        engine().restoreContext (channels.layer());
    }
    ASSERT_TRUE (engine().waitUntilIdle());
    // Clearing before saving stores a context without a script, which is the last case to be
    // restored.
    engine().clearScript();
    engine().saveContext();
    {
        const ScopedRankedLock sl (getScriptingLock());
        engine().restoreContext (channels.layer()); // no script: the '' of a plain render
    }
    // The query has to end before the text is read, because reading ends the capture and later
    // output would be missed.
    ASSERT_TRUE (engine().waitUntilIdle());
    EXPECT_EQ (stderrText.text(), "");
}
