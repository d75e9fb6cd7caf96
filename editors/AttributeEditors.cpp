/*
 * Turns gestures on sliders, menus, a colour selector and a pan/tilt pad into channel writes on
 * the programmer's layer, followed by a record. Values travel two ways: loadFrom copies the first
 * proxy's value into the control, and a user's change goes from the control to the proxies of the
 * matching type. The change handlers write inside a ScopedStageEdit and leave recording to the end
 * of a gesture. Flags such as dragging, loadingValues and releasing, together with shownValues,
 * keep a load or an unfinished gesture from being written or recorded as a new choice.
 * createAttributeEditor picks the editor class, and its caller attaches the proxies afterwards.
 */
#include "editors/AttributeEditors.h"
#include "app/GuiPalette.h"
#include "core/DmxPercent.h"
#include "database/HalvixDatabase.h"
#include "editors/AttributePanel.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

namespace
{
// One channel of an attribute into the programmer's layer, when both are reachable.
void writeChannel (DmxEngineLayer* layer, const AttributeProxy& proxy, int offset, int value)
{
    // A negative universe, start channel or offset counts as no address, so the write is dropped
    // instead of landing on a neighbouring channel. The value is clamped to 0..255 on the way in,
    // so callers need not do it.
    if (layer == nullptr || proxy.universe < 0 || proxy.startChannel < 0 || offset < 0)
        return;
    layer->setValueAt (proxy.universe, proxy.startChannel + offset, jlimit (0, 255, value));
}

void setUpBarSlider (Slider& slider, const String& name, int textBoxHeight)
{
    slider.setName (name);
    slider.setSliderStyle (Slider::LinearBar);
    // The step of 1 keeps slider values whole, so the casts to int in the editors lose nothing.
    slider.setRange (0.0, 255.0, 1.0);
    slider.setTextBoxStyle (Slider::TextBoxRight, false, 35, textBoxHeight);
    slider.setTextBoxIsEditable (true);
}
} // namespace

//==============================================================================
String SimpleSlider::getTextFromValue (double value)
{
    return dmxLevelPercentText (value);
}

double SimpleSlider::getValueFromText (const String& text)
{
    // Strips the percent sign and other text before scaling, so "50%" becomes 50 * 255 / 100 =
    // 127.5, which the slider's step of 1 then rounds to a whole level. Text without digits reads
    // as 0.
    return text.retainCharacters ("0123456789.-").getDoubleValue() * 255.0 / 100.0;
}

String AttrSlider::getTextFromValue (double value)
{
    const int v = (int) value;
    // The first range that contains the value names it, so the order of the list matters where
    // ranges overlap. A value in no range falls through to the slider's own text.
    for (auto& range : ranges)
    {
        if (range.min > v || v > range.max)
            continue;
        // The test for max != min also guards the division below. In a continuous range 10..20 the
        // value 15 gives 5 * 100 / 10 = 50, shown after the label as "50%", or alone when the
        // label is "?".
        if (range.isContinuous && range.max != range.min)
        {
            const int percent = (v - range.min) * 100 / (range.max - range.min);
            if (range.label == "?")
                return String::formatted ("%d%%", percent);
            return range.label + " - " + String (percent) + "%";
        }
        return range.label;
    }
    return Slider::getTextFromValue (value);
}

//==============================================================================
SimpleEditor::SimpleEditor (AttributePanel* owner, const String& title)
    : AttributeEditor (owner, title)
{
    setUpBarSlider (slider, title, 25);
    slider.addListener (this);
    addAndMakeVisible (slider);
    // Passing true includes the child components, so presses on the slider reach the editor's
    // mouse handlers as well. The destructor takes both listeners off again.
    addMouseListener (this, true);
    setSize (250, 30);
}

SimpleEditor::~SimpleEditor()
{
    removeMouseListener (this);
    slider.removeListener (this);
}

void SimpleEditor::loadFrom (DmxEngineLayer* source)
{
    // Without dontSendNotification the load would come back through sliderValueChanged and write
    // the first fixture's level into the whole selection.
    if (auto* plain = dynamic_cast<SimpleProxy*> (getFirstProxy()))
        slider.setValue (plain->getValue (source), dontSendNotification);
}

