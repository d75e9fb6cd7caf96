/*
 * Builds the strip's faders and buttons, draws their icons and turns their events into engine
 * calls and OSC messages. Fader changes, whether dragged, set in code or produced by taps, meet in
 * sliderValueChanged, which updates the engine and marks a changed tempo as unsaved. Taps are
 * averaged into a tempo that is written to the speed fader, so they need no engine call of their
 * own. The timer's tick writes the unsaved tempo to the show and ends learning once the taps stop.
 */
#include "showcontrol/MasterControls.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "triggers/OscFeedbackSender.h"

namespace
{
enum class Glyph { stop, tap, resync, edit, help };

// The buttons' 48 × 48 icons, drawn once.
Image makeIcon (Glyph glyph)
{
    // The final true clears the image, so everything outside the white glyph stays transparent.
    Image image (Image::ARGB, 48, 48, true);
    Graphics g (image);
    g.setColour (Colours::white);
    switch (glyph)
    {
        case Glyph::stop: g.fillRoundedRectangle (10.0f, 10.0f, 28.0f, 28.0f, 4.0f); break;
        case Glyph::tap: g.fillEllipse (12.0f, 12.0f, 24.0f, 24.0f); break;
        case Glyph::resync:
        {
            Path arc;
            // Angles are radians clockwise from twelve o'clock; 0.6 to 5.6 leaves a gap at the top
            // for the arrow head, which is centred on the ring's top at y = 10.
            arc.addCentredArc (24.0f, 24.0f, 14.0f, 14.0f, 0.0f, 0.6f, 5.6f, true);
            g.strokePath (arc, PathStrokeType (4.0f));
            Path head;
            head.addTriangle (24.0f, 2.0f, 34.0f, 10.0f, 24.0f, 18.0f);
            g.fillPath (head);
            break;
        }
        case Glyph::edit:
            g.drawRect (8, 8, 32, 32, 3);
            g.drawLine (16.0f, 32.0f, 34.0f, 14.0f, 4.0f);
            break;
        case Glyph::help:
            g.setFont (Font (36.0f, Font::bold));
            g.drawText ("?", 0, 0, 48, 48, Justification::centred);
            break;
    }
    return image;
}

OscFeedbackSender* osc()
{
    return OscFeedbackSender::getInstance();
}
} // namespace

//==============================================================================
HalvixButton2::HalvixButton2 (const String& name, const Image& iconImage, const String& tooltip)
    : TextButton (name, tooltip)
{
    // An invalid image leaves icon null, and paintButton then draws a plain text button.
    if (iconImage.isValid())
    {
        auto drawable = std::make_unique<DrawableImage>();
        drawable->setImage (iconImage);
        icon = std::move (drawable);
    }
}

void HalvixButton2::paintButton (Graphics& g, bool mouseOver, bool down)
{
    auto& lf = getLookAndFeel();
    const auto colour = findColour (getToggleState() ? buttonOnColourId : buttonColourId);
    lf.drawButtonBackground (g, *this, colour, mouseOver, down);
    lf.drawButtonText (g, *this, mouseOver, down);
    if (icon != nullptr)
        icon->drawWithin (g, getLocalBounds().toFloat().reduced (iconIndent),
                          RectanglePlacement::xLeft | RectanglePlacement::yMid, 1.0f);
}

