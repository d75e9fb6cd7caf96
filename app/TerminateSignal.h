/*
    A desktop session ends its programs with SIGTERM (at log-out or shut-down).
    Without a handler the process dies at once, with no quit sequence, no
    saved settings and a failure status; with this one the signal only wakes
    the message thread through a pipe, and the program quits there as from
    its own menu. One instance at a time; made and deleted on the message
    thread.
*/
#pragma once

#include <functional>

class TerminateSignal
{
public:
    // onTerminate runs on the message thread once per signal received.
    explicit TerminateSignal (std::function<void()> onTerminate);
    ~TerminateSignal();

private:
    std::function<void()> onTerminate;
    int readFd = -1;

    TerminateSignal (const TerminateSignal&) = delete;
    TerminateSignal& operator= (const TerminateSignal&) = delete;
};
