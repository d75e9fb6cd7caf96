/*
    The fixture import's tasks with their modal progress windows: ImportOneTask
    imports one online fixture, ImportAllTask the whole online library,
    LibraryRequestTask fetches one list for the import window. The work runs
    as an ImportJob on a thread of its own; runThread() shows the window on
    the message thread until the job ends or the user presses Cancel (or a
    quit ends the window). Cancel closes the window at once and ends the page
    the job waits for; the job writes nothing more and is never stopped by
    force while it writes the fixture library.
    Message thread only; the task may be deleted while a cancelled job still runs.
*/
#pragma once

#include "app/JuceHeader.h"
#include "fixtures/ImportJob.h"

class ImportTaskBase : private Timer
{
public:
    ImportTaskBase (const String& title, Component* centreAround);
    ~ImportTaskBase() override;

    // Shows the progress window until the import ends or is cancelled; false when cancelled.
    bool runThread();

    ImportResult getResult() const;

protected:
    // The import to run; it must not refer to the task, which may go before the job ends.
    virtual ImportJob::Work makeWork() const = 0;

private:
    void timerCallback() override;

    std::unique_ptr<AlertWindow> window;
    double progress = 0.0; // shown by the window's bar; copied from the job on the message thread
    std::shared_ptr<ImportJob> job;
    bool cancelledByUser = false;

    JUCE_DECLARE_NON_COPYABLE (ImportTaskBase)
};

class ImportOneTask final : public ImportTaskBase
{
public:
    ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                   Component* centreAround = nullptr);

    const String manufacturerName, fixtureName;
    const int fixtureId;

    // Once run: the box of an import that failed or whose reply did not read; nothing otherwise.
    void showFailure() const;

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
