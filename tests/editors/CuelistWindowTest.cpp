// The cue list editor on a real show file, its layer on a manual-frame
// engine: cell dialogs answered by the scripted dialog service, clicks and
// wheel turns synthesized on the table, and the Cues rows checked after.
#include "mainwindow/MainWindow.h"
#include "support/SceneLook.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/TweakModel.h"
#include "database/ShowOpening.h"
#include "editors/CuelistWindow.h"
#include "editors/EventWindow.h"
#include "editors/LibraryWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/PatchLoadedFlag.h"
#include "events/EventSource.h"
#include "database/ShowFileHelpers.h"
#include "support/PeerMouse.h"
#include "support/ScriptedDialogService.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
int count (const String& sql)
{
    auto q = HalvixDatabase::getInstance()->execQuery (sql);
    return q.eof() ? -1 : q.getIntField (0);
}

class CuelistWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPatchLoaded (true);
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        red.create ("Red", "", false, -1);
        blue.create ("Blue", "", false, -1);
        list.create ("Songs", "", -1);
        for (int i = 1; i <= 3; ++i)
        {
            CueModel cue;
            cue.create (list.getId(), red.getId());
            cue.setIntColumn ("NumberMajor", i, 1);
            cue.setStringColumn ("Name", "cue " + String (i), 1);
        }
    }

    void TearDown() override
    {
        delete window;
        cuelistWindow = nullptr;
        setPatchLoaded (false);
        HalvixDatabase::getInstance()->close();
    }

    void open()
    {
        window = new CuelistWindow (list.getId(), engine);
        cuelistWindow = window; // as the main window registers it
        window->setBounds (50, 50, 1000, 700);
        JuceTestEnvironment::runFor (20);
    }

    CuelistComponent& editor() { return window->getComponent(); }
    CuelistModel workingCopy() { return CuelistModel (editor().getWorkingCopyId()); }
    CueModel workingCue (int row) { return workingCopy().getCues()[(size_t) row]; }

    // Selects the rows as a click on the column would.
    void select (const std::vector<int>& rows, int column)
    {
        auto& table = editor().getTable();
        table.deselectAllRows();
        for (int row : rows)
            table.selectRow (row, false, false);
        editor().clickCell (rows.front(), column);
    }

    int temporaryRows() { return count ("SELECT COUNT(*) FROM Cuelists WHERE IsTemp=1"); }

    // A cue list the show control plays at 25 ms a frame: channel 6 (index 5)
    // fades up to 200 over 4 s. Its layer, or null.
    DmxEngineLayer* playFadeOnShowControl()
    {
        DmxEngine::setFrameRate (40.0);
        CuelistData live;
        CueData fade;
        fade.levels = { { 5, 200 } };
        for (int i = 0; i < 9; ++i)
            fade.timings.push_back ({ i, 4000, 1000, 1000, 1 });
        live.cues.push_back (fade);
        engine.loadCuelist (1, live);
        return engine.playCuelist (1, false, false, 65535) ? engine.getCuelistLayer (1) : nullptr;
    }

    // Drags the timeline's first handle of the selected cues dx pixels to the right, one
    // pixel a move, with no message loop inside the gesture; betweenMoves runs after each move.
    void dragHandle (int dx, const std::function<void (int move)>& betweenMoves = {})
    {
        auto& timeline = *window->getPanel().timeline;
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
        const auto handle = window->getLocalPoint (&timeline, timeline.getHandle (0).getCentre()).toFloat();
        auto& peer = *window->getPeer();
        auto t = Time::currentTimeMillis();
        auto send = [&] (Point<float> at, bool down) {
            ModifierKeys::currentModifiers = down ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys();
            peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at, ModifierKeys::currentModifiers,
                                   MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, t += 16);
        };
        send (handle, false);
        send (handle, true);
        for (int move = 1; move <= dx; ++move)
        {
            send (handle + Point<float> ((float) move, 0.0f), true);
            if (betweenMoves)
                betweenMoves (move);
        }
        send (handle + Point<float> ((float) dx, 0.0f), false);
    }

    // A click through the window's peer on the row's description; true once the row is
    // selected and the layer stands on its cue.
    bool clickRow (int row)
    {
        auto& table = editor().getTable();
        const auto at = table.localPointToGlobal (table.getCellPosition (3, row, true).getCentre()) - window->getScreenPosition();
        auto& peer = *window->getPeer();
        const auto t = Time::currentTimeMillis();
        // The loop could replace synthesized modifiers with the display's own: set them before each event.
        ModifierKeys::currentModifiers = ModifierKeys (ModifierKeys::leftButtonModifier);
        peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(), ModifierKeys (ModifierKeys::leftButtonModifier),
                               MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, t);
        ModifierKeys::currentModifiers = ModifierKeys();
        peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(), ModifierKeys(),
                               MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, t + 20);
        return JuceTestEnvironment::runUntil ([&] { return table.isRowSelected (row) && window->getLayer().getCurrentCue() == row; });
    }

    WindowTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    File show = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("cuelist-editor.lsf");
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    LookModel red, blue;
    CuelistModel list;
    CuelistWindow* window = nullptr;
};
} // namespace

TEST_F (CuelistWindowTest, OpensAWorkingCopyAndLeavesNothingBehindWhenClosedUnchanged)
{
    open();
    EXPECT_EQ (window->getName(), "[Cuelist] 'Songs'");
    EXPECT_EQ (temporaryRows(), 1);
    EXPECT_NE (editor().getWorkingCopyId(), list.getId());
    ASSERT_EQ (editor().getNumRows(), 3);
    EXPECT_EQ (editor().getCellText (1, 1), "2");
    EXPECT_EQ (editor().getCellText (1, 2), "Red");
    EXPECT_EQ (editor().getCellText (1, 3), "cue 2");
    EXPECT_EQ (editor().getCellText (1, 5), "Run next cue");
    EXPECT_EQ (editor().getCellText (1, 6), "1.00");
    EXPECT_EQ (window->getPanel().timeline->getCueCount(), 3);
    EXPECT_TRUE (engine.containsLayer (&window->getLayer()));
    EXPECT_FALSE (saveButton->isEnabled());

    delete window;
    window = nullptr;
    EXPECT_EQ (dialogs->count(), 0u);
    EXPECT_EQ (temporaryRows(), 0);
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cues WHERE CuelistID=" + String (list.getId())), 3);
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cues"), 3);
}

