/*
 * Draws the devices as icons on a free plan and lets the user select, move and aim them. Places
 * and sizes are kept in plan units and multiplied by the zoom for drawing and hit tests. What
 * changes rarely (outlines, labels, selection marks, background) is rendered into cached images,
 * and live colours and beams are painted between the two at each repaint. Edits set
 * positionsDirty, and the timer, a rebuild or the destructor stores them through
 * savePendingPositions(). The viewport owns the zoom slider and scrolls a holder that follows the
 * plan's size.
 */
#include "editors/DevicePhysical.h"
#include "app/GuiPalette.h"
#include "core/OutsideText.h"
#include "database/HalvixDatabase.h"
#include "database/PatchedFixtureModel.h"
#include "database/ThingModel.h"
#include "editors/BeamWindow.h"
#include "editors/DeviceGrid.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "engine/DmxEngineLayer.h"
#include "fixtures/AttributeProxy.h"

#include <cmath>
#include <filesystem>
#include <utility>

namespace
{
// One mark shared by all icons, good for the zoom it was drawn at. valid is false until it has
// been built and again after a release.
struct SelectionMark
{
    Image image;
    float zoom = 0.0f;
    bool valid = false;
};

SelectionMark& selectionMark()
{
    static SelectionMark mark;
    return mark;
}

Font labelFont (float zoom)
{
    return Font ("Arial", (float) GuiPalette::smallFontSize * zoom, Font::bold);
}

// Up to count integers in the stored form "%d|%d|...": reading stops at the first field that is no number.
std::vector<int> scanNumbers (const String& text, int count)
{
    // "12|3|40|x|5" gives 12, 3, 40. Callers must check the size of the result, since it may be
    // shorter than count, or empty.
    std::vector<int> numbers;
    auto p = text.getCharPointer();
    for (int k = 0; k < count; ++k)
    {
        while (p.isWhitespace())
            ++p;
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');
        if (! p.isDigit())
            break;
        // Held at the largest int after each digit, so that a long run of digits cannot overflow
        // the 64-bit sum.
        int64 value = 0;
        while (p.isDigit())
            value = jmin<int64> (value * 10 + (p.getAndAdvance() - '0'), (int64) std::numeric_limits<int>::max());
        numbers.push_back ((int) (negative ? -value : value));
        // A separator is required only between fields; whatever follows the last wanted number is
        // not read.
        if (k + 1 < count && p.getAndAdvance() != '|')
            break;
    }
    return numbers;
}

bool showBeamsSetting()
{
    return ThingModel::getIntValue ("ShowBeams", 1) == 1;
}

uint8 channelByte (int value)
{
    // Limited before the cast, which would otherwise wrap: 256 would turn into 0 and a bright
    // colour dark.
    return (uint8) jlimit (0, 255, value);
}

// The pie segment of a cone from the icon's centre, fading from colour at the centre to transparent at fadeTo.
void fillCone (Graphics& g, Point<float> centre, float radius, float fromAngle, float toAngle, Colour colour,
               Point<float> fadeTo)
{
    Path cone;
    // Angles are in radians, clockwise from straight up. The inner size of 0 makes a full wedge
    // that reaches the centre.
    cone.addPieSegment (centre.x - radius, centre.y - radius, 2 * radius, 2 * radius, fromAngle, toAngle, 0.0f);
    g.setGradientFill (ColourGradient (colour, centre, colour.withAlpha ((uint8) 0), fadeTo, true));
    g.fillPath (cone);
}
} // namespace

float validPlanZoom (float zoom)
{
    // Keeps the zoom usable as a divisor: 0 becomes 0.3, 5 becomes 2, and a value that is infinite
    // or not a number becomes 1.
    return std::isfinite (zoom) ? jlimit (0.3f, 2.0f, zoom) : 1.0f;
}

void releaseDeviceIconImages()
{
    auto& mark = selectionMark();
    // The mark is remembered by zoom alone, with the palette's text colour drawn into it. After a
    // colour change it must be released, or the next build at the same zoom keeps the old one.
    mark.image = {};
    mark.valid = false;
}

const Image& getDeviceSelectionMark()
{
    return selectionMark().image;
}

