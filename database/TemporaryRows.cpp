#include "database/TemporaryRows.h"

#include "database/CuelistModel.h"

void deleteTemporaryLooksAndCuelists()
{
    for (auto& look : LookModel::getTemporaryLooks())
        look.deleteLook();
    for (auto& list : CuelistModel::getTemporaryCuelists())
        list.deleteCuelist();
}
