#include "database/TemporaryRows.h"

#include "database/CuelistModel.h"

void deleteTemporaryLooksAndCuelists()
{
    for (auto& look : LookModel::getTemporaryLooks())
        (void) look.deleteLook(); // silent: a temporary look that a cue still uses stays
    for (auto& list : CuelistModel::getTemporaryCuelists())
        list.deleteCuelist();
}
