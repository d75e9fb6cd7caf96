/*
 * Builds a column of controls from the parameters an effect script declares, and runs, stores and
 * renders the effect as they are used. populate makes one FxParameter per script parameter, in the
 * same order, and getValueTexts reads them back as the strings for a run. Drags go through
 * requestRun, which limits how often the script runs, and the end of a drag flushes and stores.
 * Buttons and combo boxes go straight to runStoreAndRender. store saves what the last run
 * returned, so the run has to come first.
 */
#include "editors/FxStrip.h"
#include "app/GuiPalette.h"
#include "core/OutsideText.h"
#include "database/EffectModel.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "engine/scripting/PythonEngine.h"
#include "engine/scripting/PythonParam.h"

namespace
{
// Parameter i uses this plus i as its radio group. All buttons share one parent, so a common id
// would let a choice in one parameter switch off another's.
constexpr int radioGroupBase = 34567;

// Has no value, but still returns a text, so the list keeps one entry per script parameter and the
// positions match.
struct FxTitle final : FxParameter
{
    using FxParameter::FxParameter;
    String getValueText() const override { return {}; }
};

struct FxSlider final : FxParameter
{
    using FxParameter::FxParameter;
    String getValueText() const override
    {
        // Whole-number parameters take this form too: 3 is sent as 3.000000. The cast relies on
        // populate pairing this type with a Slider.
        return String::formatted ("%f", (float) static_cast<Slider*> (control)->getValue());
    }
};

struct FxComboBox final : FxParameter
{
    using FxParameter::FxParameter;
    String getValueText() const override
    {
        // Sends the position counted from 0, not the item id counted from 1: the third entry has
        // id 3 and is sent as 2.
        return String::formatted ("%d", static_cast<ComboBox*> (control)->getSelectedItemIndex());
    }
};

struct FxRadioBox final : FxParameter
{
    // The list must not be empty, as its first button becomes the control. The base is initialised
    // before buttons, so front() is read before the list is moved away.
    FxRadioBox (std::vector<TextButton*> list) : FxParameter (list.front()), buttons (std::move (list)) {}
    String getValueText() const override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->getToggleState())
                return String::formatted ("%d", (int) i);
        return {};
    }
    std::vector<TextButton*> buttons;
};

struct FxRgb final : FxParameter
{
    using FxParameter::FxParameter;
    String getValueText() const override
    {
        const auto c = static_cast<LumetraColourSelector*> (control)->getCurrentColour();
        return String::formatted ("%d:%d:%d", c.getRed(), c.getGreen(), c.getBlue());
    }
};

// The frame period: the coalescing interval of runs during a drag.
int framePeriodMs()
{
    // At 40 frames a second this gives 25 ms, at 30 it rounds to 33. The lower limit keeps the
    // timer interval at 1 ms or more.
    return jmax (1, (int) std::lround (1000.0 / DmxEngine::getFrameRate()));
}
} // namespace

FxStrip::FxStrip (ProgrammerPanel* owner)
    : ColouredViewport (GuiPalette::darkerColour), programmer (owner)
{
    // The content is a member of the strip, so the viewport must not delete it.
    setViewedComponent (&content, false);
    setScrollBarsShown (true, false);
}

FxStrip::~FxStrip()
{
    stopTimer();
    clear();
}

// Listeners go first, then the wrappers, then the controls: the wrappers hold plain pointers to
// controls that deleteAllChildren frees. The header is one of those children, so its pointer is
// cleared as well. With tweak id 0, runEffect and store do nothing.
void FxStrip::clear()
{
    stopTimer();
    runPending = false;
    for (auto& p : parameters)
    {
        if (auto* slider = dynamic_cast<Slider*> (p->control))
            slider->removeListener (this);
        else if (auto* combo = dynamic_cast<ComboBox*> (p->control))
            combo->removeListener (this);
        else if (auto* selector = dynamic_cast<LumetraColourSelector*> (p->control))
        {
            selector->removeChangeListener (this);
            selector->removeMouseListener (this);
        }
        if (auto* radio = dynamic_cast<FxRadioBox*> (p.get()))
            for (auto* b : radio->buttons)
                b->removeListener (this);
    }
    parameters.clear();
    content.deleteAllChildren();
    header = nullptr;
    tweak = TweakModel (0);
    scriptName.clear();
    lastRunParameters.clear();
}

