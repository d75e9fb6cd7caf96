/*
    The fixture import's tasks with their modal progress windows: ImportOneTask
    imports one online fixture, ImportAllTask the whole online library. run()
    is the worker thread; everything else is the message thread, whose
    runThread() shows the window until the worker ends. After Cancel the
    window waits until the worker reaches its next check between two modes:
    a worker is never stopped by force while it writes the fixture library.
*/
#pragma once

#include "app/JuceHeader.h"
#include "core/ModalLoops.h"
#include "fixtures/FixtureImport.h"

// Hands the worker's progress to the window and its Cancel to the worker.
class ImportTaskBase : public ThreadWithProgressWindow
{
public:
    ImportTaskBase (const String& title, Component* centreAround);

    ImportResult getResult() const { return result.load(); }

    // Shows the progress window until the worker ends; the loop is counted (core/ModalLoops).
    bool runThread()
    {
        ModalLoopScope loop;
        return ThreadWithProgressWindow::runThread();
    }

protected:
    void run() final;
    virtual ImportResult work (ImportProgress& sink) = 0;

private:
    struct Sink final : ImportProgress
    {
        explicit Sink (ImportTaskBase& t) : task (t) {}
        void setProgress (double fraction) override { task.setProgress (fraction); }
        void setStatus (const String& text) override { task.setStatusMessage (text); }
        bool shouldStop() override { return task.threadShouldExit(); }
        ImportTaskBase& task;
    };

    std::atomic<ImportResult> result { ImportResult::failed };
};

class ImportOneTask final : public ImportTaskBase
{
public:
    ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                   Component* centreAround = nullptr);

    const String manufacturerName, fixtureName;
    const int fixtureId;

private:
    ImportResult work (ImportProgress& sink) override;
};

class ImportAllTask final : public ImportTaskBase
{
public:
    explicit ImportAllTask (Component* centreAround = nullptr);

private:
    ImportResult work (ImportProgress& sink) override;
};

// Makes the fixture-proxy factory's import of missing fixtures show ImportOneTask's window.
void registerFixtureImportWindow();
