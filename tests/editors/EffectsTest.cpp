// Effects in the programmer: an effect by name, the effect menu of the
// scripts folder, and the effect strip whose controls re-run the script on
// the programmer's layer, with a real embedded Python over a Macros folder
// of the tests' own.
#include "ProgrammerFixture.h"
#include "app/Languages.h"
#include "core/OutsideText.h"
#include "database/EffectModel.h"
#include "database/EffectParameterModel.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "editors/FxStrip.h"
#include "editors/LeftTabbedArea.h"
#include "editors/RecorderComponent.h"
#include "editors/RightPanel.h"
#include "engine/scripting/PythonEngine.h"
#include "support/MacrosFolder.h"

namespace
{
// The effect menu of the script folder, as the recorder builds it.
struct EffectMenu
{
    EffectMenu() { buildEffectMenu (PythonEngine::getInstance()->getDataFolder(), menu, subMenus, nextId, paths); }

    // The names of its submenus, in order, joined by ", ".
    juce::String folders() const
    {
        juce::StringArray names;
        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
            if (i.getItem().subMenu != nullptr)
                names.add (i.getItem().text);
        return names.joinIntoString (", ");
    }

    juce::PopupMenu menu;
    std::vector<std::unique_ptr<juce::PopupMenu>> subMenus;
    int nextId = 1;
    std::map<int, juce::String> paths;
};

struct Effects : MacrosFolder, ProgrammerFixture
{
    Effects()
    {
        openProgrammer();
        PythonEngine::getInstance()->setRunTimeoutMs (5000);
    }

    FxStrip& strip() { return panel().getLeftTabbedArea().getFxStrip(); }

    static juce::StringArray storedParameters (int tweakId)
    {
        juce::StringArray values;
        for (auto& p : TweakModel (tweakId).getEffect().getParameters())
            values.add (p.getStringColumn ("ParamValue"));
        return values;
    }

    static int effectTweakId()
    {
        return rowCount ("SELECT TweakID FROM Effects ORDER BY EffectID DESC LIMIT 1");
    }
};
} // namespace

TEST_F (Effects, anEffectByNameNeedsASelectionAndAnExistingScript)
{
    EXPECT_FALSE (panel().createEffect ("Wash", {}));
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "You must select something in the Device Browser before creating an effect");

    select ({ 1 });
    for (auto name : { "Nothing", "Startup", "NotAnEffect", "../System/Startup", "W*" })
    {
        dialogs->clear();
        EXPECT_FALSE (panel().createEffect (name, {})) << name;
        ASSERT_EQ (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].text, "Effect '" + juce::String (name) + "' not found");
    }
    EXPECT_EQ (rowCount ("SELECT count(*) FROM Effects"), 0);
}

TEST_F (Effects, anEffectByNameStoresItsParametersAndPlaysOnTheLayer)
{
    select ({ 1, 2 });
    ASSERT_TRUE (panel().createEffect ("Wash", { 100.0f, 200.0f }));
    const int tweakId = effectTweakId();
    EXPECT_EQ (TweakModel (tweakId).getEffect().getStringColumn ("PythonFilename"), "/Effects/Wash.py");
    EXPECT_EQ (storedParameters (tweakId).joinIntoString ("|"), "100|200");
    EXPECT_EQ (output (0), 255);
    EXPECT_EQ (output (1), 200);
    EXPECT_EQ (output (11), 200);
    EXPECT_EQ (strip().getTweakId(), tweakId);
    EXPECT_EQ (panel().getLeftTabbedArea().getCurrentTabIndex(), 1);
    // An effect running live is unsaved work: turning the programmer off asks first.
    EXPECT_TRUE (panel().hasChanges());
    dialogs->clear();
    EXPECT_FALSE (getToolWindowMaker (ToolWindowKind::programmer).mayClose (programmerWindow));
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Programmer contents not yet saved");
}

