/*
 * Puts a counting wrapper in front of whichever dialog service is installed. A caller asks the
 * wrapper, which opens a ModalLoopScope, fetches the service for this one box and passes the
 * question on. The fetch yields a service that logs and cancels while a pending quit dismisses the
 * box, else the service that was set, else the default. The set and default services are shared
 * between threads under one mutex, which is released before a box opens.
 */
#include "core/DialogService.h"
#include "core/ConsoleLog.h"
#include "core/ModalLoops.h"

#include <mutex>

namespace
{
// The file choosers pass no text, so one titled Open is logged as "[Dialog] Open: ".
void logBox (const juce::String& title, const juce::String& text)
{
    logToConsole ("[Dialog] " + title + ": " + text);
}

// Used below the shell when nothing is installed (benchmarks, tools): the box
// goes to the log and gets the answer that changes nothing.
class LoggingDialogService final : public DialogService
{
public:
    // The base class sends notices and askChoice() here, and chooseNewFileToSave() to
    // chooseFileToSave(), so those are logged too without overrides in this class.
    void showMessage (Icon, const juce::String& title, const juce::String& text) override
    {
        logBox (title, text);
    }

    bool askOkCancel (Icon, const juce::String& title, const juce::String& text,
                      const juce::String&, const juce::String&) override
    {
        logBox (title, text);
        return false;
    }

    int askYesNoCancel (Icon, const juce::String& title, const juce::String& text) override
    {
        logBox (title, text);
        // 0 is cancel; 2 would be a "no", which is an answer a caller can act on.
        return 0;
    }

    // The caller's value keeps its proposal, so only the returned false tells that nothing was
    // entered.
    bool askText (const juce::String& title, const juce::String& text, juce::String&) override
    {
        logBox (title, text);
        return false;
    }

    juce::File chooseFileToOpen (const juce::String& title, const juce::File&, const juce::String&) override
    {
        logBox (title, {});
        return {};
    }

    juce::File chooseFileToSave (const juce::String& title, const juce::File&, const juce::String&) override
    {
        logBox (title, {});
        return {};
    }

    juce::File chooseDirectory (const juce::String& title, const juce::File&) override
    {
        logBox (title, {});
        return {};
    }

    // 0 is no button's answer: askFields(), which accepts 1 alone, reports a cancel and leaves its
    // fields as they were.
    int askForm (const juce::String& title, const juce::String& text, std::vector<FormField>&,
                 const std::vector<FormButton>&, Icon) override
    {
        logBox (title, text);
        return 0;
    }
};

// Guards the two pointers below. It is held to read or swap them, not while a box is up, since a
// box may lead to another box or to a change of service.
std::mutex serviceMutex;
std::shared_ptr<DialogService> currentService;
std::shared_ptr<DialogService> defaultService;

// Asked for inside the box's ModalLoopScope: a box a pending quit dismisses is answered
// as dismissed (and logged), without coming up.
std::shared_ptr<DialogService> installedService()
{
    if (isLoopDismissedByQuit())
    {
        // Kept apart from currentService, so the installed service answers again once the quit is
        // refused.
        static const auto dismissedBoxes = std::make_shared<LoggingDialogService>();
        return dismissedBoxes;
    }
    std::lock_guard<std::mutex> lock (serviceMutex);
    // With nothing installed both pointers are null: the first box creates one logging service and
    // both point to it. That equality later tells setDefaultDialogService() that the current
    // service is merely the default.
    if (currentService == nullptr)
    {
        if (defaultService == nullptr)
            defaultService = std::make_shared<LoggingDialogService>();
        currentService = defaultService;
    }
    // The returned copy shares ownership, so a service replaced while its box is up lives until
    // that call returns.
    return currentService;
}

// What getDialogService() hands out: every box of the installed service runs
// inside a ModalLoopScope, so no caller's window is deleted under its box.
class LoopCountingDialogService final : public DialogService
{
public:
    void showMessage (Icon icon, const juce::String& title, const juce::String& text) override
    {
        // The scope comes first here and in the methods below: installedService() asks
        // isLoopDismissedByQuit(), which compares the number of running loops and expects this box
        // to be counted already.
        ModalLoopScope loop;
        installedService()->showMessage (icon, title, text);
    }

    // A notice runs no loop where the service shows it without waiting; one that
    // falls back to a waiting box is counted like any other. One that a pending quit
    // holds back comes up should the operator refuse the quit.
    using DialogService::showNotice;
    void showNotice (Icon icon, const juce::String& title, const juce::String& text) override
    {
        ModalLoopScope loop;
        if (loop.isCancelled())
            return holdForRefusedQuit (title, text, nullptr, [this, icon, title, text] (std::function<void()>) {
                // Goes through the whole method again, so the notice is counted anew and a second
                // quit can keep it back once more. The captured this stays valid because the only
                // instance is the static one in getDialogService().
                showNotice (icon, title, text);
            });
        installedService()->showNotice (icon, title, text);
    }

