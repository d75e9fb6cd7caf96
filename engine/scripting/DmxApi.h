/*
    The functions of the DmxApi extension module that effect scripts call, in the
    module table's order. SWIG generates their argument conversion and error texts
    from DmxApi.i; the module registers itself with the interpreter as "_DmxApi".
    Every function runs on the Python engine's thread while it holds the scripting
    lock, and reads or changes the engine's run context or its target layer.
*/
#pragma once

bool QueryParams();
void AddTitle (char* name);
void AddParam (char* name, char* suffix, float min, float max, float defaultVal, bool logarithmic);
void AddIntParam (char* name, char* suffix, int min, int max, int defaultVal);
void AddColourParam (char* name, int r, int g, int b);
void AddSwitch2 (char* name, char* l1, char* l2, int defaultVal);
void AddSwitch3 (char* name, char* l1, char* l2, char* l3, int defaultVal);
void AddSwitch4 (char* name, char* l1, char* l2, char* l3, char* l4, int defaultVal);
void AddSwitch5 (char* name, char* l1, char* l2, char* l3, char* l4, char* l5, int defaultVal);
void AddAttributeMenu (char* name, int defaultVal);
float GetParamVal (char* name);
int GetIntParamVal (char* name);
int GetSwitchVal (char* name);
int GetColourParamRed (char* name);
int GetColourParamGreen (char* name);
int GetColourParamBlue (char* name);
void QueryParamsComplete();
int HalvixWrite (char* s);
int GetNumSelDevices();
bool hasDimmer (int deviceNo);
int GetAttributeVal (char* name);
float GetAttributeVal (int deviceIdx, int attIdx);
void SetAttributeVal (int deviceIdx, int attIdx, float newVal);
void SetRgbColour (int deviceIdx, int r, int g, int b);
void SetDimmer (int deviceIdx, float level);
void SetPanTilt (int deviceIdx, float pan, float tilt);
void OscAttribute (int deviceIdx, int attIdx, int wv, float period, float phase, float amplitude, float pulseWidth);
void OscDimmer (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth);
void OscPan (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth);
void OscTilt (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth);

#ifndef SWIG
#include <juce_core/juce_core.h>
// The module's log: "[Python engine] " + the text without its trailing line feeds.
void logScriptLine (const juce::String& text);
#endif