void buildDeviceIconImages (float zoom)
{
    auto& mark = selectionMark();
    // Each icon's constructor calls this, so for all but the first icon at a zoom it ends here.
    if (mark.valid && mark.zoom == zoom)
        return;
    releaseDeviceIconImages();
    mark.zoom = zoom;
    mark.valid = true;

    const int side = jmax (1, (int) (60 * zoom));
    mark.image = Image (Image::ARGB, side, side, true);
    Graphics g (mark.image);
    // Only the four corners stay: a band across and a band down the middle are left out.
    const int bandStart = (int) (12 * zoom), bandLength = (int) (15 * zoom);
    g.excludeClipRegion ({ bandStart, 0, bandLength, side });
    g.excludeClipRegion ({ 0, bandStart, side, bandLength });
    g.setColour (GuiPalette::textColour.withAlpha ((uint8) 191));
    // The outline starts 2 units in and drawStatic puts the mark 2 units up and left of the icon,
    // so it lies on the edge of an icon 35 wide and high. The bands cut out 12 to 27 on both axes.
    g.drawRoundedRectangle (2 * zoom, 2 * zoom, 35 * zoom, 35 * zoom, 5 * zoom, 4 * zoom);
}

//==============================================================================
DeviceIcon::DeviceIcon (int fixtureId, int number, const String& name, float iconZoom)
    : patchedFixtureId (fixtureId), deviceNumber (number), customName (shownOutsideText (name)), zoom (iconZoom)
{
    // Measured at zoom 1, so the width is in plan units and stays right when the zoom changes.
    // Rounded up so that the label is not cut.
    labelWidth = (int) std::ceil (labelFont (1.0f).getStringWidthFloat (customName));
    buildDeviceIconImages (zoom);
}

Rectangle<int> DeviceIcon::pixelBox() const
{
    // The far edges are scaled and cut to whole pixels, then subtracted, as the hit test in
    // mouseDown does. At zoom 0.5, x = 15 and width 35 give 7 to 25, which is 18 wide, where
    // scaling the width alone would give 17.
    const int left = (int) ((float) x * zoom), top = (int) ((float) y * zoom);
    return { left, top, (int) ((float) (x + width) * zoom) - left, (int) ((float) (y + height) * zoom) - top };
}

Rectangle<int> DeviceIcon::pixelExtent() const
{
    // The label is centred under the icon and may stick out on both sides. With x = 10, width 35
    // and a label of 80 at zoom 1 the centre is 27, so the extent runs from -13 to 67.
    const int left = (int) ((float) jmin (x, x + width / 2 - labelWidth / 2) * zoom);
    const int right = (int) ((float) jmax (x + width / 2 + labelWidth / 2, x + width) * zoom);
    const int top = (int) ((float) y * zoom);
    const int bottom = top + (int) ((float) (height + 13) * zoom);
    return { left, top, right - left, bottom - top };
}

Rectangle<int> DeviceIcon::liveExtent() const
{
    // The widest cone: a beam of 2 × distance, or a pan/tilt cone of at most 2 × 91.
    const int reach = jmax (width, height, 2 * distance, 182) + 2;
    const Point<int> centre ((int) ((float) (x + width / 2) * zoom), (int) ((float) (y + height / 2) * zoom));
    const int half = (int) std::ceil ((float) reach * zoom);
    return { centre.x - half, centre.y - half, 2 * half, 2 * half };
}

void DeviceIcon::drawStatic (Graphics& g) const
{
    const float z = zoom;
    auto px = [z] (int v) { return (int) ((float) v * z); };
    const Rectangle<int> box (px (x), px (y), px (width), px (height));
    const Rectangle<int> nameBox (px (x - 200), px (y + height + 3), px (width + 400), px (10));
    const auto& mark = getDeviceSelectionMark();

    // Clipped to what the icon draws (its outline, labels and mark, with a line of text to
    // spare): the renderer sizes each path's edge table by the clip, which on a large plan
    // is the whole image for every icon.
    const auto font = labelFont (z);
    const int margin = (int) std::ceil (font.getHeight() + z) + 2;
    const auto drawn = box.getUnion (nameBox).getUnion (mark.getBounds().withPosition (px (x - 2), px (y - 2)))
                           .expanded (margin);
    const Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion (drawn))
        return;

    g.setColour (GuiPalette::darkestColour);
    g.drawRoundedRectangle (box.toFloat(), 5 * z, z);

    // Text under 6 pixels high is left out; the outline alone then stands for the device.
    if ((float) GuiPalette::smallFontSize * z >= 6.0f)
    {
        g.setColour (GuiPalette::textColour);
        g.setFont (font);
        g.drawText (String (deviceNumber), box, Justification::centredTop, true);
        g.drawText (customName, nameBox, Justification::centredTop, true);
    }

    if (selected)
        g.drawImageAt (mark, px (x - 2), px (y - 2));
}

