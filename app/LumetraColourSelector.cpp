/*
 * Shows and edits one colour as 8-bit channel sliders and as a saturation/brightness field with a
 * hue bar. The state is held three ways, as channels, as colour and as h, s, v, and whichever side
 * is edited recalculates the others. Sliders go through sliderValueChanged to setColourValues; the
 * field and bar go through setSV or setHue to takeChannelsFromColour. Both paths end in update,
 * which moves the controls and queues the change message. Amber and white are separate channels
 * that affect the preview but not colour.
 */
#include "app/LumetraColourSelector.h"

#include "app/GuiPalette.h"

namespace
{
// Half the field marker's size, and the inset of the field and hue bar: a marker centred on an
// extreme value still fits inside its component.
constexpr int markerEdge = 7;

class LumetraColourSpaceMarker final : public Component
{
public:
    // Clicks pass through to the field beneath, so pressing on the marker itself still starts a
    // drag.
    LumetraColourSpaceMarker() { setInterceptsMouseClicks (false, false); }

    void paint (Graphics& g) override
    {
        // A dark ring around a light one, so that one of them stands out whatever colour lies
        // beneath.
        g.setColour (Colour (0xFF1A1A1A));
        g.drawEllipse (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 1.0f);
        g.setColour (Colour (0xFFE6E6E6));
        g.drawEllipse (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f, 1.0f);
    }
};

class LumetraHueSelectorMarker final : public Component
{
public:
    LumetraHueSelectorMarker() { setInterceptsMouseClicks (false, false); }

    void paint (Graphics& g) override
    {
        const auto w = (float) getWidth();
        const auto ht = (float) getHeight();
        Path arrows;
        // The two triangles point inwards from the sides; their tips at half height mark the
        // chosen hue.
        arrows.addTriangle (1.0f, 1.0f, w * 0.3f, ht * 0.5f, 1.0f, ht - 1.0f);
        arrows.addTriangle (w - 1.0f, 1.0f, w * 0.7f, ht * 0.5f, w - 1.0f, ht - 1.0f);
        g.setColour (Colours::white.withAlpha (0.75f));
        g.fillPath (arrows);
        g.setColour (Colours::black.withAlpha (0.75f));
        g.strokePath (arrows, PathStrokeType (1.2f));
    }
};
} // namespace

//==============================================================================
LumetraColourComponentSlider::LumetraColourComponentSlider (const String& name)
    : Slider (name), channelName (name)
{
    setRange (0.0, 255.0, 1.0);
    setSliderStyle (Slider::LinearBar);
    setTextBoxIsEditable (true);
    setSize (35, 25);
}

String LumetraColourComponentSlider::getTextFromValue (double value)
{
    return channelName + ":" + String ((int) value);
}

// "12.7" gives 12, and a text with no leading digit gives 0.
double LumetraColourComponentSlider::getValueFromText (const String& text)
{
    // Only the leading decimal digits count; the slider limits the result to its range.
    const auto digits = text.initialSectionContainingOnly ("0123456789");
    return digits.isEmpty() ? 0.0 : (double) jmin (digits.getLargeIntValue(), (int64) 1000000);
}

//==============================================================================
class LumetraColourSelector::LumetraColourSpaceView final : public Component
{
public:
    explicit LumetraColourSpaceView (LumetraColourSelector& selector) : owner (selector)
    {
        setName ("ColourSpace");
        addAndMakeVisible (marker);
        setMouseCursor (MouseCursor::CrosshairCursor);
    }

    // Calculating a colour per pixel is slow, so the field is drawn from a cached image of half
    // the width and height, stretched over the inset area. The cache is rebuilt when
    // updateIfNeeded or resized has dropped it.
    void paint (Graphics& g) override
    {
        if (colours.isNull())
        {
            const int iw = getWidth() / 2, ih = getHeight() / 2;
            if (iw <= 0 || ih <= 0)
                return;
            colours = Image (Image::RGB, iw, ih, false);
            Image::BitmapData pixels (colours, Image::BitmapData::writeOnly);
            // Saturation grows from left to right and brightness falls from top to bottom, the
            // same directions in which mouseDrag reads a position.
            for (int y = 0; y < ih; ++y)
                for (int x = 0; x < iw; ++x)
                    pixels.setPixelColour (x, y, Colour::fromHSV (owner.h, (float) x / (float) iw, 1.0f - (float) y / (float) ih, 1.0f));
            drawnHue = owner.h;
        }
        g.setOpacity (1.0f);
        g.drawImage (colours, markerEdge, markerEdge, getWidth() - markerEdge * 2, getHeight() - markerEdge * 2,
                     0, 0, colours.getWidth(), colours.getHeight());
    }

