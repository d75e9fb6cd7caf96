#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "engine/scripting/PythonEngine.h"

#include "core/ConsoleLog.h"
#include "engine/DmxEngineLayer.h"
#include "engine/scripting/DmxApi.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// The module initialiser in the SWIG-generated glue.
extern "C" PyObject* PyInit__DmxApi();

namespace
{
// Created by a static initialiser, before the application starts.
RankedLock scriptingLock { LockRank::scripting, "scripting" };

PythonEngine* instance = nullptr;
juce::File programFolderOverride;

// Which script is running (0: none), so an interrupt never reaches the next one.
std::atomic<intptr_t> currentRun { 0 };
intptr_t runCounter = 0;

// The Python thread's id, for raising the time-out exception in it.
std::atomic<unsigned long> pythonThreadId { 0 };

// Sends the interpreter's output and tracebacks to the console, one line per call.
const char* consoleStreamsSource = R"PY(
import sys
import _DmxApi

class ConsoleStream:
    def __init__(self):
        self.pending = ''
    def write(self, text):
        self.pending += text
        while '\n' in self.pending:
            line, self.pending = self.pending.split('\n', 1)
            _DmxApi.HalvixWrite(line)
        return len(text)
    def flush(self):
        if self.pending:
            _DmxApi.HalvixWrite(self.pending)
            self.pending = ''

sys.stdout = ConsoleStream()
sys.stderr = ConsoleStream()
)PY";

std::wstring toWide (const juce::String& text)
{
    return text.toWideCharPointer();
}
} // namespace

RankedLock& getScriptingLock()
{
    return scriptingLock;
}

PythonEngine* PythonEngine::getInstance()
{
    if (instance == nullptr)
    {
        auto folder = programFolderOverride;
        if (folder == juce::File())
            folder = juce::File::getSpecialLocation (juce::File::currentApplicationFile).getParentDirectory();
        instance = new PythonEngine (folder);
    }
    return instance;
}

PythonEngine* PythonEngine::getInstanceWithoutCreating()
{
    return instance;
}

void PythonEngine::deleteInstance()
{
    auto* engine = instance;
    instance = nullptr;
    delete engine;
}

void PythonEngine::setProgramFolder (const juce::File& folder)
{
    programFolderOverride = folder;
}

PythonEngine::PythonEngine (const juce::File& programFolder)
    : juce::Thread ("HalvixPython"),
      // Fixed before the thread starts, so every thread reads it safely.
      dataFolder (programFolder.getFullPathName() + "/Macros"),
      programFolderPath (programFolder.getFullPathName())
{
    scriptQueue.push_back (dataFolder + "/System/Startup.py");
    startThread();
}

PythonEngine::~PythonEngine()
{
    signalThreadShouldExit();
    if (! waitForThreadToExit (1000))
    {
        interruptRunningScript();
        stopThread (1000);
    }
    deleteParams();
}

void PythonEngine::setDeviceSource (ScriptDeviceSource* source)
{
    const ScopedRankedLock sl (scriptingLock);
    deviceSource = source;
}

void PythonEngine::run()
{
    startInterpreter();
    for (;;)
    {
        runQueuedScripts();
        // Between passes the interpreter lock is free: an interrupt asked for
        // just as a script ended would otherwise wait for it for ever.
        PyThreadState* state = PyEval_SaveThread();
        wait (10);
        PyEval_RestoreThread (state);
        if (threadShouldExit())
            break;
    }
    Py_FinalizeEx();
}

