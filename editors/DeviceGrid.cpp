/*
 * Shows the patched devices as a grid of cells and lets the mouse select them. rebuild() reads the
 * patch into owned cells and layoutCells() gives them their places; a timer then repaints ten
 * times a second, and each paint reads the levels afresh from the source layer. Mouse presses and
 * the rubber band change the cells' selected flags and the ordered selection list together,
 * through the helpers shared with the plan. The devices window hears of the result when the button
 * is released.
 */
#include "editors/DeviceGrid.h"
#include "app/GuiPalette.h"
#include "core/OutsideText.h"
#include "database/HalvixDatabase.h"
#include "database/PatchedFixtureModel.h"
#include "database/ThingModel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"
#include "engine/DmxEngine.h"
#include "engine/LiveOutputLayer.h"
#include "fixtures/AttributeProxy.h"
#include "fixtures/FixtureProxy.h"
#include "fixtures/FixtureProxyFactory.h"

DeviceProxies findDeviceProxies (int patchedFixtureId)
{
    DeviceProxies found;
    auto* fixture = FixtureProxyFactory::getInstance()->getFixtureProxy (patchedFixtureId);
    if (fixture == nullptr)
        return found;
    // An attribute that is neither colour nor pan/tilt counts as intensity only if its category is
    // dimmer; other simple attributes are passed over.
    for (auto* attribute : fixture->attributes)
    {
        if (auto* rgb = dynamic_cast<RgbProxy*> (attribute))
            found.colour = rgb;
        else if (auto* pantilt = dynamic_cast<PanTiltProxy*> (attribute))
            found.position = pantilt;
        else if (auto* simple = dynamic_cast<SimpleProxy*> (attribute); simple != nullptr
                 && simple->getCategory() == AttributeCategory::dimmer)
            found.intensity = simple;
    }
    return found;
}

DmxEngineLayer* deviceViewSourceLayer (bool monitorLiveOutput)
{
    if (monitorLiveOutput)
        return DmxEngine::getInstance()->getLiveOutputLayer();
    auto* programmer = getOpenProgrammerPanel();
    return programmer != nullptr ? programmer->getLayer() : nullptr;
}

void GridCell::paint (DmxEngineLayer* layer, Graphics& g) const
{
    // Proxies are looked up at each paint: a patch reload deletes them.
    const auto proxies = layer != nullptr ? findDeviceProxies (patchedFixtureId) : DeviceProxies {};
    int intensity = 255;
    // False means the layer sets no value here, so the level goes back to full and the colour
    // below is not darkened.
    const bool hasI = proxies.intensity != nullptr && proxies.intensity->getValueIfSet (layer, intensity);
    if (! hasI)
        intensity = 255;
    int r = 255, gr = 255, b = 255;
    const bool hasC = proxies.colour != nullptr && proxies.colour->getPreviewColour (layer, r, gr, b);
    if (! hasC)
        r = gr = b = 255;
    // The dimmer scales the colour: 200, 100, 0 at intensity 128 becomes 100, 50, 0 in whole
    // numbers.
    r = r * intensity / 255;
    gr = gr * intensity / 255;
    b = b * intensity / 255;

    const bool lit = layer != nullptr && (hasI || hasC);
    g.setColour (lit ? Colour ((uint8) r, (uint8) gr, (uint8) b) : GuiPalette::baseColour);
    g.fillRect (Rectangle<float> ((float) x, (float) y, (float) width, (float) height * 0.75f));

    if (hasI)
    {
        // The bar takes the lower quarter, under the colour. In a cell 35 wide and high at y = 0
        // it starts at 27, and intensity 128 makes it 17 - 2 = 15 wide.
        const int barY = y + (3 * height) / 4 + 1;
        g.setColour (GuiPalette::lightestColour);
        g.fillRect (Rectangle<float> ((float) x + 1, (float) barY, (float) (width * intensity / 255 - 2),
                                      (float) height * 0.25f - 2));
        g.setColour (GuiPalette::textColour);
        g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize - 1, Font::plain));
        g.drawFittedText (String (intensity), x + 1, barY, width - 2, height / 4 - 2, Justification::centred, 1, 1.0f);
    }

    g.setColour (GuiPalette::darkestColour);
    g.drawRect (x, y, width, height, 1);

    // The mean is taken after dimming, so the text follows what is seen: full white gives 255 and
    // black text, full yellow gives 170 and white text.
    g.setColour (! lit ? GuiPalette::textColour : ((r + gr + b) / 3 > 220 ? Colours::black : Colours::white));
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    g.drawFittedText (String (deviceNumber) + " " + customName, x + 5, y + 5, width - 10,
                      (hasI ? (3 * height) / 4 : height) - 10, Justification::centred, 2, 0.8f);

    if (selected)
    {
        g.setColour (GuiPalette::textColour);
        g.drawRect (x, y, width, height, 2);
    }
}

DeviceGrid::DeviceGrid()
{
    rebuild();
    startTimer (100);
}

DeviceGrid::~DeviceGrid()
{
    stopTimer();
}

void DeviceGrid::rebuild()
{
    devicesPerRow = ThingModel::getIntValue ("DevicesGrid", devicesPerRow);
    // The selection and cells point into owned and the anchor is an index into cells, so all of
    // them are reset together before new cells are made.
    selection.clear();
    cells.clear();
    owned.clear();
    anchor = -1;
    bandActive = false;
    for (auto& row : PatchedFixtureModel::getAll ("DeviceNumber"))
    {
        auto cell = std::make_unique<GridCell>();
        cell->patchedFixtureId = row.getId();
        cell->deviceNumber = row.getDeviceNumber();
        cell->customName = shownOutsideText (row.getCustomName());
        cells.push_back (cell.get());
        owned.push_back (std::move (cell));
    }
    layoutCells();
    repaint();
}