void DeviceIcon::drawLive (DmxEngineLayer* layer, Graphics& g) const
{
    const float z = zoom;
    // Proxies are looked up at each paint: a patch reload deletes them.
    const auto proxies = layer != nullptr ? findDeviceProxies (patchedFixtureId) : DeviceProxies {};

    int intensity = 255;
    const bool hasI = proxies.intensity != nullptr && proxies.intensity->getValueIfSet (layer, intensity);
    if (! hasI)
        intensity = 255;
    // Without a colour from the layer the icon takes its own stored one. It is set again after a
    // failed read, so nothing the call may have written is used.
    int r = red, gr = green, b = blue;
    const bool hasC = proxies.colour != nullptr && proxies.colour->getPreviewColour (layer, r, gr, b);
    if (! hasC)
        r = red, gr = green, b = blue;
    const Colour own (channelByte (r), channelByte (gr), channelByte (b));
    const bool lit = hasI || hasC;

    const Point<float> centre ((float) (x + width / 2) * z, (float) (y + height / 2) * z);

    int pan = 0, tilt = 0;
    // Pan and tilt count only with a universe and start channel that are not negative and with
    // values set in the layer.
    const bool hasPosition = beamsVisible && proxies.position != nullptr && proxies.position->universe >= 0
                             && proxies.position->startChannel >= 0
                             && proxies.position->getPanTiltIfSet (layer, pan, tilt);
    if (hasPosition)
    {
        const auto coneColour = lit ? own.withAlpha (channelByte (intensity)) : Colours::white;
        // Clockwise from straight up; atan2 gives the lower half for a tilt above 128 and never divides by zero.
        const float angle = std::atan2 ((float) (pan - 128), (float) (128 - tilt));
        // Half the distance of pan and tilt from their middle at 128, 128. Pan 128 with tilt 64
        // gives m = 32: a cone of radius 64 pointing straight up. At the middle m is 0 and there
        // is no direction to draw.
        const int m = (int) (0.5 * std::sqrt ((128.0 - tilt) * (128.0 - tilt) + (pan - 128.0) * (pan - 128.0)));
        if (m > 0)
            fillCone (g, centre, (float) (2 * m) * z, angle - 0.4f, angle + 0.4f, coneColour,
                      { (float) (x - m) * z, (float) (y - m) * z });
    }

    float hue = 0, saturation = 0, brightness = 0;
    own.getHSB (hue, saturation, brightness);
    // Without a dimmer the colour's own brightness serves as the intensity. With one, the dimmer
    // replaces that brightness and the colour gives only hue and saturation: dark red with the
    // dimmer at 255 fills the icon bright red.
    if (! hasI)
        intensity = (int) (brightness * 255.0f);

    // A distance of 0 means no beam. Direction and width are in degrees: direction 90 with width
    // 40 covers 70 to 110, pointing right. At full intensity the beam is three quarters opaque, so
    // overlapping beams show through each other.
    if (distance >= 1 && lit)
    {
        const float halfWidth = (float) beamWidth / 2.0f;
        const float toRadians = MathConstants<float>::twoPi / 360.0f;
        fillCone (g, centre, (float) (2 * distance) * z, ((float) direction - halfWidth) * toRadians,
                  ((float) direction + halfWidth) * toRadians, own.withAlpha ((float) intensity / 255.0f * 0.75f),
                  { (float) (x - distance) * z, (float) (y - distance) * z });
    }

    g.setColour (layer != nullptr && lit ? Colour::fromHSV (hue, saturation, (float) intensity / 255.0f, 1.0f)
                                         : GuiPalette::baseColour);
    const auto box = Rectangle<int> ((int) ((float) x * z), (int) ((float) y * z), (int) ((float) width * z),
                                     (int) ((float) height * z)).toFloat();
    // Icons narrower than 20 pixels get square corners.
    if ((int) ((float) width * z) >= 20)
        g.fillRoundedRectangle (box, (float) (int) (5 * z));
    else
        g.fillRect (box);

    if (hasPosition)
    {
        // Pan runs left to right and tilt top to bottom across the icon: with x = 10 and width 35,
        // pan 128 lands at 27 and pan 255 at 45. The white dot on a larger black one shows on
        // light and dark fills.
        const float markerX = (float) (x + width * pan / 255), markerY = (float) (y + height * tilt / 255);
        g.setColour (Colours::black);
        g.fillEllipse ((markerX - 3) * z, (markerY - 3) * z, 6 * z, 6 * z);
        g.setColour (Colours::white);
        g.fillEllipse ((markerX - 2) * z, (markerY - 2) * z, 4 * z, 4 * z);
    }
}

//==============================================================================
void TransformHolder::childBoundsChanged (Component* child)
{
    if (child == nullptr)
        return;
    // The viewport scrolls this holder, so its size sets how far one can scroll. It reaches from
    // its origin to the child's far corner.
    const auto area = child->getBoundsInParent();
    setSize (area.getRight(), area.getBottom());
}

//==============================================================================
DevicePhysical::DevicePhysical (DevicePhysicalVP* owner, float initialZoom)
    : viewport (owner), zoom (validPlanZoom (initialZoom))
{
    // A first size only; resizeToFit() at the end of rebuild() sets the real one.
    setSize (2000, 2000);
    beamWindow = std::make_unique<BeamWindow> (*this);
    rebuild();
    startTimer (100);
}

