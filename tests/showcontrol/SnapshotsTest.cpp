// Snapshots and element properties on a real show: store and recall of
// buttons and faders, the store's single transaction, triggers, OSC, and
// properties written for a multi-selection.
#include "OscLoopback.h"
#include "support/SceneLook.h"
#include "ShowControlFixture.h"
#include "core/OutsideText.h"
#include "database/ShowControlModel.h"
#include "database/SnapshotModel.h"
#include "database/ThingModel.h"
#include "editors/EventWindow.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
// Buttons 0 (look 1) and 1 (look 2, fade in 2 s); faders 0 (look 3) and 1 (look 1, fade in 5 s).
const char* const elementsSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, FadeIn, Override)"
    " VALUES (1, 1, -1, 0, 1, '', 0, 0), (2, 2, -1, 1, 1, '', 2, 0), (3, 3, -1, 0, 0, '', 0, 0), (4, 1, -1, 1, 0, 'F2', 5, 1);";

struct SnapshotsTest : ShowControlFixture
{
    SnapshotPanel& panel() { return *snapshotPanel; }
    SnapshotButton& snap (int i) { return *panel().getButtons()[(size_t) i]; }
    ShowControlSlider& fader (int i) { return *getShowControlWindow()->getSubmasterStrip().getFaders()[(size_t) i]; }
};
} // namespace

TEST_F (SnapshotsTest, storeThenRecallRestoresButtonsAndFaders)
{
    open (elementsSql);
    EXPECT_EQ (panel().getButtons().size(), 32u) << "4 rows of 8 on one page";
    EXPECT_EQ (panel().getTabBarDepth(), 0);

    click (button (0));
    fader (0).setValue (200, juce::sendNotificationSync);
    dialogs->answerText ("A");
    snap (2).triggerClick();
    JuceTestEnvironment::runFor (20);
    ASSERT_TRUE (snap (2).isStored());
    EXPECT_EQ (snap (2).getSnapshot()->getStringColumn ("Name"), "A");
    EXPECT_EQ (snap (2).getSnapshot()->getIntColumn ("PositionInGrid"), 2);
    EXPECT_EQ (snap (2).getSnapshot()->getElements().size(), 4u) << "one element per assigned button and fader";
    EXPECT_TRUE (snap (2).getToggleState());

    // Change everything, then recall.
    click (button (0));
    click (button (1));
    fader (0).setValue (0, juce::sendNotificationSync);
    fader (1).setValue (255, juce::sendNotificationSync);
    snap (2).triggerClick(); // the lit button goes dark and changes nothing
    JuceTestEnvironment::runFor (20);
    EXPECT_FALSE (snap (2).getToggleState());
    EXPECT_TRUE (button (1).getToggleState());

    snap (2).triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_TRUE (button (0).getToggleState());
    EXPECT_FALSE (button (1).getToggleState());
    EXPECT_EQ (fader (0).getValue(), 200);
    EXPECT_EQ (fader (1).getValue(), 0);
    EXPECT_TRUE (outputReaches (2, 200 * 200 / 255)) << "look 3 at the fader's 200";

    // Cancel or an empty name creates nothing.
    dialogs->answerText ("");
    snap (5).triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_FALSE (snap (5).isStored());
}

TEST_F (SnapshotsTest, aFailedStoreKeepsTheOldSnapshotWhole)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Old', 0);"
                                      "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 3, 99);"
                                      "CREATE TRIGGER refuseFader4 BEFORE INSERT ON SnapshotElements WHEN NEW.ShowControlID = 4"
                                      " BEGIN SELECT RAISE (ABORT, 'refused'); END;"));
    showControlStoreSnapshot (1);
    JuceTestEnvironment::runFor (10);
    const auto elements = SnapshotModel (1).getElements();
    ASSERT_EQ (elements.size(), 1u);
    EXPECT_EQ (elements[0].getFloatColumn ("Value"), 99.0f);
}

