/*
 * Checks how a second launch of the program hands its command line to the instance already
 * running, through message files in a mailbox folder private to the user. A launch posts into a
 * mailbox, and the running instance collects from it and passes each line to a callback. The tests
 * cover order and age of messages, the permissions and ownership the folders must have, symlinks
 * put in their place, and the wait of a launch for a reader. Most use a fixture with a temporary
 * folder; two tests look at the real default folder's path or permissions.
 */
#include "app/InstanceHandover.h"
#include "support/LogCapture.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// A mailbox folder of the test's own, and the program's mailbox "Lumetra" in it.
struct MailboxFixture : ::testing::Test
{
    WindowTestEnvironment env;
    File folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("mailbox", {});
    // Just a path at first: the constructor makes the folder above it and nothing inside.
    File box = folder.getChildFile ("Lumetra");

    MailboxFixture() { folder.createDirectory(); }
    ~MailboxFixture() override { folder.deleteRecursively(); }

    InstanceHandover::Mailbox open (const char* name = "Lumetra") const
    {
        return InstanceHandover::getMailbox (name, folder.getFullPathName());
    }
};

// XDG_RUNTIME_DIR for one test; the test program's own comes back after it.
struct ScopedRuntimeFolder
{
    // No value removes the variable, while an empty String sets it to empty text; the mailbox
    // folder test needs the two as separate cases.
    explicit ScopedRuntimeFolder (const std::optional<String>& value)
    {
        if (value)
            ::setenv ("XDG_RUNTIME_DIR", value->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }
    ~ScopedRuntimeFolder()
    {
        if (saved)
            ::setenv ("XDG_RUNTIME_DIR", saved->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }
    // Member initialisers run before the constructor's body, so this still reads the old value
    // although it stands below the code that changes it.
    std::optional<String> saved = std::getenv ("XDG_RUNTIME_DIR") != nullptr
                                      ? std::optional<String> (std::getenv ("XDG_RUNTIME_DIR"))
                                      : std::nullopt;
};

// An ASSERT needs a function returning void, and when it fails it leaves this helper but not the
// test that called it.
void makeFolder (const File& folder, mode_t mode)
{
    ASSERT_TRUE (folder.createDirectory());
    // The mode is set by chmod because it is not reduced by the process's umask, so the folder has
    // exactly the bits asked for.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), mode), 0);
}

void makeSymlink (const File& link, const File& target)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// A folder of another user's, as only root can make one in a test.
bool makeOthersFolder (const File& folder)
{
    // False tells the caller to leave its case out, so the tests still pass for an ordinary user.
    if (::getuid() != 0)
        return false;
    makeFolder (folder, 0700);
    return ::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
}
} // namespace

TEST_F (MailboxFixture, aSecondLaunchReachesTheRunningInstanceInOrderAndOnlyOnce)
{
    // Left by a launch while no instance ran: not a new request.
    ASSERT_TRUE (InstanceHandover::post (open(), "/shows/Old.lsf"));
    // The dividing line between old and new: the message posted above has an earlier time and must
    // be dropped, the one posted below a later time and must arrive.
    const auto launched = Time::getHighResolutionTicks();
    // A launch while the running instance is still starting, before its mailbox is read.
    ASSERT_TRUE (InstanceHandover::post (open(), "/shows/Early.lsf"));

    StringArray received;
    InstanceHandover running (open(), [&] (const String& line) { received.add (line); }, launched);

    ASSERT_TRUE (InstanceHandover::post (open(), "\"/shows/My Show.lsf\""));
    ASSERT_TRUE (InstanceHandover::post (open(), "/shows/Second.lsf"));
    // Waiting for three lines and then comparing the whole list shows both the order and that the
    // old message was not among them.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return received.size() == 3; }));

    EXPECT_EQ (received, StringArray ({ "/shows/Early.lsf", "\"/shows/My Show.lsf\"", "/shows/Second.lsf" }));
    // The old message is deleted too, not just skipped, or it would stay in the folder for good.
    EXPECT_TRUE (box.findChildFiles (File::findFiles, false).isEmpty());
}

TEST_F (MailboxFixture, anOversizedMessageIsDroppedAndTheOthersStillArrive)
{
    const auto mailbox = open();
    // The name is built by hand in the form of a real message: a time padded to 20 digits, then
    // this boot's ID. With the time 1 it sorts ahead of the message posted next, so that one
    // arrives only if the bad one does not stop the collecting.
    box.getChildFile ("00000000000000000001-" + InstanceHandover::getBootId() + "-1-00000000.cmd")
        .replaceWithText (String::repeatedString ("x", 70000));
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Gala.lsf"));

    EXPECT_EQ (InstanceHandover::collect (mailbox), StringArray ({ "/shows/Gala.lsf" }));
    EXPECT_TRUE (box.findChildFiles (File::findFiles, false).isEmpty());
}

// An absolute path is passed on as written, quotes included. A relative one is joined to the
// launch's own folder and loses its quotes: "old/My Show.lsf" in quotes becomes
// /home/op/shows/old/My Show.lsf. The running instance may have another working folder and could
// not resolve it.
TEST (InstanceHandover, relativePathsAreMadeAbsoluteForTheRunningInstance)
{
    const File here ("/home/op/shows");
    const struct { const char* commandLine; const char* handed; } cases[] = {
        { "", "" },
        { "/srv/Gala.lsf", "/srv/Gala.lsf" },
        { "\"/srv/My Show.lsf\"", "\"/srv/My Show.lsf\"" },
        { "Gala.lsf", "/home/op/shows/Gala.lsf" },
        { "\"old/My Show.lsf\"", "/home/op/shows/old/My Show.lsf" },
    };
    for (auto& c : cases)
        EXPECT_EQ (InstanceHandover::resolveCommandLine (c.commandLine, here), String (c.handed)) << c.commandLine;
}

TEST (InstanceHandover, theMailboxIsTheUsersOwnAndClosedToOthers)
{
    // A name of this process's own: other test runs on this machine use the same folder.
    const auto name = "LumetraHandoverTest-" + String ((int) ::getpid());
    ASSERT_TRUE (InstanceHandover::getMailbox (name).isOpen());
    const File mailbox (InstanceHandover::getMailboxFolder() + "/" + name);
    for (auto& folder : { mailbox.getParentDirectory(), mailbox })
    {
        struct stat info {};
        // lstat looks at the entry itself and not at what a link points to, so a symlink to a good
        // folder fails the directory check.
        ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0) << folder.getFullPathName();
        EXPECT_TRUE (S_ISDIR (info.st_mode)) << folder.getFullPathName();
        // The mask keeps the bits of group and others: 0700 leaves 0, whereas 0750 would leave
        // 050.
        EXPECT_EQ (info.st_mode & 077, 0u) << folder.getFullPathName();
        EXPECT_EQ (info.st_uid, ::getuid()) << folder.getFullPathName();
    }
    // Removes just this process's mailbox; the folder above it is shared with other runs and
    // stays.
    mailbox.deleteRecursively();
}