//==============================================================================
MasterControls::MasterControls()
    : ColouredBox (GuiPalette::darkerColour)
{
    setName ("ColouredBox");
    lastTapMs = Time::getMillisecondCounter();

    auto* engine = DmxEngine::getInstance();
    grandMaster = new GmSlider();
    addAndMakeVisible (grandMaster);
    grandMaster->addListener (this);
    grandMaster->setValue (DmxEngine::getGrandMaster(), sendNotificationAsync);

    speed = new TempoSlider();
    addAndMakeVisible (speed);
    speed->addListener (this);
    // The stored tempo set at the end of the constructor replaces this value before the
    // asynchronous notification is delivered, so the listener sees just the later one.
    speed->setValue (DmxEngine::getSpeed(), sendNotificationAsync);
    ignoreUnused (engine);

    auto makeButton = [this] (Glyph glyph, const String& tooltip) {
        auto* button = new HalvixButton2 ({}, makeIcon (glyph), TRANS (tooltip));
        addAndMakeVisible (button);
        button->addListener (this);
        return button;
    };
    stopButton = makeButton (Glyph::stop, "Stop all active cues & cuelists immediately");
    // The cast selects the 0..255 alpha overload; 128 is about half opaque.
    stopButton->setColour (TextButton::buttonColourId, Colour (0xFFFF0000).withAlpha ((uint8) 128));
    helpButton = makeButton (Glyph::help, "Show help for this window");
    editButton = makeButton (Glyph::edit, "Edit button & slider settings");
    editButton->iconIndent = 4.0f;
    // The toggle state flips before the click is reported, so buttonClicked reads the new state.
    editButton->setClickingTogglesState (true);
    editButton->setColour (TextButton::buttonColourId, Colour (0xFFADFF2F).withAlpha (0.2f));
    const auto on = Colour (0xFFADFF2F).withAlpha (0.8f);
    // The green component is already 255, so brightness is 1.0 and the 1.5 factor is capped there.
    editButton->setColour (TextButton::buttonOnColourId, on.withBrightness (jmin (1.0f, on.getBrightness() * 1.5f)));
    tapButton = makeButton (Glyph::tap, "Tap to set tempo");
    // Clicking on the press times the tap when the finger lands, and isDown() still holds when
    // buttonClicked tests it.
    tapButton->setTriggeredOnMouseDown (true);
    resyncButton = makeButton (Glyph::resync, "Tap to resync oscillator FX");
    resyncButton->iconIndent = 4.0f;
    resyncButton->setTriggeredOnMouseDown (true);

    // The engine follows the show's stored tempo from here on.
    speed->setValue (ThingModel::getFloatValue ("MasterTempo", 10000.0f), sendNotificationAsync);
    startTimer (100);
}

MasterControls::~MasterControls()
{
    // tick() uses speed, so the timer stops before deleteAllChildren frees the faders and buttons
    // created with new.
    stopTimer();
    deleteAllChildren();
}

void MasterControls::paint (Graphics& g)
{
    const auto base = GuiPalette::darkerColour;
    // Moves a colour component one eleventh of the way to 255: 55 becomes 73.
    auto towardsWhite = [] (uint8 c) { return (uint8) (255 - (255 - c) * 0.9090909f); };
    const Colour top (towardsWhite (base.getRed()), towardsWhite (base.getGreen()), towardsWhite (base.getBlue()), base.getAlpha());
    const Colour bottom ((uint8) (base.getRed() * 0.9090909f), (uint8) (base.getGreen() * 0.9090909f),
                         (uint8) (base.getBlue() * 0.9090909f), base.getAlpha());
    g.setGradientFill (ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) getHeight(), false));
    g.fillAll();
    g.setColour (GuiPalette::baseColour);
    g.fillRect (0, 0, getWidth(), 1);
}

void MasterControls::resized()
{
    const int w = getWidth(), h = getHeight();
    const int s = h - 20;
    // Each fader takes c - 15 pixels, half of what the five square buttons and the gaps leave.
    // With h = 55 and w = 805, s is 35 and c is 280: the grand master spans 60 to 325, the speed
    // fader 440 to 705, and help ends at 795, ten pixels from the edge.
    const int c = (w - 5 * h + 30) / 2;
    stopButton->setBounds (10, 10, s, s);
    grandMaster->setBounds (h + 5, 10, c - 15, s);
    resyncButton->setBounds (h + 10 + c, 10, s, s);
    tapButton->setBounds (2 * h + c, 10, s, s);
    speed->setBounds (3 * h + c - 5, 10, c - 15, s);
    editButton->setBounds (3 * h + 2 * c - 10, 10, s, s);
    helpButton->setBounds (4 * h + 2 * c - 20, 10, s, s);
}

void MasterControls::lookAndFeelChanged()
{
    fillColour = GuiPalette::darkerColour;
    repaint();
}

