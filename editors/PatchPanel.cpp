/*
 * Draws one universe as a channel grid and turns a dragged fixture mode into patched copies.
 * reload() reads the patched blocks and derives the occupied flags from them; painting works from
 * the blocks, the drag from the flags. A drag passes through isInterestedInDragSource, which
 * stores the channels per copy, then itemDragMove, which stores the offered start in hoverStart,
 * and ends in itemDropped, which patches there. The tabs share the one grid, so changing tabs only
 * changes its universe.
 */
#include "editors/PatchPanel.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "database/DbModel.h"
#include "editors/AvailableDeviceTree.h"
#include "engine/DmxEngine.h"

namespace
{
constexpr int margin = 4;
constexpr int columns = 16;
// 512 / 16 gives 32 rows; columns must divide the channel count evenly, or the integer division
// drops the partial last row.
constexpr int rows = channelsPerUniverse / columns;
const Colour red (0xFFFF0000), blue (0xFF0000FF);
} // namespace

PatchPanelGrid::PatchPanelGrid()
{
    HalvixDatabase::getInstance()->addObserver (this);
    reload();
}

PatchPanelGrid::~PatchPanelGrid()
{
    // The database holds a plain pointer to this observer, so it must be taken back before the
    // grid goes.
    HalvixDatabase::getInstance()->removeObserver (this);
}

void PatchPanelGrid::setUniverse (int newUniverse)
{
    universe = newUniverse;
    reload();
}

void PatchPanelGrid::reload()
{
    // Without an open show the list is empty, which leaves every channel free. The flags must be
    // derived after it, or a drag would be offered channels by the old patch.
    blocks = HalvixDatabase::getInstance()->isOpen() ? getPatchedBlocks (universe) : std::vector<PatchedBlock>();
    occupied = getOccupiedChannels (blocks);
    repaint();
}

// itemDropped calls no reload itself: the grid follows changed rows from here, and library changes
// through PatchWindow::rebuildLibraryViews.
void PatchPanelGrid::dbChanged (const char* table, int, int)
{
    if (String (table) == "PatchedFixtures")
        reload();
}

Rectangle<float> PatchPanelGrid::getCellBounds (int channel) const
{
    // Float sizes let the cells fill the area without a leftover strip. In a 648 x 648 grid a cell
    // is 40 x 20, so channel 17 (column 1, row 1) starts at x 44, y 24.
    const float w = (float) (getWidth() - 2 * margin) / columns, h = (float) (getHeight() - 2 * margin) / rows;
    return { margin + (float) (channel % columns) * w, margin + (float) (channel / columns) * h, w, h };
}

void PatchPanelGrid::paint (Graphics& g)
{
    g.fillAll (GuiPalette::baseColour);
    g.setFont (11.0f);

    // Which fixture covers each channel, counted in channel order (even: red, odd: blue).
    std::array<int, channelsPerUniverse> owner;
    owner.fill (-1);
    // Clipping to the universe keeps the writes inside the array when a block starts before it or
    // runs past its end. Where blocks overlap, the later one owns the channel.
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int c = std::max (0, blocks[i].startChannel);
             c < blocks[i].startChannel + blocks[i].channelCount && c < channelsPerUniverse; ++c)
            owner[(size_t) c] = (int) i;

    const int copies = getCopies();
    for (int c = 0; c < channelsPerUniverse; ++c)
    {
        const auto cell = getCellBounds (c);
        // One pixel larger than the cell, so that neighbouring borders fall on each other and look
        // like one line.
        const auto outline = cell.withSize (cell.getWidth() + 1.0f, cell.getHeight() + 1.0f);
        g.setColour (GuiPalette::darkestColour);
        g.drawRect (outline, 1.0f);

        const int fixture = owner[(size_t) c];
        if (fixture < 0)
        {
            g.setColour (Colours::black.withAlpha ((uint8) 128));
            g.drawText (String (c + 1), cell.withHeight (14.0f), Justification::centredTop, false);
        }
        else
        {
            g.setColour ((fixture % 2 == 0 ? red : blue).withAlpha ((uint8) 51));
            g.fillRect (outline);
            const auto& block = blocks[(size_t) fixture];
            // The label is drawn once, across the width of the whole block; the cells painted
            // after it are tinted translucently, so it stays readable.
            if (c == block.startChannel)
            {
                g.setColour (Colours::white);
                g.drawText (block.label, cell.withX (cell.getX() + 4.0f).withWidth ((float) block.channelCount * cell.getWidth()),
                            Justification::topLeft, true);
            }
        }

        // With 3 channels per copy, 2 copies and a start of 10, channels 10 to 15 light up;
        // channel 13 gives (13 - 10) / 3 = 1, the second copy, in blue.
        if (hoverStart >= 0 && channelsPerCopy > 0 && c >= hoverStart && c < hoverStart + channelsPerCopy * copies)
        {
            const int copy = (c - hoverStart) / channelsPerCopy;
            g.setColour ((copy % 2 == 0 ? red : blue).withAlpha ((uint8) 84));
            g.fillRect (outline);
            g.setColour (Colours::black);
            g.drawRect (outline, 3.0f);
        }
    }
}