// Typed values go to the value parameters in order; a title, wherever it stands, takes none.
TEST_F (Effects, typedValuesPassOverTitles)
{
    write ("Effects/Titled.py", R"py(import DmxApi
if DmxApi.QueryParams():
    DmxApi.AddTitle("Titled")
    DmxApi.AddParam("Level", "%", 0.0, 100.0, 50.0, False)
    DmxApi.AddTitle("Colour")
    DmxApi.AddIntParam("Red", "", 0, 255, 10)
    DmxApi.AddIntParam("Green", "", 0, 255, 20)
    DmxApi.QueryParamsComplete()
else:
    for i in range(DmxApi.GetNumSelDevices()):
        DmxApi.SetDimmer(i, DmxApi.GetParamVal("Level") / 100.0)
        DmxApi.SetRgbColour(i, DmxApi.GetIntParamVal("Red"), DmxApi.GetIntParamVal("Green"), 0)
)py");
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Titled", { 40.0f, 200.0f }));
    EXPECT_EQ (storedParameters (effectTweakId()).joinIntoString ("|"), "|40||200|20");
    EXPECT_EQ (output (0), 102);
    EXPECT_EQ (output (1), 200);
    EXPECT_EQ (output (2), 20);
}

TEST_F (Effects, aParameterChangeRerunsTheScriptAndTheDragEndStoresIt)
{
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    const int tweakId = effectTweakId();
    const int runsBefore = strip().getRunCount();
    ASSERT_EQ (strip().getParameters().size(), 2u);
    auto* red = dynamic_cast<juce::Slider*> (strip().getParameters()[1]->control);
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (strip().getRunCount(), runsBefore); // showing the strip ran nothing

    red->setValue (77, juce::sendNotificationSync);
    EXPECT_EQ (output (1), 77);
    EXPECT_EQ (storedParameters (tweakId)[1], "10");

    // More steps within one frame wait for the next frame; the drag's end runs what is pending and stores it.
    red->setValue (78, juce::sendNotificationSync);
    red->setValue (79, juce::sendNotificationSync);
    EXPECT_LE (strip().getRunCount(), runsBefore + 2);
    strip().sliderDragEnded (red);
    EXPECT_EQ (output (1), 79);
    EXPECT_EQ (storedParameters (tweakId)[1], "79");
    EXPECT_TRUE (panel().hasChanges());
}

// Taking an attribute back builds the editors again and leaves the effect strip as it was:
// the same effect at its values, still running it.
TEST_F (Effects, releasingAnAttributeKeepsTheEffectStrip)
{
    select ({ 1 });
    auto dimmer = [&] { return dynamic_cast<SimpleEditor*> (panel().getAttributePanel().getEditors().front()); };
    ASSERT_NE (dimmer(), nullptr);
    dimmer()->getSlider().setValue (90, juce::sendNotificationSync);
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    const int tweakId = effectTweakId();
    auto* red = dynamic_cast<juce::Slider*> (strip().getParameters()[1]->control);
    ASSERT_NE (red, nullptr);
    red->setValue (77, juce::sendNotificationSync);
    strip().sliderDragEnded (red);
    ASSERT_EQ (storedParameters (tweakId)[1], "77");

    panel().getLeftTabbedArea().setCurrentTabIndex (0);
    auto* before = dimmer();
    ASSERT_TRUE (before->getTitleButton().getToggleState());
    before->getTitleButton().triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] {
        return dimmer() != nullptr && ! dimmer()->getTitleButton().getToggleState();
    }));
    EXPECT_FALSE (panel().hasAttributeTweak (dimmer()->getFirstProxy()));

    EXPECT_EQ (strip().getTweakId(), tweakId);
    ASSERT_EQ (strip().getParameters().size(), 2u);
    red = dynamic_cast<juce::Slider*> (strip().getParameters()[1]->control);
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (red->getValue(), 77.0);
    EXPECT_EQ (output (1), 77) << "the look rendered again with the effect";
    red->setValue (40, juce::sendNotificationSync);
    strip().sliderDragEnded (red);
    EXPECT_EQ (output (1), 40);
    EXPECT_EQ (storedParameters (tweakId)[1], "40");
}

