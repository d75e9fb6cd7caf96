/*
 * Turns show-control operations into SQL on the ShowControls table: a create stores the new row's
 * id in the model before announcing it, and the two lists split the rows by IsButton.
 */
#include "database/ShowControlModel.h"

void ShowControlModel::create (int lookId, int cuelistId)
{
    setId (database().execInsert ("INSERT INTO ShowControls(LookID, CuelistID) VALUES(" + juce::String (lookId) + ", "
                                  + juce::String (cuelistId) + ")"));
    announce();
}

void ShowControlModel::deleteShowControl()
{
    // Triggers refer to this row by a foreign key with NO ACTION, so they have to go first.
    deleteAllTriggers();
    database().execQuery ("DELETE FROM ShowControls WHERE ShowcontrolID=" + juce::String (getId()));
}

std::vector<ShowControlModel> ShowControlModel::getAllSubmasters()
{
    return makeModels<ShowControlModel> (queryIds ("SELECT ShowControlID FROM ShowControls WHERE IsButton=0"));
}

std::vector<ShowControlModel> ShowControlModel::getAllButtons()
{
    return makeModels<ShowControlModel> (queryIds ("SELECT ShowControlID FROM ShowControls WHERE IsButton=1"));
}