TEST_F (SnapshotsTest, midiTriggersFireSnapshots)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 9);"
                                      "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 1, 1);"
                                      "INSERT INTO Triggers (SnapshotID, Source, Params) VALUES (1, 2, '144:61:0');"));
    auto& s = snap (9); // page 1, row 2, column 2
    ASSERT_TRUE (s.isStored());

    struct Case { int velocity; bool on; };
    for (auto c : { Case { 100, true }, Case { 0, false } })
    {
        SCOPED_TRACE (c.velocity);
        EXPECT_FALSE (panel().eventReceived (HalvixEventMidi (juce::MidiMessage (0x90, 61, c.velocity))));
        EXPECT_EQ (s.getToggleState(), c.on);
    }
    EXPECT_TRUE (button (0).getToggleState()) << "the note-on recalled the snapshot; the note-off recalls nothing";
}

TEST_F (SnapshotsTest, propertiesOfAMultiSelectionWriteOnlyTheChangedProperty)
{
    open (elementsSql);
    auto& prefs = *showPrefsWindow;
    setEditMode (true);
    EXPECT_EQ (prefs.name.getText(), "Select button or fader (shift to select multiples)");
    EXPECT_FALSE (prefs.fadeIn.isEnabled());

    // The grid's click path, not synthesized mouse events: the shared display's
    // real keyboard state could drop the Shift of a synthesized click.
    for (int i : { 0, 1 })
    {
        button (i).setShiftDown (i == 1);
        grid().buttonClicked (&button (i));
    }
    prefs.setSelectedFaders ({ &fader (1) });
    prefs.updateFromSelection (false);
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (prefs.name.getText(), "Editing 3 objects");
    EXPECT_FALSE (prefs.name.isEnabled());
    EXPECT_TRUE (prefs.momentary.isEnabled());

    // Showing the selection writes nothing: each row keeps its own fade in.
    EXPECT_EQ (ShowControlModel (2).getFloatColumn ("FadeIn"), 2.0f);
    EXPECT_EQ (ShowControlModel (4).getFloatColumn ("FadeIn"), 5.0f);

    prefs.radioGroup.setValue (7, juce::sendNotificationSync);
    EXPECT_EQ (prefs.radioGroup.getTextFromValue (7), "Radio group : 7");
    EXPECT_EQ (prefs.radioGroup.getTextFromValue (0), "Radio group : OFF");
    for (int id : { 1, 2, 4 })
    {
        SCOPED_TRACE (id);
        ShowControlModel row (id);
        EXPECT_EQ (row.getIntColumn ("RadioGroup"), 7);
        EXPECT_EQ (row.getFloatColumn ("FadeIn"), id == 1 ? 0.0f : id == 2 ? 2.0f : 5.0f) << "other properties untouched";
        EXPECT_EQ (row.getIntColumn ("Override"), id == 4 ? 1 : 0);
    }

    prefs.fadeOut.setValue (700, juce::sendNotificationSync);
    EXPECT_EQ (ShowControlModel (1).getFloatColumn ("FadeOut"), 600.0f) << "held to 600 s";

    // One fader alone: its name is edited.
    showControlClearSelection();
    prefs.setSelectedFaders ({ &fader (1) });
    prefs.updateFromSelection (false);
    EXPECT_EQ (prefs.name.getText(), "F2");
    prefs.name.setText ("Strings", false);
    prefs.applyName();
    EXPECT_EQ (ShowControlModel (4).getStringColumn ("Name"), "Strings");
    EXPECT_TRUE (fader (1).label.endsWith ("Strings"));

    // Clear asks with the count and empties the selection.
    dialogs->answer (1);
    prefs.clear.triggerClick();
    JuceTestEnvironment::runFor (20);
    EXPECT_TRUE (hasBox ("Clear selected"));
    EXPECT_FALSE (fader (1).hasRow());
    EXPECT_TRUE (prefs.getSelectedFaders().empty());
}