void FxStrip::populate (TweakModel effectTweak, const std::vector<PythonParam*>& params)
{
    clear();
    tweak = effectTweak;
    const auto effectRow = tweak.getEffect();
    scriptName = effectRow.getStringColumn ("PythonFilename");
    lastRunParameters.clear();
    const auto stored = effectRow.getParameters();
    // Stored values are matched by position, so they count only when their number equals the
    // script's. With 3 stored and 4 declared, all four controls start from their defaults.
    const bool useStored = ! stored.empty() && stored.size() == params.size();

    header = new Label ("FxName", shownOutsideText (effectRow.getStringColumn ("Name")));
    header->setColour (Label::textColourId, GuiPalette::highlightColour);
    header->setFont (Font (30.0f));
    header->setJustificationType (Justification::centred);
    header->setBounds (10, 10, 100, 30);
    content.addAndMakeVisible (header);

    const Font nameFont ("Arial", (float) GuiPalette::smallFontSize, Font::bold);
    int y = 40;
    for (size_t i = 0; i < params.size(); ++i)
    {
        auto* param = params[i];
        auto* label = new Label ("FaderL", param->name);
        label->setColour (Label::textColourId, GuiPalette::textColour);
        label->setFont (nameFont);
        content.addAndMakeVisible (label);
        if (useStored)
            param->setValueFromString (stored[i].getStringColumn ("ParamValue"));

        if (dynamic_cast<PythonParamTitle*> (param) != nullptr)
        {
            label->setFont (Font ("Arial", (float) GuiPalette::largeFontSize, Font::bold));
            label->setColour (Label::textColourId, GuiPalette::highlightColour);
            label->setJustificationType (Justification::centred);
            label->setBounds (10, y + 4, 100, 26);
            parameters.push_back (std::make_unique<FxTitle> (label));
            y += 30;
        }
        else if (auto* choice = dynamic_cast<PythonParamEnum*> (param))
        {
            const int index = useStored ? choice->selectedIndex : choice->defaultIndex;
            const int n = choice->labels.size();
            // Four or more choices get a combo box, fewer a row of joined buttons. Three buttons
            // share 160 pixels at 53 each and start at 15, 68 and 121 until resized() fits them to
            // the strip.
            if (n >= 4)
            {
                label->setBounds (10, y, 150, 12);
                auto* combo = new ComboBox ("Combo");
                combo->setBounds (15, y + 16, 150, 25);
                for (int k = 0; k < n; ++k)
                    combo->addItem (choice->labels[k], k + 1);
                // Shown without a notification: showing an effect runs and stores nothing.
                combo->setSelectedId (index + 1, dontSendNotification);
                combo->addListener (this);
                content.addAndMakeVisible (combo);
                parameters.push_back (std::make_unique<FxComboBox> (combo));
            }
            else
            {
                label->setBounds (10, y, 160, 12);
                std::vector<TextButton*> buttons;
                const int width = n > 0 ? 160 / n : 160;
                for (int k = 0; k < n; ++k)
                {
                    auto* b = new TextButton (choice->labels[k]);
                    b->setBounds (15 + k * width, y + 16, width, 25);
                    b->setClickingTogglesState (true);
                    b->setRadioGroupId (radioGroupBase + (int) i);
                    b->setColour (TextButton::textColourOffId, GuiPalette::textColour);
                    b->setColour (TextButton::textColourOnId, GuiPalette::textColour);
                    b->setColour (TextButton::buttonColourId, GuiPalette::darkestColour);
                    b->setColour (TextButton::buttonOnColourId, GuiPalette::lightestColour);
                    int edges = 0;
                    if (k > 0)
                        edges |= Button::ConnectedOnLeft;
                    if (k < n - 1)
                        edges |= Button::ConnectedOnRight;
                    b->setConnectedEdges (edges);
                    b->setToggleState (k == index, dontSendNotification);
                    b->addListener (this);
                    content.addAndMakeVisible (b);
                    buttons.push_back (b);
                }
                // A choice without labels becomes a title without a value, so an FxRadioBox has at
                // least one button and resized() can divide by their number.
                if (buttons.empty())
                    parameters.push_back (std::make_unique<FxTitle> (label));
                else
                    parameters.push_back (std::make_unique<FxRadioBox> (buttons));
            }
            y += 46;
        }
        else if (dynamic_cast<PythonParamFloat*> (param) != nullptr || dynamic_cast<PythonParamInt*> (param) != nullptr)
        {
            label->setBounds (10, y, 150, 12);
            auto* slider = new Slider ("Fader");
            slider->setSliderStyle (Slider::LinearBar);
            slider->setTextBoxStyle (Slider::TextBoxRight, false, 35, 20);
            slider->setTextBoxIsEditable (true);
            if (auto* f = dynamic_cast<PythonParamFloat*> (param))
            {
                slider->setRange (f->minValue, f->maxValue, 0.001);
                slider->setTextValueSuffix (f->suffix);
                // A skew below 1 gives the low values more of the travel: on a range of 0 to 100,
                // the middle of the bar is about 17.7.
                if (f->logarithmic)
                    slider->setSkewFactor (0.4);
                slider->setValue (useStored ? f->value : f->defaultValue, dontSendNotification);
            }
            else if (auto* n = dynamic_cast<PythonParamInt*> (param))
            {
                slider->setRange (n->minValue, n->maxValue, 1.0);
                slider->setTextValueSuffix (n->suffix);
                slider->setValue (useStored ? n->value : n->defaultValue, dontSendNotification);
            }
            slider->setBounds (15, y + 16, 150, 25);
            slider->addListener (this);
            content.addAndMakeVisible (slider);
            parameters.push_back (std::make_unique<FxSlider> (slider));
            y += 46;
        }
        else if (auto* rgb = dynamic_cast<PythonParamRgb*> (param))
        {
            label->setBounds (10, y, 150, 12);
            auto* selector = new LumetraColourSelector (LumetraColourSelector::showPreview
                                                            | LumetraColourSelector::showColourSpace,
                                                        false, false, false);
            selector->setColour (ColourSelector::backgroundColourId, GuiPalette::baseColour);
            // A colour without stored values starts blue, whatever the script declares.
            if (useStored)
                selector->setColourValues (rgb->red, rgb->green, rgb->blue, 0, 0, 0, 0, 0, dontSendNotification);
            else
                selector->setColourValues (0, 0, 255, 0, 0, 0, 0, 0, dontSendNotification);
            selector->setBounds (15, y + 16, 150, 150);
            selector->addChangeListener (this);
            // Listens to the selector's children as well, because a drag happens on its inner
            // parts and its end is noticed only by the mouse-up.
            selector->addMouseListener (this, true);
            content.addAndMakeVisible (selector);
            parameters.push_back (std::make_unique<FxRgb> (selector));
            y += 171;
        }
        else
        {
            // A parameter of another type shows its name's label without a place of its own, but
            // keeps its slot in the value list.
            parameters.push_back (std::make_unique<FxTitle> (label));
        }
    }
    // A provisional size; resized() sets the real one from the lowest control.
    content.setSize (1000, 1000);
    resized();
}

