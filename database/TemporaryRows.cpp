#include "database/TemporaryRows.h"

#include "database/CuelistModel.h"

void deleteTemporaryLooksAndCuelists()
{
    // Cue lists first: their cues would keep a temporary look in use.
    for (auto& list : CuelistModel::getTemporaryCuelists())
        list.deleteCuelist();
    for (auto& look : LookModel::getTemporaryLooks())
        (void) look.deleteLook(); // silent: a temporary look that a cue still uses stays
}