void SimpleEditor::resized()
{
    const int t = getTitleWidth();
    slider.setBounds (t + 5, 0, getWidth() - t - 5, getTitleHeight());
}

void SimpleEditor::takeSliderValue()
{
    markActive();
    // Holds the writes of the loop together as one frame, so the selected fixtures change at the
    // same moment.
    const ScopedStageEdit oneFrame;
    // Each proxy supplies its own address and channel offset, so one slider value lands on the
    // right channel of every fixture. Proxies of another type are passed over.
    for (auto* proxy : getProxies())
        if (auto* plain = dynamic_cast<SimpleProxy*> (proxy))
            writeChannel (layer(), *plain, plain->getChannelOffset(), (int) slider.getValue());
}

void SimpleEditor::sliderValueChanged (Slider*)
{
    // Each change reaches the layer at once, but a drag is recorded only when it ends, so one
    // gesture makes one record. A change outside a drag has no end to wait for and is recorded
    // here.
    takeSliderValue();
    if (! dragging)
        record();
}

void SimpleEditor::sliderDragStarted (Slider*)
{
    followStage();
    dragging = true;
}

void SimpleEditor::sliderDragEnded (Slider*)
{
    dragging = false;
    // A press that moved nothing on an editor that holds no value takes what it shows.
    if (! active)
        takeSliderValue();
    record();
}

//==============================================================================
EnumEditor::EnumEditor (AttributePanel* owner, EnumProxy& attribute)
    : AttributeEditor (owner, attribute.name)
{
    // One continuous range is enough to choose the slider, because a menu can only offer a fixed
    // level per range. Exactly one of slider and comboBox is built, and the other stays null for
    // the editor's lifetime, which is why the other methods test both.
    const bool continuous = std::any_of (attribute.ranges.begin(), attribute.ranges.end(),
                                         [] (const EnumRange& r) { return r.isContinuous; });
    if (continuous)
    {
        slider = std::make_unique<AttrSlider> (attribute.ranges);
        setUpBarSlider (*slider, attribute.name, 20);
        slider->addListener (this);
        slider->setBounds (5, 15, 230, 20);
        addAndMakeVisible (*slider);
    }
    else
    {
        comboBox = std::make_unique<ComboBox> (attribute.name);
        // The item ID is the range's index plus one, because a ComboBox keeps ID 0 for "nothing
        // selected". Ranges without a label are left out but still use up their number: if the
        // second of three has none, the third still gets ID 3, and comboBoxChanged finds it again
        // at index 2.
        for (size_t i = 0; i < attribute.ranges.size(); ++i)
            if (attribute.ranges[i].label.isNotEmpty())
                comboBox->addItem (attribute.ranges[i].label, (int) i + 1);
        comboBox->addListener (this);
        comboBox->setBounds (5, 15, 230, 20);
        addAndMakeVisible (*comboBox);
    }
    addMouseListener (this, true);
    // Comes last because setSize calls resized, which places whichever control now exists.
    setSize (250, 30);
}

EnumEditor::~EnumEditor()
{
    removeMouseListener (this);
    if (slider != nullptr)
        slider->removeListener (this);
    if (comboBox != nullptr)
        comboBox->removeListener (this);
}

void EnumEditor::loadFrom (DmxEngineLayer* source)
{
    // Loading shows the value; it never writes or records one.
    auto* stepped = dynamic_cast<EnumProxy*> (getFirstProxy());
    if (stepped == nullptr)
        return;
    if (slider != nullptr)
        slider->setValue (stepped->getValue (source), dontSendNotification);
    if (comboBox == nullptr)
        return;
    // The index is looked up in the first fixture's ranges. An index past their end leaves the
    // menu's placeholder text blank.
    const int index = stepped->getRangeIndex (source);
    // Without a value the range is shown unchosen, so choosing it is a change that is taken.
    comboBox->setSelectedId (active ? index + 1 : 0, dontSendNotification);
    comboBox->setTextWhenNothingSelected (index < (int) stepped->ranges.size() ? stepped->ranges[(size_t) index].label
                                                                               : String());
}

void EnumEditor::resized()
{
    const int t = getTitleWidth();
    const Rectangle<int> area (t + 5, 0, getWidth() - t - 5, getTitleHeight());
    if (slider != nullptr)
        slider->setBounds (area);
    if (comboBox != nullptr)
        comboBox->setBounds (area);
}

