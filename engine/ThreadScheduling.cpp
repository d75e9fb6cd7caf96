/*
 * Changes the scheduling of the calling thread through POSIX and Linux calls. Raising tries two
 * real-time policies and falls back to the nice value; lowering only switches the policy back.
 */
#include "engine/ThreadScheduling.h"

#include <algorithm>
#include <cerrno>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Above ordinary work, below the system's own real-time threads.
constexpr int realtimePriority = 40;
} // namespace

juce::String raiseCallingThreadPriority()
{
    for (const int policy : { SCHED_FIFO, SCHED_RR })
    {
        sched_param param {};
        param.sched_priority = std::clamp (realtimePriority, sched_get_priority_min (policy),
                                           sched_get_priority_max (policy));
        if (pthread_setschedparam (pthread_self(), policy, &param) == 0)
            return TRANS ("real-time ($1, priority $2)")
                .replace ("$1", policy == SCHED_FIFO ? "SCHED_FIFO" : "SCHED_RR")
                .replace ("$2", juce::String (param.sched_priority));
    }

    // Linux keeps a nice value per thread, so the kernel's thread id goes where a process id is
    // expected.
    const auto thread = (id_t) syscall (SYS_gettid);
    // -1 is also a valid nice value; errno, cleared first, tells it from an error.
    errno = 0;
    int nice = getpriority (PRIO_PROCESS, thread);
    if (nice == -1 && errno != 0)
        nice = 0;
    // Starts at the strongest value, so the first one accepted is the best allowed.
    for (int wanted = -20; wanted < nice; ++wanted)
        if (setpriority (PRIO_PROCESS, thread, wanted) == 0)
        {
            nice = wanted;
            break;
        }
    return TRANS ("normal, real-time refused (nice $1)").replace ("$1", juce::String (nice));
}

void lowerCallingThreadPriority()
{
    // The zeroed priority is the one SCHED_OTHER requires.
    sched_param param {};
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &param);
}
