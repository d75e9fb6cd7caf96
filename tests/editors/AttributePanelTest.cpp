// The attribute panel and its editors on a show patched with the shipped
// fixtures: which editors a selection builds, their stacking, and dimmer,
// colour, pan/tilt and stepped values set through them reaching the output
// and the working copy.
#include "ProgrammerFixture.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "editors/AttributePanel.h"

namespace
{
// The grand master at 50 % while it lives.
struct HalfGrandMaster
{
    HalfGrandMaster() { DmxEngine::setGrandMaster (128); }
    ~HalfGrandMaster() { DmxEngine::setGrandMaster (255); }
};

// A look of the test's own on the engine's stack, on top as a played look goes; an override
// (a crossfade layer) when given a master, as a fader at that level or a button mid-fade.
struct StageLook : DmxEngineLayer
{
    explicit StageLook (std::initializer_list<std::pair<int, int>> levels, int overrideMaster = -1)
        : DmxEngineLayer (DmxEngine::getInstance())
    {
        for (auto [channel, level] : levels)
            setValueAt (0, channel, level);
        if (overrideMaster >= 0)
        {
            setCrossfade (true);
            setMaster (overrideMaster);
        }
        setStopped (false);
        engine->addLayer (this);
    }
    ~StageLook() override { engine->removeLayer (this); }
};

struct Attributes : ProgrammerFixture
{
    Attributes() { openProgrammer(); }

    AttributePanel& attributes() { return panel().getAttributePanel(); }

    juce::StringArray editorKinds()
    {
        juce::StringArray kinds;
        for (auto* e : attributes().getEditors())
        {
            const char* kind = dynamic_cast<PanTiltEditor*> (e) != nullptr  ? "position"
                               : dynamic_cast<ColourEditor*> (e) != nullptr ? "colour"
                               : dynamic_cast<EnumEditor*> (e) != nullptr   ? "stepped"
                                                                            : "plain";
            kinds.add (juce::String (kind) + ":" + e->getTitleButton().getButtonText());
        }
        return kinds;
    }

    template <typename Editor>
    Editor& editor (int index = -1)
    {
        int i = 0;
        for (auto* e : attributes().getEditors())
            if (auto* typed = dynamic_cast<Editor*> (e); typed != nullptr && (index < 0 || i++ == index))
                return *typed;
        throw std::runtime_error ("no such editor");
    }

    AttributeEditor& titled (const juce::String& title)
    {
        for (auto* e : attributes().getEditors())
            if (e->getTitleButton().getButtonText() == title)
                return *e;
        throw std::runtime_error ("no editor " + title.toStdString());
    }

    // Whether the programmer's layer drives any of these channels (universe 1, from 0).
    bool layerDrivesAnyOf (std::initializer_list<int> channels)
    {
        return std::any_of (channels.begin(), channels.end(),
                            [&] (int c) { return panel().getLayer()->hasChannelAt (0, c); });
    }

    // The stored values of the working copy as "channel=value" in tweak order.
    juce::StringArray storedValues()
    {
        juce::StringArray list;
        for (auto& tweak : LookModel (panel().getWorkingLookId()).getTweaks())
            for (auto& v : tweak.getAttributeValues())
                list.add (juce::String (v.getChannel()) + "=" + juce::String (v.getValue()));
        return list;
    }
};
} // namespace

TEST_F (Attributes, aSelectionOfOneModeBuildsOneEditorPerAttributeOfTheFirstFixture)
{
    select ({ 1 });
    const auto one = editorKinds();
    EXPECT_EQ (one.joinIntoString (", "), "plain:Dimmer, colour:RGB, stepped:Strobe");

    select ({ 1, 2 });
    EXPECT_EQ (editorKinds(), one);
    for (auto* e : attributes().getEditors())
        EXPECT_EQ (e->getProxyCount(), 2);
}

TEST_F (Attributes, mixedModesGiveOnlyADimmerEditorOrNothing)
{
    struct Case
    {
        std::vector<int> devices;
        const char* kinds;
    };
    for (auto& c : { Case { { 1, 3 }, "plain:Dimmer" }, Case { { 4, 2 }, "plain:Dimmer" }, Case { {}, "" } })
    {
        select (c.devices);
        EXPECT_EQ (editorKinds().joinIntoString (", "), c.kinds);
    }
}

TEST_F (Attributes, theSameSelectionKeepsItsEditorsAndAnotherOrderRebuildsThem)
{
    select ({ 1, 2 });
    auto* first = attributes().getEditors().front();
    attributes().createEditors (attributes().getLastSelection());
    EXPECT_EQ (attributes().getEditors().front(), first);

    select ({ 2, 1 });
    ASSERT_FALSE (attributes().getEditors().empty());
    EXPECT_EQ (attributes().getLastSelection().size(), 2u);
    EXPECT_EQ (editorKinds().joinIntoString (", "), "plain:Dimmer, colour:RGB, stepped:Strobe");
}