// The programmer's own effect swings the head's pan around a centre (a square wave, so it stands
// off the centre while the test runs). The position editor, holding no value, shows the centre
// the programmer holds, not the effect's present offset: a press that moves nothing leaves the
// effect's centre, and the wire, where they were.
TEST_F (Effects, aStillPressOnAPositionTheEffectMovesLeavesTheEffectsCentre)
{
    write ("Effects/Sway.py", R"py(import DmxApi
if DmxApi.QueryParams():
    DmxApi.QueryParamsComplete()
else:
    for i in range(DmxApi.GetNumSelDevices()):
        DmxApi.SetPanTilt(i, 0.25, 0.75)
        DmxApi.OscPan(i, 1, 60.0, 0.0, 0.2, 0.5)
)py");
    select ({ 3 });
    ASSERT_TRUE (panel().createEffect ("Sway", {}));
    auto* layer = panel().getLayer();
    const int centre = layer->getStaticValueAt (0, 20);
    const int wire = output (20);
    ASSERT_NE (wire, centre) << "the effect holds the head off its centre";

    select ({});
    select ({ 3 }); // the editors built anew, over the effect
    panel().getLeftTabbedArea().setCurrentTabIndex (0);
    PanTiltEditor* position = nullptr;
    for (auto* e : panel().getAttributePanel().getEditors())
        if (auto* p = dynamic_cast<PanTiltEditor*> (e))
            position = p;
    ASSERT_NE (position, nullptr);
    EXPECT_FALSE (position->isActive());
    EXPECT_EQ (position->getPanSlider().getValue(), (double) centre);

    position->sliderDragStarted (&position->getPanSlider());
    position->sliderDragEnded (&position->getPanSlider());
    EXPECT_TRUE (position->isActive());
    EXPECT_EQ (layer->getStaticValueAt (0, 20), centre) << "the effect's centre";
    EXPECT_EQ (output (20), wire);
}

// The shipped pan/tilt circle runs on the head, its position editor holding no value. Edits that
// leave the effect as it was (a still press on the pad's handle, a click on the lit title that
// takes the value back, a dimmer moved) let the circle run on from where it is; they never
// start it again from its beginning, which would jump the head in one frame.
TEST_F (Effects, anEditLetsTheEffectsItLeavesAsTheyWereRunOn)
{
    const auto shipped = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                             .getParentDirectory().getChildFile ("Macros/Effects/PanTiltCircle.py");
    write ("Effects/PanTiltCircle.py", shipped.loadFileAsString());
    select ({ 3 });
    ASSERT_TRUE (panel().createEffect ("PanTiltCircle", { 4.0f, 25.0f, 50.0f, 50.0f }));
    panel().renderWorkingLook(); // as the command line's fx does
    panel().getLeftTabbedArea().setCurrentTabIndex (0);
    auto* layer = panel().getLayer();
    ASSERT_TRUE (layer->getOscillator (20).has_value());
    ASSERT_TRUE (layer->getOscillator (22).has_value());
    auto position = [&] {
        for (auto* e : panel().getAttributePanel().getEditors())
            if (auto* p = dynamic_cast<PanTiltEditor*> (e))
                return p;
        throw std::runtime_error ("no position editor");
    };
    auto* top = position()->getTopLevelComponent();
    top->setSize (top->getWidth(), 900); // the pad in view
    JuceTestEnvironment::runFor (20);

    // Cycle units since the oscillator's start (its phase offset: pan 0, tilt a quarter on).
    constexpr int cycle = EffectOscillator::cycleUnits;
    auto sinceStart = [&] (int channel) {
        const auto osc = *layer->getOscillator (channel);
        const int start = osc.getPhase() * 2000 / 65535 * 1000;
        return ((osc.getPosition() - start) % cycle + cycle) % cycle;
    };
    struct Edit
    {
        const char* name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        { "a still press on the handle", [&] {
             auto& canvas = position()->getCanvas();
             EXPECT_FALSE (position()->isActive());
             ASSERT_EQ (top->getComponentAt (top->getLocalPoint (&canvas, canvas.handleCentre())), &canvas);
             gesture (canvas, { canvas.handleCentre() });
             EXPECT_TRUE (position()->isActive());
         } },
        { "the lit title clicked", [&] {
             ASSERT_TRUE (position()->isActive());
             position()->getTitleButton().triggerClick();
             ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! position()->isActive(); }));
         } },
        { "a dimmer moved", [&] {
             for (auto* e : panel().getAttributePanel().getEditors())
                 if (auto* dimmer = dynamic_cast<SimpleEditor*> (e); dimmer != nullptr && e->getTitleButton().getButtonText() == "Dimmer")
                     dimmer->getSlider().setValue (180, juce::sendNotificationSync);
             EXPECT_EQ (output (25), 180);
         } },
    };
    for (auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // Near half a cycle on, far from where either oscillator would start again.
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] {
            output (20);
            const int since = sinceStart (20);
            return since > cycle * 3 / 10 && since < cycle * 6 / 10;
        }));
        const int pan = sinceStart (20), tilt = sinceStart (22);
        edit.run();
        // On from where each was, some frames later (a frame is a 96th of the cycle); started
        // again, each would be at least 4 tenths of a cycle off.
        EXPECT_LT ((sinceStart (20) - pan + cycle) % cycle, cycle * 35 / 100);
        EXPECT_LT ((sinceStart (22) - tilt + cycle) % cycle, cycle * 35 / 100);
    }
}

