/*
 * Starts the program: hands the command line on and returns the result.
 */
#include "app/Application.h"

bool isPlayerBuild() { return false; }

int main (int argc, char* argv[])
{
    return runLumetraApp (argc, argv);
}