TEST_F (Attributes, editorsStackByTheirKindAndThePanelWidth)
{
    select ({ 3 });
    attributes().setBounds (0, 0, 300, 3000); // tall enough for no scroll bar
    auto& position = editor<PanTiltEditor>();
    EXPECT_TRUE (position.hasFineSliders());
    EXPECT_EQ (position.getHeight(), 300 + 90); // the visible width, not the editor's
    select ({ 1 });
    attributes().setBounds (0, 0, 300, 3000);
    EXPECT_EQ (editor<ColourEditor>().getHeight(), 300 + 50);
    EXPECT_EQ (editor<SimpleEditor>().getHeight(), 30);
    EXPECT_EQ (editor<SimpleEditor>().getY(), 8);
}

TEST_F (Attributes, aDimmerChangeReachesEverySelectedFixtureAndIsStoredOnce)
{
    select ({ 1, 2 });
    editor<SimpleEditor>().getSlider().setValue (128, juce::sendNotificationSync);
    EXPECT_EQ (output (0), 128);
    EXPECT_EQ (output (10), 128);
    EXPECT_EQ (storedValues().joinIntoString (","), "-1=128");
    EXPECT_TRUE (editor<SimpleEditor>().isActive());
    EXPECT_EQ (editor<SimpleEditor>().getSlider().getTextFromValue (128), "50%");
    EXPECT_EQ (editor<SimpleEditor>().getSlider().getTextFromValue (191), "75%") << "rounded, as the recorder shows it";
}

TEST_F (Attributes, aColourSetsTheMixOfEveryFixture)
{
    select ({ 1, 2 });
    auto& selector = editor<ColourEditor>().getSelector();
    selector.setColourValues (255, 64, 0, 0, 0, 0, 0, 0, juce::dontSendNotification);
    selector.sendSynchronousChangeMessage(); // as a move of its sliders reports
    EXPECT_EQ (output (1), 255);
    EXPECT_EQ (output (2), 64);
    EXPECT_EQ (output (13), 0);
    EXPECT_EQ (output (11), 255);
    EXPECT_EQ (storedValues().joinIntoString (","), "1=255,2=64,3=0");
}

TEST_F (Attributes, aCmyWashStoresCyanMagentaAndYellow)
{
    select ({ 5 });
    auto& colour = editor<ColourEditor>();
    colour.getSelector().setColourValues (0, 0, 0, 0, 0, 200, 100, 50, juce::dontSendNotification);
    colour.getSelector().sendSynchronousChangeMessage();
    EXPECT_EQ (output (52), 200);
    EXPECT_EQ (output (53), 100);
    EXPECT_EQ (output (54), 50);
    EXPECT_EQ (storedValues().joinIntoString (","), "2=200,3=100,4=50");
    EXPECT_TRUE (panel().hasAttributeTweak (colour.getFirstProxy()));
}

TEST_F (Attributes, thePadSetsSixteenBitPanAndTiltAndRecordsOnRelease)
{
    select ({ 3 });
    auto& position = editor<PanTiltEditor>();
    position.getCanvas().setPanTilt16 (0x8040, 0x4020, false);
    EXPECT_EQ (output (20), 0x80);
    EXPECT_EQ (output (21), 0x40);
    EXPECT_EQ (output (22), 0x40);
    EXPECT_EQ (output (23), 0x20);
    EXPECT_TRUE (storedValues().isEmpty());

    position.getCanvas().applyToProxies (true);
    EXPECT_EQ (storedValues().joinIntoString (","), "0=128,2=64,1=64,3=32");
}

TEST_F (Attributes, aPadDragFollowsThePointerAndShiftMovesInFineSteps)
{
    select ({ 3 });
    auto& canvas = editor<PanTiltEditor>().getCanvas();
    canvas.setBounds (0, 0, 255 + PanTiltCanvas::handleSize, 255 + PanTiltCanvas::handleSize);
    canvas.showPanTilt8 (100, 100);
    auto event = [&] (juce::Point<int> at, juce::ModifierKeys mods) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, at.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &canvas, &canvas,
                                 juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1, false);
    };
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    struct Case
    {
        juce::Point<int> at;
        int pan, tilt;
    };
    // The handle's centre is drawn at handleSize / 2 + the value.
    for (auto c : { Case { { 261, 6 }, 255, 0 }, Case { { 5000, -50 }, 255, 0 }, Case { { -40, 9000 }, 0, 255 } })
    {
        canvas.mouseDrag (event (c.at, none));
        EXPECT_EQ (canvas.getPan(), c.pan);
        EXPECT_EQ (canvas.getTilt(), c.tilt);
    }
    canvas.showPanTilt8 (100, 100);
    canvas.mouseDown (event ({ 50, 50 }, shift));
    canvas.mouseDrag (event ({ 62, 50 }, shift));
    EXPECT_EQ (canvas.getPan(), 102);
    EXPECT_EQ (canvas.getTilt(), 100);
    EXPECT_EQ (output (20), 102);
    canvas.mouseUp (event ({ 62, 50 }, shift));
    EXPECT_TRUE (storedValues().contains ("0=102"));
}

