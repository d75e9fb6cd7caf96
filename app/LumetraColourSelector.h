/*
    The colour picker of the programmer's colour editor, the effect strip's
    colour parameters and the beam properties: a preview, a saturation and
    brightness field with a hue strip, and channel sliders, holding the colour
    as eight channel values of 0 to 255 (red, green, blue, amber, white, cyan,
    magenta, yellow). It tells its change listeners whether the user is still
    dragging, so a colour can be applied live and stored when the drag ends.
    Message thread only; change messages arrive on the message thread.
*/
#pragma once

#include "app/JuceHeader.h"

#include <utility>

// One channel slider: "Name:value" shown inside the bar, a typed number read as its leading integer.
class LumetraColourComponentSlider : public Slider
{
public:
    explicit LumetraColourComponentSlider (const String& name);

    String getTextFromValue (double value) override;
    double getValueFromText (const String& text) override;

    const String channelName;
};

class LumetraColourSelector : public Component,
                              public ChangeBroadcaster,
                              public Slider::Listener
{
public:
    // Sections shown, added up in flags.
    enum
    {
        showPreview = 2,
        showSliders = 4,
        showColourSpace = 8
    };

    LumetraColourSelector (int flags, bool cmyMode, bool showAmber, bool showWhite);
    ~LumetraColourSelector() override;

    // Each value is taken as its low 8 bits; only the RGB or the CMY three are stored, by mode.
    void setColourValues (int r, int g, int b, int amber, int white, int c, int m, int y, NotificationType notification);

    Colour getCurrentColour() const;
    Colour getColourFromRGB() const;
    Colour getPreviewColour() const;
    void getCMY (uint8& c, uint8& m, uint8& y) const;
    uint8 getAmber() const { return amber; }
    uint8 getWhite() const { return white; }
    bool isDragging() const { return dragging; }
    // True once after a press in the colour field or the hue strip, though it picked the colour
    // already shown: a user of a colour that was never set takes it then.
    bool takePick() { return std::exchange (picked, false); }

    virtual int getNumSwatches() const;
    virtual Colour getSwatchColour (int index) const;
    virtual void setSwatchColour (int index, const Colour& newColour);

    void paint (Graphics& g) override;
    void resized() override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragStarted (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;

    class LumetraColourSpaceView;
    class LumetraHueSelectorComp;
    class LumetraSwatchComponent;

private:
    Colour colour { Colours::white };

public:
    // Read by users after a change message.
    uint8 red = 0, green = 0, blue = 0, amber = 0, white = 0, cyan = 0, magenta = 0, yellow = 0;

private:
    float h = 0.0f, s = 0.0f, v = 1.0f;
    std::unique_ptr<LumetraColourComponentSlider> sliders[5];
    std::unique_ptr<LumetraColourSpaceView> colourSpace;
    std::unique_ptr<LumetraHueSelectorComp> hueSelector;
    OwnedArray<LumetraSwatchComponent> swatchComponents;
    const int flags;
    const int edgeGap = 4;
    Rectangle<int> previewArea;
    const bool cmyMode, showAmber, showWhite;
    int amberIndex = -1, whiteIndex = -1;
    bool dragging = false;
    bool picked = false;

    int numSliders() const;
    void update (bool notify);
    void setSV (float newS, float newV);
    void setHue (float newH);
    void takeChannelsFromColour();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumetraColourSelector)
};
