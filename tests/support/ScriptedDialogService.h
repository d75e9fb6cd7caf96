/*
    The dialog service for tests: records every box (kind, title, text) and
    answers from a queue; when the queue is empty it gives the default answer
    (cancel / no / false / no file). Never blocks.
*/
#pragma once

#include "core/DialogService.h"
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class ScriptedDialogService final : public DialogService
{
public:
    struct Box
    {
        juce::String kind, title, text;
        juce::StringArray buttons; // askForm and askFields: the buttons' texts
        Icon icon = Icon::none;    // askForm and askFields
        juce::String proposal;     // askText: the name it proposed
        int othersUp = 0;          // boxes up when this one was asked for: answered or held notices not yet closed
    };

    struct Answer
    {
        int choice = 0;        // 1 yes/ok, 2 no, 0 cancel; askChoice: the button's number from 1
        juce::String text;     // for askText
        juce::File file;       // for the file choosers
        juce::StringArray fields; // for askFields and askForm: the answers in field order (a combo box: the item's text)
    };

    void answer (int choice) { push (choice, {}, {}, {}); }
    void answerText (const juce::String& t) { push (1, t, {}, {}); }
    void answerFile (const juce::File& f) { push (1, {}, f, {}); }
    void answerFields (const juce::StringArray& values) { push (1, {}, {}, values); }
    // askForm: the pressed button's result and the fields' answers; fields not given keep their starting value.
    void answerForm (int result, const juce::StringArray& values = {}) { push (result, {}, {}, values); }

    // The fields of the last askFields or askForm box as they were shown (name, label, initial text).
    std::vector<Field> lastFields() const { std::lock_guard<std::mutex> l (lock); return fieldsShown; }

    std::vector<Box> boxes() const { std::lock_guard<std::mutex> l (lock); return shown; }
    size_t count() const { std::lock_guard<std::mutex> l (lock); return shown.size(); }
    void clear() { std::lock_guard<std::mutex> l (lock); shown.clear(); answers.clear(); }

    // Runs while each box is "up", before it is answered (e.g. the message
    // loop, as a real modal box runs it). Set from the test's thread only.
    std::function<void()> whileShown;

    void showMessage (Icon, const juce::String& title, const juce::String& text) override
    {
        next ("message", title, text);
    }

    // A box that does not wait: recorded as "notice", never answered; with holdNotices it stays
    // "up" until closeNotices().
    using DialogService::showNotice;
    void showNotice (Icon icon, const juce::String& title, const juce::String& text) override
    {
        next ("notice", title, text, {}, icon);
        std::lock_guard<std::mutex> l (lock);
        heldNotices += holdNotices ? 1 : 0;
    }

    // The same; with holdNotices it stays "up" until closeNotices().
    void showNotice (const juce::String& title, const juce::String& text, std::function<void()> closed) override
    {
        next ("notice", title, text);
        if (holdNotices)
        {
            std::lock_guard<std::mutex> l (lock);
            if (closed)
                openNotices.push_back (std::move (closed));
            ++heldNotices;
        }
        else if (closed)
        {
            closed();
        }
    }

    bool holdNotices = false;
    void closeNotices()
    {
        std::vector<std::function<void()>> closing;
        {
            std::lock_guard<std::mutex> l (lock);
            closing = std::move (openNotices);
            openNotices.clear();
            heldNotices = 0;
        }
        for (auto& closed : closing)
            closed();
    }

    bool askOkCancel (Icon, const juce::String& title, const juce::String& text,
                      const juce::String&, const juce::String&) override
    {
        return next ("okCancel", title, text).choice == 1;
    }

    int askYesNoCancel (Icon, const juce::String& title, const juce::String& text) override
    {
        return next ("yesNoCancel", title, text).choice;
    }

    int askChoice (Icon, const juce::String& title, const juce::String& text, const juce::StringArray&) override
    {
        return next ("choice", title, text).choice;
    }

    bool askText (const juce::String& title, const juce::String& text, juce::String& value) override
    {
        auto a = next ("text", title, text, {}, Icon::none, value);
        if (a.choice != 1)
            return false;
        value = a.text;
        return true;
    }

    juce::File chooseFileToOpen (const juce::String& title, const juce::File&, const juce::String&) override
    {
        return next ("open", title, {}).file;
    }

    juce::File chooseFileToSave (const juce::String& title, const juce::File&, const juce::String&) override
    {
        return next ("save", title, {}).file;
    }

    juce::File chooseDirectory (const juce::String& title, const juce::File&) override
    {
        return next ("directory", title, {}).file;
    }

    int askForm (const juce::String& title, const juce::String& text, std::vector<FormField>& fields,
                 const std::vector<FormButton>& buttons, Icon icon) override
    {
        juce::StringArray buttonTexts;
        for (auto& b : buttons)
            buttonTexts.add (b.text);
        {
            std::lock_guard<std::mutex> l (lock);
            formsShown.push_back (fields);
            fieldsShown.clear();
            for (auto& field : fields)
                fieldsShown.push_back ({ field.name, field.label, field.value, field.password });
        }
        auto a = next ("form", title, text, buttonTexts, icon);
        for (int i = 0; i < a.fields.size() && i < (int) fields.size(); ++i)
            fields[(size_t) i].value = a.fields[i];
        return a.choice;
    }

    // The fields of every form as they were when shown.
    std::vector<std::vector<FormField>> formsShown;

private:
    void push (int choice, const juce::String& t, const juce::File& f, const juce::StringArray& values)
    {
        Answer a;
        a.choice = choice;
        a.text = t;
        a.file = f;
        a.fields = values;
        std::lock_guard<std::mutex> l (lock);
        answers.push_back (a);
    }

    Answer next (const juce::String& kind, const juce::String& title, const juce::String& text,
                 const juce::StringArray& buttons = {}, Icon icon = Icon::none, const juce::String& proposal = {})
    {
        int othersUp = 0;
        {
            std::lock_guard<std::mutex> l (lock);
            othersUp = boxesUp + heldNotices;
            ++boxesUp;
        }
        if (whileShown)
            whileShown();
        std::lock_guard<std::mutex> l (lock);
        --boxesUp;
        shown.push_back ({ kind, title, text, buttons, icon, proposal, othersUp });
        if (answers.empty())
            return {};
        auto a = answers.front();
        answers.pop_front();
        return a;
    }

    mutable std::mutex lock;
    std::vector<Box> shown;
    std::deque<Answer> answers;
    std::vector<Field> fieldsShown;
    std::vector<std::function<void()>> openNotices;
    int boxesUp = 0;     // boxes being answered (a box asked for while another's loop runs)
    int heldNotices = 0; // held notices not yet closed
};

// Installs a scripted service for one test and restores the windowed one after.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs() : service (std::make_shared<ScriptedDialogService>()) { setDialogService (service); }
    ~ScopedScriptedDialogs() { setDialogService (nullptr); }
    ScriptedDialogService& operator*() { return *service; }
    ScriptedDialogService* operator->() { return service.get(); }
    // Installs this service again after a test showed the program's own boxes.
    void reinstall() { setDialogService (service); }

private:
    std::shared_ptr<ScriptedDialogService> service;
};