// A fresh head at 128/128 (16-bit): a press on the pad's handle that does not move leaves
// the head where it is, a drag from the handle moves it as far as the pointer moves, and a
// press elsewhere still takes it where the pad was pressed.
TEST_F (Attributes, aPressOnThePadsHandleMovesNothingAndADragFromItFollowsThePointer)
{
    select ({ 3 });
    auto& position = editor<PanTiltEditor>();
    auto& canvas = position.getCanvas();
    auto* top = canvas.getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the pad in view
    JuceTestEnvironment::runFor (20);
    const auto wire = [] { return std::vector<int> { output (20), output (21), output (22), output (23) }; };
    const std::vector<int> centred { 128, 0, 128, 0 };
    ASSERT_EQ (wire(), centred);
    const auto handle = canvas.handleCentre();
    ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&canvas, handle)), &canvas);

    for (auto grip : { handle, handle + juce::Point<int> (3, -2) })
    {
        gesture (canvas, { grip });
        EXPECT_EQ (wire(), centred) << grip.toString();
        EXPECT_EQ (canvas.getPan(), 0x8000);
        EXPECT_EQ (canvas.getTilt(), 0x8000);
    }
    EXPECT_EQ (storedValues().joinIntoString (","), "0=128,2=128,1=0,3=0");

    const juce::Point<int> moved (-30, 20);
    gesture (canvas, { handle + juce::Point<int> (2, 2), handle + juce::Point<int> (2, 2) + moved });
    EXPECT_LE (canvas.handleCentre().getDistanceFrom (handle + moved), 1) << canvas.handleCentre().toString();

    const juce::Point<int> elsewhere (canvas.getWidth() / 5, canvas.getHeight() * 4 / 5);
    gesture (canvas, { elsewhere });
    EXPECT_LE (canvas.handleCentre().getDistanceFrom (elsewhere), 1) << canvas.handleCentre().toString();
}

// A fresh selection of the head at its defaults (pan and tilt 128, shutter 255): the
// editors, holding no value, show where the head is and write nothing for it. A first
// fine drag on the pad starts from there, not from 0.
TEST_F (Attributes, aPositionHoldingNoValueShowsWhereTheHeadIsAndAFineDragStartsThere)
{
    select ({ 3 });
    JuceTestEnvironment::runFor (50); // the sliders' late reports of the load
    auto& position = editor<PanTiltEditor>();
    EXPECT_FALSE (position.isActive());
    EXPECT_EQ (position.getPanSlider().getValue(), 128.0);
    EXPECT_EQ (position.getTiltSlider().getValue(), 128.0);
    EXPECT_EQ (position.getCanvas().getPan(), 0x8000);
    EXPECT_EQ (position.getCanvas().getTilt(), 0x8000);
    EXPECT_TRUE (storedValues().isEmpty());
    EXPECT_FALSE (layerDrivesAnyOf ({ 20, 21, 22, 23 }));
    EXPECT_EQ (output (20), 128);
    EXPECT_EQ (output (22), 128);

    auto& canvas = position.getCanvas();
    auto* top = canvas.getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the pad in view
    JuceTestEnvironment::runFor (20);
    const juce::Point<int> at (canvas.getWidth() / 4, canvas.getHeight() / 4);
    ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&canvas, at)), &canvas);
    // With shift, 5 pixels move one step of the 16-bit value from where the press found it.
    gesture (canvas, { at, at + juce::Point<int> (10, 5) }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (output (20), 128);
    EXPECT_EQ (output (21), 2);
    EXPECT_EQ (output (22), 128);
    EXPECT_EQ (output (23), 1);
    EXPECT_EQ (storedValues().joinIntoString (","), "0=128,2=128,1=2,3=1");
    EXPECT_TRUE (position.isActive());
}

