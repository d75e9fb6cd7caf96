/*
    The grid sizes of the show control window's panels as the show stores
    them ("|"-joined numbers in Things): one default and one upper limit per
    number, shared by the preferences page that writes them and the panels
    that read them, so the page shows and takes only the grid a panel draws.
*/
#pragma once

#include <vector>

namespace ShowControlGrids
{
// "ShowControlGridSize": rows, columns, pages of the button grid.
inline const std::vector<int> buttonGridDefaults { 10, 5, 3 };
inline const std::vector<int> buttonGridLimits { 50, 50, 50 };
// "ShowControlSubmasters": faders per page, pages.
inline const std::vector<int> submasterDefaults { 10, 3 };
inline const std::vector<int> submasterLimits { 50, 50 };
// "ShowControlSnapshots": rows, columns, pages of the snapshot panel (its page tabs go to 10).
inline const std::vector<int> snapshotDefaults { 4, 8, 1 };
inline const std::vector<int> snapshotLimits { 50, 50, 10 };
} // namespace ShowControlGrids
