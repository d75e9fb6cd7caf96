/*
 * Runs one Python engine for the whole test process and lends it a fresh rig per test. Suite setup
 * prepares a temporary Macros folder and the console recorder before the engine is first created,
 * because start-up already reads the one and logs to the other. Each test then attaches its own
 * device source and detaches it again, since the engine outlives the fixture.
 */
#include "ScriptRig.h"

namespace
{
class EngineEnvironment final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        PythonEngine::deleteInstance();
        setConsolePanel (nullptr);
    }
};

// Registered before main, so the engine is stopped after the last test of the process.
[[maybe_unused]] auto* const engineEnvironment = ::testing::AddGlobalTestEnvironment (new EngineEnvironment);
} // namespace

juce::File ScriptingTest::programFolder()
{
    // Built once per process; createTempFile only picks an unused name, so the directory has to be
    // created separately.
    static const juce::File folder = [] {
        auto f = juce::File::createTempFile ("lumetra-scripting");
        f.createDirectory();
        return f;
    }();
    return folder;
}

ConsoleRecorder& ScriptingTest::console()
{
    static ConsoleRecorder recorder;
    return recorder;
}

void ScriptingTest::SetUpTestSuite()
{
    // Every suite using this fixture gets here, but only the first one finds no engine and does
    // the work.
    if (PythonEngine::getInstanceWithoutCreating() != nullptr)
        return;

    setConsolePanel (&console());
    auto shipped = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                       .getParentDirectory().getChildFile ("Macros");
    ASSERT_TRUE (shipped.getChildFile ("Python/DmxApi.py").existsAsFile());
    ASSERT_TRUE (shipped.copyDirectoryTo (macros()));
    // Has to follow the copy, which would otherwise bring back the shipped start-up script.
    macros().getChildFile ("System/Startup.py")
        .replaceWithText ("import sys\nimport DmxApi\nDmxApi.HalvixWrite('startup ran ' + repr(sys.path))\n");

    PythonEngine::setProgramFolder (programFolder());
    PythonEngine::getInstance()->setRunTimeoutMs (2000);
    ASSERT_TRUE (engine().waitUntilIdle());
}

void ScriptingTest::SetUp()
{
    const ScopedRankedLock sl (getScriptingLock());
    engine().setDeviceSource (&source);
}

void ScriptingTest::TearDown()
{
    // Waits first, so no script is still using the source when it is detached.
    engine().waitUntilIdle();
    engine().setDeviceSource (nullptr);
    engine().clearScript();
}

juce::String ScriptingTest::writeScript (const juce::String& file, const juce::String& source)
{
    auto f = macros().getChildFile ("Test").getChildFile (file);
    f.getParentDirectory().createDirectory();
    f.replaceWithText (source);
    return "/Test/" + file;
}

juce::StringArray ScriptingTest::query (const juce::String& file, const juce::String& src, int groupId)
{
    const auto name = writeScript (file, src);
    // Marked after writing and before querying, so the result holds only lines logged from here
    // on.
    const int mark = console().mark();
    engine().queryScriptParams (1, name, groupId, channels.layer());
    return console().linesSince (mark);
}

juce::StringArray ScriptingTest::run (std::vector<juce::String> values, int groupId, std::vector<int> filter)
{
    const int mark = console().mark();
    engine().runScript (1, values, groupId, channels.layer(), filter);
    return console().linesSince (mark);
}
