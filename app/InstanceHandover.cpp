#include "app/InstanceHandover.h"
#include "app/AppMenus.h"
#include "core/ConsoleLog.h"

#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder of the user's own that nobody else may write: anything found in it came from this user.
// One that only the user could write anyway is closed to the others' reading as well.
bool makePrivateFolder (const String& path)
{
    (void) ::mkdir (path.toRawUTF8(), 0700);
    // Never through a symlink: whoever made the link would choose where the messages go.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool made = ::fstat (fd, &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 022) == 0
                      && ((info.st_mode & 077) == 0 || ::fchmod (fd, 0700) == 0);
    ::close (fd);
    return made;
}

String describeRefusedFolder (const String& folder)
{
    return TRANS ("The folder $1 cannot be made private to this user: a show launched while Lumetra runs is not handed over to it")
        .replace ("$1", folder);
}
} // namespace

InstanceHandover::InstanceHandover (const File& folder, std::function<void (const String&)> receiver,
                                    int64 launchedAtTicks)
    : mailbox (folder), receive (std::move (receiver)), launchedAt (launchedAtTicks)
{
    if (mailbox == File())
        return;
    startTimer (250);
}

InstanceHandover::~InstanceHandover()
{
    stopTimer();
}

String InstanceHandover::getMailboxFolder()
{
    // Only the user's own: su keeps the other user's runtime folder in the environment.
    const auto runtime = SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    struct stat info {};
    if (File::isAbsolutePath (runtime) && ::stat (runtime.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::getuid())
        return File (runtime).getChildFile ("lumetra").getFullPathName();
    return "/tmp/lumetra-" + String ((int) ::getuid());
}

File InstanceHandover::getMailbox (const String& programName, String* refusedFolder)
{
    return getMailbox (programName, getMailboxFolder(), refusedFolder);
}

File InstanceHandover::getMailbox (const String& programName, const String& base, String* refusedFolder)
{
    const auto folder = base + "/" + File::createLegalFileName (programName);
    for (auto& path : { base, folder })
    {
        if (! makePrivateFolder (path))
        {
            if (refusedFolder != nullptr)
                *refusedFolder = path;
            return {};
        }
    }
    return File (folder);
}

File InstanceHandover::openMailbox (const String& programName)
{
    String refused;
    const auto mailbox = getMailbox (programName, &refused);
    if (mailbox == File())
        logToConsole ("[Hand-over] " + describeRefusedFolder (refused));
    return mailbox;
}

bool InstanceHandover::handOver (const String& programName, const String& commandLine)
{
    String refused;
    if (post (getMailbox (programName, &refused), commandLine))
        return true;
    // A launch from the file manager has no other way to say that its show went nowhere.
    std::cerr << TRANS ("Lumetra is running, but could not be handed \"$1\"").replace ("$1", commandLine) << "\n";
    if (refused.isNotEmpty())
        std::cerr << describeRefusedFolder (refused) << "\n";
    std::cerr << std::flush;
    return false;
}

String InstanceHandover::getBootId()
{
    static const auto id = File ("/proc/sys/kernel/random/boot_id").loadFileAsString().trim()
                               .retainCharacters ("0123456789abcdef-");
    return id;
}

bool InstanceHandover::post (const File& folder, const String& commandLine)
{
    if (folder == File() || ! folder.isDirectory())
        return false;

    // Written aside and renamed, so the reader never sees half a message.
    // Named by the system-wide monotonic clock, so that the names sort in the order of posting,
    // and by the boot, since that clock starts again with the machine.
    const auto name = String::formatted ("%020lld-", (long long) Time::getHighResolutionTicks()) + getBootId()
                      + String::formatted ("-%d-%08x", (int) ::getpid(), (unsigned) Random::getSystemRandom().nextInt());
    const auto partial = folder.getChildFile (name + ".tmp");
    if (! partial.replaceWithText (commandLine, false, false, nullptr))
        return false;
    if (partial.moveFileTo (folder.getChildFile (name + ".cmd")))
        return true;
    partial.deleteFile();
    return false;
}

StringArray InstanceHandover::collect (const File& folder, int64 postedSinceTicks)
{
    StringArray messages;
    if (folder == File())
        return messages;

    auto files = folder.findChildFiles (File::findFiles, false, "*.cmd", File::FollowSymlinks::no);
    std::sort (files.begin(), files.end(), [] (const File& a, const File& b) { return a.getFileName() < b.getFileName(); });
    const auto thisBoot = getBootId() + "-";
    for (auto& file : files)
    {
        // The name starts with the clock's ticks at posting, then the boot they count from.
        const auto name = file.getFileName();
        const bool leftOver = ! name.fromFirstOccurrenceOf ("-", false, false).startsWith (thisBoot)
                              || name.initialSectionContainingOnly ("0123456789").getLargeIntValue() < postedSinceTicks;
        if (! leftOver && file.getSize() <= maxMessageBytes)
            messages.add (file.loadFileAsString());
        file.deleteFile();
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
