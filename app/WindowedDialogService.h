/*
    The dialog service that shows JUCE alert windows and file choosers. The
    application installs it as the default at start-up; message thread only.
    Its boxes come up one at a time: a notice asked while another of its boxes
    is up waits in a queue, in the order asked, and a box that waits comes up
    once the notice in front of it is closed. A quit (cancelModalLoops) takes
    the notice in front and the queue off the screen; they come back should
    the operator refuse the quit.
*/
#pragma once

#include "core/DialogService.h"

std::shared_ptr<DialogService> createWindowedDialogService();
