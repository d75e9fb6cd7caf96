/*
    What the tabbed element panels of the show control window (the button
    grid, the fader strip and the snapshot panel) share: their tabs' and page
    backgrounds' colours when the look-and-feel changes, their pages' names
    and renaming, and the moves of their elements. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/JuceHeader.h"

#include <functional>
#include <vector>

class ShowControlModel;

namespace ElementPages
{
// How far the mouse moves before a press in edit mode becomes a move of the element.
constexpr int moveDistance = 20;

// Tabs in the palette's lighter colour, page backgrounds in its darker one.
void recolour (TabbedComponent& panel, const std::vector<ColouredBox*>& pages);

// The name stored for the page (from 0) under the show setting, else word and the page's number from 1.
String pageName (const char* setting, int page, const String& word);
// The same as its tab shows it: a long stored name cut (the tab bar lays out its whole text).
String shownPageName (const char* setting, int page, const String& word);
// A click on the page's tab: asks for a new name, proposing the stored one or
// "Page" and its number, and stores the answer; false when cancelled.
bool renamePage (const char* setting, int page);

// A drop of library items ("Cuelist", "Cue" or "Palette") on the cells from target on,
// one item a cell (-1 skips a cell) while cells last: asks before any element is
// overwritten, then makes each item a new ShowControls row at its cell and hands it to place.
void dropLibraryItems (const String& kind, int target, const std::vector<int>& ids, int cellCount, bool buttons,
                       const std::function<bool (int cell)>& holdsElement,
                       const std::function<void (const ShowControlModel& row, int cell, int id)>& place);

// Two elements trade places, also between pages: each glides to the other's
// bounds in 300 ms and ends fully opaque.
void swapPlaces (Component& a, Component& b);
} // namespace ElementPages
