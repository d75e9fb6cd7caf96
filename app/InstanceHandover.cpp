#include "app/InstanceHandover.h"
#include "app/AppMenus.h"
#include "core/ConsoleLog.h"
#include "core/OutsideText.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// A folder of the user's own that nobody else may write, opened in parent (a descriptor,
// or AT_FDCWD for an absolute path): anything found in it came from this user. One that
// only the user could write anyway is closed to the others' reading as well. -1 when refused.
int openPrivateFolder (int parent, const String& name)
{
    (void) ::mkdirat (parent, name.toRawUTF8(), 0700);
    // Never through a symlink: whoever made the link would choose where the messages go.
    const int fd = ::openat (parent, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat (fd, &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 022) == 0
        && ((info.st_mode & 077) == 0 || ::fchmod (fd, 0700) == 0))
        return fd;
    ::close (fd);
    return -1;
}

String getMailboxPath (const String& programName, const String& mailboxFolder)
{
    return mailboxFolder + "/" + File::createLegalFileName (programName);
}

// The running instance's mark on its mailbox: a read lock of the open file, not of the
// process, so it goes with the descriptor, and a second launch can test it without taking it.
bool markRead (int fd)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl (fd, F_OFD_SETLK, &lock) == 0;
}

// The names as they are on disk: whoever can write the folder chose them.
std::vector<std::string> listMessages (int folder)
{
    std::vector<std::string> names;
    // The listing gets a descriptor of its own, which closedir closes.
    const int fd = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir (fd);
    if (dir == nullptr)
    {
        ::close (fd);
        return names;
    }
    while (const auto* entry = ::readdir (dir))
        if (const std::string name (entry->d_name); name.ends_with (".cmd"))
            names.push_back (name);
    ::closedir (dir);
    std::sort (names.begin(), names.end());
    return names;
}

// A message file's whole text: a regular file of at most maxMessageBytes, else nothing.
std::optional<String> readMessage (int folder, const std::string& name)
{
    // Non-blocking, so a pipe under a message's name cannot hold the message thread.
    const int fd = ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<String> text;
    struct stat info {};
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= InstanceHandover::maxMessageBytes)
    {
        std::vector<char> bytes ((size_t) info.st_size);
        size_t got = 0;
        while (got < bytes.size())
        {
            const auto n = ::read (fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += (size_t) n;
        }
        if (got == bytes.size())
            text = textFromOutsideData (bytes.data(), got);
    }
    ::close (fd);
    return text;
}