DevicePhysical::~DevicePhysical()
{
    stopTimer();
    // Must come before the icons are freed, since the rows to store are made from them.
    savePendingPositions();
    selection.clear();
    icons.clear();
    owned.clear();
    beamWindow.reset();
}

void DevicePhysical::rebuild()
{
    // An edit the timer has not stored yet is kept rather than read over.
    savePendingPositions();
    // selection, icons and dragged point into owned, and the two indexes count into icons. All are
    // dropped together, which also ends a drag under way.
    selection.clear();
    icons.clear();
    owned.clear();
    anchor = -1;
    draggedIndex = -1;
    dragged.clear();
    bandActive = false;

    loadBackground();
    // New icons keep the beams hidden while monitoring with "ShowBeams" off, as the old ones did.
    const bool beamsVisible = ! monitorLiveOutput || showBeamsSetting();
    for (auto& row : PatchedFixtureModel::getAll ("DeviceNumber"))
    {
        owned.push_back (std::make_unique<DeviceIcon> (row.getId(), row.getDeviceNumber(), row.getCustomName(), zoom));
        owned.back()->beamsVisible = beamsVisible;
        icons.push_back (owned.back().get());
    }
    // Places come before the size, since resizeToFit() measures where the icons lie.
    applyStoredPositions();
    resizeToFit();
    cacheChanged();
    repaint();
}

void DevicePhysical::loadBackground()
{
    // Emptied first, so each early return below leaves the plan without a picture instead of with
    // the old one.
    background = {};
    const auto path = ThingModel::getStringValue ("deviceBgImage", {});
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return;
    // Only a plain file is read: a device or a pipe named in a show would never end.
    std::error_code error;
    if (! std::filesystem::is_regular_file (std::filesystem::path (path.toStdString()), error))
        return;
    background = ImageFileFormat::loadFrom (File (path));
}

void DevicePhysical::applyStoredPositions()
{
    std::vector<DeviceIcon*> placed;
    for (auto& entry : ThingModel::getValues ("DevGridPos"))
    {
        // ThingID first, then PatchedFixtureID, x, y, red, green, blue, direction, distance, width.
        const auto v = scanNumbers (entry, 10);
        // Rows have one field more in front than savePositions() writes.
        // "5|12|100|200|255|0|0|90|50|30" puts the icon of fixture 12 at 100, 200 in red, with
        // direction 90, distance 50 and width 30. Four numbers are enough for a place; the beam is
        // taken only from a full row of ten.
        if (v.size() < 4)
            continue;
        auto it = std::find_if (icons.begin(), icons.end(), [&] (DeviceIcon* i) { return i->patchedFixtureId == v[1]; });
        if (it == icons.end())
            continue;
        auto& icon = **it;
        placed.push_back (&icon);
        icon.x = v[2];
        icon.y = v[3];
        if (v.size() == 10)
        {
            icon.red = v[4];
            icon.green = v[5];
            icon.blue = v[6];
            icon.direction = v[7];
            icon.distance = v[8];
            icon.beamWidth = v[9];
        }
    }

    std::vector<DeviceIcon*> unplaced;
    for (auto* icon : icons)
        if (std::find (placed.begin(), placed.end(), icon) == placed.end())
            unplaced.push_back (icon);
    // The places found here do not set positionsDirty. They are stored with the next edit, because
    // savePositions() writes each icon.
    placeNewIcons (placed, unplaced);
}