// An effect name of a megabyte from the show file is shown cut, in the strip and the recorder's row.
TEST_F (Effects, aMegabyteEffectNameIsShownCut)
{
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    const int tweakId = effectTweakId();
    const auto megabyte = juce::String::repeatedString ("W", 1 << 20);
    TweakModel (tweakId).getEffect().setStringColumn ("Name", megabyte, 1);
    auto& recorder = panel().getRightPanel().getRecorder();
    recorder.refreshTable (false);
    const auto& ids = recorder.getRowIds();
    const int row = (int) (std::find (ids.begin(), ids.end(), tweakId) - ids.begin());
    ASSERT_LT (row, (int) ids.size());
    recorder.selectRow (row);

    EXPECT_EQ (recorder.getActionTexts()[(size_t) row], shownOutsideText ("Effect=" + megabyte));
    juce::StringArray labels;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            labels.add (label->getText());
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (strip());
    EXPECT_TRUE (labels.contains (shownOutsideText (megabyte))) << labels.joinIntoString ("|").substring (0, 200);
}

TEST_F (Effects, aStripRunsAndStoresItsOwnEffectAfterAnotherWindowRenderedALookWithAnotherEffect)
{
    write ("Effects/Blue.py", R"py(import DmxApi
if DmxApi.QueryParams():
    DmxApi.AddIntParam("Blue", "", 0, 255, 200)
    DmxApi.QueryParamsComplete()
else:
    for i in range(DmxApi.GetNumSelDevices()):
        DmxApi.SetRgbColour(i, 0, 0, DmxApi.GetIntParamVal("Blue"))
)py");
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    const int tweakId = effectTweakId();
    auto* red = dynamic_cast<juce::Slider*> (strip().getParameters()[1]->control);
    ASSERT_NE (red, nullptr);

    // Another window renders a look whose last script is another effect.
    LookModel other;
    other.create ("Other", {}, false, -1);
    TweakModel blue;
    blue.create (other.getId(), -1, 0);
    blue.addGroupDevices ({ 2 });
    blue.addEffect ("/Effects/Blue.py");
    other.buildContent();

    red->setValue (77, juce::sendNotificationSync);
    strip().sliderDragEnded (red);
    EXPECT_EQ (output (1), 77); // device 1's red: the strip's effect ran on the programmer's layer
    EXPECT_EQ (output (3), 0);  // and not the other look's blue
    const auto stored = TweakModel (tweakId).getEffect().getParameters();
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[0].getStringColumn ("ParamName"), "Level");
    EXPECT_EQ (stored[1].getStringColumn ("ParamName"), "Red");
    EXPECT_EQ (stored[1].getStringColumn ("ParamValue"), "77");
}