bool writeAll (int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const auto n = ::write (fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

String describeRefusedFolder (const String& folder)
{
    return TRANS ("The folder $1 cannot be made private to this user: a show launched while Lumetra runs is not handed over to it")
        .replace ("$1", folder);
}
} // namespace

InstanceHandover::Mailbox::Mailbox (Mailbox&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

InstanceHandover::Mailbox& InstanceHandover::Mailbox::operator= (Mailbox&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
    }
    return *this;
}

InstanceHandover::Mailbox::~Mailbox()
{
    if (fd >= 0)
        ::close (fd);
}

InstanceHandover::InstanceHandover (Mailbox folder, std::function<void (const String&)> receiver, int64 launchedAtTicks)
    : mailbox (std::move (folder)), receive (std::move (receiver)), launchedAt (launchedAtTicks)
{
    if (! mailbox.isOpen())
        return;
    startTimer (250);
}

InstanceHandover::~InstanceHandover()
{
    stopTimer();
}

String InstanceHandover::getMailboxFolder()
{
    // Not the runtime folder: a launch from su, cron or a kiosk script has none, or another one.
    return "/tmp/lumetra-" + String ((int) ::getuid());
}

InstanceHandover::Mailbox InstanceHandover::getMailbox (const String& programName, const String& mailboxFolder,
                                                        String* refusedFolder)
{
    const auto refuse = [&] (const String& path) {
        if (refusedFolder != nullptr)
            *refusedFolder = path;
        return Mailbox();
    };
    if (! File::isAbsolutePath (mailboxFolder))
        return refuse (mailboxFolder);
    const int base = openPrivateFolder (AT_FDCWD, mailboxFolder);
    if (base < 0)
        return refuse (mailboxFolder);
    const int fd = openPrivateFolder (base, File::createLegalFileName (programName));
    ::close (base);
    if (fd < 0)
        return refuse (getMailboxPath (programName, mailboxFolder));
    return Mailbox (fd);
}

InstanceHandover::Mailbox InstanceHandover::openMailbox (const String& programName, const String& mailboxFolder)
{
    String refused;
    auto mailbox = getMailbox (programName, mailboxFolder, &refused);
    if (! mailbox.isOpen())
        logToConsole ("[Hand-over] " + describeRefusedFolder (refused));
    // Unmarked, it is still read, but a second launch would take it for nobody's and post nothing.
    else if (! markRead (mailbox.fd))
        logToConsole ("[Hand-over] "
                      + TRANS ("The folder $1 cannot be marked as read: a show launched while Lumetra runs is not handed over to it")
                            .replace ("$1", getMailboxPath (programName, mailboxFolder)));
    return mailbox;
}

bool InstanceHandover::isRead (const Mailbox& mailbox)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return mailbox.isOpen() && ::fcntl (mailbox.fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool InstanceHandover::handOver (const String& programName, const String& commandLine, const String& mailboxFolder,
                                 int readerWaitMs)
{
    String refused;
    const auto mailbox = getMailbox (programName, mailboxFolder, &refused);
    // The lock that stopped this launch is taken a moment before the running instance opens its mailbox.
    bool read = isRead (mailbox);
    for (const auto end = Time::getMillisecondCounter() + (uint32) readerWaitMs;
         mailbox.isOpen() && ! read && Time::getMillisecondCounter() < end;
         read = isRead (mailbox))
        Thread::sleep (20);
    // Read after posting as well: an instance that quit meanwhile reads nothing more.
    if (read && post (mailbox, commandLine) && isRead (mailbox))
        return true;

    // A launch from the file manager has no other way to say that its show went nowhere.
    std::cerr << TRANS ("Lumetra is running, but could not be handed \"$1\"").replace ("$1", commandLine) << "\n";
    if (refused.isNotEmpty())
        std::cerr << describeRefusedFolder (refused) << "\n";
    else if (! read)
        std::cerr << TRANS ("No running Lumetra of this user reads the folder $1")
                         .replace ("$1", getMailboxPath (programName, mailboxFolder))
                  << "\n";
    std::cerr << std::flush;
    return false;
}

String InstanceHandover::getBootId()
{
    static const auto id = File ("/proc/sys/kernel/random/boot_id").loadFileAsString().trim()
                               .retainCharacters ("0123456789abcdef-");
    return id;
}

bool InstanceHandover::post (const Mailbox& mailbox, const String& commandLine)
{
    if (! mailbox.isOpen())
        return false;

    // Written aside and renamed, so the reader never sees half a message.
    // Named by the system-wide monotonic clock, so that the names sort in the order of posting,
    // and by the boot, since that clock starts again with the machine.
    const auto name = String::formatted ("%020lld-", (long long) Time::getHighResolutionTicks()) + getBootId()
                      + String::formatted ("-%d-%08x", (int) ::getpid(), (unsigned) Random::getSystemRandom().nextInt());
    const auto partial = name + ".tmp";
    const int fd = ::openat (mailbox.fd, partial.toRawUTF8(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll (fd, commandLine.toStdString());
    if (::close (fd) == 0 && written
        && ::renameat (mailbox.fd, partial.toRawUTF8(), mailbox.fd, (name + ".cmd").toRawUTF8()) == 0)
        return true;
    ::unlinkat (mailbox.fd, partial.toRawUTF8(), 0);
    return false;
}

StringArray InstanceHandover::collect (const Mailbox& mailbox, int64 postedSinceTicks)
{
    StringArray messages;
    if (! mailbox.isOpen())
        return messages;

    const auto thisBoot = getBootId() + "-";
    for (auto& name : listMessages (mailbox.fd))
    {
        // The name starts with the clock's ticks at posting, then the boot they count from.
        const auto stamp = textFromOutsideBytes (name.c_str());
        const bool leftOver = ! stamp.fromFirstOccurrenceOf ("-", false, false).startsWith (thisBoot)
                              || stamp.initialSectionContainingOnly ("0123456789").getLargeIntValue() < postedSinceTicks;
        if (! leftOver)
            if (auto text = readMessage (mailbox.fd, name))
                messages.add (*text);
        ::unlinkat (mailbox.fd, name.c_str(), 0);
    }
    return messages;
}

String InstanceHandover::resolveCommandLine (const String& commandLine, const File& workingDirectory)
{
    const auto path = stripEnclosingQuotes (commandLine);
    if (path.isEmpty() || File::isAbsolutePath (path))
        return commandLine;
    return workingDirectory.getChildFile (path).getFullPathName();
}

void InstanceHandover::timerCallback()
{
    // Opening a show runs modal boxes, and the timer goes on ticking inside them.
    // Nor is a show opened under a box or chooser that another operation is waiting for.
    if (receiving || ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    const ScopedValueSetter<bool> busy (receiving, true);
    for (auto& message : collect (mailbox, launchedAt))
        if (receive != nullptr)
            receive (message);
}