void DevicePhysical::placeNewIcons (const std::vector<DeviceIcon*>& placed, const std::vector<DeviceIcon*>& unplaced)
{
    // Icons the show has no place for yet go to free places, row by row in device order,
    // so that none covers another and every label can be read; each takes the width of
    // its own label, so one long name does not spread every icon apart.
    if (unplaced.empty())
        return;
    // The same area as pixelExtent(), icon plus label, but in plan units, so the places found do
    // not depend on rounding at the current zoom.
    auto planExtent = [] (const DeviceIcon& i) {
        const int left = jmin (i.x, i.x + i.width / 2 - i.labelWidth / 2);
        const int right = jmax (i.x + i.width / 2 + i.labelWidth / 2, i.x + i.width);
        return Rectangle<int> (left, i.y, right - left, i.height + 13);
    };
    int stepY = 0;
    for (auto* icon : unplaced)
        stepY = jmax (stepY, icon->height + 13 + 20);
    // The visible width in plan units: 800 pixels at zoom 2 are 400 units, so a row ends at 390.
    // Without a viewport, or in a narrow one, 400 is used as well.
    const int visibleWidth = viewport != nullptr ? roundToInt ((float) viewport->getMaximumVisibleWidth() / zoom) : 0;
    const int rowEnd = jmax (visibleWidth, 400) - 10;

    std::vector<Rectangle<int>> taken;
    for (auto* icon : placed)
        taken.push_back (planExtent (*icon));
    int left = 10, top = 25;
    for (auto* icon : unplaced)
    {
        // At least 70 units each; a label of 100 takes 115. The icon is centred in this span.
        const int span = jmax (70, icon->labelWidth + 15, icon->width + 25);
        for (;;)
        {
            // The test for left > 10 gives a label wider than the row a row of its own; without it
            // such an icon would move down for ever.
            if (left > 10 && left + span > rowEnd)
            {
                left = 10;
                top += stepY;
            }
            icon->x = left + (span - icon->width) / 2;
            icon->y = top;
            const auto extent = planExtent (*icon);
            auto hit = std::find_if (taken.begin(), taken.end(), [&] (const Rectangle<int>& r) { return r.intersects (extent); });
            if (hit == taken.end())
                break;
            // Jumps past what is in the way, by at least 10, so the search moves on: from left =
            // 10, an obstacle ending at 120 leads to 121. Rows further down are free in the end,
            // so the loop finishes.
            left = jmax (left + 10, hit->getRight() + 1);
        }
        taken.push_back (planExtent (*icon));
        left += span;
    }
}

void DevicePhysical::savePositions()
{
    // During a drag the icons are stored where the press found them: the drag may still be cancelled.
    const bool dragging = draggedIndex >= 0;
    StringArray rows;
    for (auto* icon : icons)
    {
        // applyStoredPositions() reads the fields by position, so this order must not change on
        // one side alone.
        const int fields[] = { icon->patchedFixtureId, dragging ? icon->dragStartX : icon->x, dragging ? icon->dragStartY : icon->y,
                               icon->red, icon->green, icon->blue, icon->direction, icon->distance, icon->beamWidth };
        StringArray parts;
        for (int f : fields)
            parts.add (String (f));
        rows.add (parts.joinIntoString ("|"));
    }
    const ScopedTransaction transaction;
    ThingModel::setValues ("DevGridPos", rows);
}

void DevicePhysical::savePendingPositions()
{
    auto& database = *HalvixDatabase::getInstance();
    // The flag stays set while the database is closed or takes no writes, so the edit is tried
    // again at a later tick.
    if (! positionsDirty || ! database.isOpen() || ! database.acceptsWrites())
        return;
    positionsDirty = false;
    savePositions();
}

void DevicePhysical::resizeToFit()
{
    int right = 0, bottom = 0;
    for (auto* icon : icons)
    {
        right = jmax (right, (int) ((float) jmax (icon->x + icon->labelWidth / 2 + icon->width / 2, icon->x + icon->width) * zoom));
        bottom = jmax (bottom, (int) ((float) (icon->height + 13) * zoom) + (int) ((float) icon->y * zoom));
    }
    const int viewWidth = viewport != nullptr ? viewport->getWidth() : 0;
    const int viewHeight = viewport != nullptr ? viewport->getHeight() : 0;
    // Read before the resize and set again after it, so that a change of size does not move what
    // the user sees.
    const auto viewPosition = viewport != nullptr ? viewport->getViewPosition() : Point<int>();
    // Never smaller than the view, so that the empty ground around the icons still takes presses
    // and the rubber band.
    setSize (jmax (right + 10, viewWidth), jmax (bottom + 10, viewHeight));
    if (viewport != nullptr)
        viewport->setViewPosition (viewPosition);
}

void DevicePhysical::cacheChanged()
{
    // Only marks the images as old. Several changes before the next paint cost one render.
    cacheStale = true;
    repaint();
}

void DevicePhysical::renderCache()
{
    cacheStale = false;
    const int w = jmax (1, getWidth()), h = jmax (1, getHeight());
    // The pixels of a plan's size are kept from one render to the next: on a large plan,
    // fresh ones cost a page fault for every few rows that an icon touches.
    if (iconsLayer.getWidth() == w && iconsLayer.getHeight() == h)
    {
        // Images share their pixels when copied. Another holder keeps its own picture, and only
        // then is the layer cleared to transparent.
        iconsLayer.duplicateIfShared();
        iconsLayer.clear (iconsLayer.getBounds());
    }
    else
    {
        iconsLayer = Image (Image::ARGB, w, h, true);
    }
    {
        Graphics g (iconsLayer);
        for (auto* icon : icons)
            icon->drawStatic (g);
    }
    if (! background.isValid())
    {
        // An empty layer tells paint() to fill with a plain colour instead.
        backgroundLayer = {};
        return;
    }
    backgroundLayer = Image (Image::ARGB, w, h, true);
    Graphics g (backgroundLayer);
    // The picture goes on at half opacity, so it is pulled towards black while a layer is drawn
    // and towards white otherwise. This colour is part of the cached image.
    g.fillAll (getSourceLayer() != nullptr ? Colours::black : Colours::white);
    g.setOpacity (128.0f / 255.0f);
    const int viewWidth = viewport != nullptr ? viewport->getWidth() : w;
    const int viewHeight = viewport != nullptr ? viewport->getHeight() : h;
    // Stretched to the size of the view, not of the plan, so zooming leaves the picture's size as
    // it is.
    if (viewWidth > 0 && viewHeight > 0)
        g.drawImage (background, 0, 0, viewWidth, viewHeight, 0, 0, background.getWidth(), background.getHeight());
}