// Each cell dialog, answered, and what it leaves in the working copy's rows.
TEST_F (CuelistWindowTest, CellDialogsWriteTheSelectedCues)
{
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        int column, result;
        StringArray answer;
        String column0, expected0, column1, expected1; // a Cues column of the first two selected cues
        String error;
    };
    const Case cases[] = {
        { "one description", { 0 }, 3, 1, { "Intro" }, "Name", "Intro", {}, {}, {} },
        { "numbered descriptions", { 0, 2 }, 3, 1, { "Verse" }, "Name", "Verse 1", "Name", "Verse 2", {} },
        { "look by name", { 1 }, 2, 1, { "Blue" }, "LookID", String (blue.getId()), {}, {}, {} },
        { "finish action", { 0, 1 }, 5, 1, { "Stop cuelist" }, "FinishAction", "1", "FinishAction", "1", {} },
        { "fade in", { 0, 1 }, 6, 1, { "2.5" }, "FadeInTime", "2.5", "FadeInTime", "2.5", {} },
        { "hold not a number", { 0 }, 7, 1, { "soon" }, "HoldTime", "1.0", {}, {}, "Hold time not recognised - try again." },
        { "no fade out", { 0 }, 8, 2, {}, "FadeOutTime", "-1.0", {}, {}, {} },
        { "dimmer in", { 0 }, 27, 1, { "0.5" }, "DimIn", "0.5", {}, {}, {} },
        { "dimmer in cleared", { 0 }, 27, 1, { "" }, "DimIn", "NULL", {}, {}, {} },
        // Times no cue can play are refused as "abc" is.
        { "negative fade in", { 0 }, 6, 1, { "-5" }, "FadeInTime", "1.0", {}, {}, "Fade in time not recognised - try again." },
        { "huge hold", { 0 }, 7, 1, { "1e30" }, "HoldTime", "1.0", {}, {}, "Hold time not recognised - try again." },
        { "infinite fade out", { 0 }, 8, 1, { "inf" }, "FadeOutTime", "1.0", {}, {}, "Fade out time not recognised - try again." },
        { "not a number", { 0 }, 6, 1, { "nan" }, "FadeInTime", "1.0", {}, {}, "Fade in time not recognised - try again." },
        { "negative dimmer hold", { 0 }, 28, 1, { "-0.5" }, "DimHold", "NULL", {}, {}, "Hold time not recognised - try again." },
        { "huge dimmer in", { 0 }, 27, 1, { "9e9" }, "DimIn", "3.0", {}, {}, "Fade in time not recognised - try again." },
        { "cancelled", { 0 }, 3, 0, { "nothing" }, "Name", "cue 1", {}, {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.getCues()[0].setFloatColumn ("DimIn", 3.0f, 1);
        open();
        select (c.rows, c.column);
        std::vector<int> ids;
        for (int row : c.rows)
            ids.push_back (editor().getCueIdOfRow (row));
        dialogs->clear();
        dialogs->answerForm (c.result, c.answer);
        editor().doubleClickCell (c.rows[0], c.column);

        auto value = [] (int cueId, const String& column)
        {
            auto q = HalvixDatabase::getInstance()->execQuery ("SELECT " + column + " FROM Cues WHERE CueID=" + String (cueId));
            return q.fieldIsNull (0) ? String ("NULL") : String (q.fieldValue (0));
        };
        EXPECT_EQ (value (ids[0], c.column0), c.expected0);
        if (c.column1.isNotEmpty())
        {
            EXPECT_EQ (value (ids[1], c.column1), c.expected1);
        }
        auto boxes = dialogs->boxes();
        EXPECT_EQ (boxes.back().text, c.error.isEmpty() ? boxes.back().text : c.error);
        EXPECT_EQ (editor().hasChanges(), c.result != 0 && c.error.isEmpty());
        EXPECT_EQ (list.getCues()[0].getStringColumn ("Name"), "cue 1"); // the saved list is untouched

        delete window;
        window = nullptr;
    }
}

// Names and trigger texts of a megabyte from the show file are shown cut; an edit
// that keeps the text keeps it whole.
TEST_F (CuelistWindowTest, AMegabyteNameIsShownCutAndAnUnchangedEditKeepsItWhole)
{
    const auto megabyte = String::repeatedString ("N", 1 << 20);
    list.setStringColumn ("Name", megabyte, 1);
    red.setStringColumn ("Name", megabyte, 1);
    list.getCues()[0].setStringColumn ("Name", megabyte, 1);
    list.getCues()[0].addTrigger (EventSource::audio, megabyte);
    list.getCues()[1].setIntColumn ("LookID", blue.getId(), 1);
    open();
    EXPECT_LE (window->getName().length(), maxShownOutsideChars + 20);
    for (int column : { 2, 3, 4 })
    {
        EXPECT_TRUE (editor().getCellText (0, column).contains ("NNN")) << column;
        EXPECT_LE (editor().getCellText (0, column).length(), maxShownOutsideChars + 20) << column;
    }

    select ({ 0 }, 3);
    dialogs->answerForm (1);
    editor().doubleClickCell (0, 3);
    EXPECT_EQ (workingCue (0).getStringColumn ("Name"), megabyte);

    // The look chooser lists the name cut, and choosing it picks that look.
    select ({ 1 }, 2);
    dialogs->clear();
    dialogs->answerForm (1, { shownOutsideText (megabyte) });
    editor().doubleClickCell (1, 2);
    ASSERT_FALSE (dialogs->formsShown.empty());
    for (auto& item : dialogs->formsShown.back()[0].items)
        EXPECT_LE (item.length(), maxShownOutsideChars + 20);
    EXPECT_EQ (workingCue (1).getIntColumn ("LookID"), red.getId());
}

// A description the full disk refused is asked again as it was typed; no selected cue takes it.
TEST_F (CuelistWindowTest, ADescriptionThatCannotBeStoredIsAskedAgainAsTyped)
{
    open();
    select ({ 0, 1 }, 3);
    fillUpDisk ({ "INSERT INTO Cues (CuelistID, LookID) VALUES (-5, 0)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const String typed = "House lights out, the strings begin the second act";
    dialogs->answerForm (1, { typed });
    editor().doubleClickCell (0, 3); // the second box is cancelled
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[1].text, "The cue description was not stored: the disk is full");
    EXPECT_EQ (boxes[2].title, "Description");
    ASSERT_EQ (dialogs->formsShown.size(), 2u);
    EXPECT_EQ (dialogs->formsShown[1][0].value, typed);
    EXPECT_EQ (workingCue (0).getStringColumn ("Name"), "cue 1");
    EXPECT_EQ (workingCue (1).getStringColumn ("Name"), "cue 2");
}

TEST_F (CuelistWindowTest, NoFadeOutShowsAsNoFadeAndItsTextIsNotANumber)
{
    open();
    select ({ 0 }, 8);
    dialogs->answerForm (2);
    editor().doubleClickCell (0, 8);
    EXPECT_EQ (editor().getCellText (0, 8), "No Fade");

    dialogs->answerForm (1);
    editor().doubleClickCell (0, 8);
    ASSERT_EQ (dialogs->formsShown.size(), 2u);
    EXPECT_EQ (dialogs->formsShown[1][0].value, "No Fade");
    EXPECT_EQ (dialogs->boxes().back().text, "Fade out time not recognised - try again.");
}

TEST_F (CuelistWindowTest, RenumberingTakesTheCuesBeforeTheFirstNewNumber)
{
    open();
    const int first = editor().getCueIdOfRow (0), last = editor().getCueIdOfRow (2);

    select ({ 0 }, 1);
    dialogs->answerForm (1, { "5.3" });
    editor().doubleClickCell (0, 1);
    EXPECT_EQ (CueModel (first).getNumberText(), "5.3");
    EXPECT_EQ (editor().getCellText (2, 1), "5.3"); // it sorts last now

    // Two cues given one number: the first takes it, the second is refused.
    select ({ 0, 1 }, 1);
    const int a = editor().getCueIdOfRow (0), b = editor().getCueIdOfRow (1);
    dialogs->clear();
    dialogs->answerForm (1, { "7" });
    editor().doubleClickCell (0, 1);
    EXPECT_EQ (CueModel (a).getNumberText(), "7");
    EXPECT_EQ (CueModel (b).getNumberText(), "3");
    EXPECT_EQ (CueModel (last).getNumberText(), "3");
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[1].text, "Cue number already in use - please try again.");

    // Beyond the range of a cue number: refused, nothing renumbered.
    for (auto* typed : { "x", "99999999999", "4.99999999999", "-99999999999.1" })
    {
        SCOPED_TRACE (typed);
        dialogs->clear();
        dialogs->answerForm (1, { typed });
        editor().doubleClickCell (0, 1);
        ASSERT_EQ (dialogs->count(), 2u);
        EXPECT_EQ (dialogs->boxes().back().text, "Cue number not recognised - try again.");
        EXPECT_EQ (CueModel (a).getNumberText(), "7");
    }
}

TEST_F (CuelistWindowTest, SaveCopiesTheWorkingCopyBackAndNoKeepsTheEdits)
{
    open();
    select ({ 1 }, 3);
    dialogs->answerForm (1, { "Chorus" });
    editor().doubleClickCell (1, 3);
    ASSERT_TRUE (saveButton->isEnabled());

    dialogs->answer (0); // "No"
    saveButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    EXPECT_TRUE (saveButton->isEnabled());
    EXPECT_EQ (list.getCues()[1].getStringColumn ("Name"), "cue 2");

    dialogs->answer (1);
    saveButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    EXPECT_FALSE (saveButton->isEnabled());
    EXPECT_FALSE (editor().hasChanges());
    EXPECT_EQ (list.getCues()[1].getStringColumn ("Name"), "Chorus");
    EXPECT_EQ (list.getCues().size(), 3u);

    delete window;
    window = nullptr;
    EXPECT_EQ (temporaryRows(), 0);
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cues"), 3);
}

TEST_F (CuelistWindowTest, ChangesElsewhereReloadAnUneditedCopyAndAreNotOverwrittenUnasked)
{
    open();
    // Another window renames a cue of the saved list while the copy is unedited: the copy follows.
    list.getCues()[0].setStringColumn ("Name", "renamed elsewhere", 1);
    editor().timerCallback();
    EXPECT_EQ (editor().getCellText (0, 3), "renamed elsewhere");
    EXPECT_FALSE (editor().hasChanges());

    // Edited here, changed there: saving asks before overwriting, and "No" writes nothing.
    select ({ 1 }, 3);
    dialogs->answerForm (1, { "edited here" });
    editor().doubleClickCell (1, 3);
    list.getCues()[2].setStringColumn ("Name", "changed there", 1);
    editor().timerCallback();
    EXPECT_TRUE (editor().hasChanges());

    dialogs->clear();
    dialogs->answer (1); // save
    dialogs->answer (0); // do not overwrite
    EXPECT_FALSE (editor().askToSaveChanges (false));
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (list.getCues()[2].getStringColumn ("Name"), "changed there");
    EXPECT_EQ (list.getCues()[1].getStringColumn ("Name"), "cue 2");
    EXPECT_TRUE (editor().hasChanges());
    dialogs->clear();
}

TEST_F (CuelistWindowTest, ACueOfAnotherListDoesNotMarkTheEditorChanged)
{
    CuelistModel other;
    other.create ("Other", "", -1);
    open();
    CueModel cue;
    cue.create (other.getId(), red.getId());
    cue.setStringColumn ("Name", "elsewhere", 1);
    editor().timerCallback();
    EXPECT_FALSE (editor().hasChanges());
    EXPECT_FALSE (saveButton->isEnabled());
}

// A save as a new cue list the full disk refused is asked again with what was
// typed; nothing is created and the editor stays on its list.
TEST_F (CuelistWindowTest, SaveAsThatCannotBeStoredIsAskedAgainWithWhatWasTyped)
{
    open();
    const int lists = count ("SELECT COUNT(*) FROM Cuelists WHERE IsTemp=0");
    fillUpDisk ({ "INSERT INTO Cuelists (IsTemp) VALUES (1)", "INSERT INTO Cues (CuelistID, LookID) VALUES (-5, 0)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const StringArray typed { "Songs for the second set, acoustic", "", "Encores" };
    dialogs->answerForm (1, typed);
    saveAsButton->triggerClick();
    JuceTestEnvironment::runUntil ([&] { return dialogs->count() >= 3; });
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[1].text, "The cuelist was not saved: the disk is full");
    EXPECT_EQ (boxes[2].title, "Save contents as a new cuelist...");
    ASSERT_EQ (dialogs->formsShown.size(), 2u);
    StringArray asked;
    for (auto& field : dialogs->formsShown[1])
        asked.add (field.value);
    EXPECT_EQ (asked, typed);
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cuelists WHERE IsTemp=0"), lists);
    EXPECT_EQ (editor().getEditedCuelistId(), list.getId());
}

TEST_F (CuelistWindowTest, SaveAsRefusesANumberInUseAndOpensTheNewList)
{
    open();
    const int used = list.getIntColumn ("Number");
    dialogs->answerForm (1, { "Copy", String (used), "" });
    saveAsButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cuelists WHERE IsTemp=0"), 1);
    EXPECT_EQ (dialogs->count(), 2u); // the form, then the one refusal
    EXPECT_EQ (editor().getEditedCuelistId(), list.getId());

    dialogs->answerForm (1, { "Copy", "", "Encores" });
    saveAsButton->triggerClick();
    JuceTestEnvironment::runFor (10);
    CuelistModel copy;
    ASSERT_TRUE (copy.findByName ("Copy"));
    EXPECT_EQ (copy.getIntColumn ("Number"), used + 1);
    EXPECT_EQ (copy.getStringColumn ("Folder"), "Encores");
    EXPECT_EQ (copy.getCues().size(), 3u);
    EXPECT_EQ (editor().getEditedCuelistId(), copy.getId());
    EXPECT_FALSE (editor().hasChanges());
    EXPECT_EQ (window->getName(), "[Cuelist] 'Copy'");
    EXPECT_EQ (temporaryRows(), 1);

    EXPECT_TRUE (saveOpenCuelistAsNewByNumber (40));
    EXPECT_FALSE (saveOpenCuelistAsNewByNumber (40));
    CuelistModel byNumber;
    ASSERT_TRUE (byNumber.findByNumber (40));
    EXPECT_EQ (byNumber.getName(), "Cuelist 40");
}

TEST_F (CuelistWindowTest, WheelEditsAreStoredAlsoForARowDeselectedRightAfter)
{
    open();
    select ({ 0, 1 }, 6);
    editor().tableWheelMoved (5.0f);
    EXPECT_EQ (editor().getCellText (0, 6), "1.50");
    editor().tableWheelMoved (-30.0f);
    EXPECT_EQ (editor().getCellText (1, 6), "0.00");
    editor().tableWheelMoved (2.5f);
    editor().getTable().deselectAllRows();
    editor().timerCallback();
    EXPECT_FLOAT_EQ (workingCue (0).getFloatColumn ("FadeInTime"), 0.25f);
    EXPECT_FLOAT_EQ (workingCue (1).getFloatColumn ("FadeInTime"), 0.25f);
    EXPECT_FALSE (editor().isWheelEditPending());
    EXPECT_TRUE (editor().hasChanges());
}

TEST_F (CuelistWindowTest, DraggingACueTimeLeavesAPlayingCuelistOnTheClock)
{
    auto* playing = playFadeOnShowControl();
    ASSERT_NE (playing, nullptr);

    open();
    select ({ 1 }, 6); // the second cue's fade-in, as the operator picks it in the table
    const auto fadeInBefore = workingCue (1).getFloatColumn ("FadeInTime");

    int frames = 0;
    auto runFrames = [&] (int n) {
        for (int i = 0; i < n; ++i, ++frames)
            engine.runFrame();
    };
    runFrames (10);

    // About 60 moves of a drag, frames between them.
    dragHandle (60, [&] (int move) {
        if (move % 4 == 0)
            runFrames (1);
    });
    runFrames (10);
    JuceTestEnvironment::runFor (20);

    EXPECT_GT (workingCue (1).getFloatColumn ("FadeInTime"), fadeInBefore + 1.0f); // the drag wrote the cue
    EXPECT_EQ (playing->getCueClock(), frames * 25'000);
    // The fade is where the frames put it, within one frame (200 over 160 frames).
    const int level = engine.getOutput()[5];
    EXPECT_GE (level, 200 * (frames - 1) / 160);
    EXPECT_LE (level, 200 * (frames + 1) / 160);
    engine.unloadAll();
}

// Clicking a row of a list that does not play leaves the stage as it was; a new fade-in, dragged
// on the timeline or typed, changes what the list does when it plays and lights nothing now.
TEST_F (CuelistWindowTest, ATimeEditOfAPausedCueLightsNothing)
{
    DmxEngine::setFrameRate (40.0);
    PatchedFixtureModel().create (-1, 0, 10, 1, "Dim"); // device 1 on channel 11
    TweakModel tweak;
    tweak.create (red.getId(), -1, 0); // every cue at full
    tweak.addGroupDevices ({ 1 });
    tweak.setAttributeValue (0, 255);

    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        { "handle dragged", [&] { dragHandle (40); } },
        { "In typed", [&] {
              dialogs->answerForm (1, { "2.5" });
              editor().doubleClickCell (0, 6);
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        auto& layer = window->getLayer();
        select ({ 0 }, 6);
        engine.runFrame();
        ASSERT_EQ (layer.getState(), layerPaused);
        ASSERT_EQ (engine.getOutput()[10], 0);
        const auto fadeInBefore = workingCue (0).getFloatColumn ("FadeInTime");

        c.edit();
        JuceTestEnvironment::runUntil ([&] { return workingCue (0).getFloatColumn ("FadeInTime") > fadeInBefore + 0.2f; });
        for (int i = 0; i < 4; ++i)
            engine.runFrame();
        EXPECT_GT (workingCue (0).getFloatColumn ("FadeInTime"), fadeInBefore + 0.2f);
        EXPECT_EQ (engine.getOutput()[10], 0);
        EXPECT_EQ (layer.getState(), layerPaused);
        EXPECT_EQ (layer.getCueClock(), 0);

        // Played, the cue fades up with its new time.
        layer.go();
        for (int i = 0; i < 20; ++i)
            engine.runFrame();
        EXPECT_GT (engine.getOutput()[10], 0);
        EXPECT_LT (engine.getOutput()[10], 255);

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
    }
}

// A time edit while the list ends (a cue with the finish action has played and its fades run out)
// lights no cue and starts nothing: the list goes on ending, whether the ending cue is the last or
// not, whichever cue's time is typed.
TEST_F (CuelistWindowTest, ATimeEditWhileTheListEndsLetsItEnd)
{
    DmxEngine::setFrameRate (40.0);
    PatchedFixtureModel().create (-1, 0, 10, 1, "Dim"); // device 1 on channel 11
    TweakModel tweak;
    tweak.create (red.getId(), -1, 0); // every cue at full
    tweak.addGroupDevices ({ 1 });
    tweak.setAttributeValue (0, 255);

    struct Case
    {
        const char* name;
        int endingRow, editedRow;
        const char* fadeIn;
    };
    const Case cases[] = { { "a cue before the last ends", 0, 2, "2.5" }, { "the last cue ends", 2, 0, "0.5" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto cues = list.getCues();
        for (int row = 0; row < 3; ++row)
            cues[(size_t) row].setIntColumn ("FinishAction", row == c.endingRow ? 1 : 0, 1);
        open();
        auto& layer = window->getLayer();
        layer.go();
        for (int i = 0; i < 400 && layer.getState() != layerFadingOutLastCue; ++i)
            engine.runFrame();
        ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
        for (int i = 0; i < 10; ++i) // the cue clock runs on past the ending cue
            engine.runFrame();
        int level = engine.getOutput()[10];
        ASSERT_GT (level, 0);
        ASSERT_LT (level, 255);

        const auto fadeInBefore = workingCue (c.editedRow).getFloatColumn ("FadeInTime");
        editor().getTable().selectRow (c.editedRow, false, true);
        dialogs->answerForm (1, { c.fadeIn });
        editor().doubleClickCell (c.editedRow, 6);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] {
            return workingCue (c.editedRow).getFloatColumn ("FadeInTime") != fadeInBefore;
        }));
        for (int frame = 0; frame < 60 && layer.getState() != layerIdle; ++frame)
        {
            engine.runFrame();
            ASSERT_NE (layer.getState(), layerRunning) << "frame " << frame;
            ASSERT_LE (engine.getOutput()[10], level) << "frame " << frame;
            level = engine.getOutput()[10];
        }
        EXPECT_EQ (layer.getState(), layerIdle);
        EXPECT_EQ (engine.getOutput()[10], 0);

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
    }
}

// After the editor's list has played and stopped, a plain look played and released leaves the
// position where it pointed it: the stopped list takes no part in what later layers leave.
TEST_F (CuelistWindowTest, AListStoppedInTheEditorTakesNoPartInWhatALookLeaves)
{
    DmxEngine::setFrameRate (40.0);
    PatchedFixtureModel().create (-1, 0, 10, 1, "Head"); // device 1 on channel 11
    TweakModel tweak;
    tweak.create (red.getId(), -1, 0);
    tweak.addGroupDevices ({ 1 });
    tweak.setAttributeValue (0, 255);
    // The channel stands for a head's pan: latest takes precedence, its default the centre.
    constexpr int pan = 10;
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);

    open();
    auto& layer = window->getLayer();
    auto& timeline = *window->getPanel().timeline;
    auto runUntil = [&] (auto done) {
        for (int i = 0; i < 200 && ! done(); ++i)
            engine.runFrame();
        return done();
    };
    timeline.getGoButton().triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer.getState() == layerRunning; }));
    ASSERT_TRUE (runUntil ([&] { return engine.getOutput()[pan] == 255; }));
    timeline.getStopButton().triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return layer.getState() == layerFadingOut; }));
    ASSERT_TRUE (runUntil ([&] { return layer.getState() == layerIdle; }));
    engine.runFrame();
    EXPECT_EQ (engine.getOutput()[pan], 128) << "the stopped list puts the head back to its default";

    // A plain look of the show control points the head, then is released.
    LookContent look;
    look.levels = { { (uint16_t) pan, 37 } };
    auto* lookLayer = engine.loadLook (7, look, 0, 0);
    engine.playLook (7, false, false, 65535);
    ASSERT_TRUE (runUntil ([&] { return engine.getOutput()[pan] == 37; }));
    engine.releaseLook (7, false, false, true);
    ASSERT_TRUE (runUntil ([&] { return lookLayer->isStopped(); }));
    for (int i = 0; i < 3; ++i)
        engine.runFrame();
    EXPECT_EQ (engine.getOutput()[pan], 37) << "the released look leaves the head where it pointed it";
    engine.unloadAll();
}

