/*
    One row of EffectParameters: a parameter of an effect script (its order,
    name and value text), read with the generic column readers. Message thread.
*/
#pragma once

#include "database/DbModel.h"

class EffectParameterModel : public DbModel
{
public:
    explicit EffectParameterModel (int rowId = 0) : DbModel ("EffectParameters", "EffectParameterID", rowId) {}
};