TEST_F (SnapshotsTest, oscRunRecallsAStoredSnapshotAndAnswersDarkForAnEmptyOrMissingOne)
{
    OscLoopback osc;
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 9);"
                                      "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 1, 1), (1, 3, 255);"));
    osc.switchOn();
    osc.feedback.receiveUntil ([] (auto&) { return false; }, 300); // what the panel sent while it opened

    osc.send ("/sc/snap/run/1/2/2", 1.0f); // page 1, row 2, column 2: the stored snapshot
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return snap (9).getToggleState(); }));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return button (0).getToggleState(); }));
    EXPECT_TRUE (outputReaches (0, 255)) << "the recalled button plays its look";
    EXPECT_TRUE (outputReaches (2, 200)) << "the recalled fader at full plays look 3";
    EXPECT_TRUE (osc.receives ("/sc/snap/run/1/2/2", 1.0f));

    for (const char* address : { "/sc/snap/run/1/1/1",    // an empty snapshot button
                                 "/sc/snap/run/2/1/1",    // past the only page
                                 "/sc/snap/run/1/5/1" })  // past the last row
    {
        SCOPED_TRACE (address);
        osc.send (address, 1.0f);
        EXPECT_TRUE (osc.receives (address, 0.0f));
    }
    EXPECT_FALSE (snap (0).isStored()) << "an OSC run stores nothing";
}

TEST_F (SnapshotsTest, theTriggerButtonLearnsARangeForButtonsSnapshotsAndFadersInThatOrder)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 9);"
                                      "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 2, 1);"));
    auto& prefs = *showPrefsWindow;
    setEditMode (true);
    click (button (0));
    showPrefsSetSnapshotSelection ({ &snap (9) });
    prefs.setSelectedFaders ({ &fader (1) });
    prefs.updateFromSelection (false);

    struct ResetRunner { ~ResetRunner() { setTriggerEditorRunner (nullptr); } } resetRunner;
    bool shown = false;
    setTriggerEditorRunner ([&] (EventWindow& w)
    {
        shown = true;
        EXPECT_TRUE (w.getPanel().tabs->midiPage->offerRanges);
        auto& page = *w.getPanel().tabs->midiPage;
        page.buttonClicked (page.learnButton);
        HalvixEventHandler::getInstance()->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        HalvixEventHandler::getInstance()->timerCallback();
        EXPECT_FALSE (page.learning);
        dialogs->answer (1); // "Yes" to notes 60-62
        w.getPanel().buttonClicked (w.getPanel().okButton.get());
    });
    prefs.trigger.triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return shown; }));

    const auto params = [] (TriggerOwnerModel&& owner)
    {
        juce::StringArray texts;
        for (auto& t : owner.getTriggers())
            texts.add (juce::String (t.getSource()) + " " + t.getParams());
        return texts.joinIntoString (", ");
    };
    const auto midi = juce::String (EventSource::midi) + " ";
    EXPECT_EQ (params (ShowControlModel (1)), midi + "144:60:100");
    EXPECT_EQ (params (SnapshotModel (1)), midi + "144:61:100");
    EXPECT_EQ (params (ShowControlModel (4)), midi + "144:62:100");
    EXPECT_EQ (params (ShowControlModel (3)), "") << "an unselected fader keeps its triggers";

    // The elements reloaded their triggers: out of edit mode the notes work them.
    setEditMode (false);
    auto* handler = HalvixEventHandler::getInstance();
    const auto note = [&] (int number)
    {
        handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, number, (juce::uint8) 100));
        handler->timerCallback();
        JuceTestEnvironment::runFor (20);
    };
    note (60);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return button (0).getToggleState(); }));
    note (61);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return snap (9).getToggleState(); }));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return button (1).getToggleState(); })) << "the snapshot recalled its button";
    note (62);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return fader (1).getValue() == 255; }));
}

TEST_F (SnapshotsTest, movingASnapshotSwapsPlacesRowsAndAddresses)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 9);"));
    auto* stored = &snap (9);
    auto* empty = &snap (0);
    const auto emptyBounds = empty->getBounds();
    panel().swapButtons (*stored, *empty);
    EXPECT_EQ (&snap (0), stored);
    EXPECT_EQ (&snap (9), empty);
    EXPECT_EQ (stored->getRunAddress(), "/sc/snap/run/1/1/1");
    EXPECT_EQ (empty->getLabelAddress(), "/sc/snap/label/1/2/2");
    EXPECT_EQ (SnapshotModel (1).getIntColumn ("PositionInGrid"), 0);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return stored->getBounds() == emptyBounds; })) << "it glides to its new place";
}

