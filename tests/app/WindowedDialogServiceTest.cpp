#include "app/WindowedDialogService.h"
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