// Escape during a fade-handle drag, or a box that comes up during it, puts the handle back
// where it was: the cue's time as stored before, NULL for a category time that was not set.
// The release after it writes nothing.
TEST_F (CuelistWindowTest, EscapeOrABoxDuringAHandleDragPutsTheTimeBack)
{
    open();
    auto& timeline = *window->getPanel().timeline;
    Mouse mouse (*window);
    const std::function<void()> escape = [this] { window->getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); };
    const std::function<void()> box = [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); };
    struct Case { int column, handle; const char* time; std::function<void()> interrupt; };
    for (auto& c : { Case { 6, 0, "FadeInTime", escape }, Case { 27, 0, "DimIn", escape }, Case { 7, 1, "HoldTime", box } })
    {
        select ({ 1 }, c.column);
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
        const auto handle = timeline.getHandle (c.handle);
        const auto before = workingCue (1).getTimings()[c.time];
        const auto at = mouse.at (timeline, handle.getCentre());
        mouse.press (at);
        mouse.drag (at + Point<int> (50, 0));
        ASSERT_GT (workingCue (1).getTimings()[c.time], std::max (before, 0.0f)) << c.time; // the drag writes as it moves

        c.interrupt();
        EXPECT_EQ (workingCue (1).getTimings()[c.time], before) << c.time;
        mouse.drag (at + Point<int> (80, 0));
        mouse.release (at + Point<int> (80, 0));
        EXPECT_EQ (workingCue (1).getTimings()[c.time], before) << c.time;
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds());
        EXPECT_EQ (timeline.getHandle (c.handle), handle) << c.time;
    }
}

