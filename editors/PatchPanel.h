/*
    The patch window's right side: one tab per universe over one grid of the
    universe's 512 channels, 16 to a row, showing the patched fixtures in
    alternating red and blue, with their device numbers and names. A fixture
    mode dragged from the library tree onto the grid offers the first block of
    free channels from the pointed channel on (for all copies of the copies
    slider); dropping it asks for the first device number and patches the
    copies side by side. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "database/DbObserver.h"
#include "fixtures/PatchOperations.h"

#include <functional>

class PatchPanelGrid final : public Component,
                             public DragAndDropTarget,
                             public DbObserver
{
public:
    PatchPanelGrid();
    ~PatchPanelGrid() override;

    // Rereads the patched fixtures of the universe shown and repaints.
    void reload();
    void setUniverse (int newUniverse);
    int getUniverse() const { return universe; }

    void paint (Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return false; }

    void dbChanged (const char* table, int id, int kind) override;

    // Where channel c (0-based) is drawn.
    Rectangle<float> getCellBounds (int channel) const;

    int getHoverStart() const { return hoverStart; }
    const std::vector<PatchedBlock>& getBlocks() const { return blocks; }

    // The copies slider's value; the window connects it.
    std::function<int()> getCopies = [] { return 1; };

private:
    static int modeOfSource (const SourceDetails& details);
    int pointedChannel (Point<int> position) const;

    int universe = 0;
    int hoverStart = -1;
    int channelsPerCopy = 0;
    std::vector<PatchedBlock> blocks;
    ChannelFlags occupied {};
};

class PatchPanel final : public TabbedComponent
{
public:
    PatchPanel();
    ~PatchPanel() override;

    void currentTabChanged (int newCurrentTabIndex, const String& newCurrentTabName) override;

    PatchPanelGrid grid;
};