    // The press counts as the first drag position, so a click without movement also picks a
    // colour.
    void mouseDown (const MouseEvent& e) override
    {
        owner.dragging = true;
        owner.picked = true;
        mouseDrag (e);
    }

    void mouseDrag (const MouseEvent& e) override
    {
        if (getWidth() <= markerEdge * 2 || getHeight() <= markerEdge * 2)
            return; // no inner area to pick from
        // Measured from the inset edge. With a width of 214 the inner area is 200 wide, so x = 107
        // gives (107 - 7) / 200 = 0.5. Positions outside the area are limited to 0 or 1 below, so
        // a drag past the edge holds the extreme value.
        const auto sat = (float) (e.x - markerEdge) / (float) (getWidth() - markerEdge * 2);
        const auto val = 1.0f - (float) (e.y - markerEdge) / (float) (getHeight() - markerEdge * 2);
        owner.setSV (jlimit (0.0f, 1.0f, sat), jlimit (0.0f, 1.0f, val));
    }

    void mouseUp (const MouseEvent&) override { owner.dragging = false; }

    void updateIfNeeded()
    {
        // The image depends on the hue alone; a change of saturation or brightness just moves the
        // marker.
        if (! approximatelyEqual (drawnHue, owner.h))
        {
            colours = {};
            repaint();
        }
        updateMarker();
    }

    void resized() override
    {
        // The image's size comes from the component's, so the old one no longer fits; the resize
        // itself causes the repaint.
        colours = {};
        updateMarker();
    }

private:
    LumetraColourSelector& owner;
    Image colours;
    // Outside the hue range of 0 to 1, so the first comparison finds a difference.
    float drawnHue = -1.0f;
    LumetraColourSpaceMarker marker;

    void updateMarker()
    {
        // The inverse of mouseDrag: with a width of 214 and s = 0.5 the left edge is at 100 and
        // the marker's centre at 107, the point that picks 0.5.
        marker.setBounds (roundToInt ((float) (getWidth() - markerEdge * 2) * owner.s),
                          roundToInt ((1.0f - owner.v) * (float) (getHeight() - markerEdge * 2)),
                          markerEdge * 2, markerEdge * 2);
    }
};

//==============================================================================
class LumetraColourSelector::LumetraHueSelectorComp final : public Component
{
public:
    explicit LumetraHueSelectorComp (LumetraColourSelector& selector) : owner (selector)
    {
        setName ("HueSelector");
        addAndMakeVisible (marker);
    }

    void paint (Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        const auto span = (float) (getHeight() - markerEdge * 2);
        // Draws one line per pixel row, limited to the rows that need repainting, as when the
        // marker moves. At a height of 14 or less the loop does not run, so span is never used as
        // a zero or negative divisor.
        for (int y = jmax (markerEdge, clip.getY()); y < jmin (getHeight() - markerEdge, clip.getBottom()); ++y)
        {
            g.setColour (Colour::fromHSV ((float) (y - markerEdge) / span, 1.0f, 1.0f, 1.0f));
            g.fillRect (markerEdge, y, getWidth() - markerEdge * 2, 1);
        }
    }

    void mouseDown (const MouseEvent& e) override
    {
        owner.dragging = true;
        owner.picked = true;
        mouseDrag (e);
    }

    void mouseDrag (const MouseEvent& e) override
    {
        if (getHeight() <= markerEdge * 2)
            return; // no inner area to pick from
        owner.setHue (jlimit (0.0f, 1.0f, (float) (e.y - markerEdge) / (float) (getHeight() - markerEdge * 2)));
    }

