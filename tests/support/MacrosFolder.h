// A program folder for a test whose Macros hold the shipped Python modules and
// the start-up script beside the tests' own effects:
// "Wash" (parameters Level in percent, default 50, and Red 0..255, default
// 10) and scripts that are not effects. The embedded Python reads it while
// the object lives.
#pragma once

#include "engine/scripting/PythonEngine.h"
#include "database/ShowFileHelpers.h"

#include <juce_core/juce_core.h>

struct MacrosFolder
{
    MacrosFolder()
    {
        auto shipped = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                           .getParentDirectory().getChildFile ("Macros");
        shipped.getChildFile ("Python").copyDirectoryTo (macros().getChildFile ("Python"));
        shipped.getChildFile ("System").copyDirectoryTo (macros().getChildFile ("System"));
        write ("Effects/Wash.py", R"py(import DmxApi
if DmxApi.QueryParams():
    DmxApi.AddParam("Level", "%", 0.0, 100.0, 50.0, False)
    DmxApi.AddIntParam("Red", "", 0, 255, 10)
    DmxApi.QueryParamsComplete()
else:
    for i in range(DmxApi.GetNumSelDevices()):
        DmxApi.SetDimmer(i, DmxApi.GetParamVal("Level") / 100.0)
        DmxApi.SetRgbColour(i, DmxApi.GetIntParamVal("Red"), 0, 0)
)py");
        write ("Effects/More/Deep.py", "import DmxApi\n");
        write ("Effects/Empty/readme.txt", "no scripts here\n");
        write ("Python/NotAnEffect.py", "import DmxApi\n");
        write ("Effects/Wash.pyc", "");
        PythonEngine::setProgramFolder (folder.get());
    }

    ~MacrosFolder() { PythonEngine::setProgramFolder ({}); }

    juce::File macros() const { return folder.get().getChildFile ("Macros"); }

    void write (const juce::String& path, const juce::String& text) const
    {
        auto file = macros().getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    TempFolder folder;
};