void DevicePhysical::setZoom (float newZoom)
{
    // Only the scale changes. The icons' plan units stay, so there is nothing new to store.
    zoom = validPlanZoom (newZoom);
    for (auto* icon : icons)
        icon->zoom = zoom;
    buildDeviceIconImages (zoom);
    cacheChanged();
    resizeToFit();
    repaint();
}

void DevicePhysical::paint (Graphics& g)
{
    // Rendered before anything is drawn. The order below is background, live colours and beams,
    // then outlines and labels, so a beam never covers a name.
    if (cacheStale)
        renderCache();
    auto* source = getSourceLayer();
    if (backgroundLayer.isValid())
        g.drawImageAt (backgroundLayer, 0, 0);
    else
        g.fillAll (source != nullptr ? Colours::black : GuiPalette::baseColour);
    for (auto* icon : icons)
        if (g.clipRegionIntersects (icon->liveExtent()))
            icon->drawLive (source, g);
    if (iconsLayer.isValid())
        g.drawImageAt (iconsLayer, 0, 0);
    if (bandActive)
    {
        g.setColour (GuiPalette::darkestColour);
        g.drawRect (band, 1);
    }
}

void DevicePhysical::timerCallback()
{
    // With a tick each 100 ms this passes on the eleventh, so edits are stored about once a second
    // rather than at each mouse move.
    if (++tick > 10)
    {
        tick = 0;
        savePendingPositions();
    }
    // The programmer opens and closes on its own: the background follows whether there is a layer to draw.
    if ((getSourceLayer() != nullptr) != drawnWithSource)
    {
        // Also updates drawnWithSource, so this branch runs once for each change and not at each
        // tick.
        updateViewportColour();
        cacheChanged();
    }
    repaint();
}

void DevicePhysical::selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection)
{
    if (! addToSelection)
        deselectAll();
    for (int number : deviceNumbers)
        for (auto* icon : icons)
            if (icon->deviceNumber == number)
            {
                setItemSelected (icon, true, selection);
                break;
            }
    // The selection marks are part of the cached icon layer, so a repaint alone would show the old
    // ones.
    cacheChanged();
    repaint();
}

void DevicePhysical::deselectAll()
{
    for (auto* icon : icons)
        icon->selected = false;
    selection.clear();
}

std::vector<int> DevicePhysical::getSelectedDeviceNumbers() const
{
    std::vector<int> numbers;
    for (auto* icon : selection)
        numbers.push_back (icon->deviceNumber);
    return numbers;
}

std::vector<int> DevicePhysical::getSelectedPatchedFixtureIds() const
{
    std::vector<int> ids;
    for (auto* icon : selection)
        ids.push_back (icon->patchedFixtureId);
    return ids;
}

DmxEngineLayer* DevicePhysical::getSourceLayer() const
{
    return deviceViewSourceLayer (monitorLiveOutput);
}

void DevicePhysical::setMonitorLiveOutput (bool monitor)
{
    monitorLiveOutput = monitor;
    if (monitor)
    {
        // The setting is read once and copied to the icons, so painting needs no database access
        // for it.
        const bool showBeams = showBeamsSetting();
        for (auto* icon : icons)
            icon->beamsVisible = showBeams;
    }
    updateViewportColour();
    cacheChanged();
    repaint();
}

void DevicePhysical::setLayoutMode (bool on)
{
    layoutMode = on;
    cacheChanged();
    repaint();
    if (viewport != nullptr)
        viewport->getZoomSlider().setVisible (on);
}

void DevicePhysical::paletteChanged()
{
    updateViewportColour();
    cacheChanged();
    repaint();
}

void DevicePhysical::updateViewportColour()
{
    // Set even without a viewport, because the timer compares against it.
    drawnWithSource = getSourceLayer() != nullptr;
    if (viewport == nullptr)
        return;
    viewport->fillColour = drawnWithSource ? Colours::black : GuiPalette::baseColour;
    viewport->repaint();
}

