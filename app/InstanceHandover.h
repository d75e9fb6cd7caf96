/*
    Hands the command line of a second launch to the running instance. The
    framework's single-instance lock stops the second launch, but on this
    desktop it delivers nothing to the running one; so the second launch
    leaves its command line in a mailbox folder that only the user can write,
    and the running instance collects it every 250 ms and opens it as a show.
    A second launch can come while the running one is still starting: what
    was posted after the running one was launched, since the machine started,
    waits in the mailbox until it is read, and is never taken for a left-over.

    The lock ignores the environment, so the mailbox is found from the user
    alone; the running instance holds its mailbox by the descriptor it checked,
    locked, so that a second launch can tell whether its message will be read.

    Message thread (post may be called from the second launch's shut-down).
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

class InstanceHandover final : private Timer
{
public:
    // A mailbox folder, held by the descriptor through which it was checked: renamed or
    // replaced while held, it is still the folder read and written, never the new one.
    class Mailbox
    {
    public:
        Mailbox() = default;
        Mailbox (Mailbox&& other) noexcept;
        Mailbox& operator= (Mailbox&& other) noexcept;
        ~Mailbox();

        bool isOpen() const { return fd >= 0; }

    private:
        friend class InstanceHandover;
        explicit Mailbox (int descriptor) : fd (descriptor) {}
        int fd = -1;
    };

    // The running instance, launched at launchedAtTicks (Time::getHighResolutionTicks):
    // drops what was posted before that (left-overs are no new launch), then hands each
    // command line posted since to receive, oldest first.
    InstanceHandover (Mailbox mailbox, std::function<void (const String&)> receive, int64 launchedAtTicks);
    ~InstanceHandover() override;

    // Where the mailboxes live: /tmp/lumetra-<user id>, whatever the environment, so that
    // a launch from a shell without the desktop's variables meets the running instance.
    static String getMailboxFolder();

    // The program's mailbox: <mailbox folder>/<program name>. A folder of the user's own
    // that only the user may write is made private (mode 0700); one that cannot be made
    // private (another user's, a symlink, writable by others) gives no mailbox, no handover,
    // and its path in refusedFolder.
    static Mailbox getMailbox (const String& programName, const String& mailboxFolder = getMailboxFolder(),
                               String* refusedFolder = nullptr);

    // The running instance's mailbox, marked as read for as long as it is held; one that
    // cannot be used is reported in the console.
    static Mailbox openMailbox (const String& programName, const String& mailboxFolder = getMailboxFolder());

    // Whether a running instance holds this mailbox as its own (openMailbox).
    static bool isRead (const Mailbox& mailbox);

    // The second launch: leaves its command line in the program's mailbox once a running
    // instance reads it (one still starting gets readerWaitMs to open its mailbox); what
    // could not be left there, or would not be read, is said on stderr, and gives false.
    static bool handOver (const String& programName, const String& commandLine,
                          const String& mailboxFolder = getMailboxFolder(), int readerWaitMs = 3000);

    // Leaves one command line in the mailbox; false when it could not be written.
    static bool post (const Mailbox& mailbox, const String& commandLine);

    // Takes every command line out of the mailbox, oldest first; those posted
    // before postedSinceTicks, or before the machine last started, are deleted unread.
    static StringArray collect (const Mailbox& mailbox, int64 postedSinceTicks = 0);

    // A second launch's command line as the running instance needs it: a
    // relative path is made absolute against the second launch's own folder.
    static String resolveCommandLine (const String& commandLine, const File& workingDirectory);

    // What tells this boot of the machine apart from earlier ones (the kernel's boot id).
    static String getBootId();

    static constexpr int64 maxMessageBytes = 64 * 1024;

private:
    void timerCallback() override;

    Mailbox mailbox;
    std::function<void (const String&)> receive;
    int64 launchedAt;
    bool receiving = false;
};