    void mouseUp (const MouseEvent& e) override
    {
        owner.dragging = false;
        // Takes the release position too; setHue ignores it when the hue is the same.
        mouseDrag (e);
    }

    void resized() override { updateMarker(); }

    void updateMarker()
    {
        marker.setBounds (0, roundToInt ((float) (getHeight() - markerEdge * 2) * owner.h), getWidth(), markerEdge * 2);
    }

private:
    LumetraColourSelector& owner;
    LumetraHueSelectorMarker marker;
};

// Kept for the framework's layout of a colour picker; this one shows no swatches.
class LumetraColourSelector::LumetraSwatchComponent final : public Component
{
};

//==============================================================================
LumetraColourSelector::LumetraColourSelector (int flagsToUse, bool cmy, bool amberShown, bool whiteShown)
    : flags (flagsToUse), cmyMode (cmy), showAmber (amberShown), showWhite (whiteShown)
{
    // The field shows what the channels, all at 0, make: a load of 0s changes nothing to show.
    colour = cmyMode ? Colours::white : Colours::black;
    // Gives the markers their starting place: black has brightness 0, white has brightness 1 and
    // saturation 0.
    colour.getHSB (h, s, v);

    if ((flags & showSliders) != 0)
    {
        const char* names[] = { "Red", "Green", "Blue" };
        const char* cmyNames[] = { "Cyan", "Magenta", "Yellow" };
        for (int i = 0; i < 3; ++i)
            sliders[i] = std::make_unique<LumetraColourComponentSlider> (TRANS (cmyMode ? cmyNames[i] : names[i]));

        // Amber and white take the next free slots: with both shown they are 3 and 4, while white
        // alone gets 3. Look them up through amberIndex and whiteIndex, not by a fixed number.
        int next = 3;
        if (showAmber)
        {
            amberIndex = next++;
            sliders[amberIndex] = std::make_unique<LumetraColourComponentSlider> (TRANS ("Amber"));
        }
        if (showWhite)
        {
            whiteIndex = next++;
            sliders[whiteIndex] = std::make_unique<LumetraColourComponentSlider> (TRANS ("White"));
        }

        for (auto& slider : sliders)
            if (slider != nullptr)
            {
                addAndMakeVisible (*slider);
                slider->addListener (this);
            }
    }

    if ((flags & showColourSpace) != 0)
    {
        colourSpace = std::make_unique<LumetraColourSpaceView> (*this);
        hueSelector = std::make_unique<LumetraHueSelectorComp> (*this);
        addAndMakeVisible (*colourSpace);
        addAndMakeVisible (*hueSelector);
    }

    update (true);
}

LumetraColourSelector::~LumetraColourSelector()
{
    // Delivers a change message that is still queued, which would otherwise be lost with the
    // broadcaster, while the controls still exist. They are then deleted before the selector they
    // refer to.
    dispatchPendingMessages();
    for (auto& slider : sliders)
        slider.reset();
    colourSpace.reset();
    hueSelector.reset();
    swatchComponents.clear();
}

// At least 3, even when no sliders were created, so resized can divide by it.
int LumetraColourSelector::numSliders() const
{
    return 3 + (showAmber ? 1 : 0) + (showWhite ? 1 : 0);
}

//==============================================================================
void LumetraColourSelector::setColourValues (int r, int g, int b, int newAmber, int newWhite, int c, int m, int y,
                                             NotificationType notification)
{
    // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
    const auto low = [] (int value) { return (uint8) (value & 0xFF); };
    bool changed = false;

    // The mode decides which three values count: r, g and b are ignored in CMY mode, and c, m and
    // y outside it.
    if (! cmyMode)
    {
        if (low (r) != red || low (g) != green || low (b) != blue)
        {
            red = low (r);
            green = low (g);
            blue = low (b);
            colour = Colour (red, green, blue);
            changed = true;
        }
    }
    else if (low (c) != cyan || low (m) != magenta || low (y) != yellow)
    {
        cyan = low (c);
        magenta = low (m);
        yellow = low (y);
        colour = Colour ((uint8) (255 - cyan), (uint8) (255 - magenta), (uint8) (255 - yellow));
        changed = true;
    }

    if (low (newAmber) != amber || low (newWhite) != white)
    {
        amber = low (newAmber);
        white = low (newWhite);
        changed = true;
    }

    // Besides saving work, this protects the hue. When the field is dragged to black at hue 0.6,
    // the sliders report 0, 0, 0 back; these equal the channels, so h stays 0.6. Recalculating it
    // from black would give 0 and the field would jump to red.
    if (! changed)
        return;

    colour.getHSB (h, s, v);
    update (notification != dontSendNotification);
}

