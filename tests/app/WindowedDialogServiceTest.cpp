#include "app/WindowedDialogService.h"
#include "core/ModalLoops.h"
#include "support/BoxOperator.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Types into whatever box is up, as an operator does right after it appears:
// the keys go to the box's window, no click first.
struct Typist : Timer
{
    String keys;
    uint32 started = Time::getMillisecondCounter();
    bool typed = false;
    Component::SafePointer<Component> typedInto;
    uint32 typedAt = 0;

    explicit Typist (const String& k) : keys (k) { startTimer (20); }

    void timerCallback() override
    {
        auto* box = Component::getCurrentlyModalComponent();
        if (typed)
        {
            // The keys went elsewhere and the box is still up: close it, so the test fails on its answer.
            if (box != nullptr && box == typedInto && Time::getMillisecondCounter() - typedAt > 3000)
            {
                stopTimer();
                box->exitModalState (0);
            }
            return;
        }
        auto* peer = box != nullptr ? box->getPeer() : nullptr;
        const bool waited = Time::getMillisecondCounter() - started > 1500;
        if (peer == nullptr || ! (peer->isFocused() || waited))
        {
            if (Time::getMillisecondCounter() - started > 8000)
                stopTimer(); // no box at all: the test fails on its answer
            return;
        }
        typed = true;
        typedInto = box;
        typedAt = Time::getMillisecondCounter();
        for (auto c : keys)
            peer->handleKeyPress (KeyPress ((int) c, {}, c));
        peer->handleKeyPress (KeyPress (KeyPress::returnKey));
    }
};
} // namespace

TEST (WindowedDialogService, typedKeysGoIntoTheFirstFieldWithoutAClick)
{
    WindowTestEnvironment env;
    auto dialogs = createWindowedDialogService();

    {
        Typist typist ("17");
        std::vector<DialogService::Field> fields { { "device", "", "" } };
        EXPECT_TRUE (dialogs->askFields (DialogService::Icon::none, {}, "Device number of the first fixture?", fields,
                                         "OK", "Cancel"));
        EXPECT_TRUE (typist.typed);
        EXPECT_EQ (fields[0].value, "17");
    }
    {
        Typist typist ("Blue wash");
        String name;
        EXPECT_TRUE (dialogs->askText ("Create Snapshot", "Enter a name for this snapshot:", name));
        EXPECT_EQ (name, "Blue wash");
    }
    {
        Typist typist ("2.5");
        std::vector<DialogService::FormField> fields { { DialogService::FormField::Kind::text, "time", "In", "", {}, false } };
        const std::vector<DialogService::FormButton> buttons { { "OK", 1, DialogService::FormButton::Key::returnKey },
                                                               { "Cancel", 0, DialogService::FormButton::Key::escapeKey } };
        EXPECT_EQ (dialogs->askForm ("In", "Enter a fade time:", fields, buttons), 1);
        EXPECT_EQ (fields[0].value, "2.5");
    }
}

TEST (WindowedDialogService, aFileNameTypedIntoTheSaveBoxReplacesTheProposedOne)
{
    WindowTestEnvironment env;
    auto dialogs = createWindowedDialogService();
    TemporaryFile folderFile;
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());

    Typist typist ("Evening.lsf");
    const auto chosen = dialogs->chooseNewFileToSave ("Save the new show...", folder.getChildFile ("Show-Name.lsf"), "*.lsf");
    EXPECT_TRUE (typist.typed);
    EXPECT_EQ (chosen, folder.getChildFile ("Evening.lsf"));
    folder.deleteRecursively();
}

namespace
{
// The titles of the alert windows on the desktop, as the operator sees them.
StringArray alertWindowsShown()
{
    StringArray titles;
    auto& desktop = Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
            titles.add (box->getName());
    return titles;
}

AlertWindow* alertWindowShown (const String& title)
{
    auto& desktop = Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<AlertWindow*> (desktop.getComponent (i));
            box != nullptr && box->isShowing() && box->getPeer() != nullptr && box->getName() == title)
            return box;
    return nullptr;
}