// A handle drag ended by Escape or a box leaves the editor as its press found it, its save
// state included: an untouched copy has nothing to save and closing asks nothing, while a
// description typed before the drag is still there to be saved.
TEST_F (CuelistWindowTest, ACancelledHandleDragLeavesTheSaveStateAsThePressFoundIt)
{
    const std::function<void()> escape = [this] { window->getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); };
    const std::function<void()> box = [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); };
    struct Case { const char* name; bool describedBefore; std::function<void()> interrupt; };
    for (auto& c : { Case { "Escape, untouched", false, escape }, Case { "a box, untouched", false, box },
                     Case { "Escape, described", true, escape }, Case { "a box, described", true, box } })
    {
        SCOPED_TRACE (c.name);
        open();
        if (c.describedBefore)
        {
            select ({ 1 }, 3);
            dialogs->answerForm (1, { "Chorus" });
            editor().doubleClickCell (1, 3);
            ASSERT_TRUE (saveButton->isEnabled());
        }
        auto& timeline = *window->getPanel().timeline;
        Mouse mouse (*window);
        select ({ 0 }, 6);
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
        const auto before = workingCue (0).getTimings()["FadeInTime"];
        const auto at = mouse.at (timeline, timeline.getHandle (0).getCentre());
        mouse.press (at);
        mouse.drag (at + Point<int> (50, 0));
        ASSERT_GT (workingCue (0).getTimings()["FadeInTime"], before);
        ASSERT_TRUE (saveButton->isEnabled()) << "the drag's writes are edits";

        c.interrupt();
        mouse.release (at + Point<int> (50, 0));
        EXPECT_EQ (workingCue (0).getTimings()["FadeInTime"], before);
        EXPECT_EQ (saveButton->isEnabled(), c.describedBefore);
        EXPECT_EQ (editor().hasChanges(), c.describedBefore);

        dialogs->clear();
        dialogs->answer (1); // "Yes" when asked
        EXPECT_TRUE (editor().askToSaveChanges (true)); // as closing the editor asks
        EXPECT_EQ (dialogs->count(), c.describedBefore ? 1u : 0u);
        EXPECT_EQ (list.getCues()[1].getStringColumn ("Name"), c.describedBefore ? "Chorus" : "cue 2");
        EXPECT_EQ (list.getCues()[0].getTimings()["FadeInTime"], before);
        dialogs->clear();
        delete window;
        window = nullptr;
        list.getCues()[1].setStringColumn ("Name", "cue 2", 1);
    }
}