void FxStrip::resized()
{
    ColouredViewport::resized();
    const int w = getMaximumVisibleWidth();
    if (header != nullptr)
        header->setSize (w - 20, header->getHeight());
    int bottom = 0;
    for (auto& p : parameters)
    {
        if (auto* radio = dynamic_cast<FxRadioBox*> (p.get()))
        {
            const int n = (int) radio->buttons.size();
            // Side margins of 15 are taken off and the rest is shared out. At a width of 210,
            // three buttons get 60 each and start at 15, 75 and 135.
            for (int k = 0; k < n; ++k)
                radio->buttons[(size_t) k]->setBounds (15 + k * ((w - 30) / n), radio->buttons[(size_t) k]->getY(),
                                                       (w - 30) / n, 25);
            bottom = jmax (bottom, radio->control->getBottom());
        }
        else if (dynamic_cast<FxTitle*> (p.get()) != nullptr)
        {
            p->control->setSize (w - 20, p->control->getHeight());
        }
        else
        {
            p->control->setSize (w - 30, p->control->getHeight());
            bottom = jmax (bottom, p->control->getBottom());
        }
    }
    // Changing the content's size can move the view, so the scroll position is saved and put back.
    const auto scroll = getViewPosition();
    content.setSize (w, jmax (bottom + 20, header != nullptr ? header->getBottom() + 20 : 0));
    setViewPosition (scroll);
}