void DevicePhysical::mouseDown (const MouseEvent& e)
{
    const auto p = e.getPosition();
    int hit = -1;
    // The search stops at the first match, so of overlapping icons the one earlier in the list
    // takes the press.
    for (size_t i = 0; i < icons.size() && hit < 0; ++i)
    {
        const auto* icon = icons[i];
        if ((int) ((float) icon->x * zoom) <= p.x && p.x <= (int) ((float) (icon->x + icon->width) * zoom)
            && (int) ((float) icon->y * zoom) <= p.y && p.y <= (int) ((float) (icon->y + icon->height) * zoom))
            hit = (int) i;
    }
    if (hit >= 0)
    {
        pressOnItem (icons, selection, hit, anchor, e.mods);
        setCurrentDeviceGroup (-1);
        // Only the left button moves icons.
        if (layoutMode && e.mods.isLeftButtonDown())
        {
            pressOnScreen = e.getScreenPosition();
            draggedIndex = hit;
            // Taken after pressOnItem(), which leaves the selection alone on a plain press on a
            // selected icon, so a whole group can be dragged by one of its members.
            dragged = selection;
            // Recorded for all icons, not just the dragged ones: while a drag runs,
            // savePositions() stores each icon from these values.
            for (auto* icon : icons)
                icon->dragStartX = icon->x, icon->dragStartY = icon->y;
        }
        cacheChanged();
        repaint();
        return;
    }
    if (! e.mods.isCtrlDown())
    {
        deselectAll();
        setCurrentDeviceGroup (-1);
    }
    cacheChanged();
    repaint();
    // Reached only from a press on empty ground, so the band and an icon drag never run together.
    bandActive = true;
    pressPoint = p;
    band = { p.x, p.y, 1, 1 };
}

void DevicePhysical::mouseDrag (const MouseEvent& e)
{
    const auto p = e.getPosition();
    if (bandActive)
    {
        band = Rectangle<int> (pressPoint, p);
        bandSelect (icons, selection, band, e.mods.isCtrlDown(), [] (const DeviceIcon& i) { return i.pixelBox(); });
        cacheChanged();
        repaint();
        return;
    }
    if (! layoutMode || draggedIndex < 0)
        return;
    // The pointer's move on the screen in plan units: the view scrolls under the drag to keep the
    // icons in sight, and a move measured on the plan would add each scroll again.
    const auto moved = e.getScreenPosition() - pressOnScreen;
    // 100 pixels at zoom 2 are 50 units. The move is added to where the press found the icon, not
    // to its last place, so rounding does not add up.
    const int dx = roundToInt ((float) moved.x / zoom);
    const int dy = roundToInt ((float) moved.y / zoom);
    // No icon goes left of 10 or above 10.
    for (auto* icon : dragged)
    {
        // Icons stop at the limit one by one. Moved by -30, icons at 15 and 60 come to 10 and 30;
        // moving back before the release restores their spacing.
        icon->x = jmax (10, icon->dragStartX + dx);
        icon->y = jmax (10, icon->dragStartY + dy);
    }
    // The plan must have grown before keepDraggedInView() scrolls, since the view cannot scroll
    // past the plan's edge.
    resizeToFit();
    cacheChanged();
    repaint();
    keepDraggedInView();
}

void DevicePhysical::keepDraggedInView()
{
    if (viewport == nullptr || dragged.empty())
        return;
    Rectangle<int> extent = dragged.front()->pixelExtent();
    for (auto* icon : dragged)
        extent = extent.getUnion (icon->pixelExtent());
    const auto view = viewport->getViewArea();
    // Scrolls just far enough. With a view from 0 to 400 an extent of 380 to 450 moves it to 50;
    // one starting at 30 moves a view at 100 back to 30. A group wider than the view is kept in
    // sight by its right end.
    const int newX = extent.getRight() > view.getRight() ? extent.getRight() - view.getWidth() : jmin (extent.getX(), view.getX());
    const int newY = extent.getBottom() > view.getBottom() ? extent.getBottom() - view.getHeight()
                                                           : jmin (extent.getY(), view.getY());
    viewport->setViewPosition (newX, newY);
}

bool DevicePhysical::cancelDrag()
{
    if (bandActive)
    {
        // The band keeps what it chose; the held mouse chooses nothing more.
        bandActive = false;
        repaint();
        return true;
    }
    if (draggedIndex < 0)
        return false;
    // Ended first: a box that comes up from here ends no drag a second time.
    draggedIndex = -1;
    // Takes the list away, so the later release finds no drag and marks nothing for storing.
    const auto moved = std::exchange (dragged, {});
    for (auto* icon : moved)
    {
        icon->x = icon->dragStartX;
        icon->y = icon->dragStartY;
    }
    resizeToFit();
    cacheChanged();
    repaint();
    return true;
}