TEST_F (MailboxFixture, aFolderOthersMayWriteIsNeverUsed)
{
    const auto shared = folder.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);

    // The folder is the test user's own, so the refusal comes from its mode 0777 alone.
    const auto refused = InstanceHandover::getMailbox ("Lumetra", shared.getFullPathName());
    EXPECT_FALSE (refused.isOpen());
    EXPECT_FALSE (InstanceHandover::post (refused, "/shows/Gala.lsf"));
    // The refusal comes before anything is made inside the shared folder.
    EXPECT_FALSE (shared.getChildFile ("Lumetra").exists());

    // This folder does not exist yet, so both it and the mailbox in it are made by the call.
    const auto own = InstanceHandover::getMailbox ("Lumetra", folder.getChildFile ("own").getFullPathName());
    EXPECT_TRUE (own.isOpen());
}

TEST_F (MailboxFixture, nothingIsHandedOverWhileABoxRunsModally)
{
    StringArray received;
    InstanceHandover running (open(), [&] (const String& line) { received.add (line); }, Time::getHighResolutionTicks());

    Component modal;
    modal.setSize (100, 100);
    modal.addToDesktop (0);
    modal.enterModalState (false);
    ASSERT_TRUE (InstanceHandover::post (open(), "/shows/Gala.lsf"));
    // The 700 milliseconds must pass without a delivery; false here is the wanted result, not a
    // timeout to be raised.
    EXPECT_FALSE (JuceTestEnvironment::runUntil ([&] { return ! received.isEmpty(); }, 700));

    modal.exitModalState (0);
    // The message was held back, not lost: it arrives once the modal state has ended.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! received.isEmpty(); }));
    EXPECT_EQ (received, StringArray ({ "/shows/Gala.lsf" }));
}

