/*
    One row of Effects: the effect script of an effect tweak (its path as
    stored and its display name) with its saved parameters. Message thread.
*/
#pragma once

#include "database/EffectParameterModel.h"

class EffectModel : public DbModel
{
public:
    explicit EffectModel (int rowId = 0) : DbModel ("Effects", "EffectID", rowId) {}

    // In the order the script declared them.
    std::vector<EffectParameterModel> getParameters() const;
    // Silent.
    void copyParametersFrom (EffectModel source);
};