/* A manual scene for docs/show-control-faders-snapshots.png and docs/element-properties.png: not run by ctest.
     LUMETRA_SCENE_OUT=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=SnapshotsTest.DISABLED_Scene
*/
TEST_F (SnapshotsTest, DISABLED_Scene)
{
    const SceneLook look;
    open ("INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, FadeIn) VALUES"
          " (1, 1, -1, 0, 1, '', 0), (2, 2, -1, 1, 1, '', 2), (3, -1, 1, 2, 1, '', 0),"
          " (4, 1, -1, 0, 0, 'Front red', 0), (5, 2, -1, 1, 0, 'Back blue', 3), (6, 3, -1, 2, 0, '', 0), (7, -1, 1, 3, 0, '', 0);"
          "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (5, 2, '176:16:0');"
          "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Opening', 0), (2, 'Verse', 1), (3, 'Chorus', 2), (4, 'Blackout', 8);"
          "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 1, 1), (1, 4, 255), (2, 5, 128), (3, 2, 1), (3, 6, 200);"
          "INSERT INTO Triggers (SnapshotID, Source, Params) VALUES (2, 2, '144:61:100');"
          "INSERT INTO Things (Name, Identifier, Value) VALUES ('SubmasterTabName', 0, 'Washes');");
    auto& sc = *getShowControlWindow();
    sc.setBounds (0, 0, 1400, 900);
    sc.getVertPanel().bottomTabs->setCurrentTabIndex (0);
    snap (0).triggerClick(); // recalls "Opening": button 1 on, fader 1 full
    JuceTestEnvironment::runFor (50);
    fader (1).setValue (128, juce::sendNotificationSync);
    fader (2).setValue (200, juce::sendNotificationSync);
    const juce::File out (juce::SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_OUT", "."));

    auto write = [&] (juce::Component& c, const char* name)
    {
        JuceTestEnvironment::runFor (1500);
        auto image = c.createComponentSnapshot (c.getLocalBounds());
        auto file = out.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };
    write (sc, "show-control-faders-snapshots.png");

    setEditMode (true);
    auto& prefs = *showPrefsWindow;
    prefs.setSelectedFaders ({ &fader (1) });
    fader (1).selected = true;
    prefs.updateFromSelection (true);
    write (prefs, "element-properties.png");
}

TEST_F (SnapshotsTest, theOverwriteAndPageNameBoxesAskAsAnOperatorExpects)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Old', 0);"));
    ASSERT_TRUE (snap (0).isStored());

    // Holding a stored button asks "Yes" or "No", with the present name and no icon.
    dialogs->answerForm (1, { "New" });
    panel().pressStarted (&snap (0), 1000);
    panel().checkLongPress (1000 + 5000);
    ScriptedDialogService::Box box;
    for (auto& b : dialogs->boxes())
        if (b.title == "Overwrite Snapshot")
            box = b;
    EXPECT_EQ (box.title, "Overwrite Snapshot") << titles().joinIntoString (", ");
    EXPECT_EQ (box.buttons, juce::StringArray ({ "Yes", "No" }));
    EXPECT_EQ (box.icon, DialogService::Icon::none);
    EXPECT_EQ (dialogs->lastFields()[0].value, "Old");
    EXPECT_EQ (SnapshotModel (1).getStringColumn ("Name"), "New");

    // Renaming a page never named proposes "Page" and its number.
    dialogs->clear();
    panel().popupMenuClickOnTab (0, "Snapshots 1");
    ASSERT_GE (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Edit Tab Name");
    EXPECT_EQ (dialogs->boxes()[0].proposal, "Page 1");
}

// A page name the full disk refused is asked again as it was typed, and the name
// stored before stays: the old one is not deleted without the new one.
TEST_F (SnapshotsTest, aPageNameThatCannotBeStoredIsAskedAgainAndTheOldOneStays)
{
    open (elementsSql + juce::String ("INSERT INTO Things (Name, Identifier, Value) VALUES ('SnapshotBtnTabName', 0, 'Verses');"));
    fillUpDisk ({ "INSERT INTO Things (Name) VALUES ('')" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const juce::String typed = "Verses and choruses of the second set";
    dialogs->answerText (typed);
    panel().popupMenuClickOnTab (0, "Verses"); // the second box is cancelled
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u) << titles().joinIntoString (", ");
    EXPECT_EQ (boxes[1].text, "The tab name was not stored: the disk is full");
    EXPECT_EQ (boxes[2].title, "Edit Tab Name");
    EXPECT_EQ (boxes[2].proposal, typed);
    EXPECT_EQ (ThingModel::getValueForIdentifier ("SnapshotBtnTabName", 0), "Verses");
    EXPECT_EQ (panel().getTabNames()[0], "Verses");
}

// An overwrite the full disk refused keeps the old snapshot whole, name and
// state, and asks again holding the typed name; once there is room it stores both.
TEST_F (SnapshotsTest, anOverwriteThatCannotBeStoredIsAskedAgainWithTheTypedName)
{
    open (elementsSql + juce::String ("INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Old', 0);"
                                      "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (1, 1, 1);"));
    click (button (1));
    fillUpDisk ({ "INSERT INTO Snapshots (Name, PositionInGrid) VALUES ('', 9999)",
                  "INSERT INTO SnapshotElements (SnapshotID, ShowControlID, Value) VALUES (0, 0, 0)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const juce::String typed = "Second set, verses with the strings";
    dialogs->answerForm (1, { typed });
    juce::String nameMeanwhile;
    size_t elementsMeanwhile = 0;
    dialogs->whileShown = [&]
    {
        // Asked again: the operator has made room meanwhile and takes what the box holds.
        if (dialogs->count() != 2)
            return;
        nameMeanwhile = SnapshotModel (1).getStringColumn ("Name");
        elementsMeanwhile = SnapshotModel (1).getElements().size();
        HalvixDatabase::getInstance()->execQuery ("PRAGMA max_page_count = 1000000");
        dialogs->answerForm (1, { dialogs->lastFields()[0].value });
    };
    panel().pressStarted (&snap (0), 1000);
    panel().checkLongPress (1000 + 5000);
    dialogs->whileShown = nullptr;
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u) << titles().joinIntoString (", ");
    EXPECT_EQ (boxes[1].text, "The snapshot was not overwritten: the disk is full");
    EXPECT_EQ (boxes[2].title, "Overwrite Snapshot");
    EXPECT_EQ (dialogs->lastFields()[0].value, typed);
    EXPECT_EQ (nameMeanwhile, "Old");
    EXPECT_EQ (elementsMeanwhile, 1u);
    EXPECT_EQ (SnapshotModel (1).getStringColumn ("Name"), typed);
    EXPECT_EQ (SnapshotModel (1).getElements().size(), 4u);
}

// A new snapshot the full disk refused is asked again with the typed name; no button is stored.
TEST_F (SnapshotsTest, aNewSnapshotThatCannotBeStoredIsAskedAgainWithTheTypedName)
{
    open (elementsSql);
    fillUpDisk ({ "INSERT INTO Snapshots (Name, PositionInGrid) VALUES ('', 9999)" });
    dialogs->clear();
    dialogs->holdNotices = true; // the failure's box stays up while the save goes on
    const juce::String typed = "Second set, verses with the strings";
    dialogs->answerText (typed);
    snap (2).triggerClick(); // the second box is cancelled
    JuceTestEnvironment::runUntil ([&] { return dialogs->count() >= 3; });
    dialogs->closeNotices();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 3u) << titles().joinIntoString (", ");
    EXPECT_EQ (boxes[1].text, "The snapshot was not stored: the disk is full");
    EXPECT_EQ (boxes[2].title, "Create Snapshot");
    EXPECT_EQ (boxes[2].proposal, typed);
    EXPECT_FALSE (snap (2).isStored());
    EXPECT_EQ (HalvixDatabase::getInstance()->execQuery ("SELECT count(*) FROM Snapshots WHERE PositionInGrid < 9999").getIntField (0), 0);
}

// A stored element name far longer than a box can lay out at once is shown cut
// in the name box: left unchanged it stays whole, changed it is stored as typed.
TEST_F (SnapshotsTest, aLongElementNameIsShownCutAndKeptWholeWhenLeftUnchanged)
{
    open (elementsSql);
    auto& prefs = *showPrefsWindow;
    setEditMode (true);
    const auto longName = juce::String::repeatedString ("S", 102400);
    const auto shown = shownOutsideText (longName);
    ShowControlModel (4).setStringColumn ("Name", longName, 1);
    prefs.setSelectedFaders ({ &fader (1) });
    prefs.updateFromSelection (false);
    EXPECT_TRUE (prefs.name.getText() == shown) << prefs.name.getText().length() << " characters in the box";

    prefs.applyName();
    EXPECT_TRUE (ShowControlModel (4).getStringColumn ("Name") == longName);
    prefs.name.setText (shown + " and more", false);
    prefs.applyName();
    EXPECT_EQ (ShowControlModel (4).getStringColumn ("Name"), shown + " and more");
}

// A name typed into the element properties that the full disk refused stays in
// the box for another try, the box says what was not stored, and the old name stays.
TEST_F (SnapshotsTest, anElementNameThatCannotBeStoredStaysInTheBox)
{
    open (elementsSql);
    auto& prefs = *showPrefsWindow;
    setEditMode (true);
    prefs.setSelectedFaders ({ &fader (1) });
    prefs.updateFromSelection (false);
    fillUpDisk ({ "INSERT INTO ShowControls (LookID, CuelistID, PositionInGrid, IsButton) VALUES (-1, -1, 9999, 1)" });
    dialogs->clear();
    dialogs->holdNotices = true;
    const juce::String typed = "Strings of the second set, both sides";
    prefs.name.setText (typed, false);
    prefs.applyName();
    dialogs->closeNotices();

    ASSERT_EQ (dialogs->count(), 1u) << titles().joinIntoString (", ");
    EXPECT_EQ (dialogs->boxes()[0].text, "The name was not stored: the disk is full");
    EXPECT_EQ (prefs.name.getText(), typed);
    EXPECT_EQ (ShowControlModel (4).getStringColumn ("Name"), "F2");
    EXPECT_TRUE (fader (1).label.endsWith ("F2"));
}

// Every grid the preferences can store opens, however many pages it has: the panel
// builds at most 10 pages, lays out each page it built, and shows its last page whole.
TEST_F (SnapshotsTest, everyStoredGridOpensWithEachPageLaidOut)
{
    // cells: the cells are large enough to be told apart on the panel's place on screen.
    struct Case { const char* stored; int rows, columns, pages; bool cells = true; };
    const Case cases[] = {
        { nullptr, 4, 8, 1 },   // nothing stored
        { "3|5|3", 3, 5, 3 },   // a new show's first change on the preferences page
        { "2|2|10", 2, 2, 10 }, // the most pages the panel builds
        { "1|2|50", 1, 2, 10 }, // the most pages the preferences page takes
        { "50|50|50", 50, 50, 10, false }, // the largest grid the preferences page takes
        { "5|4|1", 5, 4, 1 },
        { "0|0|0", 1, 1, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "nothing stored");
        open (c.stored == nullptr ? juce::String()
                                  : "INSERT INTO Things (Name, Value) VALUES ('ShowControlSnapshots', '" + juce::String (c.stored) + "');");
        ASSERT_NE (snapshotPanel, nullptr);
        getShowControlWindow()->getVertPanel().bottomTabs->setCurrentTabIndex (0);
        auto& p = panel();
        const int perPage = c.rows * c.columns;
        ASSERT_EQ ((int) p.getButtons().size(), perPage * c.pages);
        EXPECT_EQ (p.getNumTabs(), c.pages);
        EXPECT_EQ (p.getTabBarDepth(), c.pages == 1 ? 0 : 30);

        p.setCurrentTabIndex (c.pages - 1);
        JuceTestEnvironment::runFor (20);
        const auto shownPage = p.getCurrentContentComponent()->getBounds();
        EXPECT_FALSE (shownPage.isEmpty());
        for (int i = 0; i < perPage * c.pages; ++i)
        {
            auto& b = snap (i);
            auto* page = b.getParentComponent();
            ASSERT_NE (page, nullptr);
            EXPECT_EQ (page->getBounds(), shownPage) << i;
            EXPECT_EQ (b.isShowing(), i / perPage == c.pages - 1) << i;
            if (! c.cells)
                continue;
            EXPECT_FALSE (b.getBounds().isEmpty()) << i;
            EXPECT_TRUE (page->getLocalBounds().contains (b.getBounds())) << i;
            if (i / perPage == c.pages - 1)
            {
                const auto centre = b.getBounds().getCentre() + page->getPosition();
                EXPECT_EQ (p.getCellAt (centre.x, centre.y), i % perPage) << i;
            }
        }
        deleteWindow();
    }
}
