/*
    The grid sizes of the show control window's panels as the show stores
    them ("|"-joined numbers in Things): one default per setting, shared by
    the preferences page that writes them and the panels that read them, so
    the page shows the grid a panel draws until a value is stored.
*/
#pragma once

#include <vector>

namespace ShowControlGrids
{
// "ShowControlGridSize": rows, columns, pages of the button grid.
inline const std::vector<int> buttonGridDefaults { 10, 5, 3 };
// "ShowControlSubmasters": faders per page, pages.
inline const std::vector<int> submasterDefaults { 10, 3 };
// "ShowControlSnapshots": rows, columns, pages of the snapshot panel.
inline const std::vector<int> snapshotDefaults { 4, 8, 1 };
} // namespace ShowControlGrids
