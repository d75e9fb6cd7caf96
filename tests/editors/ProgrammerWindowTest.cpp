// The programmer window and its working look: opening from the main window,
// the working copy on its own engine layer, the save question, saving and
// loading, the save button's state and the layer reset.
#include "ProgrammerFixture.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "editors/AttributePanel.h"

namespace
{
struct Programmer : ProgrammerFixture
{
    // A stored cue whose one tweak sets device 1's dimmer (channel 0) to level.
    static int storedCue (const juce::String& name, int level)
    {
        LookModel look;
        look.create (name, {}, false, -1);
        TweakModel tweak;
        tweak.create (look.getId(), -1, -1);
        tweak.addGroupDevices ({ 1 });
        tweak.setAttributeValue (-1, level);
        return look.getId();
    }

    SimpleEditor& dimmerEditor()
    {
        return *dynamic_cast<SimpleEditor*> (panel().getAttributePanel().getEditors().front());
    }

    // Sets device 1's dimmer through its editor, as a typed value would.
    void setDevice1Dimmer (int level)
    {
        select ({ 1 });
        dimmerEditor().getSlider().setValue (level, juce::sendNotificationSync);
    }

    static int temporaryLooks() { return rowCount ("SELECT count(*) FROM Looks WHERE IsTemp=1"); }
    static int looks() { return rowCount ("SELECT count(*) FROM Looks"); }

    // The stored dimmer value of device 1 in a look, -1 when none.
    static int storedDimmer (int lookId)
    {
        for (auto& tweak : LookModel (lookId).getTweaks())
            for (auto& value : tweak.getAttributeValues())
                if (value.getChannel() == -1)
                    return value.getValue();
        return -1;
    }
};
} // namespace

TEST_F (Programmer, theMainWindowButtonOpensItWithAnEmptyNewCueOnItsOwnLayer)
{
    const int before = looks();
    window().getButton (ToolWindowKind::programmer).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_NE (getProgrammerWindow(), nullptr);
    EXPECT_EQ (getProgrammerWindow()->getName(), "[Programmer] Cue ''");
    EXPECT_TRUE (engine().containsLayer (getProgrammerWindow()->getLayer()));
    EXPECT_EQ (temporaryLooks(), 1);
    EXPECT_EQ (panel().getEditedLookId(), -1);

    // Closed untouched: no question, no row left behind.
    auto* layer = getProgrammerWindow()->getLayer();
    window().getButton (ToolWindowKind::programmer).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (programmerWindow, nullptr);
    EXPECT_EQ (dialogs->count(), 0u);
    EXPECT_EQ (looks(), before);
    EXPECT_FALSE (engine().containsLayer (layer));
}

TEST_F (Programmer, anEditPlaysOnTheOutputAndIsRecordedInTheWorkingCopy)
{
    openProgrammer();
    setDevice1Dimmer (200);
    EXPECT_EQ (output (0), 200);
    EXPECT_EQ (storedDimmer (panel().getWorkingLookId()), 200);
    EXPECT_TRUE (panel().hasChanges());
    EXPECT_FALSE (panel().isSaveEnabled()); // a new look is saved only as a new look
}

TEST_F (Programmer, blindKeepsTheWorkingLookOffTheOutput)
{
    openProgrammer();
    setDevice1Dimmer (180);
    panel().setBlind (true);
    EXPECT_EQ (output (0), 0);
    panel().setBlind (false);
    EXPECT_EQ (output (0), 180);
}

