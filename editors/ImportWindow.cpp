#include "editors/ImportWindow.h"
#include "core/ConsoleLog.h"

void runFixtureImport (Component*)
{
    logToConsole ("[Fixtures] The import from the online fixture library is not available yet");
}