void DeviceGrid::layoutCells()
{
    // A stored row length below one would divide by zero: one cell per row then.
    const int n = std::max (1, devicesPerRow);
    // Counts rows and gaps first, because the cell height depends on them. The second loop must
    // break rows by the same tests. Devices 1, 2, 3, 7, 8 with two to a row give three rows (1 2,
    // 3, 7 8) and one gap.
    int rows = 0, gaps = 0, inRow = 0, previous = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const int number = cells[i]->deviceNumber;
        if (i == 0)
            rows = 1, inRow = 0;
        else if (number > previous + 1)
            ++rows, ++gaps, inRow = 0;
        else if (inRow == n)
            ++rows, inRow = 0;
        ++inRow;
        previous = number;
    }
    if (rows == 0)
        return;
    // The 20 is a margin of 10 on both sides. With the five devices above, a grid of 320 by 330
    // gives dx = 150 and dy = (330 - 10 - 20) / 3 = 100, so the rows start at y = 10, 110 and 220.
    const int dx = (getWidth() - 20) / n;
    // Few rows in a tall panel would stretch the cells into slivers: a cell is at most as tall as wide.
    const int dy = std::min ((getHeight() - 10 * gaps - 20) / rows, dx);
    int x = 10, y = 10;
    inRow = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        if (i > 0 && cell->deviceNumber > cells[i - 1]->deviceNumber + 1)
            y += dy + 10, x = 10, inRow = 0;
        else if (inRow == n)
            y += dy, x = 10, inRow = 0;
        cell->x = x;
        cell->y = y;
        cell->width = dx - 1;
        cell->height = dy - 1;
        x += dx;
        ++inRow;
    }
}

void DeviceGrid::selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection)
{
    if (! addToSelection)
        deselectAll();
    // The selection takes the order of the given numbers, not that of the cells. A number without
    // a cell is skipped, and one already selected keeps its place.
    for (int number : deviceNumbers)
        for (auto* cell : cells)
            if (cell->deviceNumber == number)
            {
                setItemSelected (cell, true, selection);
                break;
            }
    repaint();
}

void DeviceGrid::deselectAll()
{
    // Neither repaints nor tells the devices window; callers do what they need of that.
    for (auto* cell : cells)
        cell->selected = false;
    selection.clear();
}

std::vector<int> DeviceGrid::getSelectedDeviceNumbers() const
{
    std::vector<int> numbers;
    for (auto* cell : selection)
        numbers.push_back (cell->deviceNumber);
    return numbers;
}

std::vector<int> DeviceGrid::getSelectedPatchedFixtureIds() const
{
    std::vector<int> ids;
    for (auto* cell : selection)
        ids.push_back (cell->patchedFixtureId);
    return ids;
}

void DeviceGrid::setMonitorLiveOutput (bool monitor)
{
    monitorLiveOutput = monitor;
}

void DeviceGrid::paint (Graphics& g)
{
    g.fillAll (GuiPalette::baseColour);
    auto* source = getSourceLayer();
    for (auto* cell : cells)
        cell->paint (source, g);
    if (bandActive)
    {
        g.setColour (GuiPalette::darkestColour);
        g.drawRect (band, 1);
    }
}

void DeviceGrid::mouseDown (const MouseEvent& e)
{
    const auto p = e.getPosition();
    int hit = -1;
    for (size_t i = 0; i < cells.size() && hit < 0; ++i)
    {
        auto* c = cells[i];
        // Both edges count as inside. Cells are one pixel narrower than their step, so with a step
        // of 150 one ends at 159 and the next starts at 160: no press falls between them or on
        // two.
        if (p.x >= c->x && p.x <= c->x + c->width && p.y >= c->y && p.y <= c->y + c->height)
            hit = (int) i;
    }
    if (hit >= 0)
    {
        pressOnItem (cells, selection, hit, anchor, e.mods);
        setCurrentDeviceGroup (-1);
        repaint();
        return;
    }
    // With Ctrl a press on empty ground keeps the selection and the current group, so that the
    // band adds to them.
    if (! e.mods.isCtrlDown())
    {
        deselectAll();
        setCurrentDeviceGroup (-1);
    }
    repaint();
    bandActive = true;
    pressPoint = p;
    band = { p.x, p.y, 1, 1 };
}

void DeviceGrid::mouseDrag (const MouseEvent& e)
{
    if (! bandActive)
        return;
    band = Rectangle<int> (pressPoint, e.getPosition());
    // Applied anew at each move: without Ctrl, a cell the band has drawn back from is deselected
    // again.
    bandSelect (cells, selection, band, e.mods.isCtrlDown(), [] (const GridCell& c) { return c.bounds(); });
    repaint();
}

bool DeviceGrid::cancelBand()
{
    if (! bandActive)
        return false;
    // The band keeps what it chose; the held mouse chooses nothing more.
    bandActive = false;
    repaint();
    return true;
}

void DeviceGrid::mouseUp (const MouseEvent&)
{
    if (bandActive)
    {
        bandActive = false;
        repaint();
    }
    // Told after each release, band or not, since mouseDown changes the selection without
    // reporting it.
    if (auto* window = getDevicesWindow())
        window->viewSelectionChanged (DevicesWindow::gridView);
}