TEST_F (Effects, theMenuListsTheScriptsBelowTheScriptFolderButNoModulesOrStartUp)
{
    const EffectMenu effects;
    juce::StringArray listed;
    for (auto& [id, path] : effects.paths)
        listed.add (path);
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString (", "), "/Effects/More/Deep.py, /Effects/Wash.py");
    EXPECT_EQ (effects.nextId, 3);
    EXPECT_EQ (effects.subMenus.size(), 2u);
    EXPECT_EQ (effects.folders(), "Effects, More"); // "Empty" has no script

    // The shipped folder is named in the operator's language; a folder of one's own keeps its name.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings (juce::File (getLanguagesFolder() + "Deutsch.language"), false));
    EXPECT_EQ (EffectMenu().folders(), "Effekte, More");
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    select ({ 2 });
    int washId = 0;
    for (auto& [id, path] : effects.paths)
        if (path.endsWith ("Wash.py"))
            washId = id;
    EXPECT_FALSE (panel().addEffectFromMenu (0, effects.paths));
    ASSERT_TRUE (panel().addEffectFromMenu (washId, effects.paths));
    EXPECT_EQ (output (10), 127); // the declared default, 50 %
    EXPECT_EQ (rowCount ("SELECT count(*) FROM EffectParameters"), 0);
    EXPECT_TRUE (panel().hasChanges());
}

TEST_F (Effects, aSavedEffectReplaysThroughTheRegistry)
{
    LookModel cue;
    cue.create ("FX", {}, false, -1);
    openProgrammer (cue.getId());
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Wash", { 100.0f, 33.0f }));
    panel().renderWorkingLook();
    ASSERT_TRUE (panel().askToSaveChanges (true));
    delete programmerWindow;

    engine().loadLook (3, LookModel (cue.getId()).getContent(), 0, 0);
    engine().playLook (3, false, false, 65535);
    EXPECT_EQ (output (0), 255);
    EXPECT_EQ (output (1), 33);
    engine().unloadAll();
}

TEST_F (Effects, afterAnEffectAndTheProgrammerClosedClosingTheShowAsksNothing)
{
    // Nothing plays once the programmer and the device browser are closed: the selection's
    // empty highlight layer is no reason for "This will stop all active cues & cuelists!".
    select ({ 1, 2 });
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    dialogs->answer (3); // "Discard"
    getProgrammerWindow()->closeButtonPressed();
    ASSERT_EQ (programmerWindow, nullptr);
    closeDevicesWindow();
    EXPECT_FALSE (engine().hasLayers());

    dialogs->clear();
    EXPECT_TRUE (window().closeShowCommand());
    EXPECT_EQ (dialogs->count(), 0u) << dialogs->boxes()[0].title;
}

// A render queues the programmer's script again without waiting for it: the
// programmer closed before that script ran drops it, so it never reaches the freed layer.
TEST_F (Effects, theProgrammerClosedRightAfterARenderDropsTheScriptQueuedForItsLayer)
{
    select ({ 1 });
    ASSERT_TRUE (panel().createEffect ("Wash", {}));
    auto* python = PythonEngine::getInstance();
    ASSERT_TRUE (python->waitUntilIdle());
    {
        // Held here, the scripting thread cannot take its queue meanwhile.
        const ScopedRankedLock sl (getScriptingLock());
        // How a render ends: the script queued again against the layer, not waited for.
        python->saveContext();
        python->restoreContext (panel().getLayer());
        ASSERT_TRUE (python->isBusy());
        dialogs->answer (3); // "Discard"
        getProgrammerWindow()->closeButtonPressed();
        ASSERT_EQ (programmerWindow, nullptr);
        EXPECT_FALSE (python->isBusy()) << "a script is still queued against the freed layer";
    }
    EXPECT_TRUE (python->waitUntilIdle());
}
