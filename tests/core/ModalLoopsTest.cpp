// What waits for the modal loops: nothing while none runs; after the last
// one has returned, once the handler that ran it has finished, and again
// when that handler starts another loop; boxes of the dialog service count.
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "support/MessageLoopEnvironment.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <thread>
#include <utility>

TEST (ModalLoops, anActionWaitsUntilEveryLoopAndTheHandlerThatRanItHaveReturned)
{
    MessageLoopEnvironment env;
    int runs = 0;
    afterModalLoops ([&runs] { ++runs; });
    EXPECT_EQ (runs, 1); // no loop: at once

    {
        ModalLoopScope outer;
        {
            ModalLoopScope inner;
            afterModalLoops ([&runs] { ++runs; });
        }
        EXPECT_TRUE (isModalLoopRunning());
    }
    EXPECT_FALSE (isModalLoopRunning());
    EXPECT_EQ (runs, 1); // the handler after the loop still runs first

    // The handler opens another box before the message loop comes round: it waits again.
    {
        ModalLoopScope nextBox;
        env.runFor (20);
        EXPECT_EQ (runs, 1);
    }
    EXPECT_TRUE (env.runUntil ([&runs] { return runs == 2; }));
}

TEST (ModalLoops, dialogServiceBoxesCountOnTheMessageThreadOnly)
{
    MessageLoopEnvironment env;
    struct Watching final : DialogService
    {
        void showMessage (Icon, const juce::String&, const juce::String&) override { seen.push_back (isModalLoopRunning()); }
        bool askOkCancel (Icon, const juce::String&, const juce::String&, const juce::String&, const juce::String&) override
        {
            seen.push_back (isModalLoopRunning());
            return true;
        }
        int askYesNoCancel (Icon, const juce::String&, const juce::String&) override { return 0; }
        bool askText (const juce::String&, const juce::String&, juce::String&) override { return false; }
        juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
        juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
        juce::File chooseDirectory (const juce::String&, const juce::File&) override { return {}; }
        std::vector<bool> seen;
    };
    auto watching = std::make_shared<Watching>();
    setDialogService (watching);
    getDialogService().showMessage (DialogService::Icon::info, "T", "x");
    EXPECT_TRUE (getDialogService().askOkCancel (DialogService::Icon::info, "T", "x", "OK", "Cancel"));
    std::thread ([] { getDialogService().showMessage (DialogService::Icon::info, "T", "x"); }).join();
    setDialogService (nullptr);
    EXPECT_EQ (watching->seen, (std::vector<bool> { true, true, false }));
    EXPECT_FALSE (isModalLoopRunning());
}

// From a quit until the operator refuses it nothing new comes up: boxes asked one after another
// are answered as dismissed, a loop begun meanwhile is cancelled from its start. Only the quit's
// own questions come up, not a box something inside their loop asks for.
TEST (ModalLoops, fromAQuitUntilItIsRefusedOnlyTheQuitsOwnQuestionsComeUp)
{
    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    auto& service = getDialogService();
    const auto titles = [&dialogs] {
        juce::StringArray shown;
        for (auto& box : dialogs->boxes())
            shown.add (box.title);
        return shown.joinIntoString (" | ");
    };
    for (int i = 0; i < 8; ++i)
        dialogs->answer (1);

    dialogs->whileShown = [] { cancelModalLoops(); }; // a quit while the first box is up
    service.showMessage (DialogService::Icon::info, "First", "x");
    dialogs->whileShown = nullptr;
    juce::String name = "Look 1";
    EXPECT_FALSE (service.askOkCancel (DialogService::Icon::info, "Second", "x", "OK", "Cancel"));
    EXPECT_EQ (service.askYesNoCancel (DialogService::Icon::info, "Third", "x"), 0);
    EXPECT_FALSE (service.askText ("Fourth", "x", name));
    EXPECT_EQ (service.chooseFileToOpen ("Fifth", {}, "*"), juce::File());
    EXPECT_EQ (titles(), "First");
    EXPECT_TRUE (isQuitPending());
    {
        ModalLoopScope progress;
        EXPECT_TRUE (progress.isCancelled());
    }

    {
        QuitQuestions questions;
        dialogs->whileShown = [&service] { service.showMessage (DialogService::Icon::info, "From a timer", "x"); };
        EXPECT_TRUE (service.askOkCancel (DialogService::Icon::warning, "Really close Lumetra?", "x", "Yes", "No"));
        dialogs->whileShown = nullptr;
    }
    EXPECT_EQ (titles(), "First | Really close Lumetra?");
    EXPECT_EQ (service.askYesNoCancel (DialogService::Icon::info, "After the question", "x"), 0);

    // The operator's No: what comes next comes up again.
    quitDecided (true);
    EXPECT_FALSE (isQuitPending());
    EXPECT_TRUE (service.askOkCancel (DialogService::Icon::info, "Kept", "x", "OK", "Cancel"));
    {
        ModalLoopScope progress;
        EXPECT_FALSE (progress.isCancelled());
    }
    EXPECT_EQ (titles(), "First | Really close Lumetra? | Kept");
}

