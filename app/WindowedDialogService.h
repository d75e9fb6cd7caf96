/*
    The dialog service that shows JUCE alert windows and file choosers. The
    application installs it as the default at start-up; message thread only.
*/
#pragma once

#include "core/DialogService.h"

std::shared_ptr<DialogService> createWindowedDialogService();