void LumetraColourSelector::update (bool notify)
{
    for (int i = 0; i < 3; ++i)
        if (sliders[i] != nullptr)
        {
            const uint8 channels[] = { cmyMode ? cyan : red, cmyMode ? magenta : green, cmyMode ? yellow : blue };
            // A slider that moves calls sliderValueChanged later, with a value the channels
            // already hold; setColourValues then returns early, and that ends the circle.
            sliders[i]->setValue (channels[i], sendNotificationAsync);
        }
    if (amberIndex >= 0 && sliders[amberIndex] != nullptr)
        sliders[amberIndex]->setValue (amber, sendNotificationAsync);
    if (whiteIndex >= 0 && sliders[whiteIndex] != nullptr)
        sliders[whiteIndex]->setValue (white, sendNotificationAsync);

    // The hue bar is created together with the field, so one check covers both.
    if (colourSpace != nullptr)
    {
        colourSpace->updateIfNeeded();
        hueSelector->updateMarker();
    }

    if ((flags & showPreview) != 0)
        repaint (previewArea);

    if (notify)
        sendChangeMessage();
}

void LumetraColourSelector::setSV (float newS, float newV)
{
    if (approximatelyEqual (newS, s) && approximatelyEqual (newV, v))
        return;
    s = newS;
    v = newV;
    // The colour is made from h, s and v and they are not read back from it, so the hue outlasts a
    // pass through grey or black, which have none.
    colour = Colour::fromHSV (h, s, v, colour.getFloatAlpha());
    takeChannelsFromColour();
}

void LumetraColourSelector::setHue (float newH)
{
    if (approximatelyEqual (newH, h))
        return;
    h = newH;
    colour = Colour::fromHSV (h, s, v, colour.getFloatAlpha());
    takeChannelsFromColour();
}

// Fills both sets of channels whatever the mode: a red of 200 gives a cyan of 55. Amber and white
// stay as they are.
void LumetraColourSelector::takeChannelsFromColour()
{
    red = colour.getRed();
    green = colour.getGreen();
    blue = colour.getBlue();
    cyan = (uint8) (255 - red);
    magenta = (uint8) (255 - green);
    yellow = (uint8) (255 - blue);
    update (true);
}

//==============================================================================
Colour LumetraColourSelector::getCurrentColour() const
{
    // Follows the mode's own channels, since setColourValues builds colour from r, g, b or from c,
    // m, y.
    return colour.withAlpha ((uint8) 255);
}

Colour LumetraColourSelector::getColourFromRGB() const
{
    return Colour (red, green, blue);
}

Colour LumetraColourSelector::getPreviewColour() const
{
    const double baseR = cmyMode ? 255 - cyan : red;
    const double baseG = cmyMode ? 255 - magenta : green;
    const double baseB = cmyMode ? 255 - yellow : blue;

    // White adds equally to the three parts; amber adds fully to red and three quarters to green.
    // Red 200, green 100, blue 0 with amber 100 and white 55 gives 355, 230, 55.
    double mixed[] = { baseR + amber + white, baseG + 0.75 * amber + white, baseB + white };
    const auto largest = jmax (mixed[0], mixed[1], mixed[2]);
    // Scaling the three together keeps their proportions, where cutting each off at 255 would
    // shift the hue: 355, 230, 55 becomes 255, 165, 39 after truncation.
    if (largest > 255.0)
        for (auto& m : mixed)
            m = m * 255.0 / largest; // exact 255 for the largest, where dividing by the ratio could truncate to 254

    return Colour ((uint8) (int) mixed[0], (uint8) (int) mixed[1], (uint8) (int) mixed[2]);
}