void PythonEngine::startInterpreter()
{
    PyImport_AppendInittab ("_DmxApi", &PyInit__DmxApi);
    // The process locale was fixed before any thread ran and other threads read it:
    // the interpreter takes it as it is instead of setting it from the environment.
    PyPreConfig preConfig;
    PyPreConfig_InitPythonConfig (&preConfig);
    preConfig.configure_locale = 0;
    preConfig.coerce_c_locale = 0;
    preConfig.coerce_c_locale_warn = 0;
    preConfig.utf8_mode = 0;
    preConfig.parse_argv = 0;
    if (PyStatus status = Py_PreInitialize (&preConfig); PyStatus_Exception (status))
        logToConsole (juce::translate ("[Python engine] Could not keep the process locale"));
    // No signal handlers: the program, not the interpreter, owns the process's signals.
    Py_InitializeEx (0);
    pythonThreadId = PyThread_get_thread_ident();

    const auto path = programFolderPath + "/Macros:" + programFolderPath + "/Macros/Python";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PySys_SetPath (toWide (path).c_str());
#pragma GCC diagnostic pop

    // In a namespace of its own, so the scripts' main namespace starts empty.
    PyObject* globals = PyDict_New();
    PyDict_SetItemString (globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* moduleName = PyUnicode_FromString ("_console");
    PyDict_SetItemString (globals, "__name__", moduleName);
    Py_DECREF (moduleName);
    PyObject* result = PyRun_String (consoleStreamsSource, Py_file_input, globals, globals);
    if (result == nullptr)
    {
        PyErr_Clear();
        logToConsole (juce::translate ("[Python engine] The console streams could not be installed"));
    }
    Py_XDECREF (result);
    Py_DECREF (globals);

    logToConsole (juce::translate ("[Python engine] Started!"));
}

void PythonEngine::runQueuedScripts()
{
    const ScopedRankedLock sl (scriptingLock);
    runScriptFiles();
    if (pendingBatch != nullptr)
    {
        const auto batch = pendingBatch;
        runBatchSteps (*batch);
        // The batch's layers are the caller's again: nothing here may point at them.
        clearScript();
        pendingBatch.reset();
    }
}

void PythonEngine::runScriptFiles()
{
    for (size_t i = 0; i < scriptQueue.size(); ++i)
    {
        const auto path = scriptQueue[i];
        FILE* file = std::fopen (path.toRawUTF8(), "r");
        if (file == nullptr)
            continue;

        currentRun = ++runCounter;
        // Closes the file; an exception's traceback goes to the console streams.
        PyRun_AnyFileExFlags (file, path.toRawUTF8(), 1, nullptr);
        currentRun = 0;
        // A time-out raised as the script ended must not reach the next one.
        PyThreadState_SetAsyncExc (pythonThreadId, nullptr);
        PyErr_Clear();
    }
    scriptQueue.clear();
}

void ScriptBatchStep::writeLevels() const
{
    if (target != nullptr)
        for (auto& level : levels)
            target->setValueAt (level.universe, level.channel, level.level);
}

void PythonEngine::runBatchSteps (const ScriptBatch& batch)
{
    int skippedSequence = -1;
    // The show cannot change while its caller waits for the batch: each group is read once.
    KnownDevices known;
    for (auto& step : batch)
    {
        if (step.sequence == skippedSequence || step.target == nullptr)
            continue;

        if (step.scriptName.isEmpty())
        {
            step.writeLevels();
            continue;
        }

        tweakId = step.tweakId;
        fillDevicesFromGroup (step.groupId, &known);
        deviceFilter = step.deviceFilter;
        runScriptPhaseOne (step.scriptName, step.target.get());
        runScriptFiles();
        if (! finishedDeclaring (step.scriptName))
        {
            skippedSequence = step.sequence;
            continue;
        }

        for (size_t i = 0; i < params.size() && i < step.paramValues.size(); ++i)
            params[i]->setValueFromString (step.paramValues[i]);
        // A refused script left no path: nothing runs.
        if (scriptPath.isNotEmpty())
            scriptQueue.push_back (scriptPath);
        runScriptFiles();
    }
}

bool PythonEngine::finishedDeclaring (const juce::String& name)
{
    if (! queryingParams)
        return true;
    logToConsole (juce::translate ("Error: failed while loading FX script '$1'").replace ("$1", name));
    queryingParams = false;
    return false;
}

bool PythonEngine::runBatch (std::shared_ptr<const ScriptBatch> batch)
{
    if (! waitUntilIdle())
        return false;
    {
        const ScopedRankedLock sl (scriptingLock);
        pendingBatch = std::move (batch);
    }
    notify();
    return waitUntilIdle();
}

bool PythonEngine::queueIsEmptyNow()
{
    // A script that holds the lock is still running.
    if (! scriptingLock.tryEnter())
        return false;
    const bool empty = scriptQueue.empty() && pendingBatch == nullptr;
    scriptingLock.exit();
    return empty;
}

bool PythonEngine::isBusy()
{
    return ! queueIsEmptyNow();
}

void PythonEngine::interruptRunningScript()
{
    const auto run = currentRun.load();
    if (run == 0 || pythonThreadId == 0)
        return;
    // The running script hands the interpreter lock over within its switch
    // interval; the exception is raised in it when it resumes.
    const auto gil = PyGILState_Ensure();
    if (currentRun.load() == run)
        PyThreadState_SetAsyncExc (pythonThreadId, PyExc_TimeoutError);
    PyGILState_Release (gil);
}

bool PythonEngine::waitUntilIdle()
{
    auto start = juce::Time::getMillisecondCounterHiRes();
    auto watchedRun = currentRun.load();
    bool interrupted = false;

    while (! queueIsEmptyNow())
    {
        // The time-out is each script's own: a batch runs many one after the other.
        if (const auto run = currentRun.load(); run != watchedRun)
        {
            watchedRun = run;
            start = juce::Time::getMillisecondCounterHiRes();
            interrupted = false;
        }
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        if (! interrupted && elapsed >= runTimeoutMs)
        {
            logToConsole (juce::translate ("[Python engine] A script did not finish within $1 ms and is being stopped")
                              .replace ("$1", juce::String (runTimeoutMs)));
            interruptRunningScript();
            interrupted = true;
        }
        else if (interrupted && elapsed >= 2.0 * runTimeoutMs)
        {
            logToConsole (juce::translate ("[Python engine] A script could not be stopped; the Python engine stays busy"));
            return false;
        }
        juce::Thread::sleep (2);
    }
    return true;
}

bool PythonEngine::isInsideDataFolder (const juce::String& name) const
{
    // A name is a path below the Macros folder beginning with "/"; a full path
    // stored in its place, ".." or a link out of the folder is refused.
    if (! name.startsWith ("/") || name.startsWith ("//") || name.containsChar ('\\')
        || name.startsWith (programFolderPath + "/"))
        return false;

    for (auto& part : juce::StringArray::fromTokens (name, "/", ""))
        if (part == "..")
            return false;

    namespace fs = std::filesystem;
    std::error_code error;
    const auto folder = fs::weakly_canonical (fs::path (dataFolder.toStdString()), error);
    if (error)
        return false;
    const auto file = fs::weakly_canonical (fs::path ((dataFolder + name).toStdString()), error);
    if (error)
        return false;

    const auto folderText = folder.string() + "/";
    return file.string().rfind (folderText, 0) == 0;
}

void PythonEngine::runScriptPhaseOne (const juce::String& name, DmxEngineLayer* target)
{
    if (name.isEmpty())
        return;

    if (! isInsideDataFolder (name))
    {
        logToConsole (juce::translate ("[Python engine] Script refused, it is not inside the Macros folder: ") + name);
        clearScript();
        queryingParams = false;
        return;
    }

    scriptName = name;
    scriptPath = dataFolder + scriptName;
    targetLayer = target;
    deleteParams();
    queryingParams = true;
    scriptQueue.push_back (scriptPath);
}

void PythonEngine::fillDevicesFromGroup (int group, KnownDevices* known)
{
    groupId = group;
    devices.clear();
    if (deviceSource == nullptr)
        return;
    if (known == nullptr)
    {
        for (int number : deviceSource->getGroupDeviceNumbers (group))
            devices.push_back (deviceSource->findDevice (number));
        return;
    }

    auto [numbers, newGroup] = known->groups.try_emplace (group);
    if (newGroup)
        numbers->second = deviceSource->getGroupDeviceNumbers (group);
    for (int number : numbers->second)
    {
        auto [device, newDevice] = known->devices.try_emplace (number);
        if (newDevice)
            device->second = deviceSource->findDevice (number);
        devices.push_back (device->second);
    }
}

void PythonEngine::queryScriptParams (int tweak, const juce::String& name, int group, DmxEngineLayer* target)
{
    if (! waitUntilIdle())
        return;
    {
        const ScopedRankedLock sl (scriptingLock);
        tweakId = tweak;
        fillDevicesFromGroup (group);
        runScriptPhaseOne (name, target);
    }
    if (waitUntilIdle())
        releaseTarget();
}

void PythonEngine::runScript (int tweak, const std::vector<juce::String>& paramValues, int group,
                              DmxEngineLayer* target, const std::vector<int>& filter)
{
    if (! waitUntilIdle())
        return;

    tweakId = tweak;
    {
        // The device source is read under the lock like every database read of a script.
        const ScopedRankedLock sl (scriptingLock);
        fillDevicesFromGroup (group);
    }
    deviceFilter = filter;
    targetLayer = target;

    {
        const ScopedRankedLock sl (scriptingLock);
        for (size_t i = 0; i < params.size() && i < paramValues.size(); ++i)
            params[i]->setValueFromString (paramValues[i]);
        scriptQueue.push_back (scriptPath);
    }
    if (waitUntilIdle())
        releaseTarget();
}

std::vector<ScriptParamText> PythonEngine::runEffect (const EffectRun& run)
{
    if (! waitUntilIdle())
        return {};

    bool declared = false;
    {
        const ScopedRankedLock sl (scriptingLock);
        // The declarations of this script for this tweak are still those of its last run.
        declared = run.scriptName.isNotEmpty() && scriptName == run.scriptName && tweakId == run.tweakId
                && ! params.empty();
        tweakId = run.tweakId;
        fillDevicesFromGroup (run.groupId);
        deviceFilter = run.deviceFilter;
        if (! declared)
            runScriptPhaseOne (run.scriptName, run.target);
    }
    if (! declared && ! waitUntilIdle())
        return {};

    {
        const ScopedRankedLock sl (scriptingLock);
        if (! finishedDeclaring (run.scriptName) || scriptPath.isEmpty() || scriptName != run.scriptName)
        {
            targetLayer = nullptr;
            return {};
        }
        targetLayer = run.target;
        for (size_t i = 0; i < params.size() && i < run.paramValues.size(); ++i)
            params[i]->setValueFromString (run.paramValues[i]);
        scriptQueue.push_back (scriptPath);
    }
    if (! waitUntilIdle())
        return {};

    const ScopedRankedLock sl (scriptingLock);
    targetLayer = nullptr;
    return paramTexts (params);
}

void PythonEngine::releaseTarget()
{
    const ScopedRankedLock sl (scriptingLock);
    targetLayer = nullptr;
}

void PythonEngine::clearScript()
{
    // The scripting thread reads the run context while a script runs; under the
    // lock none runs, and a queued run of this script (a render's) is dropped with it.
    const ScopedRankedLock sl (scriptingLock);
    if (scriptPath.isNotEmpty())
    {
        scriptQueue.erase (std::remove (scriptQueue.begin(), scriptQueue.end(), scriptPath), scriptQueue.end());
        queryingParams = false;
    }
    scriptName.clear();
    scriptPath.clear();
    targetLayer = nullptr;
    deleteParams();
}

void PythonEngine::forgetLayer (DmxEngineLayer* layer)
{
    // Under the lock a running script has ended and the queue is not being taken.
    const ScopedRankedLock sl (scriptingLock);
    if (layer != nullptr && targetLayer == layer)
        clearScript();
}

void PythonEngine::saveContext()
{
    // The scripting thread reads and writes the run context while a script runs.
    const ScopedRankedLock sl (scriptingLock);
    savedGroupId = groupId;
    savedScriptName = scriptName;
    savedDeviceFilter = deviceFilter;
    savedTweakId = tweakId;
}

void PythonEngine::restoreContext (DmxEngineLayer* target)
{
    // Queues a script as the scripting thread takes its queue: under the lock.
    const ScopedRankedLock sl (scriptingLock);
    tweakId = savedTweakId;
    // The devices are looked up again: a patch reload since saving deletes the proxies.
    fillDevicesFromGroup (savedGroupId);
    deviceFilter = savedDeviceFilter;
    runScriptPhaseOne (savedScriptName, target);
}

void PythonEngine::deleteParams()
{
    for (auto* p : params)
        delete p;
    params.clear();
}

void PythonEngine::logNotRecognised (const juce::String& callTag, const juce::String& name)
{
    logScriptLine ("Python error in " + scriptName + callTag + name + "' not recognised");
}

namespace
{
template <typename Kind>
Kind* findParam (const std::vector<PythonParam*>& params, const juce::String& name)
{
    for (auto* p : params)
        if (auto* match = dynamic_cast<Kind*> (p); match != nullptr && p->name == name)
            return match;
    return nullptr;
}
} // namespace

float PythonEngine::getFloatParamValue (const juce::String& name)
{
    if (auto* p = findParam<PythonParamFloat> (params, name))
        return p->value;
    logNotRecognised (" (GetParamVal call) '", name);
    return 0.0f;
}

int PythonEngine::getIntParamValue (const juce::String& name)
{
    if (auto* p = findParam<PythonParamInt> (params, name))
        return p->value;
    logNotRecognised (" (GetParamVal call) '", name);
    return 0;
}

int PythonEngine::getSwitchValue (const juce::String& name)
{
    if (auto* p = findParam<PythonParamEnum> (params, name))
        return p->selectedIndex;
    logNotRecognised (" (GetSwitchVal call) '", name);
    return 0;
}

PythonParamRgb* PythonEngine::findColourParam (const juce::String& name)
{
    return findParam<PythonParamRgb> (params, name);
}

void PythonEngine::addTitleParam (const juce::String& name)
{
    params.push_back (new PythonParamTitle (name));
}

void PythonEngine::addFloatParam (const juce::String& name, const juce::String& suffix, float min, float max,
                                  float defaultVal, bool logarithmic)
{
    params.push_back (new PythonParamFloat (name, suffix, min, max, defaultVal, logarithmic));
}

void PythonEngine::addIntParam (const juce::String& name, const juce::String& suffix, int min, int max,
                                int defaultVal)
{
    params.push_back (new PythonParamInt (name, suffix, min, max, defaultVal));
}

void PythonEngine::addEnumParam (const juce::String& name, const juce::StringArray& labels, int defaultIndex)
{
    params.push_back (new PythonParamEnum (name, labels, defaultIndex));
}

void PythonEngine::addColourParam (const juce::String& name, int red, int green, int blue)
{
    params.push_back (new PythonParamRgb (name, red, green, blue));
}
