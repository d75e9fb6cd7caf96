/*
 * Entry point that runs the shared application as the player build.
 */
#include "app/Application.h"

bool isPlayerBuild() { return true; }

int main (int argc, char* argv[])
{
    return runLumetraApp (argc, argv);
}
