// The "Remote Control" page: the learn window fills a mapping row from a live
// key, MIDI message and surface event; mappings are edited and deleted, and
// the event handler reloads them after every change.
#include "PreferencesTestSupport.h"
#include "core/OutsideText.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
struct RemotePage : PreferencesFixture
{
    // The page sits on tab 3. Boxes raised while opening are cleared, so the counts in the tests
    // start from zero.
    RemotePage()
    {
        open();
        panel().setCurrentTabIndex (3);
        dialogs->clear();
    }

    // Runs "learn new mapping": deliver() gives the learn window its event, then
    // the action dialog is answered with the action and parameter. Gives the dialog's title.
    String learn (std::function<void (LearnWindow&)> deliver, int action, const String& param)
    {
        // Filled in by the second script step. Both steps run inside clickAndWait, so the title is
        // complete when learn returns it.
        String title;
        ModalScript script;
        script.then<LearnWindow> (deliver);
        script.then<AlertWindow> ([&] (AlertWindow& dialog) {
            title = dialog.getName();
            dialog.getComboBoxComponent ("action")->setSelectedItemIndex (action);
            dialog.getTextEditor ("param")->setText (param);
            dialog.exitModalState (1);
        });
        clickAndWait (controller().getButton ("learn new mapping"), script);
        return title;
    }

    // Takes the newest row by its highest ID and joins source, event, action and parameter with
    // bars. An empty parameter leaves a trailing bar, as in "1|ctrl + P|9|".
    static String lastMapping()
    {
        auto q = HalvixDatabase::getInstance()->execQuery (
            "SELECT Source, Event, Action, ActionParam FROM EventMappings ORDER BY EventMappingID DESC LIMIT 1");
        return String (q.getIntField (0, 0)) + "|" + q.getStringField (1, "") + "|" + String (q.getIntField (2, 0)) + "|" + q.getStringField (3, "");
    }

    // Searches the list the handler holds rather than the database, so a match shows that the
    // handler has reloaded and not merely that the row was written.
    static bool handlerHasMapping (int source, const String& param)
    {
        for (auto& m : HalvixEventHandler::getActionMappings())
            if (m.source == source && m.actionParam == param)
                return true;
        return false;
    }

    // Compares the event column (2) as displayed, which can differ from the stored text. Gives -1
    // when no row matches, which the delete test relies on.
    int rowOf (const String& eventText)
    {
        for (int r = 0; r < controller().getNumRows(); ++r)
            if (controller().getCellText (r, 2) == eventText)
                return r;
        return -1;
    }
};

TEST_F (RemotePage, aKeyPressedInTheLearnWindowBecomesAKeyboardMapping)
{
    const auto title = learn ([] (LearnWindow& w) {
        ASSERT_NE (w.getPeer(), nullptr);
        // The key goes in through the window's peer, where the platform's own key events arrive,
        // so focus and key routing are exercised too. The peer must exist, hence the assertion
        // before it.
        w.getPeer()->handleKeyPress (KeyPress ('p', ModifierKeys::ctrlModifier, 'p'));
    }, RemoteAction::toggleShowControl, "");
    EXPECT_EQ (title, "Keyboard ctrl + P");
    EXPECT_EQ (lastMapping(), "1|ctrl + P|9|");
    EXPECT_GE (rowOf ("ctrl + P"), 0);
}

TEST_F (RemotePage, aLiveMidiMessageBecomesAMidiMapping)
{
    const auto title = learn ([] (LearnWindow&) {
        HalvixEventHandler::getInstance()->handleIncomingMidiMessage (nullptr, MidiMessage::noteOn (1, 60, (uint8) 100));
    }, RemoteAction::typeOnCommandLine, "GO");
    EXPECT_EQ (title, "MIDI Note 1/60");
    // A note-on for channel 1 has status byte 0x90, which is 144; note 60 and velocity 100 follow.
    // The displayed text "Note 1/60" gives channel and note and leaves the velocity out.
    EXPECT_EQ (lastMapping(), "2|144:60:100|1|GO");
    const int r = rowOf ("Note 1/60");
    ASSERT_GE (r, 0);
    EXPECT_EQ (controller().getCellText (r, 1), "MIDI");
    EXPECT_EQ (controller().getCellText (r, 3), "Type on command line");
    EXPECT_EQ (controller().getCellText (r, 4), "GO");
    EXPECT_TRUE (handlerHasMapping (EventSource::midi, "GO")); // reloaded at once
}