// A wheel turn on a Hold cell that the editor's timer writes while a handle is held is an
// edit of its own: Escape puts back only what the drag wrote, the editor stays changed and a
// save stores the turned Hold, whether the drag held another column or the Hold itself, and
// whether it moved again after the turn was written.
TEST_F (CuelistWindowTest, ACancelledHandleDragKeepsAWheelTurnWrittenDuringIt)
{
    struct Case { const char* name; int handle; bool movedAfterTheTurn; };
    for (auto& c : { Case { "a fade handle", 0, false }, Case { "the hold handle", 1, false },
                     Case { "the hold handle moved after the turn", 1, true } })
    {
        SCOPED_TRACE (c.name);
        auto stored = list.getCues()[0];
        stored.setFloatColumn ("FadeInTime", 1.0f, 1);
        stored.setFloatColumn ("HoldTime", 2.0f, 1);
        stored.setFloatColumn ("FadeOutTime", 1.0f, 1);
        open();
        // The test runs the editor's timer itself, so the turn is written while the handle is held.
        editor().stopTimer();
        select ({ 0 }, 7);
        auto& table = editor().getTable();
        MouseWheelDetails wheel {};
        wheel.deltaY = 5.0f;
        const auto cell = window->getLocalPoint (&table, table.getCellPosition (7, 0, true).getCentre());
        window->getPeer()->handleMouseWheel (MouseInputSource::InputSourceType::mouse, cell.toFloat(),
                                             Time::currentTimeMillis(), wheel);
        ASSERT_TRUE (editor().isWheelEditPending());
        const float turned = editor().getCellText (0, 7).getFloatValue();
        ASSERT_NEAR (turned, 2.5f, 0.001f);
        ASSERT_FALSE (editor().hasChanges()) << "the turn is not written yet";

        auto& timeline = *window->getPanel().timeline;
        Mouse mouse (*window);
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
        const auto column = c.handle == 0 ? "FadeInTime" : "HoldTime";
        const auto before = workingCue (0).getTimings()[column];
        const auto at = mouse.at (timeline, timeline.getHandle (c.handle).getCentre());
        mouse.press (at);
        mouse.drag (at + Point<int> (50, 0));
        ASSERT_GT (workingCue (0).getTimings()[column], before);
        editor().timerCallback();
        ASSERT_FALSE (editor().isWheelEditPending());
        if (c.movedAfterTheTurn)
            mouse.drag (at + Point<int> (70, 0));

        window->getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey));
        mouse.release (at + Point<int> (70, 0));
        if (c.handle == 0)
            EXPECT_EQ (workingCue (0).getTimings()["FadeInTime"], before);
        EXPECT_NEAR (workingCue (0).getTimings()["HoldTime"], turned, 0.001f);
        EXPECT_TRUE (editor().hasChanges());
        EXPECT_TRUE (saveButton->isEnabled());

        dialogs->clear();
        dialogs->answer (1); // "Yes" when asked
        EXPECT_TRUE (editor().askToSaveChanges (true)); // as closing the editor asks
        EXPECT_EQ (dialogs->count(), 1u);
        EXPECT_NEAR (list.getCues()[0].getTimings()["HoldTime"], turned, 0.001f);
        EXPECT_EQ (list.getCues()[0].getTimings()["FadeInTime"], 1.0f);
        dialogs->clear();
        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
    }
}

// A handle drag writes and puts back the cue its press took: the playing list moving the
// editor's selection to the next cue while the handle is held changes neither. Only the left
// button drags a handle.
TEST_F (CuelistWindowTest, AHandleDragWritesAndPutsBackThePressedCueWhateverTheSelectionDoes)
{
    open();
    auto& timeline = *window->getPanel().timeline;
    auto& layer = window->getLayer();
    auto& table = editor().getTable();
    Mouse mouse (*window);
    auto fadeIn = [this] (int row) { return workingCue (row).getTimings()["FadeInTime"]; };
    struct Case { const char* name; std::function<void()> interrupt; };
    const Case cases[] = {
        { "Escape", [this] { window->getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); } },
        { "a box", [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        select ({ 0 }, 6);
        (void) timeline.createComponentSnapshot (timeline.getLocalBounds()); // painting places the handles
        const auto first = fadeIn (0), second = fadeIn (1);
        const auto at = mouse.at (timeline, timeline.getHandle (0).getCentre());
        mouse.press (at);
        mouse.drag (at + Point<int> (25, 0));
        const auto dragged = fadeIn (0);
        ASSERT_GT (dragged, first);

        layer.jumpToCue (1, false);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return table.isRowSelected (1) && ! table.isRowSelected (0); }));
        mouse.drag (at + Point<int> (50, 0));
        EXPECT_NEAR (fadeIn (0), dragged + 0.5f, 0.05f) << "the pressed cue is written";
        EXPECT_EQ (fadeIn (1), second);

        c.interrupt();
        EXPECT_EQ (fadeIn (0), first);
        EXPECT_EQ (fadeIn (1), second);
        mouse.drag (at + Point<int> (80, 0));
        mouse.release (at + Point<int> (80, 0));
        EXPECT_EQ (fadeIn (0), first);
        EXPECT_EQ (fadeIn (1), second);
    }

    // The right button drags no handle.
    select ({ 0 }, 6);
    (void) timeline.createComponentSnapshot (timeline.getLocalBounds());
    const auto before = fadeIn (0);
    const auto at = mouse.at (timeline, timeline.getHandle (0).getCentre());
    mouse.sendButtons (at, 0);
    mouse.sendButtons (at, ModifierKeys::rightButtonModifier);
    mouse.sendButtons (at + Point<int> (50, 0), ModifierKeys::rightButtonModifier);
    mouse.sendButtons (at + Point<int> (50, 0), 0);
    EXPECT_EQ (fadeIn (0), before);
}

