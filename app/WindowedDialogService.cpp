#include "core/DialogService.h"
#include "core/ConsoleLog.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "app/JuceHeader.h"

#include <deque>

namespace
{
MessageBoxIconType toIconType (DialogService::Icon icon)
{
    switch (icon)
    {
        case DialogService::Icon::warning:  return MessageBoxIconType::WarningIcon;
        case DialogService::Icon::question: return MessageBoxIconType::QuestionIcon;
        case DialogService::Icon::none:     return MessageBoxIconType::NoIcon;
        case DialogService::Icon::info:     break;
    }
    return MessageBoxIconType::InfoIcon;
}

bool canShowModal (const String& title, const String& text)
{
    auto* mm = MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        return true;
    logToConsole ("[Dialog] " + title + ": " + text);
    return false;
}

Component* fieldComponent (AlertWindow& w, const DialogService::FormField& field)
{
    if (field.kind == DialogService::FormField::Kind::combo)
        return w.getComboBoxComponent (field.name);
    return w.getTextEditor (field.name);
}

// A box whose first field takes the keyboard once the box is on screen: what
// the operator types goes there without a click.
template <class Box>
struct FirstFieldFocus final : Box
{
    using Box::Box;

    Component* firstField = nullptr;
    bool focusGiven = false;

    // Also called when the display has mapped the window, the first moment focus can move to it.
    void broughtToFront() override
    {
        Box::broughtToFront();
        if (firstField != nullptr && ! focusGiven)
        {
            firstField->grabKeyboardFocus();
            focusGiven = firstField->hasKeyboardFocus (true);
        }
    }

    // A box that takes the keyboard for itself (the file chooser's does) hands it on.
    void focusGained (Component::FocusChangeType cause) override
    {
        Box::focusGained (cause);
        if (firstField != nullptr && firstField->isShowing())
            firstField->grabKeyboardFocus();
    }
};

using FormWindow = FirstFieldFocus<AlertWindow>;
using ChooserWindow = FirstFieldFocus<FileChooserDialogBox>;

// The framework's file chooser box, with its file-name field taking the keyboard.
File browse (const String& title, const File& start, const String& patterns, int flags)
{
    const bool files = (flags & FileBrowserComponent::canSelectFiles) != 0;
    const bool folders = (flags & FileBrowserComponent::canSelectDirectories) != 0;
    WildcardFileFilter filter (files ? patterns : String(), folders ? "*" : String(), {});
    FileBrowserComponent browser (flags, start, &filter, nullptr);
    ChooserWindow box (title, {}, browser, (flags & FileBrowserComponent::warnAboutOverwriting) != 0,
                       browser.findColour (AlertWindow::backgroundColourId));
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<TextEditor*> (child); editor != nullptr && ! editor->isReadOnly())
            box.firstField = editor;
    if (! box.show() || browser.getNumSelectedFiles() == 0)
        return {};
    return browser.getSelectedFile (0);
}

// The service's boxes come up one at a time. Boxes mapped together are stacked by
// the window manager in an order of its own, while the framework gives the input to
// the box asked last: the box in front took no click, and a click on it could answer
// one hidden behind it. A notice waits in a queue while another box of the service is
// up; a box that waits comes up once the notice in front of it is closed.
// Shared with the notices' close callbacks, which may outlive the service.
class BoxTurns final : public std::enable_shared_from_this<BoxTurns>
{
public:
    void notice (MessageBoxIconType icon, const String& title, const String& text, std::function<void()> closed)
    {
        queued.push_back ({ icon, title, text, std::move (closed), countModalLoopCancels() });
        showNext();
    }

    // Held by a box that waits while it is up: taken once the notice in front of it is
    // closed; not taken (the box is not shown) when a quit came first, but for a question
    // of that quit, or when the box cannot be shown modally. The queue goes on when it is released.
    class Turn
    {
    public:
        Turn (BoxTurns& t, const String& title, const String& text)
            : turns (t), taken (canShowModal (title, text) && turns.waitForNotice())
        {
            if (taken)
                ++turns.boxesUp;
        }
        ~Turn()
        {
            if (! taken)
                return;
            --turns.boxesUp;
            turns.showNext();
        }
        Turn (const Turn&) = delete;
        Turn& operator= (const Turn&) = delete;