void DevicePhysical::mouseUp (const MouseEvent&)
{
    if (bandActive)
    {
        bandActive = false;
        repaint();
    }
    // Only marks the change; the timer does the storing. A drag cancelled before has draggedIndex
    // at -1 and is passed over.
    if (layoutMode && draggedIndex >= 0)
    {
        repaint();
        positionsDirty = true;
    }
    draggedIndex = -1;
    dragged.clear();
    if (auto* window = getDevicesWindow())
        window->viewSelectionChanged (DevicesWindow::planView);
    // The open beam window follows the new selection. With none it keeps its last values.
    if (beamWindow->isVisible() && ! selection.empty())
        loadBeamWindowFromSelection();
}

void DevicePhysical::loadBeamWindowFromSelection()
{
    // Needs a selection that is not empty. The icon selected first speaks for the whole group.
    const auto* first = selection.front();
    beamWindow->load (Colour (channelByte (first->red), channelByte (first->green), channelByte (first->blue)),
                      first->distance, first->direction, first->beamWidth);
}

void DevicePhysical::toggleBeamWindow()
{
    if (beamWindow->isVisible())
    {
        beamWindow->setVisible (false);
        return;
    }
    // The plan's visible corner: the plan itself may be scrolled away.
    const auto corner = viewport != nullptr && viewport->isShowing() ? viewport->getScreenPosition()
                        : isShowing()                                ? getScreenPosition()
                                                                     : Point<int>();
    beamWindow->setBounds (corner.x + 10, corner.y + 10, 250, 330);
    beamWindow->setVisible (true);
}

void DevicePhysical::applyBeamToSelection()
{
    const auto& beam = *beamWindow;
    for (auto* icon : selection)
    {
        // Only values changed in the beam window are applied, so icons with different colours can
        // be turned the same way and keep their colours.
        if (beam.colourChanged)
        {
            icon->red = beam.colour.getRed();
            icon->green = beam.colour.getGreen();
            icon->blue = beam.colour.getBlue();
        }
        if (beam.directionChanged)
            icon->direction = (int) beam.direction;
        if (beam.distanceChanged)
            icon->distance = (int) beam.distance;
        if (beam.widthChanged)
            icon->beamWidth = (int) beam.width;
    }
    cacheChanged();
    repaint();
    // Beam values share a row with the position, so the same flag gets them stored.
    positionsDirty = true;
}

//==============================================================================
DevicePhysicalVP::DevicePhysicalVP()
    : ColouredViewport (GuiPalette::baseColour)
{
    setScrollBarsShown (true, true);
    holder = new TransformHolder();
    holder->setSize (500, 500);
    // true hands the holder to the viewport, which deletes it. The plan inside is deleted by the
    // destructor here.
    setViewedComponent (holder, true);
    const float zoom = validPlanZoom (ThingModel::getFloatValue ("DeviceWindowZoom", 1.0f));
    plan = new DevicePhysical (this, zoom);
    holder->addAndMakeVisible (plan);
    // The plan got its size in its constructor, before it was a child of the holder, so the holder
    // has not heard of it. Later changes arrive through childBoundsChanged().
    holder->setSize (plan->getWidth(), plan->getHeight());

    zoomSlider.setSliderStyle (Slider::LinearHorizontal);
    zoomSlider.setBounds (5, 5, 160, 14);
    zoomSlider.setRange (0.3, 2.0, 0.0);
    // Puts the normal size in the middle of the slider, although 1.0 is not halfway between 0.3
    // and 2.0.
    zoomSlider.setSkewFactorFromMidPoint (1.0);
    zoomSlider.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    zoomSlider.setColour (Slider::backgroundColourId, Colours::white);
    // Added hidden; setLayoutMode() shows it.
    addChildComponent (zoomSlider);
    zoomSlider.addListener (this);
    // Sent later by the message loop, so setZoom() is called once construction is over.
    zoomSlider.setValue (zoom, sendNotificationAsync);
}

DevicePhysicalVP::~DevicePhysicalVP()
{
    zoomSlider.removeListener (this);
    // Deleted while the viewport and holder still exist, since storing the last edits and leaving
    // the parent happen in its destructor.
    delete plan;
}

void DevicePhysicalVP::resized()
{
    ColouredViewport::resized();
    // The plan is at least as large as the view and the background is stretched to the view, so
    // both size and cached images follow.
    plan->resizeToFit();
    plan->cacheChanged();
}

void DevicePhysicalVP::sliderValueChanged (Slider*)
{
    plan->setZoom ((float) zoomSlider.getValue());
}

void DevicePhysicalVP::sliderDragEnded (Slider*)
{
    // Stored once when the slider is let go; the changes on the way only go to the plan.
    ThingModel::setFloatValue ("DeviceWindowZoom", (float) zoomSlider.getValue());
}