// A head patched with pan inverted, at grand master 50 % and with highlight on: an editor
// holding no value shows the level the programmer's layer must hold to leave the stage as it
// is (before inversion, master and highlight), so a press that moves nothing changes nothing
// on the wire, and a first fine drag starts where the head is, not from its mirror.
TEST_F (Attributes, anEditorHoldingNoValueShowsTheLevelThatLeavesTheStageAsItIs)
{
    PatchedFixtureModel().create (spot, 0, 70, 7, "Dev 7"); // a second head, on 70..83
    HalvixDatabase::getInstance()->execDML ("UPDATE PatchedFixtures SET PanMode = 1 WHERE FixtureModeID = "
                                            + juce::String (spot));
    FixtureProxyFactory::getInstance()->reload();
    select ({ 3, 5 });
    editor<SimpleEditor>().getSlider().setValue (200, juce::sendNotificationSync); // the common dimmer of 3
    // A look below the programmer plays both heads' pan at 50: 205 on the wire.
    struct Look : DmxEngineLayer
    {
        Look() : DmxEngineLayer (DmxEngine::getInstance())
        {
            setStopped (false);
            for (int pan : { 20, 70 })
                setValueAt (0, pan, 50);
            engine->addLayer (this);
            engine->moveLayerToBottom (this);
        }
        ~Look() override { engine->removeLayer (this); }
    } look;
    const HalfGrandMaster halfMaster;
    auto wire = [] (int first) {
        std::vector<int> levels;
        for (int c = first; c < first + 8; ++c) // pan, pan fine, tilt, tilt fine, speed, dimmer, shutter, wheel
            levels.push_back (output (c));
        return levels;
    };
    const auto stage = wire (20);
    ASSERT_EQ (stage[0], 205);
    ASSERT_EQ (stage[5], 100) << "200 at half";
    const auto otherHead = wire (70);
    ASSERT_EQ (otherHead[0], 205);

    highlightMode = true;
    select ({ 3 });
    ASSERT_EQ (output (25), 128) << "the highlight lights the head";
    auto& position = editor<PanTiltEditor>();
    auto& dimmer = dynamic_cast<SimpleEditor&> (titled ("Dimmer"));
    EXPECT_EQ (position.getPanSlider().getValue(), 50.0);
    EXPECT_EQ (position.getCanvas().getPan(), 50 << 8);
    EXPECT_EQ (dimmer.getSlider().getValue(), 200.0);

    // Presses that move nothing: the dimmer's and the pan's slider, and the pad's handle.
    dimmer.sliderDragStarted (&dimmer.getSlider());
    dimmer.sliderDragEnded (&dimmer.getSlider());
    EXPECT_TRUE (storedValues().contains ("-1=200"));
    position.sliderDragEnded (&position.getPanSlider());
    EXPECT_TRUE (position.isActive());
    auto& canvas = position.getCanvas();
    auto* top = canvas.getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the pad in view
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&canvas, canvas.handleCentre())), &canvas);
    gesture (canvas, { canvas.handleCentre() });
    EXPECT_TRUE (storedValues().contains ("0=50"));
    EXPECT_EQ (output (20), 205);

    highlightMode = false;
    updateHighlightLayer();
    EXPECT_EQ (wire (20), stage) << "what the stage had before the highlight";

    // The other head's first touch: a fine drag, 5 pixels a step from where the head is.
    select ({ 7 });
    auto& other = editor<PanTiltEditor>().getCanvas();
    JuceTestEnvironment::runFor (20);
    const juce::Point<int> at (other.getWidth() / 4, other.getHeight() / 4);
    ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&other, at)), &other);
    gesture (other, { at, at + juce::Point<int> (10, 5) }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (output (70), 205) << "pan 50, inverted";
    EXPECT_EQ (output (71), otherHead[1] - 2) << "pan fine, inverted with its coarse";
    EXPECT_EQ (output (72), otherHead[2]);
    EXPECT_EQ (output (73), otherHead[3] + 1);
}

// A look holds the head's pan at 100 and its dimmer at 80; an override at half master mixes pan
// and tilt towards 200 and the dimmer towards 250 over it. The programmer's layer merges below
// every override, so the editors holding no value show what lies below it: a press that moves
// nothing leaves the wire as it is and stores just what was shown.
TEST_F (Attributes, aStillPressUnderAnOverrideAtHalfLeavesTheWireAsItIs)
{
    const StageLook look ({ { 20, 100 }, { 25, 80 } });
    const StageLook override ({ { 20, 200 }, { 22, 200 }, { 25, 250 } }, 32768);
    const auto wire = [] { return std::vector<int> { output (20), output (21), output (22), output (23), output (25) }; };
    const auto stage = wire();
    ASSERT_EQ (stage[0], 150) << "pan: the override's mix";

    select ({ 3 });
    auto& position = editor<PanTiltEditor>();
    auto& dimmer = dynamic_cast<SimpleEditor&> (titled ("Dimmer"));
    EXPECT_EQ (position.getCanvas().getPan(), 100 << 8);
    EXPECT_EQ (position.getCanvas().getTilt(), 128 << 8) << "where the stage held it as the override began";
    EXPECT_EQ (dimmer.getSlider().getValue(), 80.0);

    dimmer.sliderDragStarted (&dimmer.getSlider());
    dimmer.sliderDragEnded (&dimmer.getSlider());
    position.sliderDragStarted (&position.getPanSlider());
    position.sliderDragEnded (&position.getPanSlider());
    EXPECT_TRUE (position.isActive());
    EXPECT_EQ (wire(), stage);
    EXPECT_EQ (storedValues().joinIntoString (","), "-1=80,0=100,2=128,1=0,3=0");
}

