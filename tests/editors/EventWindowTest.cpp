// The trigger editor on a real show file: learning from the event handler's
// dispatch and from keys typed into the dialog, the trigger rows written on
// OK, and a playback layer that then starts on the learned event.
#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/ShellServices.h"
#include "app/ShellWindow.h"
#include "app/WindowedDialogService.h"
#include "core/ModalLoops.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/ShowFileHelpers.h"
#include "database/ShowOpening.h"
#include "editors/EventWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"
#include "support/BoxOperator.h"
#include "support/PeerMouse.h"
#include "support/ScriptedDialogService.h"
#include "support/WindowTestEnvironment.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

#include <gtest/gtest.h>

namespace
{
class EventWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPatchLoaded (true);
        show.deleteFile();
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        look.create ("Look", "", false, -1);
        list.create ("Songs", "", -1);
        for (int i = 0; i < 4; ++i)
        {
            cues.emplace_back();
            cues.back().create (list.getId(), look.getId());
            cues.back().setIntColumn ("NumberMajor", i + 1, 1);
        }
        HalvixEventHandler::loadActionMappings ({});
    }

    void TearDown() override
    {
        setTriggerEditorRunner (nullptr);
        setPatchLoaded (false);
        HalvixDatabase::getInstance()->close();
    }

    // Opens the dialog for the first n cues; drive() acts on it while it is up.
    void runFor (size_t n, bool offerRanges, const std::function<void (EventWindow&)>& drive)
    {
        std::vector<DbModel*> items;
        for (size_t i = 0; i < n; ++i)
            items.push_back (&cues[i]);
        setTriggerEditorRunner (drive);
        runTriggerEditor (items, offerRanges, nullptr);
    }

    static void dispatch() { HalvixEventHandler::getInstance()->timerCallback(); }

    static void ok (EventWindow& w) { w.getPanel().buttonClicked (w.getPanel().okButton.get()); }

    StringArray params (int cue, int source)
    {
        StringArray texts;
        for (auto& t : cues[(size_t) cue].getTriggers())
            if (t.getSource() == source)
                texts.add (t.getParams());
        return texts;
    }

    // Whether a layer playing the cue list, waiting for the first cue's trigger, takes the event.
    bool playbackTakes (const HalvixEvent& event)
    {
        DmxEngineLayer layer (&engine);
        layer.loadCuelist (list.getCuelistData());
        layer.setState (layerWaitingForTrigger);
        return ! layer.eventReceived (event);
    }

    WindowTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    File show = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("trigger-editor.lsf");
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    LookModel look;
    CuelistModel list;
    std::vector<CueModel> cues;
};
} // namespace

TEST_F (EventWindowTest, AKeyLearnedFromTheHandlerOrTheDialogIsWhatPlaybackMatches)
{
    const KeyStroke g ('G', KeyStroke::ctrlModifier | KeyStroke::shiftModifier, 'G');
    for (bool fromHandler : { true, false })
    {
        SCOPED_TRACE (fromHandler ? "handler" : "dialog");
        runFor (1, false, [&] (EventWindow& w)
        {
            auto& page = *w.getPanel().tabs->keyboardPage;
            page.buttonClicked (page.learnButton);
            EXPECT_EQ (page.descriptionField->getText(), "WAITING FOR KEYPRESS...");
            if (fromHandler)
            {
                HalvixEventHandler::getInstance()->postKeyPress (g);
                dispatch();
            }
            else
            {
                EXPECT_TRUE (page.keyPressed (KeyPress (g.getKeyCode(), ModifierKeys (g.getModifierFlags()), 'G'), &page));
            }
            EXPECT_FALSE (page.learning);
            EXPECT_EQ (page.descriptionField->getText(), "ctrl + shift + G");
            ok (w);
        });
        EXPECT_EQ (params (0, EventSource::keyboard), StringArray (String ('G') + ":3"));
        EXPECT_TRUE (playbackTakes (HalvixEventKbd (g, true)));
        EXPECT_FALSE (playbackTakes (HalvixEventKbd (KeyStroke ('G'), true)));
    }
}

TEST_F (EventWindowTest, TheMidiPageWaitsForANoteOnOrControllerAndStoresItsBytes)
{
    runFor (1, false, [&] (EventWindow& w)
    {
        auto& page = *w.getPanel().tabs->midiPage;
        EXPECT_EQ (page.descriptionField->getText(), "(no trigger)"); // the absent trigger's description
        page.buttonClicked (page.learnButton);
        auto* handler = HalvixEventHandler::getInstance();
        handler->handleIncomingMidiMessage (nullptr, MidiMessage::noteOff (1, 60));
        handler->handleIncomingMidiMessage (nullptr, MidiMessage::noteOn (1, 61, (uint8) 0));
        dispatch();
        EXPECT_TRUE (page.learning);
        handler->handleIncomingMidiMessage (nullptr, MidiMessage::noteOn (2, 62, (uint8) 100));
        dispatch();
        EXPECT_FALSE (page.learning);
        EXPECT_EQ (page.descriptionField->getText(), "Ch 2 Note 62");
        ok (w);
    });
    EXPECT_EQ (params (0, EventSource::midi), StringArray ("145:62:100"));
    EXPECT_TRUE (playbackTakes (HalvixEventMidi (MidiMessage::noteOn (2, 62, (uint8) 100))));
    EXPECT_FALSE (playbackTakes (HalvixEventMidi (MidiMessage::noteOn (2, 63, (uint8) 100))));
}