TEST_F (MailboxFixture, aMessageFromBeforeTheMachineStartedIsNeverTakenForNew)
{
    // A UUID as text: 32 hexadecimal digits and 4 dashes.
    EXPECT_EQ (InstanceHandover::getBootId().length(), 36) << InstanceHandover::getBootId();

    // The clock starts again at boot: a message left from before a restart may carry more ticks than today's.
    const auto launched = Time::getHighResolutionTicks();
    // An hour ahead of the launch, so a comparison of ticks alone would take this message for a
    // new one. What gives it away is the boot ID in its name, which is not this machine's.
    const auto later = String::formatted ("%020lld-", (long long) launched + Time::secondsToHighResolutionTicks (3600.0));
    const auto mailbox = open();
    box.getChildFile (later + "00000000-0000-0000-0000-000000000000-1-00000000.cmd").replaceWithText ("/shows/Old.lsf");
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/New.lsf"));

    EXPECT_EQ (InstanceHandover::collect (mailbox, launched), StringArray ({ "/shows/New.lsf" }));
    EXPECT_TRUE (box.findChildFiles (File::findFiles, false).isEmpty());
}

TEST_F (MailboxFixture, theMailboxFolderIsTheUsersWhateverTheEnvironment)
{
    // A launch from the desktop and one from su, cron or a kiosk script meet in one folder:
    // which of them runs is decided by a lock that ignores the environment too.
    const auto own = folder.getChildFile ("run");
    makeFolder (own, 0700);
    const auto file = folder.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // The one answer expected for every case, even for a usable folder in the variable; for user
    // ID 1000 it is /tmp/lumetra-1000.
    const auto tmp = "/tmp/lumetra-" + String ((int) ::getuid());

    struct Case { const char* what; std::optional<String> runtime; };
    std::vector<Case> cases {
        { "the user's own", own.getFullPathName() },
        { "none", std::nullopt },
        { "empty", String() },
        { "relative", String ("run") },
        { "missing", own.getFullPathName() + "/missing" },
        { "a file", file.getFullPathName() },
    };
    if (const auto others = folder.getChildFile ("others"); makeOthersFolder (others))
        cases.push_back ({ "another user's", others.getFullPathName() });

    for (auto& c : cases)
    {
        // Lives for one pass of the loop, so the variable is restored before the next case changes
        // it.
        const ScopedRuntimeFolder runtime (c.runtime);
        EXPECT_EQ (InstanceHandover::getMailboxFolder(), tmp) << c.what;
    }
}

TEST_F (MailboxFixture, aMailboxReplacedByASymlinkWhileRunningIsNotFollowed)
{
    StringArray received;
    InstanceHandover running (open(), [&] (const String& line) { received.add (line); }, Time::getHighResolutionTicks());

    // Renamed, and a link put in its place to a folder with a planted message and a file of its own.
    ASSERT_TRUE (box.moveFileTo (folder.getChildFile ("moved")));
    // Opening a mailbox named "target" in the same folder makes a real message there, one that
    // would be accepted if the link were followed.
    ASSERT_TRUE (InstanceHandover::post (open ("target"), "/shows/Planted.lsf"));
    const auto target = folder.getChildFile ("target");
    ASSERT_TRUE (target.getChildFile ("Keep.cmd").replaceWithText ("mine"));
    makeSymlink (box, target);

    // Still the folder the running instance holds, under its new name.
    ASSERT_TRUE (InstanceHandover::post (open ("moved"), "/shows/Gala.lsf"));
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! received.isEmpty(); }));

    EXPECT_EQ (received, StringArray ({ "/shows/Gala.lsf" })) << received.joinIntoString (", ");
    // The planted message and Keep.cmd are both still there: nothing behind the link was read or
    // deleted.
    EXPECT_EQ (target.findChildFiles (File::findFiles, false, "*.cmd").size(), 2);
}

