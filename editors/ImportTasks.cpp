#include "editors/ImportTasks.h"

#include "core/DialogService.h"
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

void ImportOneTask::showFailure() const
{
    // A download that broke off or a reply that did not read is never a silent success.
    const auto result = getResult();
    if (result != ImportResult::failed && result != ImportResult::refused)
        return;
    const auto why = result == ImportResult::refused
                         ? TRANS ("Importing $1 failed: the reply of the online fixture library could not be read. "
                                  "Nothing of the fixture was imported.")
                         : TRANS ("Importing $1 failed: the online fixture library could not be read completely. "
                                  "Please check your internet connection and import the fixture again.");
    getDialogService().showMessage (DialogService::Icon::warning, TRANS ("Error"),
                                    why.replace ("$1", manufacturerName + " : " + fixtureName));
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
        task.runThread();
        // A failed download is told by the factory's own box once all are done.
        const auto result = task.getResult();
        if (result == ImportResult::refused)
            task.showFailure();
        return result;
    });
    setLibraryRequestRunner ([] (std::function<void()> request) {
        LibraryRequestTask task (std::move (request));
        return task.runThread();
    });
}