// The head selected at its defaults; then a look plays and moves it and lights its dimmer. The
// editors, holding no value, follow the stage while shown (one whose value is being typed
// once the typing ends), and a press that moves nothing stores where the head stands then.
TEST_F (Attributes, anEditorHoldingNoValueFollowsTheStageAndAStillPressStoresWhereTheDeviceStands)
{
    select ({ 3 });
    auto& position = editor<PanTiltEditor>();
    auto& dimmer = dynamic_cast<SimpleEditor&> (titled ("Dimmer"));
    ASSERT_EQ (position.getCanvas().getPan(), 0x8000);
    ASSERT_TRUE (attributes().isShowing());
    auto& dimmerSlider = dimmer.getSlider();
    const auto typing = [&] {
        for (auto* child : dimmerSlider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child); box != nullptr && box->isBeingEdited())
                return true;
        return false;
    };
    dimmerSlider.showTextBox();
    ASSERT_TRUE (typing());

    const StageLook look ({ { 20, 60 }, { 22, 40 }, { 25, 200 } });
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
        return position.getCanvas().getPan() == 60 << 8 && position.getTiltSlider().getValue() == 40.0;
    })) << "the position shows where the look took the head";
    EXPECT_TRUE (typing()) << "the typing goes on";
    dimmerSlider.hideTextBox (true);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dimmerSlider.getValue() == 200.0; }));
    const auto wire = [] { return std::vector<int> { output (20), output (21), output (22), output (23), output (25) }; };
    const auto stage = wire();
    ASSERT_EQ (stage, (std::vector<int> { 60, 0, 40, 0, 200 }));

    dimmer.sliderDragStarted (&dimmer.getSlider());
    dimmer.sliderDragEnded (&dimmer.getSlider());
    auto& canvas = position.getCanvas();
    auto* top = canvas.getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the pad in view
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&canvas, canvas.handleCentre())), &canvas);
    gesture (canvas, { canvas.handleCentre() });
    EXPECT_EQ (storedValues().joinIntoString (","), "-1=200,0=60,2=40,1=0,3=0");
    EXPECT_EQ (wire(), stage);
}

// The programmer holds the head's pan at 100; a look played after it holds the pan at 200 and
// the dimmer at 150. A still press on the head's dimmer editor, which holds no value, stores
// where the dimmer stands and moves nothing on the wire: the programmer's layer stays below the
// look. A drag that changes the dimmer is an edit that shows: the programmer goes on top.
TEST_F (Attributes, aStillPressThatStoresWhatIsHeldMovesNoChannelWhateverLiesAbove)
{
    select ({ 3 });
    editor<PanTiltEditor>().getCanvas().setPanTilt16 (100 << 8, 128 << 8, true);
    ASSERT_EQ (output (20), 100);
    const StageLook look ({ { 20, 200 }, { 25, 150 } });
    const auto wire = [] {
        std::vector<int> levels;
        for (int c = 20; c < 28; ++c) // pan, pan fine, tilt, tilt fine, speed, dimmer, shutter, wheel
            levels.push_back (output (c));
        return levels;
    };
    const auto stage = wire();
    ASSERT_EQ (stage[0], 200);
    ASSERT_EQ (stage[5], 150);

    auto& dimmer = dynamic_cast<SimpleEditor&> (titled ("Dimmer"));
    auto& slider = dimmer.getSlider();
    auto* top = slider.getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the dimmer in view
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return slider.getValue() == 150.0; }));
    const juce::Point<int> bar (10, slider.getHeight() / 2);
    ASSERT_TRUE (slider.isParentOf (top->getComponentAt (top->getLocalPoint (&slider, bar)))
                 || top->getComponentAt (top->getLocalPoint (&slider, bar)) == &slider);
    gesture (slider, { bar });
    EXPECT_TRUE (dimmer.isActive());
    EXPECT_TRUE (storedValues().contains ("-1=150"));
    EXPECT_EQ (wire(), stage);

    slider.hideTextBox (true); // the tap opened the value for typing, as a click on a bar does
    const juce::Point<int> high (slider.getWidth() * 3 / 4, bar.y);
    gesture (slider, { high, high + juce::Point<int> (10, 0) });
    const auto dragged = (int) slider.getValue();
    ASSERT_GT (dragged, 150);
    EXPECT_TRUE (storedValues().contains ("-1=" + juce::String (dragged)));
    EXPECT_EQ (output (20), 100) << "the programmer's pan over the look";
    EXPECT_EQ (output (25), dragged);
}