// A learned note given to several items: a range when asked for, never past 127.
TEST_F (EventWindowTest, RangesOfNotesAreOfferedOnlyWhereTheyFit)
{
    struct Case
    {
        const char* name;
        bool offerRanges;
        int note, answer;
        const char* question;
        StringArray expected;
    };
    const Case cases[] = {
        { "yes", true, 60, 1, "Do you want to assign notes 60-63?\nClick 'No' to use note 60 for all items",
          { "144:60:100", "144:61:100", "144:62:100", "144:63:100" } },
        { "no", true, 60, 2, "Do you want to assign notes 60-63?\nClick 'No' to use note 60 for all items",
          { "144:60:100", "144:60:100", "144:60:100", "144:60:100" } },
        // Closed without a choice: a cancel, not a "No".
        { "closed", true, 60, 0, "Do you want to assign notes 60-63?\nClick 'No' to use note 60 for all items", {} },
        { "cue list editor", false, 60, 1, nullptr, { "144:60:100", "144:60:100", "144:60:100", "144:60:100" } },
        { "past 127", true, 126, 1, nullptr, { "144:126:100", "144:126:100", "144:126:100", "144:126:100" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (auto& cue : cues)
            cue.deleteTriggersBySource (EventSource::midi);
        dialogs->clear();
        dialogs->answer (c.answer);
        runFor (4, c.offerRanges, [&] (EventWindow& w)
        {
            auto& page = *w.getPanel().tabs->midiPage;
            page.buttonClicked (page.learnButton);
            page.eventReceived (HalvixEventMidi (MidiMessage::noteOn (1, c.note, (uint8) 100)));
            ok (w);
        });
        StringArray stored;
        for (int i = 0; i < 4; ++i)
            stored.addArray (params (i, EventSource::midi));
        EXPECT_EQ (stored, c.expected);
        if (c.question != nullptr)
        {
            ASSERT_EQ (dialogs->count(), 1u);
            EXPECT_EQ (dialogs->boxes()[0].text, c.question);
        }
        else
        {
            EXPECT_EQ (dialogs->count(), c.offerRanges ? 1u : 0u); // past 127: one notice, no question
        }
    }
}

TEST_F (EventWindowTest, LoadingShowsMultipleValuesAndForgetAloneRemovesThePagesTriggers)
{
    cues[0].addTrigger (EventSource::midi, "144:60:100");
    cues[1].addTrigger (EventSource::midi, "144:61:100");
    cues[0].addTrigger (EventSource::keyboard, String ('G') + ":0");
    runFor (2, false, [&] (EventWindow& w)
    {
        auto& tabs = *w.getPanel().tabs;
        EXPECT_EQ (tabs.midiPage->descriptionField->getText(), "(multiple values)");
        tabs.midiPage->buttonClicked (tabs.midiPage->forgetButton);
        EXPECT_EQ (tabs.midiPage->descriptionField->getText(), "(no MIDI trigger)");
        ok (w);
    });
    EXPECT_TRUE (params (0, EventSource::midi).isEmpty());
    EXPECT_TRUE (params (1, EventSource::midi).isEmpty());
    EXPECT_EQ (params (0, EventSource::keyboard).size(), 1); // an untouched page writes nothing

    // Cancel, and closing while learning, change nothing and leave no observer behind.
    runFor (1, false, [&] (EventWindow& w)
    {
        auto& page = *w.getPanel().tabs->keyboardPage;
        page.buttonClicked (page.learnButton);
        w.getPanel().buttonClicked (w.getPanel().cancelButton.get());
    });
    HalvixEventHandler::getInstance()->postKeyPress (KeyStroke ('H'));
    dispatch();
    EXPECT_EQ (params (0, EventSource::keyboard), StringArray (String ('G') + ":0"));
}

// Triggers the full disk refused are told once, in words, and no item takes any.
TEST_F (EventWindowTest, TriggersThatCannotBeStoredSayWhatWasNotStored)
{
    fillUpDisk ({ "INSERT INTO Triggers (Source) VALUES (0)" });
    dialogs->holdNotices = true; // statements after the failure join its box, as on screen
    runFor (2, false, [&] (EventWindow& w)
    {
        auto& page = *w.getPanel().tabs->keyboardPage;
        page.buttonClicked (page.learnButton);
        EXPECT_TRUE (page.keyPressed (KeyPress ('G', ModifierKeys(), 'G'), &page));
        ok (w);
    });
    dialogs->closeNotices();
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Not stored");
    EXPECT_EQ (dialogs->boxes()[0].text, "The triggers were not stored: the disk is full");
    EXPECT_TRUE (params (0, EventSource::keyboard).isEmpty());
    EXPECT_TRUE (params (1, EventSource::keyboard).isEmpty());
}

namespace
{
// The range question in the program's own boxes, the editor in its own modal loop, and the
// application's quit.
struct RangeQuestionBoxes : EventWindowTest
{
    struct MainWindowStandIn final : ShellWindow
    {
        MainWindowStandIn() : ShellWindow (0, "Lumetra") {}
        bool openShow (const File&) override { return true; }
        void closeShow() override {}
    };

    void SetUp() override
    {
        EventWindowTest::SetUp();
        mainWindow = new MainWindowStandIn();
        // A show with layers: the window's close asks "Really close Lumetra?".
        getShellServices().isShowOpen = [] { return true; };
        getShellServices().engineHasLayers = [] { return true; };
        setDialogService (createWindowedDialogService());
    }

    void TearDown() override
    {
        ModalComponentManager::getInstance()->cancelAllModalComponents();
        dialogs.reinstall();
        delete mainWindow;
        mainWindow = nullptr;
        getShellServices() = {};
        takeAppSettings().reset();
        EventWindowTest::TearDown();
    }

    // The editor for the first two cues: from inside its loop a note is learned and OK is
    // clicked through the window's peer; with oks 2 OK is clicked again once that click is over.
    // upAfterFirstOk: whether the editor was still up, showing the note, after the first.
    void learnAndClickOk (int oks, bool& upAfterFirstOk)
    {
        MessageManager::callAsync ([oks, &upAfterFirstOk] {
            auto* w = dynamic_cast<EventWindow*> (ModalComponentManager::getInstance()->getModalComponent (0));
            if (w == nullptr)
                return ADD_FAILURE() << "no trigger editor";
            auto& page = *w->getPanel().tabs->midiPage;
            page.buttonClicked (page.learnButton);
            HalvixEventHandler::getInstance()->handleIncomingMidiMessage (nullptr, MidiMessage::noteOn (1, 60, (uint8) 100));
            dispatch();
            auto& ok = *w->getPanel().okButton;
            Mouse mouse (*w);
            const auto at = mouse.at (ok, ok.getLocalBounds().getCentre());
            mouse.press (at);
            mouse.release (at);
            upAfterFirstOk = w->isCurrentlyModal() && page.descriptionField->getText() == "Ch 1 Note 60";
            // The pointer's state after a box closed over the window is the display's to settle:
            // the second click is the button's own.
            if (oks > 1 && upAfterFirstOk)
                ok.triggerClick();
        });
        std::vector<DbModel*> items { &cues[0], &cues[1] };
        runTriggerEditor (items, true, nullptr);
    }

    StringArray storedMidi()
    {
        StringArray stored;
        for (int i = 0; i < 2; ++i)
            stored.addArray (params (i, EventSource::midi));
        return stored;
    }

    LumetraApp app;
};
} // namespace

// "Allocate range of controllers?" closed without a choice is a cancel: Escape leaves the
// editor up as it was, and a quit while it is up (refused or going ahead) stores nothing.
TEST_F (RangeQuestionBoxes, aQuestionClosedWithoutAChoiceOrByAQuitStoresNothing)
{
    const String question = "Allocate range of controllers?";
    struct Case
    {
        const char* name;
        void (LumetraApp::*quit)(); // while the question is up; null: none
        int oks;
        bool upAfterFirstOk;
        StringArray stored;
    };
    // The quit that goes ahead comes last.
    const Case cases[] = {
        { "Escape, then No", nullptr, 2, true, { "144:60:100", "144:60:100" } },
        { "the window's close, refused", &LumetraApp::systemRequestedQuit, 1, false, {} },
        { "SIGTERM", &LumetraApp::quitWithoutAsking, 1, false, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (auto& cue : cues)
            cue.deleteTriggersBySource (EventSource::midi);
        std::vector<BoxOperator::Step> steps;
        if (c.quit == nullptr)
            steps = { { question, KeyPress::escapeKey }, { question, KeyPress::returnKey, {}, "No" } };
        else
            steps = { { question, 0, [this, quit = c.quit] (AlertWindow&) { (app.*quit)(); } } };
        if (c.quit == &LumetraApp::systemRequestedQuit)
            steps.push_back ({ "Really close Lumetra?", KeyPress::returnKey, {}, "No" });
        BoxOperator boxes (steps);
        bool upAfterFirstOk = false;
        learnAndClickOk (c.oks, upAfterFirstOk);
        EXPECT_TRUE (env.runUntil ([&] { return boxes.done(); }));
        EXPECT_EQ (boxes.seen.size(), (int) steps.size()) << boxes.seen.joinIntoString (" | ");
        EXPECT_EQ (upAfterFirstOk, c.upAfterFirstOk);
        EXPECT_EQ (storedMidi(), c.stored) << boxes.seen.joinIntoString (" | ");
        if (c.quit == &LumetraApp::quitWithoutAsking)
        {
            EXPECT_TRUE (env.runUntil ([] { return mainWindow == nullptr; }));
            EXPECT_EQ (storedMidi(), c.stored);
        }
        else
        {
            EXPECT_NE (mainWindow, nullptr);
            EXPECT_FALSE (isQuitPending());
        }
    }
}
