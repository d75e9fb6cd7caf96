/*
    The programmer's right half: the panel that holds the recorder, the table
    of the working look's rows. It gives the recorder its whole area. Until
    the recorder is in place it is an empty panel that remembers which look
    and tweak it was asked to show. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"

class ProgrammerPanel;

class RightPanel : public ColouredBox
{
public:
    explicit RightPanel (ProgrammerPanel* owner);

    void resized() override;

    // The recorder shows this look (the working copy), no row selected, table refreshed.
    void showLook (int lookId);
    // Selects the row of that tweak; a negative id clears the selection, an unknown one changes nothing.
    void showTweak (int tweakId);
    // The recorder's save-as dialogs; false when cancelled.
    bool showSaveAsDialog (bool isPalette);

    int getShownLookId() const { return shownLookId; }
    int getShownTweakId() const { return shownTweakId; }

private:
    ProgrammerPanel* programmer;
    int shownLookId = -1;
    int shownTweakId = -1;
};
