// Writes the show schema's create script (with the default rows of a new show)
// to the file named on the command line; the build makes the demo show from it.
#include "database/ShowSchema.h"

bool isPlayerBuild() { return false; }

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    return juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]))
                   .replaceWithText (ShowSchema::createScript())
               ? 0
               : 1;
}