void EnumEditor::comboBoxChanged (ComboBox*)
{
    markActive();
    // Undoes the plus one of the item IDs. With nothing selected this gives -1, and the channel
    // writes below are skipped.
    const int index = comboBox->getSelectedId() - 1;
    auto& p = programmer();
    bool stored = true;
    {
        // Collected once because the list is walked twice, first for the channel writes and then
        // for the records.
        std::vector<EnumProxy*> stepped;
        for (auto* proxy : getProxies())
            if (auto* e = dynamic_cast<EnumProxy*> (proxy))
                stepped.push_back (e);
        if (index >= 0)
        {
            // The stage first, in one frame; the show after, outside the engine's lock.
            const ScopedStageEdit oneFrame;
            // The index comes from the first fixture's menu, so a fixture with a shorter list gets
            // no write. The others take the middle of their own range, away from its edges: 10..19
            // gives 10 + 9 / 2 = 14.
            for (auto* e : stepped)
                if (index < (int) e->ranges.size())
                {
                    const auto& r = e->ranges[(size_t) index];
                    writeChannel (layer(), *e, e->getChannelOffset(), r.min + (r.max - r.min) / 2);
                }
        }
        // Opened only after the stage edit's block has closed, so the engine is not held up while
        // the database works. The tweaks of all fixtures are committed together, and the result
        // decides whether the stored state is shown again below.
        ScopedTransaction transaction (TRANS ("The programmer change was not recorded"));
        for (auto* e : stepped)
            p.recordAttributeTweak (e);
        stored = transaction.commit();
    }
    // Both run after the transaction has left its scope, and also when the commit failed. In that
    // case showStoredState follows them, so the editor ends on what is stored.
    p.showTweakOfSelection();
    p.renderWorkingLook();
    if (! stored)
        showStoredState();
}

void EnumEditor::takeSliderValue()
{
    // Unlike the menu, which writes the middle of a range, the slider writes its exact level to
    // every stepped proxy, whatever range that level falls in for the fixture.
    markActive();
    const ScopedStageEdit oneFrame;
    for (auto* proxy : getProxies())
        if (auto* stepped = dynamic_cast<EnumProxy*> (proxy))
            writeChannel (layer(), *stepped, stepped->getChannelOffset(), (int) slider->getValue());
}

void EnumEditor::sliderValueChanged (Slider*)
{
    takeSliderValue();
    if (! dragging)
        record();
}

void EnumEditor::sliderDragStarted (Slider*)
{
    followStage();
    dragging = true;
}

void EnumEditor::sliderDragEnded (Slider*)
{
    dragging = false;
    // A press that moved nothing on an editor that holds no value takes what it shows.
    if (! active)
        takeSliderValue();
    record();
}

//==============================================================================
ColourEditor::ColourEditor (AttributePanel* owner, RgbProxy& attribute)
    : AttributeEditor (owner, attribute.name),
      selector (LumetraColourSelector::showPreview | LumetraColourSelector::showSliders
                    | LumetraColourSelector::showColourSpace,
                attribute.isCmy(), attribute.isRgba() || attribute.isRgbaw(), attribute.isRgbw() || attribute.isRgbaw())
{
    addMouseListener (this, true);
    selector.setBounds (0, 30, 250, 340);
    selector.setColour (ColourSelector::backgroundColourId, GuiPalette::baseColour);
    addAndMakeVisible (selector);
    selector.addChangeListener (this);
    // Runs resized, and through it refreshFromLayer, already during construction, so the selector
    // has to be set up before this line.
    setSize (250, 370);
}

ColourEditor::~ColourEditor()
{
    removeMouseListener (this);
    selector.removeChangeListener (this);
}

void ColourEditor::loadFrom (DmxEngineLayer* source)
{
    auto* rgb = dynamic_cast<RgbProxy*> (getFirstProxy());
    if (rgb == nullptr)
        return;
    int r = 0, g = 0, b = 0, a = 0, w = 0, c = 0, m = 0, y = 0;
    // Fills all eight components from the first fixture, and these are passed on together so the
    // selector keeps no component of an earlier colour.
    rgb->getChannelValues (source, r, g, b, a, w, c, m, y);
    // Loading shows the colour; it never writes or records one.
    selector.setColourValues (r, g, b, a, w, c, m, y, dontSendNotification);
    // Read back from the selector and not from the ints above, because changeListenerCallback
    // compares against what the selector holds. Any adjustment the selector makes while loading
    // then does not look like a user's change.
    shownValues = selectorValues();
}