void LumetraColourSelector::getCMY (uint8& c, uint8& m, uint8& y) const
{
    c = cyan;
    m = magenta;
    y = yellow;
}

// With no swatches there is no valid index, so the getter below answers black and the setter does
// nothing.
int LumetraColourSelector::getNumSwatches() const
{
    return 0;
}

Colour LumetraColourSelector::getSwatchColour (int) const
{
    return Colours::black;
}

void LumetraColourSelector::setSwatchColour (int, const Colour&)
{
}

//==============================================================================
void LumetraColourSelector::paint (Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (GuiPalette::darkestColour);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (bounds, 6.0f, 0.5f);

    if ((flags & showPreview) != 0)
    {
        g.setColour (getPreviewColour());
        g.fillRect (previewArea);
    }
}

void LumetraColourSelector::resized()
{
    const int w = getWidth(), ht = getHeight(), gap = edgeGap;
    const int n = numSliders();

    // The sliders get 22 pixels each plus a gap, but at most 30% of the height. Five sliders in a
    // height of 300 would need more than 110, so they get 90, which makes rows of 18.
    const int sliderSpace = (flags & showSliders) != 0 ? jmin (roundToInt (0.3 * ht), 22 * n + gap) : 0;
    const int topSpace = (flags & showPreview) != 0 ? jmin (roundToInt (0.2 * ht), gap * 2 + 30) : gap;
    // Without the preview the height comes out negative for a positive gap; paint and update test
    // showPreview before using the area.
    previewArea = { gap, gap, w - gap * 2, topSpace - gap * 2 };

    // Without the field the sliders start right below the top space; with it they are placed up
    // from the bottom edge.
    int y = topSpace;
    if (colourSpace != nullptr)
    {
        // The bar's share is 15% of the width, at most 50, and includes the right-hand gap. For a
        // width of 200 it is 30: the field ends at 166 and the bar starts at 170.
        const int hueWidth = jmin (50, roundToInt (0.15 * w));
        colourSpace->setBounds (gap, topSpace, w - hueWidth - gap - 4, ht - topSpace - sliderSpace - gap);
        const int hueX = colourSpace->getRight() + 4;
        hueSelector->setBounds (hueX, topSpace, w - gap - hueX, colourSpace->getHeight());
        y = ht - sliderSpace - gap;
    }

    // The minimum of 4 leaves a slider 2 pixels high after the spacing is taken off.
    const int row = jmax (4, sliderSpace / n);
    for (auto& slider : sliders)
        if (slider != nullptr)
        {
            slider->setBounds (10, y, w - 20, row - 2);
            y += row;
        }
}

//==============================================================================
void LumetraColourSelector::sliderValueChanged (Slider* slider)
{
    const auto value = (uint8) (int) slider->getValue();
    // In the order of setColourValues' parameters: cyan, magenta and yellow are 5 to 7, hence 5 +
    // i below. The channels whose sliders did not move pass through with their present values.
    uint8 channels[] = { red, green, blue, amber, white, cyan, magenta, yellow };

    for (int i = 0; i < 3; ++i)
        if (slider == sliders[i].get())
            channels[cmyMode ? 5 + i : i] = value;
    if (showAmber && amberIndex >= 0 && slider == sliders[amberIndex].get())
        channels[3] = value;
    if (showWhite && whiteIndex >= 0 && slider == sliders[whiteIndex].get())
        channels[4] = value;

    setColourValues (channels[0], channels[1], channels[2], channels[3], channels[4], channels[5], channels[6], channels[7],
                     sendNotification);
    // Sent even when setColourValues found nothing new; messages still queued are merged, so
    // listeners get one callback for both.
    sendChangeMessage();
}

void LumetraColourSelector::sliderDragStarted (Slider*)
{
    dragging = true;
}

void LumetraColourSelector::sliderDragEnded (Slider*)
{
    // Cleared before the message goes out, so a listener called at the end of a drag finds
    // dragging false, even if the last movement changed no value.
    dragging = false;
    sendChangeMessage();
}
