/*
    Owns the one embedded Python interpreter and runs every effect script on its
    own thread, "HalvixPython". The message thread describes a run (the script,
    the group's devices, the target engine layer, the parameter values), queues
    the script file and waits until the thread has run it; while it runs the
    script reaches this run context through the DmxApi module.

    run(), the parameter getters and the adders run on the engine's thread, inside
    the scripting lock; every other operation is called on the message thread.
    The scripting lock may be held while the engine layer lock is taken, never
    the reverse; no caller holds the engine layer lock while it waits here.
*/
#pragma once

#include "core/RankedLock.h"
#include "engine/scripting/PythonParam.h"
#include "engine/scripting/ScriptDevice.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class DmxEngineLayer;

// One step of a batch: fixed levels written into a layer, or (when scriptName
// is set) an effect script whose parameters are declared, given their values
// and run on a group's devices into the layer.
struct ScriptBatchStep
{
    struct Level
    {
        int universe, channel, level;
    };

    // A script that never finishes declaring its parameters skips the later steps of its sequence.
    int sequence = 0;
    std::shared_ptr<DmxEngineLayer> target;
    std::vector<Level> levels;
    juce::String scriptName;
    int tweakId = 0;
    int groupId = 0;
    std::vector<juce::String> paramValues;
    std::vector<int> deviceFilter;

    void writeLevels() const;
};

using ScriptBatch = std::vector<ScriptBatchStep>;

// One effect run that names all it needs, so no earlier run or render decides
// what it does: the script, its tweak and group, the parameter values in
// declaration order, the layer it writes (used only during the call) and the
// devices it is limited to.
struct EffectRun
{
    juce::String scriptName;
    int tweakId = 0;
    int groupId = 0;
    std::vector<juce::String> paramValues;
    DmxEngineLayer* target = nullptr;
    std::vector<int> deviceFilter;
};

// The process-wide, re-entrant scripting lock (created by a static initialiser).
RankedLock& getScriptingLock();

class PythonEngine final : public juce::Thread
{
public:
    static PythonEngine* getInstance();
    static PythonEngine* getInstanceWithoutCreating();
    static void deleteInstance();

    // The folder whose Macros the engine uses; the program's folder unless set
    // before the first getInstance (tests point it at a temporary folder).
    static void setProgramFolder (const juce::File& folder);

    // Where the group's devices come from (not owned); null leaves every group empty.
    void setDeviceSource (ScriptDeviceSource* source);

    // How long a caller waits for a script before the script is interrupted.
    void setRunTimeoutMs (int timeoutMs) { runTimeoutMs = timeoutMs; }

    juce::String getDataFolder() const { return dataFolder; }
    std::vector<PythonParam*>& getParams() { return params; }
    bool isQueryingParams() const { return queryingParams.load(); }
    bool isBusy();

    // Blocks until no script is queued or running. A script that outlives the
    // time-out is interrupted; returns false if the engine is still busy after that.
    bool waitUntilIdle();

    void runScriptPhaseOne (const juce::String& scriptName, DmxEngineLayer* target);
    void queryScriptParams (int tweakId, const juce::String& scriptName, int groupId, DmxEngineLayer* target);
    void runScript (int tweakId, const std::vector<juce::String>& paramValues, int groupId,
                    DmxEngineLayer* target, const std::vector<int>& deviceFilter);
    // Declares the run's script's parameters (unless this script and tweak ran
    // last), gives them the values and runs it. Returns the parameters with the
    // values they took; empty when the script could not run.
    std::vector<ScriptParamText> runEffect (const EffectRun& run);
    // Runs every step in order in one turn of the scripting thread and returns
    // when all have run; each script has the run time-out of its own. False
    // when a script could not be stopped (the thread keeps the batch meanwhile).
    bool runBatch (std::shared_ptr<const ScriptBatch> batch);
    void clearScript();
    // Before a layer is freed: waits for a script running against it and drops
    // the run queued against it (a look's render queues one without waiting).
    void forgetLayer (DmxEngineLayer* layer);
    // Keeps the current script, tweak, group and device filter across a render;
    // restoring queries that script again on the layer its owner names now.
    void saveContext();
    void restoreContext (DmxEngineLayer* target);

    // Lookups by name for the DmxApi getters; 0 and a console line when none matches.
    float getFloatParamValue (const juce::String& name);
    int getIntParamValue (const juce::String& name);
    int getSwitchValue (const juce::String& name);
    // The first colour parameter of that name, or null.
    PythonParamRgb* findColourParam (const juce::String& name);

    void addTitleParam (const juce::String& name);
    void addFloatParam (const juce::String& name, const juce::String& suffix, float min, float max,
                        float defaultVal, bool logarithmic);
    void addIntParam (const juce::String& name, const juce::String& suffix, int min, int max, int defaultVal);
    void addEnumParam (const juce::String& name, const juce::StringArray& labels, int defaultIndex);
    void addColourParam (const juce::String& name, int red, int green, int blue);

    // The run context the DmxApi module reads (engine thread, inside the scripting lock).
    void setQueryingParams (bool querying) { queryingParams = querying; }
    const juce::String& getScriptName() const { return scriptName; }
    int getGroupId() const { return groupId; }
    DmxEngineLayer* getTargetLayer() const { return targetLayer; }
    const std::vector<ScriptDevice*>& getDevices() const { return devices; }
    const std::vector<int>& getDeviceFilter() const { return deviceFilter; }
    ScriptDeviceSource* getDeviceSource() const { return deviceSource; }

    void run() override;

private:
    explicit PythonEngine (const juce::File& programFolder);
    ~PythonEngine() override;

    void startInterpreter();
    void runQueuedScripts();
    void runScriptFiles();
    void runBatchSteps (const ScriptBatch& batch);
    // After a phase one: false, with a console line, when the script never finished declaring.
    bool finishedDeclaring (const juce::String& name);
    // Forgets the target once nothing runs: the caller's layer is not kept past its call.
    void releaseTarget();
    bool queueIsEmptyNow();
    void interruptRunningScript();
    // The groups' device numbers and the devices read already in one batch.
    struct KnownDevices
    {
        std::map<int, std::vector<int>> groups;
        std::map<int, ScriptDevice*> devices;
    };
    // known: what this batch has read already, or null to read the group afresh.
    void fillDevicesFromGroup (int group, KnownDevices* known = nullptr);
    bool isInsideDataFolder (const juce::String& name) const;
    void deleteParams();
    void logNotRecognised (const juce::String& callTag, const juce::String& name);

    std::atomic<bool> queryingParams { false };
    std::vector<juce::String> scriptQueue;
    std::shared_ptr<const ScriptBatch> pendingBatch;
    juce::String dataFolder;
    juce::String scriptName;
    juce::String scriptPath;
    juce::String savedScriptName;
    int groupId = 0;
    int savedGroupId = 0;
    DmxEngineLayer* targetLayer = nullptr;
    std::vector<PythonParam*> params;
    std::vector<ScriptDevice*> devices;
    std::vector<int> deviceFilter;
    std::vector<int> savedDeviceFilter;
    int tweakId = 0;
    int savedTweakId = 0;

    juce::String programFolderPath;
    ScriptDeviceSource* deviceSource = nullptr;
    int runTimeoutMs = 5000;
    // Counts the scripts run, so an interrupt meant for one never hits the next.
    std::atomic<int> runningScript { 0 };
};