//==============================================================================
void MasterControls::sliderValueChanged (Slider* slider)
{
    if (slider == grandMaster)
    {
        const double v = grandMaster->getValue();
        osc()->sendLevel ("/sc/gm", (float) (v / 255.0), 1);
        DmxEngine::setGrandMaster (jmin (255, (int) (unsigned) v));
    }
    else if (slider == speed)
    {
        const double v = speed->getValue();
        // Normal speed is sent as 1.0, so the fader's range of 2500 to 40000 goes out as 0.25 to
        // 4.0.
        osc()->sendLevel ("/sc/speed", (float) (v / 10000.0), 0);
        osc()->sendFloat ("/sc/tempo", speed->getBpmText(), speedToBpm (v));
        DmxEngine::getInstance()->setSpeed ((int) (unsigned) v);
        // Only marked here, so a drag does not write to the show at each step; tick() stores the
        // latest value.
        tempoDirty = true;
    }
}

void MasterControls::buttonClicked (Button* button)
{
    if (button == editButton)
    {
        if (showPrefsWindow != nullptr)
        {
            if (editButton->getToggleState())
                showPrefsWindow->updateFromSelection (true);
            else
                showPrefsWindow->setVisible (false);
        }
        if (vertPanel != nullptr)
            vertPanel->repaint();
    }
    else if (button == helpButton)
    {
        new HtmlHelpWindow (this, "ScHelp.html", 600, 350, TRANS ("Help"));
    }
    else if (button == tapButton)
    {
        if (tapButton->isDown())
            tapTempo();
    }
    else if (button == resyncButton)
    {
        if (resyncButton->isDown())
            DmxEngine::getInstance()->resyncAllEffects();
    }
    else if (button == stopButton)
    {
        // The window is looked up only after the user has agreed, and a null one is skipped.
        if (getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Reset Output"),
                                            TRANS ("This will reset ALL devices to default settings and stop all cues & cuelists. Do you want to continue?"),
                                            TRANS ("Yes"), TRANS ("No")))
            if (auto* window = getShowControlWindow())
                window->resetOutput();
    }
}

void MasterControls::tapTempo (uint32 nowMs)
{
    msSinceTap = 0;
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 512.
    const uint32 elapsed = nowMs - lastTapMs;
    lastTapMs = nowMs;
    // A gap of 2000 ms is 30 BPM, the fader's lowest tempo. A longer one starts a new measurement,
    // and its first tap sets no tempo because there is no interval yet.
    if (elapsed > 2000)
    {
        speed->setLearning (true);
        tapCount = 0.0;
        return;
    }
    const float bpm = 1000.0f / (float) elapsed * 60.0f;
    if (tapCount == 0.0)
    {
        averageBpm = bpm;
        tapCount = 1.0;
    }
    else
    {
        // Running mean in which each interval weighs the same: after one interval at 120 BPM, one
        // at 100 gives (100 + 1 * 120) / 2 = 110.
        averageBpm = (bpm + tapCount * averageBpm) / (tapCount + 1.0);
        tapCount += 1.0;
    }
    // Converts BPM to speed units, so 120 becomes 10000. The fader limits the result to its range,
    // and its notification carries the tempo to the engine.
    speed->setValue (averageBpm * 10000.0 / 120.0, sendNotificationAsync);
}

void MasterControls::tick()
{
    // The test passes on every eleventh call, so an unsaved tempo is written about every 1.1
    // seconds.
    if (++ticks > 10)
    {
        ticks = 0;
        if (tempoDirty)
        {
            storeTempo();
            tempoDirty = false;
        }
    }
    msSinceTap += 100;
    // Dropping the average keeps the next series of taps from mixing with this one. The learned
    // tempo is stored at once instead of waiting for the slower count above.
    if (msSinceTap > 2000 && speed->isLearning())
    {
        tapCount = 0.0;
        speed->setLearning (false);
        storeTempo();
    }
}

// Writes speed units, not BPM, under the same key that the constructor reads.
void MasterControls::storeTempo()
{
    const ScopedSaveContext context (TRANS ("The tempo was not stored"));
    ThingModel::setFloatValue ("MasterTempo", (float) speed->getValue());
}