// Climbs from the dragged tree to the panel around it; 0 means the drag came from elsewhere or
// took no mode.
int PatchPanelGrid::modeOfSource (const SourceDetails& details)
{
    // The mode the drag's press took: the hovered block is measured for it, and it is what the drop patches.
    auto* tree = dynamic_cast<TreeView*> (details.sourceComponent.get());
    auto* owner = tree != nullptr ? tree->findParentComponentOfClass<TreeAndSlider>() : nullptr;
    return owner != nullptr ? owner->getDraggedModeId() : 0;
}

bool PatchPanelGrid::isInterestedInDragSource (const SourceDetails& details)
{
    if (details.description.toString() != "AvailableDevice")
        return false;
    const int mode = modeOfSource (details);
    if (mode == 0)
        return false;
    // Kept for the rest of the drag: the search for a free block, the hover painting and the drop
    // all use it.
    channelsPerCopy = getModeChannelCount (mode);
    return true;
}

int PatchPanelGrid::pointedChannel (Point<int> position) const
{
    // A grid smaller than one pixel per cell would divide by zero below. With 40 x 20 cells,
    // position (50, 30) gives 1 * 16 + 1 = channel 17.
    const int w = (getWidth() - 2 * margin) / columns, h = (getHeight() - 2 * margin) / rows;
    if (w <= 0 || h <= 0)
        return 0;
    return jlimit (0, channelsPerUniverse, ((position.y - margin) / h) * columns + (position.x - margin) / w);
}

void PatchPanelGrid::itemDragMove (const SourceDetails& details)
{
    // A mode without channels is offered nothing; its drop explains why.
    const int start = findFreeBlock (occupied, pointedChannel (details.localPosition), getCopies() * channelsPerCopy);
    // Mouse moves within the same offer cost no repaint. A negative start means nothing is
    // offered.
    if (start != hoverStart)
    {
        hoverStart = start;
        repaint();
    }
}

void PatchPanelGrid::itemDragExit (const SourceDetails&)
{
    hoverStart = -1;
    repaint();
}

void PatchPanelGrid::itemDropped (const SourceDetails& details)
{
    const int mode = modeOfSource (details);
    // Taken before the reset, so the hover marks are cleared before the box opens and the drop
    // still knows its place.
    const int start = hoverStart;
    hoverStart = -1;
    repaint();
    if (mode == 0)
        return;
    if (channelsPerCopy == 0)
    {
        patchModeCopies (mode, universe, 0, getCopies(), 0); // refuses with its box
        return;
    }
    if (start < 0)
        return;

    std::vector<DialogService::Field> fields { { "Device number", {}, {} } };
    // The window can be closed while the box is open; no member may be touched until this pointer
    // has been checked.
    const SafePointer<PatchPanelGrid> alive (this);
    if (! getDialogService().askFields (DialogService::Icon::none, {}, TRANS ("Device number of the first fixture?"),
                                        fields, TRANS ("OK"), TRANS ("Cancel"))
        || alive == nullptr)
        return;

    int firstDevice = 0;
    if (! parseLeadingInt (fields[0].value.toRawUTF8(), firstDevice))
    {
        getDialogService().showNotice (TRANS ("Error"), TRANS ("Device number not recognised - try again."));
        return;
    }
    patchModeCopies (mode, universe, start, getCopies(), firstDevice);
}

PatchPanel::PatchPanel()
    : TabbedComponent (TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (25);
    setOutline (0);
    // The grid is a member, so the tabs are told not to delete it. Names count from 1, tab indexes
    // and universes from 0.
    for (int u = 1; u <= universeCount; ++u)
        addTab (TRANS ("Univ %d").replace ("%d", String (u)), GuiPalette::lighterColour, &grid, false);
}

PatchPanel::~PatchPanel()
{
    // The grid is destroyed before the base class, so the tabs must let go of it first.
    clearTabs();
}

void PatchPanel::currentTabChanged (int newCurrentTabIndex, const String&)
{
    // The index is -1 when no tab is current; that counts as universe 0.
    grid.setUniverse (jmax (0, newCurrentTabIndex));
}
