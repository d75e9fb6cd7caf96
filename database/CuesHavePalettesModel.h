/*
    One row of CuesHavePalettes: a look's reference to a palette look,
    optionally limited to a group (NULL reads as 0), with its sort position
    among the look's references (-1 not placed). Message thread.
*/
#pragma once

#include "database/DbModel.h"

class CuesHavePalettesModel : public DbModel
{
public:
    explicit CuesHavePalettesModel (int rowId = 0) : DbModel ("CuesHavePalettes", "UniqueID", rowId) {}

    void setSortPosition (int position);
};
