/*
 * Reads an effect's parameters in ParamOrder and copies them from one effect to another.
 */
#include "database/EffectModel.h"

std::vector<EffectParameterModel> EffectModel::getParameters() const
{
    return makeModels<EffectParameterModel> (queryIds (
        "SELECT EffectParameterID FROM EffectParameters WHERE EffectID = " + juce::String (getId()) + " ORDER BY ParamOrder"));
}

void EffectModel::copyParametersFrom (EffectModel source)
{
    // Rows are added to those this effect already has, with the source's ParamOrder kept. The ids
    // are read before the first insert, so the loop does not meet its own new rows.
    for (auto& parameter : source.getParameters())
        database().execQuery ("INSERT INTO EffectParameters(EffectID, ParamOrder, ParamName, ParamValue) VALUES("
                              + juce::String (getId()) + "," + juce::String (parameter.getIntColumn ("ParamOrder"))
                              + ",'" + escapedForSql (parameter.getStringColumn ("ParamName")) + "','"
                              + escapedForSql (parameter.getStringColumn ("ParamValue")) + "')");
}