// A save that fails keeps the work and its question; a failed save as a new cue leaves no empty look.
TEST_F (Programmer, aFailedSaveKeepsTheWorkAndLeavesTheLibraryAsItWas)
{
    const int cue = storedCue ("Warm", 100);
    openProgrammer (cue);
    setDevice1Dimmer (50);
    auto* db = HalvixDatabase::getInstance();
    db->execDML ("CREATE TEMP TRIGGER failing BEFORE INSERT ON Tweaks BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const int looksBefore = looks();

    dialogs->clear();
    dialogs->answer (1); // save
    getProgrammerWindow()->closeButtonPressed();
    ASSERT_NE (getProgrammerWindow(), nullptr);
    EXPECT_TRUE (hasBox ("Not stored"));
    EXPECT_TRUE (panel().hasChanges());
    EXPECT_TRUE (panel().isSaveEnabled());
    EXPECT_EQ (storedDimmer (cue), 100);
    EXPECT_EQ (storedDimmer (panel().getWorkingLookId()), 50);

    EXPECT_FALSE (programmerSaveAsNewLookByName ("Copy", false));
    EXPECT_EQ (looks(), looksBefore);
    EXPECT_EQ (panel().getEditedLookId(), cue);
    EXPECT_EQ (storedDimmer (panel().getWorkingLookId()), 50);
    EXPECT_EQ (output (0), 50);

    db->execDML ("DROP TRIGGER failing");
    dialogs->clear();
    dialogs->answer (1);
    getProgrammerWindow()->closeButtonPressed();
    EXPECT_EQ (programmerWindow, nullptr);
    EXPECT_EQ (storedDimmer (cue), 50);
}

// File > Exit and the main window's close button ask the programmer before anything
// closes: a dismissed question keeps the program running with the work playing.
TEST_F (Programmer, aQuitAsksToSaveFirstAndCancelKeepsTheProgramAndTheWork)
{
    openProgrammer();
    setDevice1Dimmer (120);
    getShellServices().engineHasLayers = [] { return true; };
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "File > Exit", [this] { app.perform (juce::ApplicationCommandTarget::InvocationInfo (exitCommand)); } },
        { "the close button", [this] { window().closeButtonPressed(); } },
    };
    for (auto& [way, quit] : ways)
    {
        SCOPED_TRACE (way);
        dialogs->clear();
        dialogs->answer (1); // quit although cues run
        dialogs->answer (0); // the save question closed without a choice
        quit();
        EXPECT_EQ (titles(), juce::StringArray ({ "Really close Lumetra?", "Programmer contents not yet saved" }));
        ASSERT_NE (mainWindow, nullptr);
        ASSERT_NE (getProgrammerWindow(), nullptr);
        EXPECT_TRUE (HalvixDatabase::getInstance()->isOpen());
        EXPECT_TRUE (panel().hasChanges());
        EXPECT_EQ (output (0), 120);
    }
    getShellServices().engineHasLayers = nullptr;
}

TEST_F (Programmer, aStoredCueOpensAsACopyAndAnsweringTheSaveQuestion)
{
    const int cue = storedCue ("Warm", 100);
    struct Case
    {
        int answer;
        bool closes;
        int storedAfter;
    };
    for (auto c : { Case { 0, false, 100 }, Case { 2, true, 100 }, Case { 1, true, 50 } })
    {
        openProgrammer (cue);
        EXPECT_EQ (getProgrammerWindow()->getName(), "[Programmer] Cue 'Warm'");
        EXPECT_EQ (output (0), 100);
        setDevice1Dimmer (50);
        EXPECT_TRUE (panel().isSaveEnabled());

        dialogs->clear();
        dialogs->answer (c.answer);
        getProgrammerWindow()->closeButtonPressed();
        ASSERT_EQ (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, "Save cue");
        EXPECT_EQ (dialogs->boxes()[0].text, "Do you want to save changes made to this cue?");
        EXPECT_EQ (programmerWindow == nullptr, c.closes) << c.answer;
        EXPECT_EQ (storedDimmer (cue), c.storedAfter) << c.answer;
        if (! c.closes)
        {
            EXPECT_EQ (storedDimmer (panel().getWorkingLookId()), 50); // the edits are still there
            dialogs->answer (2);
            getProgrammerWindow()->closeButtonPressed();
            EXPECT_EQ (programmerWindow, nullptr);
        }
        EXPECT_EQ (temporaryLooks(), 0);
    }
}