ColourEditor::ChannelValues ColourEditor::selectorValues() const
{
    return { selector.red, selector.green, selector.blue, selector.amber,
             selector.white, selector.cyan, selector.magenta, selector.yellow };
}

void ColourEditor::resized()
{
    const int t = getTitleHeight();
    selector.setBounds (0, t + 5, getWidth(), getHeight() - t - 5);
    refreshFromLayer();
}

void ColourEditor::changeListenerCallback (ChangeBroadcaster*)
{
    // A load reported back by the sliders would write the first fixture's colour into every
    // selected fixture and record it again: only a colour the selector did not show is taken.
    if (shownValues != selectorValues())
        takeSelectorColour();
    // During a drag the colour is written but stays unrecorded until the release. While releasing
    // is set, mouseUp does the recording itself, which keeps it to one record.
    if (unrecorded && ! selector.isDragging() && ! releasing)
        recordColour();
}

void ColourEditor::takeSelectorColour()
{
    // Set before the write, so a later change message carrying the same eight values is recognised
    // as already taken.
    shownValues = selectorValues();
    markActive();
    // The selector's colour is handed over as RGB and as CMY along with amber and white, so each
    // proxy gets the components of either mixing system in one call.
    const auto rgbColour = selector.getColourFromRGB();
    uint8 c = 0, m = 0, y = 0;
    selector.getCMY (c, m, y);
    const ScopedStageEdit oneFrame;
    for (auto* proxy : getProxies())
        if (auto* rgb = dynamic_cast<RgbProxy*> (proxy))
            rgb->setChannelValues (layer(), rgbColour.getRed(), rgbColour.getGreen(), rgbColour.getBlue(),
                                   selector.getAmber(), selector.getWhite(), c, m, y);
    unrecorded = true;
}

void ColourEditor::mouseDown (const MouseEvent& event)
{
    AttributeEditor::mouseDown (event);
    // The colour a press picks reaches the layer by a change message after this.
    noteValuesAtPress();
}

void ColourEditor::mouseUp (const MouseEvent& event)
{
    const bool picked = selector.takePick();
    // The event may come from a child component, so its position is first converted to the
    // editor's own coordinates. A release on the title row records no colour.
    if (event.getEventRelativeTo (this).y < getTitleHeight())
        return;
    // A press and a release with no time between (a touchpad's tap) arrive before the change
    // message of the colour the press picked: it is taken now, so the colour is in the layer
    // when the record reads it there, and the reload after the record shows it.
    {
        const ScopedValueSetter<bool> taking (releasing, true);
        // Calls changeListenerCallback synchronously. The block ends right after it, so releasing
        // is back to its old value before anything is recorded below.
        selector.dispatchPendingMessages();
    }
    // A pick of the very colour a never-set editor shows changes no value, and is taken all the same.
    if (picked && ! active)
        takeSelectorColour();
    // A click that picked no colour stores none in an editor that holds no value.
    if (active)
        recordColour();
}

void ColourEditor::recordColour()
{
    // Cleared before recording, so a change message handled later does not record the same colour
    // a second time.
    unrecorded = false;
    record();
}

//==============================================================================
PanTiltCanvas::PanTiltCanvas (PanTiltEditor& owner) : editor (owner) {}

void PanTiltCanvas::setPanTilt8 (int newPan, int newTilt, bool record)
{
    showPanTilt8 (newPan, newTilt);
    applyToProxies (record);
}

void PanTiltCanvas::setPanTilt16 (int newPan, int newTilt, bool record)
{
    showPanTilt16 (newPan, newTilt);
    applyToProxies (record);
}

void PanTiltCanvas::showPanTilt8 (int newPan, int newTilt)
{
    // The mode, the scale and the two values always change together: applyToProxies picks the
    // setter by sixteenBit, and the handle's position is worked out against maximum. Listeners are
    // not told, so a caller that wants the sliders to follow calls canvasChanged itself.
    sixteenBit = false;
    maximum = 255;
    pan = newPan;
    tilt = newTilt;
    repaint();
}