// At grand master 50 %, moving only red in a colour editor holding no value keeps green and
// blue where the stage has them, not at the level after the master.
TEST_F (Attributes, movingOneColourOfAnEditorHoldingNoValueKeepsTheOthersAtAnyMaster)
{
    select ({ 1, 2 });
    auto& both = editor<ColourEditor>().getSelector();
    both.setColourValues (255, 200, 0, 0, 0, 0, 0, 0, juce::dontSendNotification);
    both.sendSynchronousChangeMessage(); // as a move of its sliders reports
    const HalfGrandMaster halfMaster;
    ASSERT_EQ (output (2), 100) << "green 200 at half";

    select ({ 1 });
    auto& selector = editor<ColourEditor>().getSelector();
    EXPECT_EQ (selector.green, 200);
    selector.setColourValues (100, selector.green, selector.blue, 0, 0, 0, 0, 0, juce::dontSendNotification);
    selector.sendSynchronousChangeMessage();
    EXPECT_EQ (output (1), 50);
    EXPECT_EQ (output (2), 100) << "green as it was";
    EXPECT_EQ (storedValues().joinIntoString (","), "1=255,2=200,3=0,1=100,2=200,3=0");
}

// A slider holding no value shows what its channel outputs (a default, or a level another
// tweak gives), and writes nothing for it; a press that moves nothing stores that value.
TEST_F (Attributes, aSliderHoldingNoValueShowsTheOutputAndAPressStoresIt)
{
    select ({ 3, 5 });
    editor<SimpleEditor>().getSlider().setValue (90, juce::sendNotificationSync); // their common dimmer
    struct Case
    {
        int device;
        const char* title;
        int channel, value;
        const char* text;
        const char* stored;
        bool lookDrivesIt;
    };
    const Case cases[] = {
        { 3, "Shutter", 26, 255, "Open", "6=255", false },
        { 3, "Focus", 30, 128, "50%", "10=128", false },
        { 5, "Zoom", 55, 128, "50%", "5=128", false },
        { 5, "Dimmer", 50, 90, "35%", "-1=90", true }, // by the tweak of both
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        select ({ c.device });
        auto& e = titled (c.title);
        auto* simple = dynamic_cast<SimpleEditor*> (&e);
        auto* slider = simple != nullptr ? &simple->getSlider() : dynamic_cast<EnumEditor&> (e).getSlider();
        ASSERT_NE (slider, nullptr);
        const auto before = storedValues();
        EXPECT_FALSE (e.isActive());
        EXPECT_EQ (slider->getValue(), (double) c.value);
        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), c.text);
        EXPECT_EQ (storedValues(), before) << "showing stores nothing";
        EXPECT_EQ (layerDrivesAnyOf ({ c.channel }), c.lookDrivesIt) << "nor writes";

        auto& listener = dynamic_cast<juce::Slider::Listener&> (e);
        listener.sliderDragStarted (slider);
        listener.sliderDragEnded (slider);
        EXPECT_TRUE (e.isActive());
        auto added = storedValues();
        for (auto& value : before)
            added.remove (added.indexOf (value));
        EXPECT_EQ (added.joinIntoString (","), c.stored);
        EXPECT_EQ (output (c.channel), c.value);
    }
}

// A menu holding no value shows the range its channel outputs, unchosen: choosing that
// very range stores it.
TEST_F (Attributes, aMenuHoldingNoValueShowsTheRangeOutputAndChoosingItStoresIt)
{
    select ({ 3 });
    auto* prism = dynamic_cast<EnumEditor&> (titled ("Prism")).getComboBox();
    ASSERT_NE (prism, nullptr);
    EXPECT_EQ (prism->getSelectedId(), 0);
    EXPECT_EQ (prism->getTextWhenNothingSelected(), "Prism out");
    EXPECT_TRUE (storedValues().isEmpty());

    prism->setSelectedId (1, juce::sendNotificationSync); // "Prism out", 0..127
    EXPECT_EQ (storedValues().joinIntoString (","), "11=63");
    EXPECT_EQ (output (31), 63);
}

TEST_F (Attributes, aSteppedMenuWritesTheMiddleOfTheChosenRange)
{
    select ({ 3 });
    EnumEditor* prism = nullptr;
    for (auto* e : attributes().getEditors())
        if (e->getTitleButton().getButtonText() == "Prism")
            prism = dynamic_cast<EnumEditor*> (e);
    ASSERT_NE (prism, nullptr);
    ASSERT_NE (prism->getComboBox(), nullptr);
    EXPECT_TRUE (storedValues().isEmpty()); // building it stored nothing

    prism->getComboBox()->setSelectedId (2, juce::sendNotificationSync); // "Prism in", 128..255
    EXPECT_EQ (output (31), 191);
    EXPECT_EQ (storedValues().joinIntoString (","), "11=191");
}

TEST_F (Attributes, aLitTitleClearsTheAttributeFromTheTweakAndAnUnlitOneDoesNothing)
{
    select ({ 1 });
    auto& dimmer = editor<SimpleEditor>();
    dimmer.getSlider().setValue (90, juce::sendNotificationSync);
    editor<ColourEditor>().getTitleButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (editor<ColourEditor>().getTitleButton().getToggleState());
    EXPECT_EQ (storedValues().joinIntoString (","), "-1=90");

    dimmer.getTitleButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (storedValues().isEmpty());
    EXPECT_EQ (output (0), 0);
}