        BoxTurns& turns;
        const bool taken;
    };

private:
    struct Notice
    {
        MessageBoxIconType icon;
        String title, text;
        std::function<void()> closed;
        int cancelsWhenAsked = 0;
    };

    bool waitForNotice()
    {
        if (! noticeUp)
            return true;
        // Counted, so that nothing is deleted under the caller meanwhile, and ended by a quit.
        // Part of the box that waits: a question of the quit waits here and is still asked.
        ModalLoopScope loop { ModalLoopScope::OfTheBoxAround {} };
        ++waiting;
        while (noticeUp && ! loop.isCancelled())
            MessageManager::getInstance()->runDispatchLoopUntil (20);
        --waiting;
        return ! loop.isCancelled();
    }

    void showNext()
    {
        // A quit takes the queued notices off the screen: they come back should the operator
        // refuse it, and what waits for their close runs once they are closed or dropped.
        while (! queued.empty() && queued.front().cancelsWhenAsked != countModalLoopCancels())
        {
            auto kept = std::move (queued.front());
            queued.pop_front();
            keepForRefusedQuit (std::move (kept));
        }
        // A box that waits for the notice in front goes before the queue.
        if (noticeUp || boxesUp > 0 || waiting > 0 || queued.empty())
            return;
        auto next = std::move (queued.front());
        queued.pop_front();
        noticeUp = true;
        const auto icon = next.icon;
        const auto title = next.title, text = next.text;
        AlertWindow::showMessageBoxAsync (icon, title, text, {}, nullptr,
                                          ModalCallbackFunction::create ([turns = shared_from_this(),
                                                                          shown = std::move (next)] (int) mutable
                                                                         {
                                                                             turns->noticeUp = false;
                                                                             // A quit since it was asked closed it, not the operator.
                                                                             if (shown.cancelsWhenAsked != countModalLoopCancels())
                                                                                 turns->keepForRefusedQuit (std::move (shown));
                                                                             else if (shown.closed)
                                                                                 shown.closed();
                                                                             turns->showNext();
                                                                         }));
    }

    void keepForRefusedQuit (Notice kept)
    {
        tellAfterRefusedQuit ([turns = shared_from_this(), icon = kept.icon, title = kept.title, text = kept.text]
                              (std::function<void()> closed) { turns->notice (icon, title, text, std::move (closed)); },
                              std::move (kept.closed), (kept.title + "\n" + kept.text).toStdString());
    }

    std::deque<Notice> queued;
    bool noticeUp = false;
    int boxesUp = 0; // boxes that wait, up now (one asked inside another's loop comes up on top of it)
    int waiting = 0; // boxes that wait for the notice in front
};

class WindowedDialogService final : public DialogService
{
public:
    void showMessage (Icon icon, const String& title, const String& text) override
    {
        const BoxTurns::Turn turn (*turns, title, text);
        if (turn.taken)
            AlertWindow::showMessageBox (toIconType (icon), title, text);
    }

    using DialogService::showNotice;
    void showNotice (Icon icon, const String& title, const String& text) override
    {
        if (canShowModal (title, text))
            turns->notice (toIconType (icon), title, text, nullptr);
    }

    void showNotice (const String& title, const String& text, std::function<void()> closed) override
    {
        if (! canShowModal (title, text))
        {
            if (closed)
                closed();
            return;
        }
        turns->notice (MessageBoxIconType::NoIcon, title, text, std::move (closed));
    }

    bool askOkCancel (Icon icon, const String& title, const String& text,
                      const String& okText, const String& cancelText) override
    {
        const BoxTurns::Turn turn (*turns, title, text);
        if (! turn.taken)
            return false;
        return AlertWindow::showOkCancelBox (toIconType (icon), title, text, okText, cancelText);
    }

    int askYesNoCancel (Icon icon, const String& title, const String& text) override
    {
        const BoxTurns::Turn turn (*turns, title, text);
        if (! turn.taken)
            return 0;
        return AlertWindow::showYesNoCancelBox (toIconType (icon), title, text);
    }

