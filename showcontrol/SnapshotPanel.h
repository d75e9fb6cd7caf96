/*
    The content of the "Snapshots" tab: pages of snapshot buttons. For now an
    empty panel; the snapshot buttons are built into it later. It belongs to
    the show control window's content whether or not its tab is shown.
    Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"

class SnapshotPanel : public ColouredBox
{
public:
    SnapshotPanel();

    // Clears the snapshot buttons' part of the edit-mode selection.
    void clearSelection();

    void lookAndFeelChanged() override;
};