// The display's own pointer rests over the editor. A window mapped under it while the
// synthesized mouse holds a handle sends the editor a crossing without a button, which
// must not end that drag.
TEST_F (CuelistWindowTest, AWindowMappedUnderTheDisplaysPointerEndsNoHandleDrag)
{
    open();
    const auto pointer = Desktop::getMousePosition();
    ASSERT_TRUE (window->getScreenBounds().contains (pointer));
    auto& timeline = *window->getPanel().timeline;
    Mouse mouse (*window);
    select ({ 1 }, 6);
    (void) timeline.createComponentSnapshot (timeline.getLocalBounds());
    const auto before = workingCue (1).getTimings()["FadeInTime"];
    const auto at = mouse.at (timeline, timeline.getHandle (0).getCentre());
    mouse.press (at);

    struct Mapped : Component
    {
        int mapped = 0;
        void broughtToFront() override { ++mapped; }
    };
    Mapped cover, probe;
    cover.setBounds (Rectangle<int> (40, 40).withCentre (pointer));
    cover.addToDesktop (0);
    cover.setVisible (true);
    // Mapped after the cover, away from the pointer: the display tells its mapping after the
    // cover's crossings. Not every display tells it; the drag below holds either way.
    probe.setBounds (window->getScreenBounds().getRight() + 20, 20, 20, 20);
    probe.addToDesktop (0);
    probe.setVisible (true);
    probe.mapped = 0;
    (void) JuceTestEnvironment::runUntil ([&] { return probe.mapped > 0; }, 2000);

    mouse.drag (at + Point<int> (50, 0));
    EXPECT_GT (workingCue (1).getTimings()["FadeInTime"], before);
    mouse.release (at + Point<int> (50, 0));
}

// Closing the editor stops its layer while the show control plays on.
TEST_F (CuelistWindowTest, ClosingTheEditorLeavesAPlayingCuelistOnTheClock)
{
    auto* playing = playFadeOnShowControl();
    ASSERT_NE (playing, nullptr);
    int frames = 0;
    for (int round = 0; round < 5; ++round)
    {
        open();
        window->getLayer().go(); // the editor's own cue list lit on stage
        for (int i = 0; i < 4; ++i, ++frames)
            engine.runFrame();
        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
    }

    EXPECT_EQ (playing->getCueClock(), frames * 25'000);
    const int level = engine.getOutput()[5];
    EXPECT_GE (level, 200 * (frames - 1) / 160);
    EXPECT_LE (level, 200 * (frames + 1) / 160);
    engine.unloadAll();
}

// Programmer records announce "Tweaks": only a look the working copy shows is
// rendered again, and the editor's layer (part of the output) keeps its place.
TEST_F (CuelistWindowTest, ATweakRecordReloadsOnlyALookTheCopyShowsAndKeepsTheLayersPlace)
{
    DmxEngine::setFrameRate (40.0);
    PatchedFixtureModel().create (-1, 0, 10, 1, "Dim"); // device 1 on channel 11
    open();
    auto& layer = window->getLayer();
    layer.setStopped (false);
    layer.go();
    layer.jumpToCue (1, true);
    for (int i = 0; i < 6; ++i)
        engine.runFrame();
    struct Place
    {
        int cue, state;
        int64_t clock;
        bool operator== (const Place&) const = default;
    };
    auto place = [&] { return Place { layer.getCurrentCue(), layer.getState(), layer.getCueClock() }; };
    const auto before = place();
    ASSERT_EQ (before.cue, 1);
    ASSERT_EQ (before.state, layerRunning);

    auto record = [] (LookModel& look, int value) {
        TweakModel tweak;
        tweak.create (look.getId(), -1, 0);
        tweak.addGroupDevices ({ 1 });
        tweak.setAttributeValue (0, value);
    };
    auto levelsOfCue = [&] (int cue) {
        std::vector<std::pair<int, int>> levels;
        const auto data = layer.getCuelistData();
        for (auto& l : data.cues[(size_t) cue].levels)
            levels.push_back ({ l.channel, l.level });
        return levels;
    };

    record (blue, 77); // no cue shows it
    EXPECT_TRUE (place() == before);
    EXPECT_TRUE (levelsOfCue (1).empty());

    record (red, 99); // every cue shows it
    EXPECT_TRUE (place() == before);
    EXPECT_EQ (levelsOfCue (1), (std::vector<std::pair<int, int>> { { 10, 99 } }));
    EXPECT_EQ (levelsOfCue (2), (std::vector<std::pair<int, int>> { { 10, 99 } }));
    engine.runFrame();
    EXPECT_EQ (engine.getOutput()[10], 99);
    EXPECT_FALSE (editor().hasChanges());
}

TEST_F (CuelistWindowTest, ClickingARowJumpsTheLayerAndDeleteRemovesTheSelectedCues)
{
    open();
    clickRow (2);
    EXPECT_TRUE (editor().getTable().isRowSelected (2));
    EXPECT_EQ (window->getLayer().getCurrentCue(), 2);
    EXPECT_TRUE (deleteButton->isEnabled());

    // A late event of the synthesized click can still change the selection: select and delete with no loop between.
    select ({ 0, 2 }, 1);
    dialogs->answer (1);
    editor().buttonClicked (deleteButton);
    ASSERT_EQ (editor().getNumRows(), 1);
    EXPECT_EQ (editor().getCellText (0, 3), "cue 2");
    EXPECT_TRUE (editor().hasChanges());
    EXPECT_EQ (list.getCues().size(), 3u);
}

// Three cues on three dimmers (channels 11 to 13 at 100, 150 and 200), fades and holds of 1 s,
// following on. A click on a row while the list plays, or while it ends by a cue's finish action,
// puts the clicked cue on stage, and the list waits on it, paused ("Play new cue immediately" is
// off); a time edit that the double-click of the row starts keeps it there.
TEST_F (CuelistWindowTest, AClickOnARowWhileTheListPlaysPutsThatCueOnStage)
{
    DmxEngine::setFrameRate (40.0);
    auto cues = list.getCues();
    for (int i = 0; i < 3; ++i)
    {
        PatchedFixtureModel().create (-1, 0, 10 + i, i + 1, "Dim");
        LookModel look;
        look.create ("Look " + String (i + 1), "", false, -1);
        TweakModel tweak;
        tweak.create (look.getId(), -1, 0);
        tweak.addGroupDevices ({ i + 1 });
        tweak.setAttributeValue (0, 100 + 50 * i);
        auto& cue = cues[(size_t) i];
        cue.setIntColumn ("LookID", look.getId(), 1);
        for (auto* column : { "FadeInTime", "HoldTime", "FadeOutTime" })
            cue.setFloatColumn (column, 1.0f, 1);
    }
    auto stage = [&] {
        const auto output = engine.getOutput();
        return std::array<int, 3> { output[10], output[11], output[12] };
    };
    struct Case
    {
        const char* name;
        bool ends, timeEdit;
    };
    const Case cases[] = { { "playing", false, false }, { "ending", true, false }, { "ending, then a time edit", true, true } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cues[1].setIntColumn ("FinishAction", c.ends ? 1 : 0, 1);
        open();
        auto& layer = window->getLayer();
        layer.go();
        if (c.ends)
            for (int i = 0; i < 400 && layer.getState() != layerFadingOutLastCue; ++i)
                engine.runFrame();
        for (int i = 0; i < (c.ends ? 10 : 100); ++i)
            engine.runFrame();
        ASSERT_NE (stage(), (std::array { 0, 0, 0 }));

        ASSERT_TRUE (clickRow (2));
        if (c.timeEdit)
        {
            const auto fadeInBefore = workingCue (2).getFloatColumn ("FadeInTime");
            dialogs->answerForm (1, { "0.5" });
            editor().doubleClickCell (2, 6);
            ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return workingCue (2).getFloatColumn ("FadeInTime") != fadeInBefore; }));
        }
        for (int i = 0; i < 80; ++i)
            engine.runFrame();
        EXPECT_EQ (layer.getState(), layerPaused);
        EXPECT_EQ (stage(), (std::array { 0, 0, 200 }));

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
    }
}

