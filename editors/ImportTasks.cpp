#include "editors/ImportTasks.h"

#include "core/ModalLoops.h"
#include "fixtures/MissingFixtureImport.h"

ImportTaskBase::ImportTaskBase (const String& title, Component* centreAround)
{
    window.reset (LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, {}, TRANS ("Cancel"), {}, {},
                                                                          MessageBoxIconType::NoIcon, 1, centreAround));
    // Only the button cancels.
    window->setEscapeKeyCancels (false);
    window->addProgressBarComponent (progress);
}

ImportTaskBase::~ImportTaskBase()
{
    stopTimer();
}

bool ImportTaskBase::runThread()
{
    ModalLoopScope loop;
    job = ImportJob::start (makeWork());
    window->enterModalState();
    startTimer (100);
    // The Cancel button or a quit ends the window's modal state; nothing here waits for the job's thread.
    while (! job->hasEnded() && window->isCurrentlyModal (false) && ! loop.isCancelled())
        MessageManager::getInstance()->runDispatchLoopUntil (5);
    stopTimer();

    cancelledByUser = ! job->hasEnded();
    if (cancelledByUser)
        job->cancel();
    window->exitModalState (0);
    window->setVisible (false);
    return ! cancelledByUser;
}

ImportResult ImportTaskBase::getResult() const
{
    if (cancelledByUser)
        return ImportResult::cancelled;
    return job != nullptr ? job->getResult() : ImportResult::failed;
}

void ImportTaskBase::timerCallback()
{
    progress = job->getProgress();
    window->setMessage (job->getStatus());
}

ImportOneTask::ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                              Component* centreAround)
    : ImportTaskBase (TRANS ("Importing fixture..."), centreAround),
      manufacturerName (manufacturer), fixtureName (fixture), fixtureId (onlineFixtureId)
{
}

ImportJob::Work ImportOneTask::makeWork() const
{
    return [manufacturer = manufacturerName, fixture = fixtureName, id = fixtureId] (WorkerConnection& connection,
                                                                                      ImportProgress& sink) {
        return importOneFixture (connection, manufacturer, fixture, id, sink);
    };
}

ImportAllTask::ImportAllTask (Component* centreAround)
    : ImportTaskBase (TRANS ("Importing the complete online fixture library..."), centreAround)
{
}

ImportJob::Work ImportAllTask::makeWork() const
{
    return [] (WorkerConnection& connection, ImportProgress& sink) { return importAllFixtures (connection, sink); };
}

LibraryRequestTask::LibraryRequestTask (std::function<void()> toRun, Component* centreAround)
    : ImportTaskBase (TRANS ("Contacting the online fixture library..."), centreAround), request (std::move (toRun))
{
}

ImportJob::Work LibraryRequestTask::makeWork() const
{
    return [request = request] (WorkerConnection&, ImportProgress& sink) {
        sink.setProgress (-1.0); // the bar shows that it waits, with no share done
        request();
        return ImportResult::finished;
    };
}

void registerFixtureImportWindow()
{
    setFixtureImportRunner ([] (const String& manufacturer, const String& fixture, int fixtureId) {
        ImportOneTask task (manufacturer, fixture, fixtureId);
        return task.runThread();
    });
    setLibraryRequestRunner ([] (std::function<void()> request) {
        LibraryRequestTask task (std::move (request));
        return task.runThread();
    });
}