// Showing a stored colour writes and records nothing, though the editor shows the first
// device's colour and the other device has another: neither when the selection is made
// again, nor when a release builds its editors again.
TEST_F (Attributes, showingAStoredColourChangesNeitherTheStageNorTheLook)
{
    auto setColour = [&] (juce::Colour c) {
        auto& selector = editor<ColourEditor>().getSelector();
        selector.setColourValues (c.getRed(), c.getGreen(), c.getBlue(), 0, 0, 0, 0, 0, juce::dontSendNotification);
        selector.sendSynchronousChangeMessage(); // as a move of its sliders reports
    };
    select ({ 1, 2 });
    editor<SimpleEditor>().getSlider().setValue (90, juce::sendNotificationSync);
    setColour (juce::Colour (255, 0, 0));
    select ({ 1 });
    setColour (juce::Colour (0, 0, 255));
    ASSERT_TRUE (panel().saveAsNewLookByNumber (5, false));
    ASSERT_FALSE (panel().hasChanges());
    auto colours = [&] {
        std::vector<int> levels;
        for (int channel : { 1, 2, 3, 11, 12, 13 })
            levels.push_back (output (channel));
        return levels;
    };
    const std::vector<int> blueAndRed { 0, 0, 255, 255, 0, 0 };
    ASSERT_EQ (colours(), blueAndRed);
    const auto look = storedValues().joinIntoString (",");
    ASSERT_EQ (look, "-1=90,1=255,2=0,3=0,1=0,2=0,3=255");

    select ({ 1, 2 });
    EXPECT_EQ (editor<ColourEditor>().getSelector().getColourFromRGB(), juce::Colour (0, 0, 255));
    JuceTestEnvironment::runFor (100); // the sliders' late reports of the load arrive
    EXPECT_EQ (colours(), blueAndRed) << "selected again";
    EXPECT_EQ (storedValues().joinIntoString (","), look);
    EXPECT_FALSE (panel().hasChanges());

    editor<SimpleEditor>().getTitleButton().triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return output (0) == 0; }));
    JuceTestEnvironment::runFor (100);
    EXPECT_EQ (colours(), blueAndRed) << "the dimmer released";
    EXPECT_EQ (storedValues().joinIntoString (","), "1=255,2=0,3=0,1=0,2=0,3=255");
}

TEST_F (Attributes, editorsLookProxiesUpAgainAfterAPatchReload)
{
    select ({ 1 });
    FixtureProxyFactory::getInstance()->reload();
    editor<SimpleEditor>().getSlider().setValue (60, juce::sendNotificationSync);
    EXPECT_EQ (output (0), 60);
}

// A drag whose record fails on a full disk leaves the look and the stage as they
// were, and the editor shows what the stage has, not the value that was dropped.
TEST_F (Attributes, aDragThatCannotBeRecordedShowsWhatTheStageHas)
{
    select ({ 1, 2 });
    editor<SimpleEditor>().getSlider().setValue (90, juce::sendNotificationSync); // a tweak of both
    select ({ 1 });
    auto& dimmer = editor<SimpleEditor>();
    ASSERT_FALSE (dimmer.isActive());
    ASSERT_EQ (output (0), 90);
    fillUpDisk ({ "INSERT INTO Tweaks (GroupID) VALUES (0)" }); // device 1 alone needs a tweak of its own
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the record goes on

    dimmer.sliderDragStarted (&dimmer.getSlider());
    dimmer.getSlider().setValue (200, juce::sendNotificationSync);
    EXPECT_EQ (output (0), 200); // the drag plays at once
    dimmer.sliderDragEnded (&dimmer.getSlider());
    dialogs->closeNotices();

    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "The programmer change was not recorded: the disk is full");
    EXPECT_EQ (storedValues().joinIntoString (","), "-1=90");
    EXPECT_EQ (output (0), 90);
    EXPECT_EQ (output (10), 90);
    EXPECT_EQ (dimmer.getSlider().getValue(), 90.0);
    EXPECT_FALSE (dimmer.isActive());
    EXPECT_FALSE (dimmer.getTitleButton().getToggleState());
}