    void showNotice (const juce::String& title, const juce::String& text, std::function<void()> closed) override
    {
        ModalLoopScope loop;
        if (loop.isCancelled())
            return holdForRefusedQuit (title, text, std::move (closed), [this, title, text] (std::function<void()> whenClosed) {
                // A notice kept back has had its closed run already by tellAfterRefusedQuit(), so
                // whenClosed is empty then and closed does not run twice.
                showNotice (title, text, std::move (whenClosed));
            });
        installedService()->showNotice (title, text, std::move (closed));
    }

    bool askOkCancel (Icon icon, const juce::String& title, const juce::String& text,
                      const juce::String& okText, const juce::String& cancelText) override
    {
        ModalLoopScope loop;
        return installedService()->askOkCancel (icon, title, text, okText, cancelText);
    }

    int askYesNoCancel (Icon icon, const juce::String& title, const juce::String& text) override
    {
        ModalLoopScope loop;
        return installedService()->askYesNoCancel (icon, title, text);
    }

    // Needed although the base class has a version: that one would call this class's
    // showMessage(), and the installed service's own askChoice() would not be reached.
    int askChoice (Icon icon, const juce::String& title, const juce::String& text, const juce::StringArray& buttons) override
    {
        ModalLoopScope loop;
        return installedService()->askChoice (icon, title, text, buttons);
    }

    bool askText (const juce::String& title, const juce::String& text, juce::String& value) override
    {
        ModalLoopScope loop;
        return installedService()->askText (title, text, value);
    }

    juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        ModalLoopScope loop;
        return installedService()->chooseFileToOpen (title, start, patterns);
    }

    juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        ModalLoopScope loop;
        return installedService()->chooseFileToSave (title, start, patterns);
    }

    // Overridden for the same reason as askChoice(): the base version would end in
    // chooseFileToSave() and bypass the installed service's own chooser.
    juce::File chooseNewFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        ModalLoopScope loop;
        return installedService()->chooseNewFileToSave (title, start, patterns);
    }

    juce::File chooseDirectory (const juce::String& title, const juce::File& start) override
    {
        ModalLoopScope loop;
        return installedService()->chooseDirectory (title, start);
    }

    int askForm (const juce::String& title, const juce::String& text, std::vector<FormField>& fields,
                 const std::vector<FormButton>& buttons, Icon icon) override
    {
        ModalLoopScope loop;
        return installedService()->askForm (title, text, fields, buttons, icon);
    }

private:
    // Logged now, as every box a quit keeps back is.
    static void holdForRefusedQuit (const juce::String& title, const juce::String& text, std::function<void()> closed,
                                    std::function<void (std::function<void()>)> tell)
    {
        logBox (title, text);
        // Title and text together identify a notice, so the same pair raised twice during one quit
        // comes up once, even if the icons differ.
        tellAfterRefusedQuit (std::move (tell), std::move (closed), (title + "\n" + text).toStdString());
    }
};
} // namespace

bool DialogService::askFields (Icon icon, const juce::String& title, const juce::String& text,
                               std::vector<Field>& fields, const juce::String& okText, const juce::String& cancelText)
{
    // Entry i of form stands for entry i of fields, so askForm() must keep the number and order of
    // the entries.
    std::vector<FormField> form;
    for (auto& field : fields)
        form.push_back ({ FormField::Kind::text, field.name, field.label, field.value, {}, field.password });
    const std::vector<FormButton> buttons { { okText, 1, FormButton::Key::returnKey },
                                            { cancelText, 0, FormButton::Key::escapeKey } };
    // Only 1 counts as OK; on any other result the caller's fields stay untouched, even if form
    // was edited. On the object from getDialogService() this virtual call lands in the wrapper,
    // which counts the box.
    if (askForm (title, text, form, buttons, icon) != 1)
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].value = form[i].value;
    return true;
}

DialogService& getDialogService()
{
    // Callers may keep the reference across a change of service, because the wrapper looks up the
    // installed one for each box.
    static LoopCountingDialogService service;
    return service;
}

void setDialogService (std::shared_ptr<DialogService> service)
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    // After a null service the next box finds currentService empty and takes the default.
    currentService = std::move (service);
}

void setDefaultDialogService (std::shared_ptr<DialogService> service)
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    // Also true while both are null. A service set with setDialogService() differs from the
    // default and stays in charge; otherwise the next box picks up the new default.
    if (currentService == defaultService)
        currentService = nullptr;
    defaultService = std::move (service);
}

UnattendedBoxes::UnattendedBoxes()
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    // May be null when no box has been asked for yet; restoring null later leaves the choice to
    // the next box.
    previous = currentService;
    currentService = std::make_shared<LoggingDialogService>();
}

UnattendedBoxes::~UnattendedBoxes()
{
    std::lock_guard<std::mutex> lock (serviceMutex);
    // Puts back what was current at construction, whatever was set in between, so nested objects
    // must be destroyed in reverse order.
    currentService = std::move (previous);
}