void PanTiltCanvas::showPanTilt16 (int newPan, int newTilt)
{
    sixteenBit = true;
    maximum = 65535;
    pan = newPan;
    tilt = newTilt;
    repaint();
}

void PanTiltCanvas::applyToProxies (bool record)
{
    auto* layer = editor.getLayer();
    {
        const ScopedStageEdit oneFrame;
        // The pad's mode is taken for every proxy, so fixtures are written with the resolution
        // that was last shown, not one chosen per fixture.
        for (auto* proxy : editor.getProxies())
        {
            auto* position = dynamic_cast<PanTiltProxy*> (proxy);
            if (position == nullptr)
                continue;
            if (sixteenBit)
                position->setPanTilt16 (layer, pan, tilt);
            else
                position->setPanTilt8 (layer, pan, tilt);
        }
    }
    // Recording waits until the stage edit above has gone out of scope, as in the range menu.
    if (record)
        editor.recordProxies();
}

void PanTiltCanvas::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (GuiPalette::darkestColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.0f, 0.5f);

    g.setColour (Colours::white.withAlpha ((uint8) 128));
    const float dashes[] = { 1.0f, 1.0f };
    g.drawDashedLine (Line<float> (0.0f, h * 0.5f, (float) w, h * 0.5f), dashes, 2, 1.0f);
    g.drawDashedLine (Line<float> (w * 0.5f, 0.0f, w * 0.5f, (float) h), dashes, 2, 1.0f);

    const Rectangle<int> box (10, 10, w - 20, h - 20);
    g.setColour (GuiPalette::lighterColour);
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    g.drawText (String::formatted ("%d:%d", pan, tilt), box, Justification::bottomRight);
    g.setFont (Font ("Arial", (float) (GuiPalette::smallFontSize - 2), Font::bold));
    g.drawText (TRANS ("Hold <shift> for fine control"), box, Justification::centredTop);

    const auto centre = handleCentre();
    // cx and cy are the top left corner of the 12 pixel circle. The cross lines run 12 pixels past
    // it on both sides, from cx - 12 to cx + 24, and so meet in its centre at cx + 6.
    const int cx = centre.x - handleSize / 2, cy = centre.y - handleSize / 2;
    g.setColour (GuiPalette::textColour.withAlpha ((uint8) 191));
    g.fillEllipse ((float) cx, (float) cy, 12.0f, 12.0f);
    g.drawLine ((float) (cx - 12), (float) (cy + 6), (float) (cx + 24), (float) (cy + 6));
    g.drawLine ((float) (cx + 6), (float) (cy - 12), (float) (cx + 6), (float) (cy + 24));
}

int PanTiltCanvas::centreOf (int value, int span) const
{
    // Half a handle is kept free at both ends so the handle stays inside the pad. With a span of
    // 112 and a maximum of 255, value 0 lies at pixel 6 and 255 at 6 + 100 = 106. The int64 keeps
    // a 16-bit value times the span from overflowing.
    return handleSize / 2 + (int) ((int64) value * (span - handleSize) / maximum);
}

int PanTiltCanvas::valueAt (int pixel, int span) const
{
    // The inverse of centreOf: pixel 56 of 112 gives 50 * 255 / 100 = 127. The span must be larger
    // than handleSize or this divides by zero, so mouseDrag checks first. Pixels outside the pad
    // give values outside the scale, which mouseDrag clamps.
    return (int) ((int64) (pixel - handleSize / 2) * maximum / (span - handleSize));
}

Point<int> PanTiltCanvas::handleCentre() const
{
    return { centreOf (pan, getWidth()), centreOf (tilt, getHeight()) };
}

void PanTiltCanvas::mouseDown (const MouseEvent& event)
{
    // Comes before panAtPress and tiltAtPress are read, so the drag starts from the values the pad
    // holds after this call.
    editor.followStage();
    setMouseCursor (MouseCursor::NoCursor);
    pressPoint = event.getPosition();
    panAtPress = pan;
    tiltAtPress = tilt;
    // A press on the handle takes hold of it where it is; anywhere else it goes where pressed.
    onHandle = pressPoint.getDistanceFrom (handleCentre()) <= handleSize / 2;
    // Treats the press as a drag of no distance: on the handle or with shift held the values stay
    // as they are, elsewhere the handle jumps to the pointer.
    mouseDrag (event);
}