void FxStrip::lookAndFeelChanged()
{
    // The fill was set when the strip was built, so the new palette colour has to be fetched
    // again.
    fillColour = GuiPalette::darkerColour;
    repaint();
}

StringArray FxStrip::getValueTexts() const
{
    StringArray texts;
    for (auto& p : parameters)
        texts.add (p->getValueText());
    return texts;
}

void FxStrip::runEffect()
{
    // An empty strip has tweak id 0 and nothing to run.
    if (tweak.getId() <= 0)
        return;
    // The strip names its own script, values and layer: another window's render may have run since.
    EffectRun run;
    run.scriptName = scriptName;
    run.tweakId = tweak.getId();
    run.groupId = tweak.getGroup().getId();
    for (auto& text : getValueTexts())
        run.paramValues.push_back (text);
    run.target = programmer->getLayer();
    // The returned parameters are kept for store(), which saves these and does not read the
    // controls again.
    lastRunParameters = PythonEngine::getInstance()->runEffect (run);
    ++runCount;
}

void FxStrip::requestRun()
{
    // A drag's steps are coalesced: the first runs at once, later ones at most once per frame.
    if (isTimerRunning())
    {
        runPending = true;
        return;
    }
    // With a 25 ms period and changes at 0, 5 and 12 ms, the script runs at 0 and once more at 25
    // with the values the controls have by then. If nothing else changes, the tick at 50 stops the
    // timer.
    runEffect();
    startTimer (framePeriodMs());
}

void FxStrip::timerCallback()
{
    if (! runPending)
    {
        // A tick without a new change ends the limit, so the next change runs at once.
        stopTimer();
        return;
    }
    runPending = false;
    runEffect();
}

// Runs a change still waiting for its tick, so that a store() right after it saves the final
// position and not the one before. The timer may keep going; its next tick finds nothing pending
// and stops.
void FxStrip::flushPendingRun()
{
    if (runPending)
    {
        runPending = false;
        runEffect();
    }
}

void FxStrip::store()
{
    if (tweak.getId() <= 0)
        return;
    // What this strip's last run declared and used; nothing when it could not run.
    if (! lastRunParameters.empty())
        tweak.setEffectParameters (lastRunParameters);
    programmer->markEffectChanged();
}

void FxStrip::runStoreAndRender()
{
    // This run already covers whatever change was waiting, so the timer must not repeat it
    // afterwards.
    stopTimer();
    runPending = false;
    runEffect();
    store();
    programmer->renderWorkingLook();
}

void FxStrip::sliderValueChanged (Slider*)
{
    requestRun();
}

void FxStrip::sliderDragEnded (Slider*)
{
    flushPendingRun();
    store();
}

void FxStrip::buttonClicked (Button* button)
{
    // The button that the radio group switches off can report here too. Only the one now on
    // counts, so one choice leads to one run.
    if (button->getToggleState())
        runStoreAndRender();
}

void FxStrip::comboBoxChanged (ComboBox*)
{
    // A choice is a single step and not a drag, so it is run and stored without waiting for a
    // frame.
    runStoreAndRender();
}

void FxStrip::changeListenerCallback (ChangeBroadcaster*)
{
    // A change message does not tell whether the drag has ended, so storing is left to mouseUp.
    requestRun();
}

void FxStrip::mouseUp (const MouseEvent& event)
{
    // The strip also receives its own mouse-ups here. Only those on a colour selector or a part
    // inside one end a colour drag.
    if (dynamic_cast<LumetraColourSelector*> (event.eventComponent) == nullptr
        && event.eventComponent->findParentComponentOfClass<LumetraColourSelector>() == nullptr)
        return;
    flushPendingRun();
    store();
    programmer->renderWorkingLook();
}