TEST_F (CuelistWindowTest, DroppedAndAddedCuesAreNumberedIntoTheCopy)
{
    open();
    editor().insertCues ({ blue.getId(), -1, blue.getId(), blue.getId() }, 1);
    ASSERT_EQ (editor().getNumRows(), 6);
    const char* const names[] = { "Red", "Blue", "Blue", "Blue", "Red", "Red" };
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ (editor().getCellText (row, 2), names[row]) << row;
    EXPECT_TRUE (editor().hasChanges());

    EXPECT_TRUE (addCueToOpenCuelistByName ("Blue"));
    EXPECT_FALSE (addCueToOpenCuelistByNumber (99));
    EXPECT_EQ (editor().getCellText (6, 2), "Blue");
    EXPECT_EQ (editor().getCellText (6, 1), "4");
}

TEST_F (CuelistWindowTest, ColumnMenuShowsAndHidesTheCategoryColumns)
{
    open();
    auto& header = editor().getTable().getHeader();
    EXPECT_FALSE (header.isColumnVisible (9));
    editor().applyColumnMenuChoice (10); // Dimmer
    EXPECT_TRUE (header.isColumnVisible (27) && header.isColumnVisible (29));
    EXPECT_FALSE (header.isColumnVisible (30));
    editor().applyColumnMenuChoice (1);
    EXPECT_TRUE (header.isColumnVisible (32));
    editor().applyColumnMenuChoice (2);
    EXPECT_FALSE (header.isColumnVisible (9));
}

TEST_F (CuelistWindowTest, ALookDraggedFromTheLibraryIsInsertedWhereItIsDropped)
{
    open();
    auto* library = new LibraryWindow();
    libraryWindow = library;
    selectCueInLibrary (blue.getId());
    library->getPanel().getTree().takeDraggedItems(); // as the press on the cue does

    auto& target = editor();
    DragAndDropTarget::SourceDetails drag (var ("Cue"), &library->getPanel().getTree(), {});
    EXPECT_TRUE (target.isInterestedInDragSource (drag));
    drag.localPosition = target.getLocalPoint (&target.getTable(), target.getTable().getCellPosition (1, 1, true).getCentre())
                             .withY (target.getLocalPoint (&target.getTable(), target.getTable().getCellPosition (1, 1, true).getTopLeft()).y + 2);
    target.itemDragMove (drag);
    EXPECT_EQ (target.getDropInsertionIndex(), 1);
    target.itemDropped (drag);
    EXPECT_EQ (target.getDropInsertionIndex(), -1);

    ASSERT_EQ (target.getNumRows(), 4);
    EXPECT_EQ (target.getCellText (1, 2), "Blue");
    EXPECT_EQ (target.getCellText (1, 1), "1.250");
    EXPECT_TRUE (target.hasChanges());

    delete library;
    libraryWindow = nullptr;
}

// Run by hand: writes docs/cue-list-editor.png and docs/trigger-editor.png
// into LUMETRA_SCENE_OUT (default: the current folder).
TEST_F (CuelistWindowTest, DISABLED_Scene)
{
    const SceneLook look;
    const File out (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "."));
    auto write = [&out] (Component& c, const String& name)
    {
        auto file = out.getChildFile (name);
        file.deleteFile();
        FileOutputStream stream (file);
        PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), stream);
    };

    const char* const names[] = { "Walk-in", "House to half", "Blackout", "Opening" };
    auto cues = list.getCues();
    for (int i = 0; i < 3; ++i)
        cues[(size_t) i].setStringColumn ("Name", names[i], 1);
    cues[1].setFloatColumn ("FadeInTime", 3.0f, 1);
    cues[1].setFloatColumn ("DimIn", 1.5f, 1);
    cues[2].setFloatColumn ("FadeOutTime", -1.0f, 1);
    cues[2].setIntColumn ("FinishAction", 1, 1);
    cues[0].addTrigger (1, String ('G') + ":0");
    open();
    window->setBounds (0, 0, 1100, 650);
    select ({ 1 }, 6);
    JuceTestEnvironment::runFor (100);
    write (*window, "cue-list-editor.png");

    std::vector<CueModel> items { cues[0] };
    std::vector<DbModel*> pointers { &items[0] };
    setTriggerEditorRunner ([&] (EventWindow& w)
    {
        auto& page = *w.getPanel().tabs->midiPage;
        w.getPanel().tabs->setCurrentTabIndex (1);
        page.buttonClicked (page.learnButton);
        page.eventReceived (HalvixEventMidi (MidiMessage::noteOn (1, 60, (uint8) 100)));
        JuceTestEnvironment::runFor (100);
        write (w, "trigger-editor.png");
    });
    runTriggerEditor (pointers, false, window);
    setTriggerEditorRunner (nullptr);
}

// The list renamed elsewhere while the editor is unedited, and edited here before the editor's
// next look at the list (its timer): the edit's save keeps the new name, as it keeps it for an
// editor edited before the rename.
TEST_F (CuelistWindowTest, ARenameElsewhereRightBeforeAnEditIsKeptWhenTheEditIsSaved)
{
    open();
    ASSERT_FALSE (editor().hasChanges());
    list.setStringColumn ("Name", "Act two", 1);
    EXPECT_EQ (window->getName(), "[Cuelist] 'Act two'");

    select ({ 1 }, 3);
    dialogs->answerForm (1, { "Chorus" });
    editor().doubleClickCell (1, 3);
    ASSERT_TRUE (editor().hasChanges());
    editor().timerCallback();

    dialogs->clear();
    dialogs->answer (1); // save
    dialogs->answer (1); // overwrite what changed elsewhere (the name)
    EXPECT_TRUE (editor().askToSaveChanges (false));
    dialogs->clear();
    EXPECT_EQ (list.getName(), "Act two");
    EXPECT_EQ (list.getCues()[1].getStringColumn ("Name"), "Chorus");
    EXPECT_EQ (window->getName(), "[Cuelist] 'Act two'");
}

namespace
{
// Three dimmers (channels 11 to 13) and a cue list of three cues, each lighting its own dimmer
// at once and holding it a minute; the saved list played on the show control's key 1.
class PlayingListEdits : public CuelistWindowTest
{
protected:
    // The show control's layers belong to the engine's registry, which gives them back here.
    void TearDown() override
    {
        CuelistWindowTest::TearDown();
        engine.unloadAll();
    }

    void SetUp() override
    {
        CuelistWindowTest::SetUp();
        DmxEngine::setFrameRate (40.0);
        LookModel green;
        green.create ("Green", "", false, -1);
        const LookModel looks[] = { red, blue, green };
        for (int device = 1; device <= 3; ++device)
        {
            PatchedFixtureModel().create (-1, 0, 9 + device, device, "Dim");
            TweakModel tweak;
            tweak.create (looks[device - 1].getId(), -1, 0);
            tweak.addGroupDevices ({ device });
            tweak.setAttributeValue (0, 255);
        }
        auto cues = list.getCues();
        for (size_t i = 0; i < cues.size(); ++i)
            cues[i].setIntColumn ("LookID", looks[i].getId(), 1);
        resetTimes();
    }

    void resetTimes()
    {
        for (auto& cue : list.getCues())
        {
            cue.setFloatColumn ("FadeInTime", 0.0f, 1);
            cue.setFloatColumn ("HoldTime", 60.0f, 1);
        }
    }

    int dimmer (int device) { return engine.getOutput()[(size_t) (9 + device)]; }

    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            engine.runFrame();
    }

    // The stored list as the show control plays it, standing on its second cue.
    DmxEngineLayer& playSecondCueOnShowControl()
    {
        engine.loadCuelist (1, CuelistModel (list.getId()).getCuelistData());
        engine.playCuelist (1, false, false, 65535);
        auto& layer = *engine.getCuelistLayer (1);
        layer.jumpToCue (1, true);
        frames (4);
        return layer;
    }