void PanTiltCanvas::mouseDrag (const MouseEvent& event)
{
    editor.markEdited();
    const auto p = event.getPosition();
    const auto moved = p - pressPoint;
    if (event.mods.isShiftDown())
    {
        // Five pixels make one step of the current scale, counted from the values at the press: 12
        // pixels to the right add 2, and fewer than 5 change nothing.
        pan = panAtPress + moved.x / 5;
        tilt = tiltAtPress + moved.y / 5;
    }
    else if (onHandle)
    {
        // The handle moves as far as the pointer: values from the ones at the press.
        if (getWidth() > handleSize)
            pan = panAtPress + (int) ((int64) moved.x * maximum / (getWidth() - handleSize));
        if (getHeight() > handleSize)
            tilt = tiltAtPress + (int) ((int64) moved.y * maximum / (getHeight() - handleSize));
    }
    else
    {
        // A pad too small to hold the handle keeps its values.
        if (getWidth() > handleSize)
            pan = valueAt (p.x, getWidth());
        if (getHeight() > handleSize)
            tilt = valueAt (p.y, getHeight());
    }
    // The pointer can leave the pad during a drag, so the values are limited here before the
    // sliders and the layer see them.
    pan = jlimit (0, maximum, pan);
    tilt = jlimit (0, maximum, tilt);
    listeners.call ([this] (Listener& l) { l.canvasChanged (this); });
    repaint();
    applyToProxies (false);
}

void PanTiltCanvas::mouseUp (const MouseEvent&)
{
    setMouseCursor (MouseCursor::NormalCursor);
    // Writes the final values once more and makes the single record of the gesture; the drag
    // itself passed false.
    applyToProxies (true);
}

//==============================================================================
PanTiltEditor::PanTiltEditor (AttributePanel* owner, const String& title, bool hasFine)
    : AttributeEditor (owner, title), fine (hasFine), canvas (*this)
{
    addAndMakeVisible (canvas);
    canvas.addListener (this);
    // The coarse sliders come first, so a count of 2 sets up just those. Without fine channels the
    // last two are never given a range, a listener or a place on screen.
    const std::pair<Slider*, const char*> sliders[] = { { &panSlider, " (pan)" }, { &tiltSlider, " (tilt)" },
                                                        { &panFineSlider, " (pan fine)" },
                                                        { &tiltFineSlider, " (tilt fine)" } };
    for (int i = 0; i < (fine ? 4 : 2); ++i)
    {
        auto& [slider, suffix] = sliders[i];
        setUpBarSlider (*slider, title, 25);
        slider->setTextValueSuffix (TRANS (suffix));
        slider->addListener (this);
        addAndMakeVisible (*slider);
    }
    addMouseListener (this, true);
    setSize (240, 250);
}

PanTiltEditor::~PanTiltEditor()
{
    removeMouseListener (this);
    canvas.removeListener (this);
    // Covers all four even when only two were registered, since removing a listener that was never
    // added does nothing.
    for (auto* slider : { &panSlider, &tiltSlider, &panFineSlider, &tiltFineSlider })
        slider->removeListener (this);
}

void PanTiltEditor::loadFrom (DmxEngineLayer* source)
{
    auto* position = dynamic_cast<PanTiltProxy*> (getFirstProxy());
    if (position == nullptr)
        return;
    // Showing the first fixture's position writes nothing: the others keep their own.
    ScopedValueSetter<bool> loading (loadingValues, true);
    int p = 0, t = 0;
    if (position->hasFine)
    {
        position->getPanTilt16 (source, p, t);
        canvas.showPanTilt16 (p, t);
    }
    else
    {
        position->getPanTilt8 (source, p, t);
        canvas.showPanTilt8 (p, t);
    }
    // The show methods do not notify listeners, so the sliders are brought into line by calling
    // this directly.
    canvasChanged (&canvas);
}