// A click in the colour field stores the colour under the pointer and the editor keeps
// showing it, however short the press (a touchpad's tap sends the press and the release
// with no time between), also when it is the colour already shown. A click that picks no
// colour stores none.
TEST_F (Attributes, aClickInTheColourFieldStoresThePickedColourHoweverShortThePress)
{
    select ({ 1 });
    auto& selector = editor<ColourEditor>().getSelector();
    juce::Component* field = nullptr;
    for (auto* child : selector.getChildren())
        if (child->getName() == "ColourSpace")
            field = child;
    ASSERT_NE (field, nullptr);
    auto* top = field->getTopLevelComponent();
    top->setSize (top->getWidth(), 800); // the whole colour editor in view
    JuceTestEnvironment::runFor (20);
    const int w = field->getWidth(), h = field->getHeight();
    // Beyond the field's 7-pixel edge a click counts as the border value: exact colours.
    const juce::Point<int> topRight (w - 3, 3), topLeft (3, 3), bottom (w / 2, h - 3);
    for (auto at : { topRight, topLeft, bottom })
        ASSERT_EQ (top->getComponentAt (top->getLocalPoint (field, at)), field) << "the field shows in the window";
    const auto preview = top->getLocalPoint (&selector, juce::Point<int> (selector.getWidth() / 2, 8));
    ASSERT_EQ (top->getComponentAt (preview), &selector);

    auto shows = [&] (juce::Colour c) {
        return output (1) == c.getRed() && output (2) == c.getGreen() && output (3) == c.getBlue();
    };
    auto stored = [&] (juce::Colour c) {
        return "1=" + juce::String (c.getRed()) + ",2=" + juce::String (c.getGreen()) + ",3=" + juce::String (c.getBlue());
    };

    // On the preview nothing is picked: the editor, never set, stores nothing.
    gesture (*top, { preview });
    JuceTestEnvironment::runFor (50);
    EXPECT_TRUE (storedValues().isEmpty());
    EXPECT_FALSE (editor<ColourEditor>().isActive());

    // A tap on the marker of the never-set editor picks the colour it shows: no value changes, and
    // the colour is taken all the same.
    const auto shown = selector.getCurrentColour();
    const juce::Point<int> onShown (7 + juce::roundToInt (shown.getSaturation() * (float) (w - 14)),
                                    7 + juce::roundToInt ((1.0f - shown.getBrightness()) * (float) (h - 14)));
    gesture (*field, { onShown });
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
        return storedValues().joinIntoString (",") == stored (shown) && shows (shown);
    })) << storedValues().joinIntoString (",");
    EXPECT_TRUE (editor<ColourEditor>().getTitleButton().getToggleState());

    struct Case
    {
        const char* name;
        juce::Point<int> at;
        bool held;
        juce::Colour colour;
    };
    const Case cases[] = {
        { "a tap on red", topRight, false, juce::Colour (255, 0, 0) },
        { "a tap on white", topLeft, false, juce::Colour (255, 255, 255) },
        { "a held press on red", topRight, true, juce::Colour (255, 0, 0) },
        { "a tap on black", bottom, false, juce::Colour (0, 0, 0) },
        { "a held press on white", topLeft, true, juce::Colour (255, 255, 255) },
        { "a tap on red after black", topRight, false, juce::Colour (255, 0, 0) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.held)
            gesture (*field, { c.at }, {}, [&] { return shows (c.colour); }); // plays while held
        else
            gesture (*field, { c.at });
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
            return storedValues().joinIntoString (",") == stored (c.colour) && shows (c.colour);
        }));
        JuceTestEnvironment::runFor (50); // late change messages of the click change nothing
        EXPECT_EQ (storedValues().joinIntoString (","), stored (c.colour));
        EXPECT_TRUE (shows (c.colour));
        EXPECT_EQ (selector.getColourFromRGB(), c.colour) << "the editor shows the picked colour";
        EXPECT_TRUE (editor<ColourEditor>().getTitleButton().getToggleState());
    }
}

TEST_F (Attributes, editorsBuiltForASelectionMarkWhatItsTweaksHoldAsEachAskedAlone)
{
    select ({ 5 });
    auto& colour = editor<ColourEditor>();
    colour.getSelector().setColourValues (0, 0, 0, 0, 0, 200, 100, 50, juce::dontSendNotification);
    colour.getSelector().sendSynchronousChangeMessage();
    // Another tweak of the selection; a value without a channel holds nothing.
    TweakModel other;
    other.create (panel().getWorkingLookId(), -1, -1);
    other.addGroupDevices ({ 5 });
    other.setAttributeValue (0, 90);
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO AttributeValues (TweakID, Value) VALUES ("
                                              + juce::String (other.getId()) + ", 7)");

    select ({ 1 });
    select ({ 5 }); // built again, every editor asking at once
    int active = 0;
    for (auto* e : attributes().getEditors())
    {
        SCOPED_TRACE (e->getTitleButton().getButtonText());
        EXPECT_EQ (e->isActive(), panel().hasAttributeTweak (e->getFirstProxy()));
        active += e->isActive() ? 1 : 0;
    }
    EXPECT_GE (active, 1) << "the colour";
    attributes().refreshEditors();
    for (auto* e : attributes().getEditors())
        EXPECT_EQ (e->isActive(), panel().hasAttributeTweak (e->getFirstProxy()));
}