    // As the show control takes a saved list.
    void showControlTakesTheSave() { engine.updateCuelist (1, CuelistModel (list.getId()).getCuelistData()); }
};
} // namespace

// A save writes the edits into the rows of the cues it keeps: the list that plays the saved cue
// list stays on its cue, lit, and no cue that has not started lights, whatever the save changed.
TEST_F (PlayingListEdits, ASaveKeepsThePlayingCueOfTheShowControlsList)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        { "the next cue's hold", [&] {
              select ({ 2 }, 7);
              dialogs->answerForm (1, { "5" });
              editor().doubleClickCell (2, 7);
          } },
        { "the lit cue's fade-in", [&] {
              select ({ 1 }, 6);
              dialogs->answerForm (1, { "2" });
              editor().doubleClickCell (1, 6);
          } },
        { "the cue before it deleted", [&] {
              select ({ 0 }, 3);
              dialogs->answer (1);
              editor().buttonClicked (deleteButton);
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetTimes();
        auto& layer = playSecondCueOnShowControl();
        ASSERT_EQ (dimmer (2), 255);
        const int playingId = layer.getCuelistData().cues[(size_t) layer.getCurrentCue()].cueId;

        open();
        c.edit();
        ASSERT_TRUE (editor().hasChanges());
        dialogs->answer (1);
        saveButton->triggerClick();
        JuceTestEnvironment::runUntil ([&] { return ! editor().hasChanges(); });
        ASSERT_FALSE (editor().hasChanges());
        showControlTakesTheSave();

        for (int frame = 0; frame < 10; ++frame)
        {
            engine.runFrame();
            ASSERT_EQ (dimmer (2), 255) << "frame " << frame;
            ASSERT_EQ (dimmer (1), 0) << "frame " << frame;
            ASSERT_EQ (dimmer (3), 0) << "frame " << frame;
        }
        EXPECT_EQ (layer.getState(), layerRunning);
        EXPECT_EQ (layer.getCuelistData().cues[(size_t) layer.getCurrentCue()].cueId, playingId);

        // A second save after more edits still finds the rows the first one kept or added.
        select ({ 0 }, 3);
        dialogs->answerForm (1, { "again" });
        editor().doubleClickCell (0, 3);
        dialogs->answer (1);
        saveButton->triggerClick();
        JuceTestEnvironment::runUntil ([&] { return ! editor().hasChanges(); });
        showControlTakesTheSave();
        frames (2);
        EXPECT_EQ (dimmer (2), 255);
        EXPECT_EQ (layer.getCuelistData().cues[(size_t) layer.getCurrentCue()].cueId, playingId);
        EXPECT_EQ (count ("SELECT COUNT(*) FROM Cues WHERE CuelistID=" + String (list.getId())),
                   (int) workingCopy().getCues().size());

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
        engine.unloadAll();
    }
}

// An edit of the working copy while the editor's own layer plays it keeps the layer on its cue:
// the cue before it does not light again.
TEST_F (PlayingListEdits, AnEditWhileTheEditorsListPlaysKeepsItsCue)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        { "a description on two rows", [&] {
              select ({ 0, 1 }, 3);
              dialogs->answerForm (1, { "verse" });
              editor().doubleClickCell (0, 3);
          } },
        // Two rows: a click on one row alone jumps there.
        { "the cues around it deleted", [&] {
              select ({ 0, 2 }, 3);
              dialogs->answer (1);
              editor().buttonClicked (deleteButton);
          } },
        { "a cue added", [&] {
              CueModel added;
              added.create (workingCopy().getId(), red.getId());
              added.setIntColumn ("NumberMajor", 9, 1);
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        auto& layer = window->getLayer();
        layer.go();
        layer.jumpToCue (1, true);
        frames (4);
        ASSERT_EQ (dimmer (2), 255);
        const int playingId = layer.getCuelistData().cues[1].cueId;

        c.edit();
        JuceTestEnvironment::runFor (20);
        for (int frame = 0; frame < 10; ++frame)
        {
            engine.runFrame();
            ASSERT_EQ (dimmer (1), 0) << "frame " << frame;
            ASSERT_EQ (dimmer (2), 255) << "frame " << frame;
        }
        EXPECT_EQ (layer.getCuelistData().cues[(size_t) layer.getCurrentCue()].cueId, playingId);

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
        dialogs->clear();
    }
}

// The editor's list plays on through what opens its cue list again: a save as a new cue list,
// or a change made elsewhere that an unedited working copy follows. The cue before the lit
// one does not light again.
TEST_F (PlayingListEdits, TheEditorsListKeepsItsCueThroughASaveAsOrAChangeElsewhere)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "saved as a new cue list", [&] { EXPECT_TRUE (saveOpenCuelistAsNewByName ("Encore")); } },
        { "the cue list renamed elsewhere", [&] { list.setStringColumn ("Name", "Renamed", 1); } },
        { "a cue's description changed elsewhere", [&] { list.getCues()[2].setStringColumn ("Name", "there", 1); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        auto& layer = window->getLayer();
        layer.go();
        layer.jumpToCue (1, true);
        frames (4);
        ASSERT_EQ (dimmer (2), 255);

        c.change();
        JuceTestEnvironment::runFor (20);
        editor().timerCallback();
        for (int frame = 0; frame < 10; ++frame)
        {
            engine.runFrame();
            EXPECT_EQ (dimmer (1), 0) << "frame " << frame;
            EXPECT_EQ (dimmer (2), 255) << "frame " << frame;
            if (dimmer (1) != 0 || dimmer (2) != 255)
                break;
        }
        EXPECT_EQ (layer.getState(), layerRunning);
        EXPECT_EQ (layer.getCurrentCue(), 1);
        EXPECT_FALSE (editor().hasChanges());
        EXPECT_EQ (temporaryRows(), 1);

        delete window;
        window = nullptr;
        cuelistWindow = nullptr;
        dialogs->clear();
    }
}

// The last cue of the working copy deleted and a cue added, then saved: SQLite gives the added
// cue the deleted one's id. The save writes the added cue into a new row, not into the deleted
// cue's: the list that played the deleted cue lets it go and lights nothing new.
TEST_F (PlayingListEdits, ACueAddedWhereOneWasDeletedIsSavedAsANewCue)
{
    engine.loadCuelist (1, CuelistModel (list.getId()).getCuelistData());
    engine.playCuelist (1, false, false, 65535);
    auto& layer = *engine.getCuelistLayer (1);
    layer.jumpToCue (2, true);
    frames (4);
    ASSERT_EQ (dimmer (3), 255);
    const int playingId = list.getCues()[2].getId();

    open();
    const int deletedId = workingCue (2).getId();
    select ({ 2 }, 3);
    dialogs->answer (1);
    editor().buttonClicked (deleteButton);
    ASSERT_EQ (workingCopy().getCues().size(), 2u);
    ASSERT_TRUE (addCueToOpenCuelistByName ("Red"));
    JuceTestEnvironment::runFor (20);
    ASSERT_EQ (workingCopy().getCues().size(), 3u);
    ASSERT_EQ (workingCue (2).getId(), deletedId); // the id came back

    dialogs->answer (1);
    saveButton->triggerClick();
    JuceTestEnvironment::runUntil ([&] { return ! editor().hasChanges(); });
    showControlTakesTheSave();
    EXPECT_EQ (count ("SELECT COUNT(*) FROM Cues WHERE CueID=" + String (playingId)), 0);
    for (int frame = 0; frame < 10; ++frame)
    {
        frames (1);
        ASSERT_EQ (dimmer (1), 0) << "frame " << frame;
    }
    EXPECT_LT (dimmer (3), 255);
    EXPECT_EQ (layer.getState(), layerFadingOut);
}
