/*
 * Draws the levels of one universe as a grid, fed by the engine and repainted by a timer. Each
 * merged frame passes from frameMerged to copyFrame, which keeps the watched universe's 512 bytes
 * and sets dirty; the timer turns that flag into a repaint. The levels, the flag and the universe
 * number are shared by both threads under the engine layer lock. The tabs all show the same grid
 * and only change which universe it watches.
 */
#include "app/DmxMonitorWindow.h"
#include "app/GuiPalette.h"
#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"

MonitorGrid::MonitorGrid (DmxEngine& e) : engine (e)
{
    setOpaque (true);
}

void MonitorGrid::copyFrame (const uint8_t* output, int channelCount)
{
    // Universes count from 0: universe 2 starts at byte 1024 and needs a frame of at least 1536
    // channels. With a shorter frame the previous levels stay.
    const int start = universe * 512;
    if (start < 0 || start + 512 > channelCount)
        return;
    std::memcpy (levels.data(), output + start, levels.size());
    dirty = true;
}

void MonitorGrid::setUniverse (int newUniverse)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    universe = newUniverse;
}

int MonitorGrid::getUniverse() const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return universe;
}

std::array<uint8_t, 512> MonitorGrid::getLevels() const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return levels;
}

Rectangle<float> MonitorGrid::getCellBounds (int channel) const
{
    // Cells run left to right, 16 to a row. Channel 18 has index 17, so it lies in column 1 of row
    // 1, counted from 0.
    const int index = channel - 1;
    return { (float) (index % 16) * (cellWidth + 2.0f), (float) (index / 16) * (cellHeight + 2.0f), cellWidth, cellHeight };
}

void MonitorGrid::timerCallback()
{
    bool repaintNeeded = false;
    {
        // Reading and clearing the flag under one lock means a frame arriving just afterwards sets
        // it again and is drawn at the next tick.
        const ScopedRankedLock sl (getEngineLayerLock());
        repaintNeeded = dirty;
        dirty = false;
    }
    if (repaintNeeded)
        repaint();
}

void MonitorGrid::resized()
{
    // 16 columns by 32 rows make 512 cells, each with a gap of 2 pixels: a width of 640 gives
    // cells 38 wide.
    cellWidth = (float) getWidth() / 16.0f - 2.0f;
    cellHeight = (float) getHeight() / 32.0f - 2.0f;
    // Empty cells and their numbers are drawn once per size into this image, so paint adds only
    // channels with a level. An image needs at least one pixel each way, hence jmax.
    background = Image (Image::RGB, jmax (1, getWidth()), jmax (1, getHeight()), true);

    Graphics g (background);
    g.fillAll (GuiPalette::darkestColour);
    g.setFont (jmax (1.0f, cellHeight - 2.0f));
    for (int n = 1; n <= 512; ++n)
    {
        const auto cell = getCellBounds (n);
        g.setColour (GuiPalette::darkerColour);
        g.fillRect (cell);
        g.setColour (GuiPalette::textColour);
        g.drawText (String::formatted ("%d", n), cell, Justification::centred, true);
    }
}

void MonitorGrid::paint (Graphics& g)
{
    g.drawImageAt (background, 0, 0);

    std::array<uint8_t, 512> shown;
    int watched = 0;
    {
        // The snapshot keeps the lock short; the engine thread is not held up while 512 cells are
        // drawn.
        const ScopedRankedLock sl (getEngineLayerLock());
        shown = levels;
        watched = universe;
    }

    g.setFont (jmax (1.0f, cellHeight - 2.0f));
    for (int n = 1; n <= 512; ++n)
    {
        const int level = shown[(size_t) n - 1];
        if (level == 0)
            continue;
        // The engine's channel numbers run on across universes from 0: cell 1 of universe 1 is
        // channel 512.
        const bool overridden = engine.getDirectOverride (watched * 512 + n - 1) >= 0;
        const auto cell = getCellBounds (n);
        g.setColour (GuiPalette::darkerColour);
        g.fillRect (cell);
        g.setColour (overridden ? GuiPalette::highlightColour : GuiPalette::lightestColour);
        // The bar grows with the level: 127 in a cell 38 wide gives 128 * 38 / 255, about 19
        // pixels.
        g.fillRect (cell.withWidth ((float) (level + 1) * cellWidth / 255.0f));
        g.setColour (GuiPalette::textColour);
        g.drawText (String::formatted (overridden ? "*%d*" : "%d", n), cell, Justification::centred, true);
    }
}

MonitorPanel::MonitorPanel (DmxEngine& engine)
    : TabbedComponent (TabbedButtonBar::TabsAtTop), grid (engine)
{
    setTabBarDepth (25);
    grid.startTimer (50);
    for (int u = 1; u <= universeCount; ++u)
        addTab (TRANS ("Univ $1").replace ("$1", String (u)), GuiPalette::lighterColour, &grid, false);
}

MonitorPanel::~MonitorPanel()
{
    grid.stopTimer();
    // The grid is a member and is destroyed before the TabbedComponent base, so the tabs must let
    // go of it here.
    clearTabs();
}

void MonitorPanel::currentTabChanged (int newCurrentTabIndex, const String&)
{
    // The index is -1 when no tab is current, which jmax turns into universe 0.
    grid.setUniverse (jmax (0, newCurrentTabIndex));
}

DmxMonitorWindow::DmxMonitorWindow (DmxEngine& e)
    : SnapWindow (6, TRANS ("DMX Output")), engine (e)
{
    panel = new MonitorPanel (engine);
    panel->setSize (640, 600);
    setContentOwned (panel, false);
    setVisible (true);
    // Comes last because frames can arrive from here on, and showOutput needs the panel.
    engine.setMonitor (this);
}

DmxMonitorWindow::~DmxMonitorWindow()
{
    // Under the engine layer lock: no frame is copied into a window being torn down.
    engine.setMonitor (nullptr);
    if (auto* main = getToolWindowHost())
        main->dmxOutputWindowClosed (this);
}

void DmxMonitorWindow::closeButtonPressed()
{
    // From now on showOutput drops frames, although the window stays registered with the engine
    // until its destructor runs.
    closing = true;
    closeToolWindow (this);
}

void DmxMonitorWindow::frameMerged (const uint8_t* output, int channelCount)
{
    showOutput (output, channelCount);
}

void DmxMonitorWindow::showOutput (const uint8_t* output, int channelCount)
{
    if (! closing.load())
        panel->grid.copyFrame (output, channelCount);
}

ToolWindowMaker makeDmxMonitorWindowMaker (DmxEngine* engine)
{
    ToolWindowMaker maker;
    // A null engine is looked up only when a window is made, so installing the maker does not
    // create the engine.
    maker.create = [engine] (int) -> SnapWindow* {
        return new DmxMonitorWindow (engine != nullptr ? *engine : *DmxEngine::getInstance());
    };
    return maker;
}

void registerDmxMonitorWindow()
{
    setToolWindowMaker (ToolWindowKind::dmxOutput, makeDmxMonitorWindowMaker());
}