TEST_F (Programmer, aSavedLookReplaysTheSameLevelsThroughTheRegistry)
{
    const int cue = storedCue ("Replay", 0);
    openProgrammer (cue);
    select ({ 1 });
    dimmerEditor().getSlider().setValue (77, juce::sendNotificationSync);
    ASSERT_TRUE (panel().askToSaveChanges (true));
    EXPECT_FALSE (panel().isSaveEnabled());
    EXPECT_EQ (getProgrammerWindow()->getName(), "[Programmer] Cue 'Replay'");
    delete programmerWindow;
    EXPECT_EQ (output (0), 0);

    engine().loadLook (1, LookModel (cue).getContent(), 0, 0);
    engine().playLook (1, false, false, 65535);
    EXPECT_EQ (output (0), 77);
    engine().unloadAll();
}

// Cancel in the name box, like a closed question, is a cancel of the whole close.
TEST_F (Programmer, aNewLookAsksToSaveAsCueOrPaletteAndAClosedBoxCancels)
{
    struct Case
    {
        int choice;
        bool named; // the name box is answered, else cancelled
        bool closes;
    };
    for (auto c : { Case { 0, false, false }, Case { 1, false, false }, Case { 2, false, false }, Case { 3, false, true },
                    Case { 1, true, true } })
    {
        SCOPED_TRACE (juce::String (c.choice) + (c.named ? " named" : ""));
        openProgrammer();
        setDevice1Dimmer (90);
        dialogs->clear();
        dialogs->answer (c.choice);
        if (c.named)
            dialogs->answerFields ({ "Kept", "", "" });
        getProgrammerWindow()->closeButtonPressed();
        ASSERT_GE (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, "Programmer contents not yet saved");
        EXPECT_EQ (programmerWindow == nullptr, c.closes) << c.choice;
        EXPECT_EQ (rowCount ("SELECT count(*) FROM Looks WHERE Name='Kept'"), c.named ? 1 : 0);
        if (! c.closes)
        {
            EXPECT_TRUE (panel().hasChanges());
            EXPECT_EQ (storedDimmer (panel().getWorkingLookId()), 90);
            dialogs->answer (3);
            getProgrammerWindow()->closeButtonPressed();
        }
        EXPECT_EQ (programmerWindow, nullptr);
        EXPECT_EQ (temporaryLooks(), 0);
    }
}

TEST_F (Programmer, loadingAnotherLookAsksFirstAndCancelKeepsTheCurrentOne)
{
    const int first = storedCue ("First", 10);
    const int second = storedCue ("Second", 20);
    openProgrammer (first);
    setDevice1Dimmer (60);
    dialogs->answer (0);
    window().openProgrammerWindow (second);
    EXPECT_EQ (panel().getEditedLookId(), first);
    EXPECT_EQ (output (0), 60);

    dialogs->answer (2);
    window().openProgrammerWindow (second);
    EXPECT_EQ (panel().getEditedLookId(), second);
    EXPECT_EQ (output (0), 20);
    EXPECT_FALSE (panel().isSaveEnabled());
    EXPECT_EQ (storedDimmer (first), 10);
}

TEST_F (Programmer, saveAsANewLookLoadsTheNewLook)
{
    openProgrammer();
    setDevice1Dimmer (66);
    ASSERT_TRUE (programmerSaveAsNewLookByNumber (7, true));
    LookModel palette;
    ASSERT_TRUE (palette.findByNumber (7, true));
    EXPECT_EQ (palette.getStringColumn ("Name"), "Palette 7");
    EXPECT_EQ (storedDimmer (palette.getId()), 66);
    EXPECT_EQ (panel().getEditedLookId(), palette.getId());
    EXPECT_EQ (getProgrammerWindow()->getName(), "[Programmer] Palette 'Palette 7'");
    EXPECT_FALSE (panel().hasChanges());
    EXPECT_EQ (temporaryLooks(), 1);
}

