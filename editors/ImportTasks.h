/*
    The fixture import's tasks with their modal progress windows: ImportOneTask
    imports one online fixture, ImportAllTask the whole online library,
    LibraryRequestTask fetches one list for the import window. The work runs
    as an ImportJob on a thread of its own; runThread() shows the window on
    the message thread until the job ends or the user presses Cancel (or a
    quit ends the window). Cancel closes the window at once and ends the page
    the job waits for; the job rolls back what it wrote and is never stopped
    by force while it writes the fixture library. Once the job has begun to
    commit, Cancel can no longer stop it: the window says so and stays until
    the job has ended, and the task tells what happened.
    Message thread only; after a quit the task may be deleted while its job still runs.
*/
#pragma once

#include "app/JuceHeader.h"
#include "fixtures/ImportJob.h"

class ImportTaskBase : private Timer
{
public:
    // subject: what the boxes name as imported.
    ImportTaskBase (const String& title, const String& subject, Component* centreAround);
    ~ImportTaskBase() override;

    // Shows the progress window until the import ends or is cancelled; false when cancelled.
    // Returns once the job's thread has ended (unless a quit ended the window first).
    bool runThread();

    ImportResult getResult() const;
    // True when Cancel was pressed once the import had begun to commit: it ran to its end.
    bool wasCancelTooLate() const;

    // Once run: the box of an import that failed (downloadFailure: also one whose download broke
    // off), whose reply did not read or that the library refused, or that Cancel came too late
    // to stop; nothing otherwise.
    void showOutcome (bool downloadFailure) const;

protected:
    // The import to run; it must not refer to the task, which may go before the job ends.
    virtual ImportJob::Work makeWork() const = 0;

private:
    void timerCallback() override;

    const String subject;
    std::unique_ptr<AlertWindow> window;
    double progress = 0.0; // shown by the window's bar; copied from the job on the message thread
    std::shared_ptr<ImportJob> job;
    bool cancelledByUser = false, cancelTooLate = false;

    JUCE_DECLARE_NON_COPYABLE (ImportTaskBase)
};

class ImportOneTask final : public ImportTaskBase
{
public:
    ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                   Component* centreAround = nullptr);

    const String manufacturerName, fixtureName;
    const int fixtureId;

private:
    ImportJob::Work makeWork() const override;
};

class ImportAllTask final : public ImportTaskBase
{
public:
    explicit ImportAllTask (Component* centreAround = nullptr);

private:
    ImportJob::Work makeWork() const override;
};

// One request to the online library (a list for the import window) behind a waiting window.
class LibraryRequestTask final : public ImportTaskBase
{
public:
    // request may outlive the task: it owns what it refers to.
    explicit LibraryRequestTask (std::function<void()> request, Component* centreAround = nullptr);

    // Runs request behind the window; false (reply untouched) when it was cancelled.
    template <typename Reply>
    static bool fetch (std::function<Reply()> request, Reply& reply, Component* centreAround)
    {
        auto answer = std::make_shared<Reply>();
        LibraryRequestTask task ([request, answer] { *answer = request(); }, centreAround);
        if (! task.runThread())
            return false;
        reply = std::move (*answer);
        return true;
    }

private:
    ImportJob::Work makeWork() const override;

    const std::function<void()> request;
};

// Makes the fixture-proxy factory's import of missing fixtures show ImportOneTask's and LibraryRequestTask's windows.
void registerFixtureImportWindow();
