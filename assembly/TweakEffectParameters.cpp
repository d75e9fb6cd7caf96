// Stores an effect's declared parameters; apart from the row model, which
// includes nothing of the scripting engine.
#include "database/TweakModel.h"

#include "engine/scripting/PythonParam.h"

void TweakModel::setEffectParameters (const std::vector<PythonParam*>& parameters)
{
    setEffectParameters (paramTexts (parameters));
}

void TweakModel::setEffectParameters (const std::vector<ScriptParamText>& parameters)
{
    const auto effectId = juce::String (getEffect().getId());
    database().execQuery ("DELETE FROM EffectParameters WHERE EffectID=" + effectId);
    for (size_t i = 0; i < parameters.size(); ++i)
        database().execQuery ("INSERT INTO EffectParameters(EffectID, ParamOrder, ParamName, ParamValue) VALUES("
                              + effectId + "," + juce::String ((int) i) + ",'" + escapedForSql (parameters[i].name)
                              + "','" + escapedForSql (parameters[i].value) + "')");
}
