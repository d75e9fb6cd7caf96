/*
    The pages of submaster faders right of the button grid. For now an empty
    panel of its final place; the faders, their engine elements (keys
    ElementKeys::faderKey) and their reloads are built into it later. The
    notifications the editors send already reach it. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"

class SubmasterStrip : public ColouredBox
{
public:
    SubmasterStrip();

    void reloadFadersForLook (int lookId);
    void reloadFadersForCuelist (int cuelistId);
    void stopAllFaders();
    // Clears the faders' part of the edit-mode selection.
    void clearSelection();

    void lookAndFeelChanged() override;
};
