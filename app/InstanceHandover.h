/*
    Hands the command line of a second launch to the running instance. The
    framework's single-instance lock stops the second launch, but on this
    desktop it delivers nothing to the running one; so the second launch
    leaves its command line in a mailbox folder that only the user can write,
    and the running instance collects it every 250 ms and opens it as a show.
    A second launch can come while the running one is still starting: what
    was posted after the running one was launched, since the machine started,
    waits in the mailbox until it is read, and is never taken for a left-over.

    Message thread (post may be called from the second launch's shut-down).
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

class InstanceHandover final : private Timer
{
public:
    // The running instance, launched at launchedAtTicks (Time::getHighResolutionTicks):
    // drops what was posted before that (left-overs are no new launch), then hands each
    // command line posted since to receive, oldest first.
    InstanceHandover (const File& mailbox, std::function<void (const String&)> receive, int64 launchedAtTicks);
    ~InstanceHandover() override;

    // Where the mailboxes live: "lumetra" in the user's runtime folder (XDG_RUNTIME_DIR,
    // private and emptied at log-out) when the system provides one, else /tmp/lumetra-<user id>.
    static String getMailboxFolder();

    // The program's mailbox: <mailbox folder>/<program name>. A folder of the user's own
    // that only the user may write is made private (mode 0700); one that cannot be made
    // private (another user's, a symlink, writable by others) gives File(), no handover,
    // and its path in refusedFolder.
    static File getMailbox (const String& programName, String* refusedFolder = nullptr);
    static File getMailbox (const String& programName, const String& userFolder, String* refusedFolder = nullptr);

    // The running instance's mailbox; one that cannot be used is reported in the console.
    static File openMailbox (const String& programName);

    // The second launch: leaves its command line in the program's mailbox; what could not
    // be left there is said on stderr, and gives false.
    static bool handOver (const String& programName, const String& commandLine);

    // Leaves one command line in the mailbox; false when it could not be written.
    static bool post (const File& mailbox, const String& commandLine);

    // Takes every command line out of the mailbox, oldest first; those posted
    // before postedSinceTicks, or before the machine last started, are deleted unread.
    static StringArray collect (const File& mailbox, int64 postedSinceTicks = 0);

    // A second launch's command line as the running instance needs it: a
    // relative path is made absolute against the second launch's own folder.
    static String resolveCommandLine (const String& commandLine, const File& workingDirectory);

    // What tells this boot of the machine apart from earlier ones (the kernel's boot id).
    static String getBootId();

    static constexpr int64 maxMessageBytes = 64 * 1024;

private:
    void timerCallback() override;

    File mailbox;
    std::function<void (const String&)> receive;
    int64 launchedAt;
    bool receiving = false;
};