TEST_F (MailboxFixture, aFolderThatCannotBeMadePrivateIsRefusedAndNamed)
{
    // Where a symlink points: nothing may be made there.
    const auto target = folder.getChildFile ("target");
    makeFolder (target, 0700);

    // The last field says what is expected: null means the mailbox opens, otherwise it is the part
    // added to the base folder to give the path reported as refused. Empty text thus names the
    // base folder itself, "/Lumetra" the program's folder in it.
    struct Case { const char* folder; std::function<void (const File&)> make; const char* refused; };
    std::vector<Case> cases {
        { "new", [] (const File&) {}, nullptr },
        { "own, others may read", [] (const File& f) { makeFolder (f, 0755); }, nullptr },
        { "a symlink", [&] (const File& f) { makeSymlink (f, target); }, "" },
        { "a file", [] (const File& f) { ASSERT_TRUE (f.replaceWithText ("x")); }, "" },
        { "program folder a symlink",
          [&] (const File& f) {
              makeFolder (f, 0700);
              makeSymlink (f.getChildFile ("Lumetra"), target);
          },
          "/Lumetra" },
    };
    // The folder's name must equal the case's name, because the loop below builds the path from
    // it; the case's own make step then has nothing left to do.
    if (makeOthersFolder (folder.getChildFile ("another user's")))
        cases.push_back ({ "another user's", [] (const File&) {}, "" });

    for (auto& c : cases)
    {
        const auto base = folder.getChildFile (c.folder);
        c.make (base);
        String refused;
        const auto mailbox = InstanceHandover::getMailbox ("Lumetra", base.getFullPathName(), &refused);
        if (c.refused == nullptr)
        {
            EXPECT_TRUE (mailbox.isOpen()) << c.folder;
            EXPECT_EQ (refused, String()) << c.folder;
            for (auto& made : { base, base.getChildFile ("Lumetra") })
            {
                struct stat info {};
                ASSERT_EQ (::lstat (made.getFullPathName().toRawUTF8(), &info), 0) << c.folder;
                EXPECT_TRUE (S_ISDIR (info.st_mode)) << made.getFullPathName();
                // All nine permission bits are compared, so the folder made with 0755 must have
                // been narrowed to 0700 and not merely accepted.
                EXPECT_EQ (info.st_mode & 0777, 0700u) << made.getFullPathName();
            }
        }
        else
        {
            EXPECT_FALSE (mailbox.isOpen()) << c.folder;
            EXPECT_EQ (refused, base.getFullPathName() + c.refused) << c.folder;
        }
    }
    // Covers both symlink cases at once, as they point to the same folder.
    EXPECT_TRUE (target.findChildFiles (File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (MailboxFixture, theRunningInstanceSaysWhenItsMailboxCannotBeUsed)
{
    const auto base = folder.getChildFile ("mailboxes");
    {
        // The inner scope ends this capture before the second one starts, so the lines of the two
        // calls stay apart.
        LogCapture log;
        EXPECT_TRUE (InstanceHandover::openMailbox ("Lumetra", base.getFullPathName()).isOpen());
        EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");
    }

    const auto target = folder.getChildFile ("target");
    makeFolder (target, 0700);
    // The first part made a real folder here; it has to go before a link can take its name.
    ASSERT_TRUE (base.deleteRecursively());
    makeSymlink (base, target);
    LogCapture log;
    EXPECT_FALSE (InstanceHandover::openMailbox ("Lumetra", base.getFullPathName()).isOpen());
    EXPECT_EQ (log.lines(), StringArray ("[Hand-over] The folder " + base.getFullPathName()
                                         + " cannot be made private to this user: a show launched while "
                                           "Lumetra runs is not handed over to it"));
    EXPECT_TRUE (target.findChildFiles (File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (MailboxFixture, aSecondLaunchPostsOnlyWhereARunningInstanceReads)
{
    const auto base = folder.getFullPathName();
    // Nothing reads the mailbox (the lock was another user's, or the folder was replaced): said, and nothing left.
    EXPECT_FALSE (InstanceHandover::handOver ("Lumetra", "/shows/Gala.lsf", base, 200));
    EXPECT_TRUE (box.findChildFiles (File::findFiles, false).isEmpty());

    // A running instance still starting: it opens its mailbox after the launch began to wait.
    bool handed = false;
    // The call blocks until an instance opens the mailbox, so it needs its own thread while this
    // one plays that instance. The flag is a plain bool: it is read after join(), which orders the
    // write before the read.
    std::thread launch ([&] { handed = InstanceHandover::handOver ("Lumetra", "/shows/Gala.lsf", base, 30000); });
    const auto end = Time::getMillisecondCounter() + 30000;
    // Bounded by the same 30 seconds, so a launch that never makes the folder fails the test
    // instead of hanging it.
    while (! box.isDirectory() && Time::getMillisecondCounter() < end)
        Thread::sleep (1);
    const auto running = InstanceHandover::openMailbox ("Lumetra", base);
    launch.join();
    EXPECT_TRUE (handed);
    // The launch had already returned true before this line collects anything: it waits for a
    // mailbox that is open, not for its message to be read.
    EXPECT_EQ (InstanceHandover::collect (running), StringArray ({ "/shows/Gala.lsf" }));
}