// Notes every set of alert windows on the desktop, from the message loop (boxes' loops included).
struct BoxesOnScreen : Timer
{
    StringArray sets;
    BoxesOnScreen() { startTimer (5); }
    void timerCallback() override
    {
        const auto now = alertWindowsShown().joinIntoString (" + ");
        if (now.isNotEmpty() && (sets.isEmpty() || sets[sets.size() - 1] != now))
            sets.add (now);
    }
};

// What a test leaves up is closed before the next starts; what the boxes' close runs writes
// into the fixture, which outlives them.
struct WindowedDialogBoxes : ::testing::Test
{
    WindowTestEnvironment env;
    std::shared_ptr<DialogService> dialogs = createWindowedDialogService();
    StringArray closed;
    std::function<void()> noting (const String& what)
    {
        return [this, what] { closed.add (what); };
    }
    ~WindowedDialogBoxes() override
    {
        ModalComponentManager::getInstance()->cancelAllModalComponents();
        JuceTestEnvironment::runFor (50);
    }
};
} // namespace

// Boxes mapped together are stacked by the window manager as it likes, while only the
// last one takes the input: notices asked at once come up one at a time, in the order
// asked, each closed by a click on its own OK, and what waits for each close runs then.
TEST_F (WindowedDialogBoxes, noticesAskedTogetherComeUpOneAtATimeEachClosedByAClickOnItsOk)
{
    dialogs->showNotice ("Brastel hardware not found", "first", noting ("first"));
    dialogs->showNotice (DialogService::Icon::warning, "DMX output not started", "second");
    dialogs->showNotice ("All MIDI inputs disabled", "third", noting ("third"));

    StringArray shown;
    for (const String title : { "Brastel hardware not found", "DMX output not started", "All MIDI inputs disabled" })
    {
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) != nullptr; }, 20000))
            << title << " never came; up: " << alertWindowsShown().joinIntoString (" + ");
        shown.add (alertWindowsShown().joinIntoString (" + "));
        if (auto* box = alertWindowShown (title))
            BoxOperator::click (*box, "OK");
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) == nullptr; }, 20000))
            << title << " stayed up after a click on its OK";
    }
    EXPECT_EQ (shown.joinIntoString (" | "), String ("Brastel hardware not found | DMX output not started | All MIDI inputs disabled"));
    EXPECT_EQ (closed.joinIntoString (" | "), String ("first | third"));
    EXPECT_TRUE (alertWindowsShown().isEmpty());
}

// A box that waits, asked while a notice is up, would come up where the window manager
// puts it, maybe behind the notice, and answer a click meant for the notice: it comes
// up once the notice is closed.
TEST_F (WindowedDialogBoxes, aBoxThatWaitsComesUpOnceTheNoticeInFrontIsClosed)
{
    dialogs->showNotice ("Driver Error", "The driver did not load.", noting ("notice closed"));
    BoxesOnScreen screen;
    BoxOperator boxes ({ { "Driver Error", KeyPress::returnKey, {}, "OK" }, { "Open show", KeyPress::returnKey, {}, "Open" } });
    const bool answer = dialogs->askOkCancel (DialogService::Icon::question, "Open show", "Open the last show?", "Open", "Cancel");
    closed.add (answer ? "answered Open" : "answered Cancel");

    EXPECT_TRUE (boxes.done());
    EXPECT_EQ (boxes.seen.joinIntoString (" | "), String ("Driver Error | Open show"));
    EXPECT_EQ (screen.sets.joinIntoString (" | "), String ("Driver Error | Open show"));
    EXPECT_EQ (closed.joinIntoString (" | "), String ("notice closed | answered Open"));
}

// As the program's quit does while a box is up.
void quit()
{
    ModalComponentManager::getInstance()->cancelAllModalComponents();
    cancelModalLoops();
}

