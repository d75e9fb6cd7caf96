#include "app/InstanceHandover.h"
#include "app/AppMenus.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder of the user's own that nobody else may write: anything found in it came from this user.
bool isPrivateFolder (const String& path)
{
    struct stat info {};
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & 077) == 0;
}

bool makePrivateFolder (const String& path)
{
    (void) ::mkdir (path.toRawUTF8(), 0700);
    return isPrivateFolder (path);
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

File InstanceHandover::getMailbox (const String& programName)
{
    return getMailbox (programName, "/tmp/lumetra-" + String ((int) ::getuid()));
}

File InstanceHandover::getMailbox (const String& programName, const String& base)
{
    if (! makePrivateFolder (base))
        return {};
    const auto folder = base + "/" + File::createLegalFileName (programName);
    if (! makePrivateFolder (folder))
        return {};
    return File (folder);
}

bool InstanceHandover::post (const File& folder, const String& commandLine)
{
    if (folder == File() || ! folder.isDirectory())
        return false;

    // Written aside and renamed, so the reader never sees half a message.
    // Named by the system-wide monotonic clock, so that the names sort in the order of posting.
    const auto name = String::formatted ("%020lld-%d-%08x", (long long) Time::getHighResolutionTicks(), (int) ::getpid(),
                                         (unsigned) Random::getSystemRandom().nextInt());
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
    for (auto& file : files)
    {
        // The name starts with the clock's ticks at posting.
        const bool leftOver = file.getFileName().initialSectionContainingOnly ("0123456789").getLargeIntValue() < postedSinceTicks;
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
