/*
    The one place where a popup menu is shown and waited for: the program
    shows it modally under the mouse; tests install a chooser that picks an
    item (or none) without a window. Either way the menu counts as a modal
    loop (core/ModalLoops). Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

// Shows the menu and returns the chosen item's id; 0 when it was dismissed.
// standardItemHeight 0: the look-and-feel's item height.
int choosePopupMenuItem (const PopupMenu& menu, int standardItemHeight = 0);

// Replaces the showing (tests); an empty function restores it.
void setPopupMenuChooser (std::function<int (const PopupMenu&)> chooser);
