/*
 * Places this palette reference among the others of the look CueLookID names.
 */
#include "database/CuesHavePalettesModel.h"

#include "database/LookModel.h"

void CuesHavePalettesModel::setSortPosition (int position)
{
    const LookModel look (getIntColumn ("CueLookID"));
    placeInSortOrder (look.getPaletteRefs(), *this, position);
}
