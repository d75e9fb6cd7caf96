/*
    The programmer's attribute editors, one class per kind of attribute: a
    slider for a plain channel (SimpleEditor), a range menu or a range slider
    for a stepped channel (EnumEditor), a colour selector for a colour mix
    (ColourEditor) and a pan/tilt pad with sliders for a position
    (PanTiltEditor). While a control moves they write straight into the
    programmer's layer; when the gesture ends they record the values into the
    selection's tweak and render the working look. Building an editor writes
    nothing; one that holds no value shows the level that leaves the first
    device as it stands.
    Message thread only.
*/
#pragma once

#include "app/LumetraColourSelector.h"
#include "editors/AttributeEditor.h"
#include "fixtures/AttributeProxy.h"

#include <array>
#include <optional>

// A slider that shows 0..255 as a percentage and reads typed percentages.
class SimpleSlider : public Slider
{
public:
    using Slider::Slider;
    String getTextFromValue (double value) override;
    double getValueFromText (const String& text) override;
};

// A slider that names the range its value lies in.
class AttrSlider : public Slider
{
public:
    explicit AttrSlider (std::vector<EnumRange> rangeList) : ranges (std::move (rangeList)) {}
    String getTextFromValue (double value) override;

private:
    std::vector<EnumRange> ranges;
};

class SimpleEditor : public AttributeEditor,
                     public Slider::Listener
{
public:
    SimpleEditor (AttributePanel* owner, const String& title);
    ~SimpleEditor() override;

    void loadFrom (DmxEngineLayer* source) override;
    void resized() override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragStarted (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;

    Slider& getSlider() { return slider; }

private:
    // Writes the slider's value into every selected fixture's layer.
    void takeSliderValue();

    SimpleSlider slider;
    bool dragging = false;
};

class EnumEditor : public AttributeEditor,
                   public Slider::Listener,
                   public ComboBox::Listener
{
public:
    EnumEditor (AttributePanel* owner, EnumProxy& attribute);
    ~EnumEditor() override;

    void loadFrom (DmxEngineLayer* source) override;
    void resized() override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragStarted (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;
    void comboBoxChanged (ComboBox* comboBox) override;

    // The range slider, or null when the ranges are offered as a menu.
    Slider* getSlider() { return slider.get(); }
    ComboBox* getComboBox() { return comboBox.get(); }

private:
    // Writes the slider's value into every selected fixture's layer.
    void takeSliderValue();

    std::unique_ptr<AttrSlider> slider;
    std::unique_ptr<ComboBox> comboBox;
    bool dragging = false;
};

class ColourEditor : public AttributeEditor,
                     public ChangeListener
{
public:
    ColourEditor (AttributePanel* owner, RgbProxy& attribute);
    ~ColourEditor() override;

    void loadFrom (DmxEngineLayer* source) override;
    void resized() override;
    void changeListenerCallback (ChangeBroadcaster* source) override;
    void mouseDown (const MouseEvent& event) override;
    void mouseUp (const MouseEvent& event) override;

    LumetraColourSelector& getSelector() { return selector; }

private:
    using ChannelValues = std::array<uint8, 8>;
    // Red, green, blue, amber, white, cyan, magenta, yellow as the selector holds them.
    ChannelValues selectorValues() const;
    // Writes the selector's colour into every selected fixture's layer.
    void takeSelectorColour();
    void recordColour();

    LumetraColourSelector selector;
    // What the selector last loaded from the layer or wrote into it; none before either.
    // Its sliders report a load back later, as a change of the same values: that changes nothing.
    std::optional<ChannelValues> shownValues;
    // A colour written while dragging and not recorded yet.
    bool unrecorded = false;
    // Set while a release takes the selector's pending change: the release records it.
    bool releasing = false;
};

class PanTiltEditor;

// The pad of a pan/tilt editor: a drag sets pan and tilt, shift for fine steps.
class PanTiltCanvas : public Component
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void canvasChanged (PanTiltCanvas* canvas) = 0;
    };

    explicit PanTiltCanvas (PanTiltEditor& owner);

    void setPanTilt8 (int newPan, int newTilt, bool record);
    // Shows values without writing them (loading the first fixture's position).
    void showPanTilt8 (int newPan, int newTilt);
    void showPanTilt16 (int newPan, int newTilt);
    void setPanTilt16 (int newPan, int newTilt, bool record);
    // Writes pan and tilt into the programmer's layer for every attribute; records when asked.
    void applyToProxies (bool record);

    void paint (Graphics& g) override;
    void mouseDown (const MouseEvent& event) override;
    void mouseDrag (const MouseEvent& event) override;
    void mouseUp (const MouseEvent& event) override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    int getPan() const { return pan; }
    int getTilt() const { return tilt; }
    int getMaximum() const { return maximum; }
    bool isSixteenBit() const { return sixteenBit; }

    // Where the handle's centre is drawn; a press within handleSize / 2 of it takes hold of it.
    Point<int> handleCentre() const;
    static constexpr int handleSize = 12;

private:
    // One mapping for drawing the handle and reading the pointer, along a side of span pixels
    // (more than handleSize): the centre of a value's handle, and the value under a pixel.
    int centreOf (int value, int span) const;
    int valueAt (int pixel, int span) const;

    PanTiltEditor& editor;
    ListenerList<Listener> listeners;
    int pan = 0, tilt = 0, maximum = 255;
    bool sixteenBit = false;
    Point<int> pressPoint;
    int panAtPress = 0, tiltAtPress = 0;
    // The press took hold of the handle: a drag moves it by as much as the pointer moved.
    bool onHandle = false;
};

class PanTiltEditor : public AttributeEditor,
                      public Slider::Listener,
                      public PanTiltCanvas::Listener
{
public:
    PanTiltEditor (AttributePanel* owner, const String& title, bool hasFine);
    ~PanTiltEditor() override;

    void loadFrom (DmxEngineLayer* source) override;
    void resized() override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragStarted (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;
    void canvasChanged (PanTiltCanvas* canvas) override;

    bool hasFineSliders() const { return fine; }
    PanTiltCanvas& getCanvas() { return canvas; }
    Slider& getPanSlider() { return panSlider; }
    Slider& getTiltSlider() { return tiltSlider; }

    // Title on and active (the pad's drag).
    void markEdited() { markActive(); }
    void recordProxies() { record(); }
    DmxEngineLayer* getLayer() const { return layer(); }

private:
    bool fine;
    bool loadingValues = false;
    PanTiltCanvas canvas;
    Slider panSlider, tiltSlider, panFineSlider, tiltFineSlider;
};

// The editor for one attribute of the first selected fixture.
AttributeEditor* createAttributeEditor (AttributePanel* owner, AttributeProxy& attribute);