    int askChoice (Icon icon, const String& title, const String& text, const StringArray& buttons) override
    {
        const BoxTurns::Turn turn (*turns, title, text);
        if (! turn.taken)
            return 0;
        AlertWindow w (title, text, toIconType (icon));
        for (int i = 0; i < buttons.size(); ++i)
            w.addButton (buttons[i], i + 1);
        w.setEscapeKeyCancels (true);
        return w.runModalLoop();
    }

    bool askText (const String& title, const String& text, String& value) override
    {
        std::vector<FormField> fields { { FormField::Kind::text, "value", {}, value, {}, false } };
        const std::vector<FormButton> buttons { { TRANS ("OK"), 1, FormButton::Key::returnKey },
                                                { TRANS ("Cancel"), 0, FormButton::Key::escapeKey } };
        if (askForm (title, text, fields, buttons, Icon::none) != 1)
            return false;
        value = fields.front().value;
        return true;
    }

    int askForm (const String& title, const String& text, std::vector<FormField>& fields,
                 const std::vector<FormButton>& buttons, Icon icon) override
    {
        const BoxTurns::Turn turn (*turns, title, text);
        if (! turn.taken)
            return 0;
        FormWindow w (title, text, toIconType (icon));
        std::vector<OutsideTextEdit> edits;
        for (auto& field : fields)
        {
            edits.emplace_back (field.kind == FormField::Kind::text ? field.value : String());
            if (field.kind == FormField::Kind::combo)
            {
                w.addComboBox (field.name, field.items, field.label);
                auto* box = w.getComboBoxComponent (field.name);
                box->setSelectedItemIndex (jmax (0, field.items.indexOf (field.value)), dontSendNotification);
            }
            else
            {
                w.addTextEditor (field.name, edits.back().getShown(), field.label, field.password);
            }
            // The framework puts the box's buttons first in the focus order: the fields go
            // before them, so a window manager's focus lands in the first field.
            if (auto* c = fieldComponent (w, field))
            {
                c->setExplicitFocusOrder (1);
                if (w.firstField == nullptr)
                    w.firstField = c;
            }
        }
        for (auto& button : buttons)
        {
            KeyPress key;
            if (button.key == FormButton::Key::returnKey)
                key = KeyPress (KeyPress::returnKey);
            else if (button.key == FormButton::Key::escapeKey)
                key = KeyPress (KeyPress::escapeKey);
            w.addButton (button.text, button.result, key);
        }
        const int result = w.runModalLoop();
        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& field = fields[i];
            if (field.kind == FormField::Kind::combo)
                field.value = w.getComboBoxComponent (field.name)->getText();
            else
                field.value = edits[i].answer (w.getTextEditorContents (field.name));
        }
        return result;
    }

    File chooseFileToOpen (const String& title, const File& start, const String& patterns) override
    {
        const BoxTurns::Turn turn (*turns, title, {});
        if (! turn.taken)
            return {};
        return browse (title, start, patterns, FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles);
    }

    File chooseFileToSave (const String& title, const File& start, const String& patterns) override
    {
        const BoxTurns::Turn turn (*turns, title, {});
        if (! turn.taken)
            return {};
        return browse (title, start, patterns, FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                                   | FileBrowserComponent::warnAboutOverwriting);
    }

    File chooseNewFileToSave (const String& title, const File& start, const String& patterns) override
    {
        const BoxTurns::Turn turn (*turns, title, {});
        if (! turn.taken)
            return {};
        return browse (title, start, patterns, FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles);
    }

    File chooseDirectory (const String& title, const File& start) override
    {
        const BoxTurns::Turn turn (*turns, title, {});
        if (! turn.taken)
            return {};
        return browse (title, start, {}, FileBrowserComponent::openMode | FileBrowserComponent::canSelectDirectories);
    }

private:
    std::shared_ptr<BoxTurns> turns = std::make_shared<BoxTurns>();
};

} // namespace

std::shared_ptr<DialogService> createWindowedDialogService()
{
    return std::make_shared<WindowedDialogService>();
}
