/*
 * Turns SIGTERM into an ordinary callback from JUCE's Linux event loop. The signal handler writes
 * a byte to a pipe, whose read end the loop watches.
 */
#include "app/TerminateSignal.h"
#include "app/JuceHeader.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::atomic<int> wakeFd { -1 };
struct sigaction previousAction {};

// Async-signal-safe: one write into the pipe, nothing else.
void onSignal (int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const char byte = 1;
    if (const int fd = wakeFd.load(); fd >= 0)
        [[maybe_unused]] auto written = ::write (fd, &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminateSignal::TerminateSignal (std::function<void()> callback)
    : onTerminate (std::move (callback))
{
    int fds[2];
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the read loop below
    // ends once the pipe is empty.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readFd = fds[0];
    wakeFd = fds[1];

    LinuxEventLoop::registerFdCallback (readFd, [this] (int fd) {
        char buffer[16];
        bool received = false;
        while (::read (fd, buffer, sizeof (buffer)) > 0)
            received = true;
        if (received && onTerminate)
            onTerminate();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousAction);
}

TerminateSignal::~TerminateSignal()
{
    if (readFd < 0)
        return;
    // The handler goes first, so later signals do not write to a closing pipe.
    sigaction (SIGTERM, &previousAction, nullptr);
    LinuxEventLoop::unregisterFdCallback (readFd);
    ::close (wakeFd.exchange (-1));
    ::close (readFd);
}
