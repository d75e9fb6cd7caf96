#include "editors/ImportTasks.h"

#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "fixtures/MissingFixtureImport.h"

ImportTaskBase::ImportTaskBase (const String& title, const String& importSubject, Component* centreAround)
    : subject (importSubject)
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
    // The Cancel button or a quit ends the window's modal state; nothing here waits for a page.
    while (! job->hasEnded() && window->isCurrentlyModal (false) && ! loop.isCancelled())
        MessageManager::getInstance()->runDispatchLoopUntil (5);
    stopTimer();

    if (! window->isCurrentlyModal (false) || loop.isCancelled())
    {
        // Honoured until the import has begun to commit; from then on it is waited for and told.
        cancelledByUser = job->cancel();
        cancelTooLate = ! cancelledByUser;
        if (cancelTooLate && ! loop.isCancelled())
        {
            window->setMessage (TRANS ("The fixture library is being written: the import can no longer be cancelled."));
            for (auto* child : window->getChildren())
                if (auto* cancel = dynamic_cast<Button*> (child))
                    cancel->setEnabled (false);
            window->enterModalState();
        }
        else
        {
            window->setVisible (false);
        }
        // A cancelled job rolls back at its next check, at once: what comes next (another import,
        // the show's patch) sees the library as the job left it.
        while (! job->hasEnded() && ! loop.isCancelled())
            MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    window->exitModalState (0);
    window->setVisible (false);
    return ! cancelledByUser;
}

ImportResult ImportTaskBase::getResult() const
{
    if (cancelledByUser || job == nullptr || ! job->hasEnded())
        return ImportResult::cancelled;
    return job->getResult();
}

bool ImportTaskBase::wasCancelTooLate() const
{
    return cancelTooLate;
}

void ImportTaskBase::timerCallback()
{
    progress = job->getProgress();
    window->setMessage (job->getStatus());
}

ImportOneTask::ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                              Component* centreAround)
    : ImportTaskBase (TRANS ("Importing fixture..."), manufacturer + " : " + fixture, centreAround),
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

void ImportTaskBase::showOutcome (bool downloadFailure) const
{
    const auto result = getResult();
    if (result == ImportResult::finished)
    {
        // The operator pressed Cancel and the fixture came all the same: say so.
        if (wasCancelTooLate())
            getDialogService().showMessage (DialogService::Icon::info, window->getName(),
                                            TRANS ("Importing $1 could no longer be cancelled: it was already being "
                                                   "stored, and has been imported.")
                                                .replace ("$1", subject));
        return;
    }
    // A download that broke off, a reply that did not read or a part the library refused is never a silent success.
    juce::String why;
    if (result == ImportResult::refused)
        why = TRANS ("Importing $1 failed: the reply of the online fixture library could not be read. "
                     "Nothing of the fixture was imported.");
    else if (result == ImportResult::notStored)
        why = TRANS ("Importing $1 failed: the fixture library refused a part of its definition. "
                     "Nothing of it was imported.");
    else if (result == ImportResult::failed && downloadFailure)
        why = TRANS ("Importing $1 failed: the online fixture library could not be read completely. "
                     "Please check your internet connection and import the fixture again.");
    if (why.isNotEmpty())
        getDialogService().showMessage (DialogService::Icon::warning, TRANS ("Error"), why.replace ("$1", subject));
}

ImportAllTask::ImportAllTask (Component* centreAround)
    : ImportTaskBase (TRANS ("Importing the complete online fixture library..."),
                      TRANS ("the complete online fixture library"), centreAround)
{
}

ImportJob::Work ImportAllTask::makeWork() const
{
    return [] (WorkerConnection& connection, ImportProgress& sink) { return importAllFixtures (connection, sink); };
}

LibraryRequestTask::LibraryRequestTask (std::function<void()> toRun, Component* centreAround)
    : ImportTaskBase (TRANS ("Contacting the online fixture library..."), {}, centreAround), request (std::move (toRun))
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
        task.showOutcome (false);
        return task.getResult();
    });
    setLibraryRequestRunner ([] (std::function<void()> request) {
        LibraryRequestTask task (std::move (request));
        return task.runThread();
    });
}
