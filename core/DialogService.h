/*
    The one place where the program asks the user something or tells them
    something in a box. Every Part reaches message boxes, questions, name
    dialogs and file choosers through getDialogService(); the shell installs
    the service that shows JUCE windows, tests install a scripted answerer
    that records each box. Without either, boxes are logged and answered
    with their default (cancel, no, nothing chosen). getDialogService() hands
    out a service that counts each box as a modal loop (core/ModalLoops), so
    no caller's window is deleted under its box; from a quit until the
    operator refuses it, it answers every box as dismissed, unshown, and
    logs it; a notice (which no caller waits for) is kept back instead and
    comes up once the operator has refused the quit.

    Call from the message thread. A box requested from another thread is not
    shown modally: it is logged and given its default answer, because the
    message thread may be waiting for that thread.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <vector>

class DialogService
{
public:
    enum class Icon { info, warning, question, none };

    virtual ~DialogService() = default;

    // An OK box.
    virtual void showMessage (Icon icon, const juce::String& title, const juce::String& text) = 0;

    // A box that does not wait for its answer (the About box, a hardware report
    // that must not hold up the player's unattended start). While another box is
    // up it may come up only once that one is closed.
    virtual void showNotice (Icon icon, const juce::String& title, const juce::String& text)
    {
        showMessage (icon, title, text);
    }
    // The same without icon.
    void showNotice (const juce::String& title, const juce::String& text) { showNotice (Icon::none, title, text); }
    // Without icon; closed runs once the box is gone (at once where no box stays up).
    virtual void showNotice (const juce::String& title, const juce::String& text, std::function<void()> closed)
    {
        showNotice (title, text);
        if (closed)
            closed();
    }

    // Two buttons; true when the first (okText) is chosen.
    virtual bool askOkCancel (Icon icon, const juce::String& title, const juce::String& text,
                              const juce::String& okText, const juce::String& cancelText) = 0;

    // Three buttons: 1 yes, 2 no, 0 cancel (the framework's numbering).
    virtual int askYesNoCancel (Icon icon, const juce::String& title, const juce::String& text) = 0;

    // A box with the given buttons: 1 for the first, 2 for the second ...; 0 when closed without a choice.
    virtual int askChoice (Icon, const juce::String& title, const juce::String& text, const juce::StringArray& buttons)
    {
        juce::ignoreUnused (buttons);
        showMessage (Icon::none, title, text);
        return 0;
    }
    // A name dialog; false when cancelled. value holds the proposal and receives the answer.
    virtual bool askText (const juce::String& title, const juce::String& text, juce::String& value) = 0;

    // A box of labelled text fields with "OK" and "Cancel"; false when cancelled.
    // Each field's value holds its initial text and receives the answer.
    struct Field
    {
        juce::String name, label, value;
        bool password = false; // typed characters are hidden
    };
    bool askFields (const juce::String& title, const juce::String& text, std::vector<Field>& fields)
    {
        return askFields (Icon::none, title, text, fields, TRANS ("OK"), TRANS ("Cancel"));
    }
    // The same with an icon and two buttons of its own (Return the first, Escape the second).
    bool askFields (Icon icon, const juce::String& title, const juce::String& text, std::vector<Field>& fields,
                    const juce::String& okText, const juce::String& cancelText);

    // File choosers; a File() when cancelled.
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& start,
                                         const juce::String& patterns) = 0;
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& start,
                                         const juce::String& patterns) = 0;
    // A save chooser that does not warn before an existing file (the caller refuses existing files itself).
    virtual juce::File chooseNewFileToSave (const juce::String& title, const juce::File& start,
                                            const juce::String& patterns)
    {
        return chooseFileToSave (title, start, patterns);
    }
    virtual juce::File chooseDirectory (const juce::String& title, const juce::File& start) = 0;

    // A box holding text fields and combo boxes above its buttons.
    struct FormField
    {
        enum class Kind { text, combo };
        Kind kind = Kind::text;
        juce::String name;       // how the field is found
        juce::String label;      // shown beside it; may be empty
        juce::String value;      // the text (in and out); for a combo box the chosen item's text
        juce::StringArray items; // the combo box's items; value preselects one, else the first
        bool password = false;   // typed characters are hidden
    };
    struct FormButton
    {
        enum class Key { none, returnKey, escapeKey };
        juce::String text;
        int result = 0;
        Key key = Key::none;
    };
    // The result of the pressed button, 0 when the box was closed otherwise; the fields hold the answers.
    virtual int askForm (const juce::String& title, const juce::String& text, std::vector<FormField>& fields,
                         const std::vector<FormButton>& buttons, Icon icon = Icon::none)
    {
        juce::ignoreUnused (title, text, fields, buttons, icon);
        return 0;
    }
};

DialogService& getDialogService();

// Replaces the service (tests); nullptr restores the default one.
void setDialogService (std::shared_ptr<DialogService> service);

// The service used while none is set: the shell installs the windowed one at start-up.
void setDefaultDialogService (std::shared_ptr<DialogService> service);

// While it lives, every box is logged and answered with its default, as with no
// service installed: a quit that nobody can answer (a log-out) must not wait for a click.
class UnattendedBoxes
{
public:
    UnattendedBoxes();
    ~UnattendedBoxes();
    UnattendedBoxes (const UnattendedBoxes&) = delete;
    UnattendedBoxes& operator= (const UnattendedBoxes&) = delete;

private:
    std::shared_ptr<DialogService> previous;
};
