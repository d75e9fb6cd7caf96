/*
    The "DMX Output" tool window: the levels the engine sends, one universe at
    a time, as a grid of 512 cells with the channel number and a level bar;
    channels under direct control are marked. The engine thread feeds it
    through the DmxMonitor hook after each merge (under the engine layer lock);
    the grid repaints on its own 50 ms timer when a frame has arrived.
    Message thread, except frameMerged/showOutput (engine thread, under the
    engine layer lock).
*/
#pragma once

#include "app/ToolWindows.h"
#include "app/SnapWindow.h"
#include "engine/DmxMonitor.h"

#include <array>
#include <atomic>

class DmxEngine;

// The cells of one universe; content of every tab.
class MonitorGrid final : public Component,
                          public Timer
{
public:
    explicit MonitorGrid (DmxEngine& engine);

    void paint (Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Engine thread, under the engine layer lock.
    void copyFrame (const uint8_t* output, int channelCount);

    void setUniverse (int newUniverse);
    int getUniverse() const;
    // A copy of the last frame's levels, taken under the engine layer lock.
    std::array<uint8_t, 512> getLevels() const;
    // Where channel n (1 to 512) is drawn.
    Rectangle<float> getCellBounds (int channel) const;

private:
    DmxEngine& engine;
    Image background { Image::RGB, 100, 100, true };
    std::array<uint8_t, 512> levels {};
    bool dirty = false;
    int universe = 0;
    float cellWidth = 0.0f, cellHeight = 0.0f;
};

// One tab per output universe over the one grid.
class MonitorPanel final : public TabbedComponent
{
public:
    explicit MonitorPanel (DmxEngine& engine);
    ~MonitorPanel() override;

    void currentTabChanged (int newCurrentTabIndex, const String& newCurrentTabName) override;

    MonitorGrid grid;
};

class DmxMonitorWindow final : public SnapWindow,
                               public DmxMonitor
{
public:
    // Shows itself and starts receiving frames from engine.
    explicit DmxMonitorWindow (DmxEngine& engine);
    ~DmxMonitorWindow() override;

    void closeButtonPressed() override;

    // Engine thread, under the engine layer lock.
    void frameMerged (const uint8_t* output, int channelCount) override;
    void showOutput (const uint8_t* output, int channelCount);

    MonitorPanel& getPanel() { return *panel; }

private:
    DmxEngine& engine;
    MonitorPanel* panel = nullptr; // owned as the content
    std::atomic<bool> closing { false };
};

// The main window's maker for the "DMX Output" button; engine null: the
// process-wide engine, created on first use.
ToolWindowMaker makeDmxMonitorWindowMaker (DmxEngine* engine = nullptr);

// Installs that maker for the main window.
void registerDmxMonitorWindow();
