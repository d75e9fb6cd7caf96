/*
 * Writes a text report when a fatal signal arrives, then raises the signal again with its default
 * action so the process still ends by it. The set-up calls copy their strings into fixed arrays,
 * which the handler reads when it runs.
 */
#include "app/CrashReporter.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Filled before the handler is installed: the handler itself may not allocate.
char appName[128] = "Lumetra";
// While this is empty, reports go to /tmp.
char reportFolder[1024] = "";
unsigned reportFlags = 0;
const int fatalSignals[] = { SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS };

void writeText (int fd, const char* text)
{
    if (text != nullptr)
        (void) ::write (fd, text, std::strlen (text));
}

// Digits are produced last first and then reversed: -205 is collected as 5, 0, 2, - and written as
// -205. The do loop runs at least once, so 0 gives one digit.
void writeNumber (int fd, long value)
{
    char digits[32];
    int n = 0;
    bool negative = value < 0;
    unsigned long v = negative ? (unsigned long) (-value) : (unsigned long) value;
    do { digits[n++] = (char) ('0' + v % 10); v /= 10; } while (v != 0 && n < 30);
    if (negative)
        digits[n++] = '-';
    char out[32];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    (void) ::write (fd, out, (size_t) n);
}

void onFatalSignal (int sig)
{
    char path[1200];
    std::snprintf (path, sizeof (path), "%s/crash-%ld-%d.txt",
                   reportFolder[0] != 0 ? reportFolder : "/tmp", (long) std::time (nullptr), (int) getpid());

    // Mode 0600 lets only the user running the program read the report.
    int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0)
    {
        writeText (fd, "Program: ");  writeText (fd, appName);
        writeText (fd, "\nVersion: "); writeText (fd, LUMETRA_VERSION);
        writeText (fd, "\nSignal: ");  writeNumber (fd, sig);
        writeText (fd, " (");          writeText (fd, strsignal (sig));
        writeText (fd, ")\nBacktrace:\n");
        void* frames[64];
        int count = backtrace (frames, 64);
        backtrace_symbols_fd (frames, count, fd);
        ::close (fd);
    }

    // Let the default action end the process (and leave a core where enabled).
    std::signal (sig, SIG_DFL);
    ::raise (sig);
}
} // namespace

void BT_SetAppName (const char* name)
{
    // A name over 127 characters is cut and still terminated; null gives an empty name.
    std::snprintf (appName, sizeof (appName), "%s", name != nullptr ? name : "");
}

void BT_SetFlags (unsigned flags)
{
    reportFlags = flags;
}

void BT_SetReportFolder (const char* folder)
{
    std::snprintf (reportFolder, sizeof (reportFolder), "%s", folder != nullptr ? folder : "");
}

void BT_InstallSehFilter()
{
    // Pull in the unwinder now: backtrace() may allocate on its first call.
    void* warmUp[1];
    (void) backtrace (warmUp, 1);

    for (int sig : fatalSignals)
    {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset (&action.sa_mask);
        // Restores the default action as the handler is entered, so the same signal raised again
        // while the report is written does not start the handler anew.
        action.sa_flags = SA_RESETHAND;
        sigaction (sig, &action, nullptr);
    }
}