TEST_F (RemotePage, aLiveSurfaceEventBecomesASurfaceMapping)
{
    const auto title = learn ([] (LearnWindow&) {
        PendraEvent key (EventSource::shortcutPendra, PendraElementType::key);
        key.keys.push_back ({ 2, 4, 1 });
        HalvixEventHandler::getInstance()->pendraEventReceived (key);
    }, RemoteAction::setGrandMaster, "");
    // The key is sent as page 2, index 4. The page is shown as it is, while the index counts from
    // zero and is shown one higher, as Key 5. The stored text keeps the index 4.
    EXPECT_EQ (title, "Shortcut Pendra Page 2 Key 5");
    EXPECT_EQ (lastMapping(), "6|9:1:2:4|13|");
    EXPECT_GE (rowOf ("Shortcut Pendra Page 2 Key 5"), 0);
}

TEST_F (RemotePage, cancellingStoresNothingAndRowsAreEditedAndDeleted)
{
    // The text of the stored rows is compared before and after, so a cancelled learn window that
    // still wrote a mapping would be noticed.
    const auto before = showRows();
    ModalScript cancel;
    cancel.then<LearnWindow> ([] (LearnWindow& w) { w.exitModalState (0); });
    clickAndWait (controller().getButton ("learn new mapping"), cancel);
    EXPECT_EQ (showRows(), before);

    // No row has been selected yet, so each button must answer with its own box, in this order,
    // instead of opening a dialog.
    clickAndWait (controller().getButton ("edit"), cancel);
    clickAndWait (controller().getButton ("delete"), cancel);
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].text, "Select an event to edit first");
    EXPECT_EQ (dialogs->boxes()[1].text, "Select an event to delete first");

    const int r = rowOf ("ctrl + L");
    ASSERT_GE (r, 0);
    ModalScript edit;
    edit.then<AlertWindow> ([] (AlertWindow& dialog) {
        EXPECT_EQ (dialog.getName(), "Keyboard ctrl + L");
        dialog.getComboBoxComponent ("action")->setSelectedItemIndex (RemoteAction::setSpeed);
        // The apostrophe would end a quoted SQL literal early if it were pasted in as it stands,
        // so this text shows that the parameter reaches the database and comes back whole.
        dialog.getTextEditor ("param")->setText ("it's 50");
        dialog.exitModalState (1);
    });
    controller().cellDoubleClicked (r, 2, clickOn (controller().getTable()));
    EXPECT_TRUE (edit.finished());
    EXPECT_EQ (controller().getCellText (r, 3), "Show Control: SET SPEED");
    EXPECT_EQ (controller().getCellText (r, 4), "it's 50");
    EXPECT_TRUE (handlerHasMapping (EventSource::keyboard, "it's 50"));

    const int rows = controller().getNumRows();
    // The single click selects the row that the delete button acts on. The answer to the
    // confirmation is queued before the button is clicked, because the box asks for it during that
    // click.
    controller().cellClicked (r, 1, clickOn (controller().getTable()));
    dialogs->answer (1);
    clickAndWait (controller().getButton ("delete"), cancel);
    EXPECT_EQ (dialogs->boxes().back().title, "Delete event");
    EXPECT_EQ (controller().getNumRows(), rows - 1);
    EXPECT_EQ (rowOf ("ctrl + L"), -1);
    EXPECT_FALSE (handlerHasMapping (EventSource::keyboard, "it's 50"));
}
// An event text of a megabyte from the show file is shown cut, in the table and the edit dialog's title.
TEST_F (RemotePage, aMegabyteEventIsShownCut)
{
    const auto megabyte = String::repeatedString ("K", 1 << 20);
    HalvixDatabase::getInstance()->execDML ("INSERT INTO EventMappings (Source, Event, Action, ActionParam) VALUES ("
                                            + String (EventSource::keyboard) + ", '" + megabyte + "', 0, '')");
    // The row was written straight to the database, behind the page's back, so the table has to be
    // refreshed before it can be found.
    controller().refresh();
    const int r = rowOf (shownOutsideText (megabyte));
    ASSERT_GE (r, 0);
    ModalScript edit;
    edit.then<AlertWindow> ([] (AlertWindow& dialog) {
        // The title also carries the source name, such as "Keyboard ", in front of the cut text;
        // the 20 extra characters leave room for it.
        EXPECT_LE (dialog.getName().length(), maxShownOutsideChars + 20);
        dialog.exitModalState (0);
    });
    controller().cellDoubleClicked (r, 2, clickOn (controller().getTable()));
    EXPECT_TRUE (edit.finished());
}
} // namespace
