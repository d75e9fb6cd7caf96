#include "editors/ImportTasks.h"
#include "fixtures/MissingFixtureImport.h"

namespace
{
// Never force: the window waits for the worker's next check.
constexpr int waitForWorkerMs = -1;
} // namespace

ImportTaskBase::ImportTaskBase (const String& title, Component* centreAround)
    : ThreadWithProgressWindow (title, true, true, waitForWorkerMs, TRANS ("Cancel"), centreAround)
{
}

void ImportTaskBase::run()
{
    Sink sink (*this);
    result = work (sink);
}

ImportOneTask::ImportOneTask (const String& manufacturer, const String& fixture, int onlineFixtureId,
                              Component* centreAround)
    : ImportTaskBase (TRANS ("Importing fixture..."), centreAround),
      manufacturerName (manufacturer), fixtureName (fixture), fixtureId (onlineFixtureId)
{
}

ImportResult ImportOneTask::work (ImportProgress& sink)
{
    return importOneFixture (manufacturerName, fixtureName, fixtureId, sink);
}

ImportAllTask::ImportAllTask (Component* centreAround)
    : ImportTaskBase (TRANS ("Importing the complete online fixture library..."), centreAround)
{
}

ImportResult ImportAllTask::work (ImportProgress& sink)
{
    return importAllFixtures (sink);
}

void registerFixtureImportWindow()
{
    setFixtureImportRunner ([] (const String& manufacturer, const String& fixture, int fixtureId) {
        ImportOneTask task (manufacturer, fixture, fixtureId);
        task.runThread();
    });
}
