/*
 * Holds one process-wide link pointer, null until something is installed; nothing here deletes it.
 */
#include "triggers/PendraLink.h"

namespace
{
PendraLink* installedLink = nullptr;
}

void PendraLink::install (PendraLink* link)
{
    installedLink = link;
}

PendraLink* PendraLink::get()
{
    return installedLink;
}