void PanTiltEditor::resized()
{
    const int t = getTitleHeight(), w = getWidth(), h = getHeight();
    if (fine)
    {
        // The four sliders are 20 high and 25 apart, counted up from the bottom. The pad ends at h
        // - 100, which leaves a gap of 5 above the first slider at h - 95.
        canvas.setBounds (0, t + 5, w, h - t - 105);
        panSlider.setBounds (0, h - 95, w, 20);
        panFineSlider.setBounds (0, h - 70, w, 20);
        tiltSlider.setBounds (0, h - 45, w, 20);
        tiltFineSlider.setBounds (0, h - 20, w, 20);
    }
    else
    {
        canvas.setBounds (0, t + 5, w, h - t - 55);
        panSlider.setBounds (0, h - 45, w, 20);
        tiltSlider.setBounds (0, h - 20, w, 20);
    }
    refreshFromLayer();
}

void PanTiltEditor::sliderValueChanged (Slider* slider)
{
    // canvasChanged sets the sliders with synchronous notification, so each of them calls back
    // here. Without this return, loading the first fixture's position would write it into the
    // whole selection.
    if (loadingValues)
        return;
    const int value = (int) slider->getValue();
    int pan = canvas.getPan(), tilt = canvas.getTilt();
    if (canvas.isSixteenBit())
    {
        // A coarse slider replaces the high byte and a fine one the low byte, leaving the other as
        // it was. From pan 0x1234, coarse 0x20 gives 0x2034 and fine 0xFF gives 0x12FF.
        if (slider == &panSlider)
            pan = (value << 8) | (pan & 255);
        else if (slider == &panFineSlider)
            pan = (pan & 0xFF00) | value;
        else if (slider == &tiltSlider)
            tilt = (value << 8) | (tilt & 255);
        else
            tilt = (tilt & 0xFF00) | value;
        canvas.setPanTilt16 (pan, tilt, false);
    }
    else
    {
        if (slider == &panSlider)
            pan = value;
        else if (slider == &tiltSlider)
            tilt = value;
        canvas.setPanTilt8 (pan, tilt, false);
    }
}

void PanTiltEditor::sliderDragStarted (Slider*)
{
    followStage();
}

void PanTiltEditor::sliderDragEnded (Slider*)
{
    // Passes the pad's current values back unchanged, only to record them, since the changes
    // during the drag were written with record set to false.
    if (canvas.isSixteenBit())
        canvas.setPanTilt16 (canvas.getPan(), canvas.getTilt(), true);
    else
        canvas.setPanTilt8 (canvas.getPan(), canvas.getTilt(), true);
}

void PanTiltEditor::canvasChanged (PanTiltCanvas*)
{
    // The sliders follow the pad; the pad has already written the layer.
    ScopedValueSetter<bool> loading (loadingValues, true);
    const int pan = canvas.getPan(), tilt = canvas.getTilt();
    if (canvas.isSixteenBit())
    {
        // Splits a 16-bit value into its two bytes, the reverse of sliderValueChanged: 0x2034
        // shows as 32 on the coarse slider and 52 on the fine one.
        panSlider.setValue (pan >> 8, sendNotificationSync);
        panFineSlider.setValue (pan & 255, sendNotificationSync);
        tiltSlider.setValue (tilt >> 8, sendNotificationSync);
        tiltFineSlider.setValue (tilt & 255, sendNotificationSync);
    }
    else
    {
        panSlider.setValue (pan, sendNotificationSync);
        tiltSlider.setValue (tilt, sendNotificationSync);
    }
}

//==============================================================================
AttributeEditor* createAttributeEditor (AttributePanel* owner, AttributeProxy& attribute)
{
    // An attribute that matches none of the three casts gets the plain slider. The new editor
    // holds no proxies yet, and the caller has to add it to a parent that deletes it.
    if (auto* position = dynamic_cast<PanTiltProxy*> (&attribute))
        return new PanTiltEditor (owner, attribute.name, position->hasFine);
    if (auto* rgb = dynamic_cast<RgbProxy*> (&attribute))
        return new ColourEditor (owner, *rgb);
    if (auto* stepped = dynamic_cast<EnumProxy*> (&attribute))
        return new EnumEditor (owner, *stepped);
    return new SimpleEditor (owner, attribute.name);
}