// A quit takes the notice in front and those queued behind it off the screen, whether or not a
// box that waits runs its loop meanwhile, and a box that waits for its turn is answered as
// cancelled without coming up. What waits for each close runs as they go, in order. Should the
// operator refuse the quit, the notices come up again, one at a time in the order asked; a quit
// that goes ahead ends them unseen.
TEST_F (WindowedDialogBoxes, aQuitTakesTheNoticesOffTheScreenAndARefusedOneBringsThemBack)
{
    const StringArray titles { "Brastel hardware not found", "DMX output not started", "All MIDI inputs disabled" };
    const struct { bool questionWaits, refused; } cases[] = { { true, true }, { false, true }, { false, false } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (String (c.questionWaits ? "a question waits, " : "") + (c.refused ? "refused" : "gone ahead"));
        closed.clear();
        for (auto& title : titles)
            dialogs->showNotice (title, "text", noting (title));
        EXPECT_EQ (alertWindowsShown().joinIntoString (" + "), titles[0]);

        BoxesOnScreen screen;
        if (c.questionWaits)
        {
            // The quit comes once the question waits for its turn (or is up).
            struct QuitWhenAsked : Timer
            {
                const BoxesOnScreen& screen;
                bool sent = false;
                explicit QuitWhenAsked (const BoxesOnScreen& s) : screen (s) { startTimer (5); }
                void timerCallback() override
                {
                    const bool asked = isModalLoopRunning() || alertWindowShown ("About to exit Lumetra!") != nullptr;
                    if (! asked || screen.sets.isEmpty())
                        return;
                    stopTimer();
                    quit();
                    sent = true;
                }
            } quitWhenAsked (screen);
            EXPECT_FALSE (dialogs->askOkCancel (DialogService::Icon::warning, "About to exit Lumetra!",
                                                "Do you really want to exit?", "Yes", "No"));
            EXPECT_TRUE (quitWhenAsked.sent);
        }
        else
        {
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&screen] { return ! screen.sets.isEmpty(); }));
            quit();
        }
        // The notices the quit closed have been handed back once a message posted after the quit has run.
        bool after = false;
        MessageManager::callAsync ([&after] { after = true; });
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&after] { return after; }));
        EXPECT_TRUE (alertWindowsShown().isEmpty());
        EXPECT_EQ (closed.joinIntoString (" | "), titles.joinIntoString (" | "));

        quitDecided (c.refused);
        if (c.refused)
        {
            StringArray shown;
            for (auto& title : titles)
            {
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) != nullptr; }, 20000))
                    << title << " never came; up: " << alertWindowsShown().joinIntoString (" + ");
                shown.add (alertWindowsShown().joinIntoString (" + "));
                if (auto* box = alertWindowShown (title))
                    BoxOperator::click (*box, "OK");
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) == nullptr; }, 20000));
            }
            EXPECT_EQ (shown.joinIntoString (" | "), titles.joinIntoString (" | "));
        }
        else
        {
            quitDecided (true); // the next case starts without a quit pending
            EXPECT_EQ (screen.sets.joinIntoString (" | "), titles[0]);
        }
        EXPECT_EQ (closed.joinIntoString (" | "), titles.joinIntoString (" | "));
        EXPECT_TRUE (alertWindowsShown().isEmpty());
    }
}

// A second quit that comes while a refused one's kept notices are told (an action of the refusal
// runs a loop that quit ends) keeps the rest back: nothing comes up until that quit is refused too.
TEST_F (WindowedDialogBoxes, aSecondQuitWhileTheKeptNoticesAreToldKeepsThemBack)
{
    const StringArray titles { "Brastel hardware not found", "DMX output not started" };
    for (auto& title : titles)
        dialogs->showNotice (title, "text", nullptr);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&titles] { return alertWindowShown (titles[0]) != nullptr; }));
    afterRefusedQuit ([] { quit(); });
    quit();
    const auto settled = [] {
        bool after = false;
        MessageManager::callAsync ([&after] { after = true; });
        return JuceTestEnvironment::runUntil ([&after] { return after; });
    };
    EXPECT_TRUE (settled());
    EXPECT_TRUE (alertWindowsShown().isEmpty());

    quitDecided (true);
    EXPECT_TRUE (settled());
    EXPECT_TRUE (isQuitPending());
    EXPECT_TRUE (alertWindowsShown().isEmpty()) << alertWindowsShown().joinIntoString (" + ");

    quitDecided (true);
    for (auto& title : titles)
    {
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) != nullptr; }, 20000))
            << title << " never came; up: " << alertWindowsShown().joinIntoString (" + ");
        if (auto* box = alertWindowShown (title))
            BoxOperator::click (*box, "OK");
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&title] { return alertWindowShown (title) == nullptr; }, 20000));
    }
    EXPECT_TRUE (alertWindowsShown().isEmpty());
}
