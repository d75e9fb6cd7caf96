/*
    The colours of the tabbed element panels of the show control window (the
    button grid, the fader strip and the snapshot panel): one place that
    gives their tabs and page backgrounds the palette's colours when the
    look-and-feel changes. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/JuceHeader.h"

#include <vector>

namespace ElementPages
{
// How far the mouse moves before a press in edit mode becomes a move of the element.
constexpr int moveDistance = 20;

// Tabs in the palette's lighter colour, page backgrounds in its darker one.
void recolour (TabbedComponent& panel, const std::vector<ColouredBox*>& pages);

// Two elements trade places, also between pages: each glides to the other's
// bounds in 300 ms and ends fully opaque.
void swapPlaces (Component& a, Component& b);
} // namespace ElementPages
