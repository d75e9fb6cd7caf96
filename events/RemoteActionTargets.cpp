/*
 * Defines the shared target entries, which start null so an unregistered target reads as absent.
 */
#include "events/RemoteActionTargets.h"

CommandLineTarget* RemoteActionTargets::commandLine = nullptr;
MainWindowTarget* RemoteActionTargets::mainWindow = nullptr;
ShowControlTarget* RemoteActionTargets::showControl = nullptr;
DirectControlTarget* RemoteActionTargets::directControl = nullptr;