// A notice no caller waits for (a store that failed, a device report) that a quit kept back, asked
// before its question or while it was up, comes up once the operator refuses the quit, after the
// question and in the order asked; what waits for its close runs as it is kept back, as it is off
// the screen. A quit that goes ahead drops it. A question asked meanwhile stays answered as
// dismissed: its caller went on with that answer.
TEST (ModalLoops, theNoticesAQuitKeptBackComeUpOnceItIsRefusedAndEndUnseenWhenItGoesAhead)
{
    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    auto& service = getDialogService();
    juce::StringArray closed;
    const auto shown = [&dialogs] {
        juce::StringArray boxes;
        for (auto& box : dialogs->boxes())
            boxes.add (box.title + (box.othersUp > 0 ? " (over another)" : ""));
        return boxes.joinIntoString (" | ");
    };

    for (const bool refused : { true, false })
    {
        SCOPED_TRACE (refused ? "refused" : "gone ahead");
        dialogs->clear();
        closed.clear();
        cancelModalLoops();
        service.showNotice (DialogService::Icon::warning, "DMX output not started", "before the question");
        {
            QuitQuestions questions;
            dialogs->answer (refused ? 2 : 1);
            bool up = false;
            dialogs->whileShown = [&] {
                if (std::exchange (up, true))
                    return;
                service.showNotice ("Not stored", "The tempo was not stored: the disk is full",
                                    [&closed] { closed.add ("tempo"); });
                EXPECT_FALSE (service.askOkCancel (DialogService::Icon::none, "Overwrite?", "x", "Yes", "No"));
                service.showNotice ("Brastel hardware not found", "while the question was up");
            };
            EXPECT_EQ (service.askOkCancel (DialogService::Icon::warning, "Really close Lumetra?", "x", "Yes", "No"), ! refused);
            dialogs->whileShown = nullptr;
        }
        EXPECT_EQ (shown(), "Really close Lumetra?");
        EXPECT_EQ (closed.joinIntoString (" | "), "tempo");

        quitDecided (refused);
        if (refused)
        {
            ASSERT_EQ (shown(), "Really close Lumetra? | DMX output not started | Not stored | Brastel hardware not found");
            EXPECT_EQ (dialogs->boxes()[1].text, "before the question");
            EXPECT_EQ (dialogs->boxes()[2].text, "The tempo was not stored: the disk is full");
        }
        else
        {
            quitDecided (true); // nothing waits for a refusal any more
            EXPECT_EQ (shown(), "Really close Lumetra?");
        }
        EXPECT_EQ (closed.joinIntoString (" | "), "tempo");
        EXPECT_FALSE (isQuitPending());
    }
}

// A notice kept back twice (a store that fails on every move) comes up once. A second quit that
// comes while the first's notices are told keeps the rest back for itself. Once a quit goes ahead
// nothing is kept any more: what waits for a notice's close runs at once, and nothing is left to
// run later.
TEST (ModalLoops, keptNoticesComeOnceAndOnlyWhileTheOperatorMayStillRefuseTheQuit)
{
    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    auto& service = getDialogService();
    const auto shown = [&dialogs] {
        juce::StringArray boxes;
        for (auto& box : dialogs->boxes())
            boxes.add (box.text);
        return boxes.joinIntoString (" | ");
    };
    const juce::String place = "The window position was not stored: the disk is full",
                       tempo = "The tempo was not stored: the disk is full";

    cancelModalLoops();
    service.showNotice ("Not stored", place, nullptr);
    service.showNotice ("Not stored", place, nullptr);
    service.showNotice ("Not stored", tempo, nullptr);
    bool quitAgain = true;
    dialogs->whileShown = [&quitAgain] {
        if (std::exchange (quitAgain, false))
            cancelModalLoops();
    };
    quitDecided (true);
    dialogs->whileShown = nullptr;
    EXPECT_EQ (shown(), place);
    EXPECT_TRUE (isQuitPending());
    quitDecided (true);
    EXPECT_EQ (shown(), place + " | " + tempo);

    dialogs->clear();
    juce::StringArray ran;
    cancelModalLoops();
    quitDecided (false);
    service.showNotice ("Not stored", place, [&ran] { ran.add ("closed"); });
    afterRefusedQuit ([&ran] { ran.add ("refused"); });
    EXPECT_EQ (ran.joinIntoString (" | "), "closed");
    quitDecided (true); // the next test starts without a quit pending; nothing was kept for it
    EXPECT_EQ (ran.joinIntoString (" | "), "closed");
    EXPECT_EQ (shown(), "");
    EXPECT_FALSE (isQuitPending());
}
