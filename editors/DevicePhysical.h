/*
    The device browser's "Physical" plan: every patched device as an icon
    placed freely on a zoomable plan over an optional background picture,
    painted live from a source layer (its body in the device's colour and
    intensity, a beam cone in a set direction, and for moving heads a pan/tilt
    cone and marker). In layout mode icons are dragged; positions, colours and
    beams are stored in the show ("DevGridPos"). Icons keep PatchedFixtureIDs
    only: their proxies are looked up at each paint, since a patch reload
    deletes every proxy. Labels, outlines and selection marks are cached in an
    image; the 100 ms timer repaints the live parts.
    Message thread only; levels are read through the layer's locked accessors.
*/
#pragma once

#include "app/ColouredViewport.h"
#include "app/DragEnding.h"
#include "editors/DeviceSelectionView.h"

#include <memory>
#include <vector>

class BeamWindow;
class DevicePhysicalVP;
class DmxEngineLayer;

// Builds the shared selection mark for the zoom (nothing when it is built for exactly that zoom).
void buildDeviceIconImages (float zoom);
// Frees the selection mark (the main window's destructor).
void releaseDeviceIconImages();
// The shared selection mark; a null image before the first build.
const Image& getDeviceSelectionMark();

struct DeviceIcon
{
    DeviceIcon (int patchedFixtureId, int deviceNumber, const String& customName, float zoom);
    virtual ~DeviceIcon() = default;

    // Outline, number, name and selection mark: what only edits change.
    void drawStatic (Graphics& g) const;
    // Body, beam, pan/tilt cone and marker from the layer (may be null).
    void drawLive (DmxEngineLayer* layer, Graphics& g) const;
    // The icon's box in plan pixels.
    Rectangle<int> pixelBox() const;
    // The box with its label below, in plan pixels: what must stay in view.
    Rectangle<int> pixelExtent() const;
    // Everything drawLive may paint, in plan pixels.
    Rectangle<int> liveExtent() const;

    int patchedFixtureId;
    int deviceNumber;
    String customName; // as shown: a long one cut
    int labelWidth = 0;
    int x = 5, y = 25, width = 35, height = 35;
    bool selected = false;
    int dragStartX = 0, dragStartY = 0;
    bool beamsVisible = true;
    int red = 255, green = 255, blue = 255;
    int direction = 0, distance = 0, beamWidth = 10;
    float zoom = 1.0f;
};

class DevicePhysical : public Component,
                       public DeviceSelectionView,
                       private Timer
{
public:
    DevicePhysical (DevicePhysicalVP* viewport, float zoom);
    ~DevicePhysical() override;

    // Icons from the patch in DeviceNumber order, the background picture and the stored positions.
    void rebuild() override;
    // Renders the cached labels, outlines and selection marks now.
    void renderCache();
    // They no longer match the icons, the size or the zoom: rendered at the next paint,
    // so a run of changes renders them once.
    void cacheChanged();
    // A new colour scheme: the viewport's colour and the cached layers again.
    void paletteChanged();
    void resizeToFit();
    void setZoom (float newZoom);
    float getZoom() const { return zoom; }

    void selectDevices (const std::vector<int>& deviceNumbers, bool addToSelection) override;
    std::vector<int> getSelectedDeviceNumbers() const override;
    std::vector<int> getSelectedPatchedFixtureIds() const override;
    void deselectAll();
    void setMonitorLiveOutput (bool monitor);
    DmxEngineLayer* getSourceLayer() const;
    void setLayoutMode (bool on);
    bool isLayoutMode() const { return layoutMode; }

    void toggleBeamWindow();
    // Copies the beam window's changed properties into every selected icon.
    void applyBeamToSelection();
    // Writes every icon's position, colour and beam as "DevGridPos" rows, in one transaction.
    void savePositions();
    // Saves when an edit is waiting for the timer (also before a rebuild and when the plan goes).
    void savePendingPositions();

    void paint (Graphics& g) override;
    void mouseDown (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;

    const std::vector<DeviceIcon*>& getIcons() const { return icons; }
    const std::vector<DeviceIcon*>& getSelection() const { return selection; }
    BeamWindow& getBeamWindow() const { return *beamWindow; }
    bool hasBackgroundPicture() const { return background.isValid(); }
    // A press's gesture in progress: an icon drag, a rubber band.
    bool isDraggingIcons() const { return draggedIndex >= 0; }
    bool isBandActive() const { return bandActive; }

    bool monitorLiveOutput = false;
    bool positionsDirty = false;

private:
    void timerCallback() override;
    void forgetRangeAnchor() override { anchor = -1; }
    void loadBackground();
    void applyStoredPositions();
    void placeNewIcons (const std::vector<DeviceIcon*>& placed, const std::vector<DeviceIcon*>& unplaced);
    void updateViewportColour();
    // Whether the viewport's colour and the cached background were made with a source layer.
    bool drawnWithSource = false;
    void keepDraggedInView();
    // Ends an icon drag, putting the icons it moved back where the press found them, or ends
    // the rubber band, keeping what it chose; false without either.
    bool cancelDrag();
    // Loads the first selected icon into the beam window without telling it.
    void loadBeamWindowFromSelection();

    DevicePhysicalVP* viewport;
    std::vector<std::unique_ptr<DeviceIcon>> owned;
    std::vector<DeviceIcon*> icons;
    std::vector<DeviceIcon*> selection;
    int draggedIndex = -1;
    // The icons the press took: the drag moves these, whatever the selection does meanwhile.
    std::vector<DeviceIcon*> dragged;
    bool bandActive = false;
    Rectangle<int> band;
    Point<int> pressPoint;    // a rubber band's corner, in plan pixels
    Point<int> pressOnScreen; // an icon drag's press
    int anchor = -1;
    bool layoutMode = false;
    Image background, backgroundLayer, iconsLayer;
    bool cacheStale = true;
    float zoom = 1.0f;
    std::unique_ptr<BeamWindow> beamWindow;
    int tick = 0;

    // Last, so it is gone before what its cancel touches.
    OwnDrag ownDrag { [this] { return cancelDrag(); } };
};

// A container whose bounds follow its one child's, so the viewport scrolls the plan.
class TransformHolder : public Component
{
public:
    void childBoundsChanged (Component* child) override;
};

class DevicePhysicalVP : public ColouredViewport,
                         private Slider::Listener
{
public:
    DevicePhysicalVP();
    ~DevicePhysicalVP() override;

    void resized() override;
    DevicePhysical& getPlan() const { return *plan; }
    Slider& getZoomSlider() { return zoomSlider; }

private:
    void sliderValueChanged (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;

    TransformHolder* holder = nullptr; // owned as the viewed component
    DevicePhysical* plan = nullptr;    // owned by the holder
    Slider zoomSlider;
};

// Stored zooms outside the slider's range (or not a number) would break the plan's arithmetic.
float validPlanZoom (float zoom);