// A level from the command line is an edit as any other: its editor shows it,
// and turning the programmer off asks before it is dropped.
TEST_F (Programmer, aCommandLineLevelShowsInItsEditorAndIsAnUnsavedEdit)
{
    const int cue = storedCue ("Level", 10);
    openProgrammer (cue);
    select ({ 4, 5, 6 });
    programmerSetDimmerLevel (true, false, false, 80);
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (output (40), 204); // the generic dimmer
    EXPECT_EQ (output (60), 204); // the dimmer pack's first channel
    EXPECT_EQ ((int) dimmerEditor().getSlider().getValue(), 204);
    EXPECT_TRUE (panel().isSaveEnabled());
    EXPECT_TRUE (panel().hasChanges());

    // Selecting the devices again shows the same level.
    select ({ 1 });
    select ({ 4, 5, 6 });
    EXPECT_EQ ((int) dimmerEditor().getSlider().getValue(), 204);

    programmerSetDimmerLevel (true, true, false, 60);
    EXPECT_EQ (output (40), 255);
    dialogs->answer (2); // "No": discard
    delete programmerWindow;
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].text, "Do you want to save changes made to this cue?");
}

// An edit re-renders the working look: a channel the programmer drove and no longer drives
// goes back to its default, and nothing else moves: a position a released look left on the
// spot (pan 20, tilt 22, default 128) stays where it is.
TEST_F (Programmer, anEditPutsBackOnlyWhatTheProgrammerStoppedDriving)
{
    {
        DmxEngineLayer released (&engine());
        engine().addLayer (&released);
        released.setStopped (false);
        released.setChannelValue (20, 71);
        released.setChannelValue (22, 140);
        released.setChannelValue (50, 90); // the wash's dimmer
        ASSERT_EQ (output (20), 71);
        engine().removeLayer (&released);
    }
    ASSERT_EQ (output (20), 71);
    openProgrammer();
    setDevice1Dimmer (128);
    EXPECT_EQ (output (0), 128);
    EXPECT_EQ (output (20), 71);
    EXPECT_EQ (output (22), 140);
    EXPECT_EQ (output (50), 90);

    // Device 2's dimmer, then its release: device 2 goes back to its default, device 1 keeps its level.
    select ({ 2 });
    dimmerEditor().getSlider().setValue (200, juce::sendNotificationSync);
    ASSERT_EQ (output (10), 200);
    for (auto& tweak : LookModel (panel().getWorkingLookId()).getTweaks())
        if (tweak.getAttributeValues().size() == 1 && tweak.getGroup().getDeviceNumbers() == std::vector<int> { 2 })
            tweak.removeAttributeValue (-1);
    panel().renderWorkingLook();
    EXPECT_EQ (output (10), 0);
    EXPECT_EQ (output (0), 128);
    EXPECT_EQ (output (20), 71);
    EXPECT_EQ (output (22), 140);
    EXPECT_EQ (output (50), 90);
}

TEST_F (Programmer, resetGivesAnEmptyLayerThatKeepsTheBlindState)
{
    openProgrammer();
    setDevice1Dimmer (120);
    panel().setBlind (true);
    resetProgrammerLayer();
    EXPECT_TRUE (panel().isBlind());
    EXPECT_TRUE (engine().containsLayer (panel().getLayer()));
    panel().setBlind (false);
    EXPECT_EQ (output (0), 0);
}

// Closing the show asks the programmer's save question before anything closes:
// "Cancel" keeps the show open and the work in the programmer.
TEST_F (Programmer, closingTheShowAsksToSaveAndCancelKeepsTheShowAndTheWork)
{
    openProgrammer();
    setDevice1Dimmer (120);
    ASSERT_TRUE (panel().hasChanges());
    getShellServices().engineHasLayers = [] { return true; };
    dialogs->clear();
    dialogs->answer (1); // close although cues run
    dialogs->answer (0); // the save question closed without a choice
    EXPECT_FALSE (window().closeShowCommand());
    getShellServices().engineHasLayers = nullptr;

    EXPECT_EQ (titles(), juce::StringArray ({ "Really close Lumetra show?", "Programmer contents not yet saved" }));
    EXPECT_TRUE (HalvixDatabase::getInstance()->isOpen());
    ASSERT_NE (getProgrammerWindow(), nullptr);
    EXPECT_TRUE (panel().hasChanges());
    EXPECT_EQ (output (0), 120);
}
