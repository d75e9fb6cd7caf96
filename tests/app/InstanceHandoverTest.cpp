#include "app/InstanceHandover.h"
#include "support/LogCapture.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct MailboxFixture : ::testing::Test
{
    WindowTestEnvironment env;
    File mailbox = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("mailbox", {});

    MailboxFixture() { mailbox.createDirectory(); }
    ~MailboxFixture() override { mailbox.deleteRecursively(); }
};

// XDG_RUNTIME_DIR for one test; the test program's own comes back after it.
struct ScopedRuntimeFolder
{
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
    std::optional<String> saved = std::getenv ("XDG_RUNTIME_DIR") != nullptr
                                      ? std::optional<String> (std::getenv ("XDG_RUNTIME_DIR"))
                                      : std::nullopt;
};

void makeFolder (const File& folder, mode_t mode)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), mode), 0);
}

void makeSymlink (const File& link, const File& target)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// A folder of another user's, as only root can make one in a test.
bool makeOthersFolder (const File& folder)
{
    if (::getuid() != 0)
        return false;
    makeFolder (folder, 0700);
    return ::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
}
} // namespace

TEST_F (MailboxFixture, aSecondLaunchReachesTheRunningInstanceInOrderAndOnlyOnce)
{
    // Left by a launch while no instance ran: not a new request.
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Old.lsf"));
    const auto launched = Time::getHighResolutionTicks();
    // A launch while the running instance is still starting, before its mailbox is read.
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Early.lsf"));

    StringArray received;
    InstanceHandover running (mailbox, [&] (const String& line) { received.add (line); }, launched);

    ASSERT_TRUE (InstanceHandover::post (mailbox, "\"/shows/My Show.lsf\""));
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Second.lsf"));
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return received.size() == 3; }));

    EXPECT_EQ (received, StringArray ({ "/shows/Early.lsf", "\"/shows/My Show.lsf\"", "/shows/Second.lsf" }));
    EXPECT_TRUE (mailbox.findChildFiles (File::findFiles, false).isEmpty());
}

TEST_F (MailboxFixture, anOversizedMessageIsDroppedAndTheOthersStillArrive)
{
    mailbox.getChildFile ("00000000000000000001-" + InstanceHandover::getBootId() + "-1-00000000.cmd")
        .replaceWithText (String::repeatedString ("x", 70000));
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Gala.lsf"));

    EXPECT_EQ (InstanceHandover::collect (mailbox), StringArray ({ "/shows/Gala.lsf" }));
    EXPECT_TRUE (mailbox.findChildFiles (File::findFiles, false).isEmpty());
}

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
    const auto mailbox = InstanceHandover::getMailbox ("LumetraHandoverTest");
    ASSERT_TRUE (mailbox.isDirectory());
    struct stat info {};
    ASSERT_EQ (::stat (mailbox.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u);
    EXPECT_EQ (info.st_uid, ::getuid());
    mailbox.deleteRecursively();
}

TEST_F (MailboxFixture, aFolderOthersMayWriteIsNeverUsed)
{
    const auto shared = mailbox.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);

    const auto refused = InstanceHandover::getMailbox ("Lumetra", shared.getFullPathName());
    EXPECT_EQ (refused, File());
    EXPECT_FALSE (InstanceHandover::post (refused, "/shows/Gala.lsf"));

    const auto own = InstanceHandover::getMailbox ("Lumetra", mailbox.getChildFile ("own").getFullPathName());
    EXPECT_TRUE (own.isDirectory());
}

TEST_F (MailboxFixture, nothingIsHandedOverWhileABoxRunsModally)
{
    StringArray received;
    InstanceHandover running (mailbox, [&] (const String& line) { received.add (line); }, Time::getHighResolutionTicks());

    Component box;
    box.setSize (100, 100);
    box.addToDesktop (0);
    box.enterModalState (false);
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/Gala.lsf"));
    EXPECT_FALSE (JuceTestEnvironment::runUntil ([&] { return ! received.isEmpty(); }, 700));

    box.exitModalState (0);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! received.isEmpty(); }));
    EXPECT_EQ (received, StringArray ({ "/shows/Gala.lsf" }));
}

TEST_F (MailboxFixture, aMessageFromBeforeTheMachineStartedIsNeverTakenForNew)
{
    EXPECT_EQ (InstanceHandover::getBootId().length(), 36) << InstanceHandover::getBootId();

    // The clock starts again at boot: a message left from before a restart may carry more ticks than today's.
    const auto launched = Time::getHighResolutionTicks();
    const auto later = String::formatted ("%020lld-", (long long) launched + Time::secondsToHighResolutionTicks (3600.0));
    mailbox.getChildFile (later + "00000000-0000-0000-0000-000000000000-1-00000000.cmd").replaceWithText ("/shows/Old.lsf");
    ASSERT_TRUE (InstanceHandover::post (mailbox, "/shows/New.lsf"));

    EXPECT_EQ (InstanceHandover::collect (mailbox, launched), StringArray ({ "/shows/New.lsf" }));
    EXPECT_TRUE (mailbox.findChildFiles (File::findFiles, false).isEmpty());
}

TEST_F (MailboxFixture, theMailboxesLiveInTheUsersOwnRuntimeFolderWhenThereIsOne)
{
    const auto own = mailbox.getChildFile ("run");
    makeFolder (own, 0700);
    const auto file = mailbox.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto tmp = "/tmp/lumetra-" + String ((int) ::getuid());

    struct Case { const char* what; std::optional<String> runtime; String folder; };
    std::vector<Case> cases {
        { "the user's own", own.getFullPathName(), own.getFullPathName() + "/lumetra" },
        { "none", std::nullopt, tmp },
        { "empty", String(), tmp },
        { "relative", String ("run"), tmp },
        { "missing", own.getFullPathName() + "/missing", tmp },
        { "a file", file.getFullPathName(), tmp },
    };
    // su keeps the other user's runtime folder in the environment.
    if (const auto others = mailbox.getChildFile ("others"); makeOthersFolder (others))
        cases.push_back ({ "another user's", others.getFullPathName(), tmp });

    for (auto& c : cases)
    {
        const ScopedRuntimeFolder runtime (c.runtime);
        EXPECT_EQ (InstanceHandover::getMailboxFolder(), c.folder) << c.what;
    }
}

TEST_F (MailboxFixture, aFolderThatCannotBeMadePrivateIsRefusedAndNamed)
{
    // Where a symlink points: nothing may be made there.
    const auto target = mailbox.getChildFile ("target");
    makeFolder (target, 0700);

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
    if (makeOthersFolder (mailbox.getChildFile ("another user's")))
        cases.push_back ({ "another user's", [] (const File&) {}, "" });

    for (auto& c : cases)
    {
        const auto base = mailbox.getChildFile (c.folder);
        c.make (base);
        String refused;
        const auto box = InstanceHandover::getMailbox ("Lumetra", base.getFullPathName(), &refused);
        if (c.refused == nullptr)
        {
            EXPECT_EQ (box, base.getChildFile ("Lumetra")) << c.folder;
            EXPECT_EQ (refused, String()) << c.folder;
            for (auto& folder : { base, box })
            {
                struct stat info {};
                ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0) << c.folder;
                EXPECT_EQ (info.st_mode & 0777, 0700u) << folder.getFullPathName();
            }
        }
        else
        {
            EXPECT_EQ (box, File()) << c.folder;
            EXPECT_EQ (refused, base.getFullPathName() + c.refused) << c.folder;
        }
    }
    EXPECT_TRUE (target.findChildFiles (File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (MailboxFixture, theRunningInstanceSaysWhenItsMailboxCannotBeUsed)
{
    const auto runtime = mailbox.getChildFile ("run");
    makeFolder (runtime, 0700);
    const ScopedRuntimeFolder environment (runtime.getFullPathName());
    {
        LogCapture log;
        EXPECT_EQ (InstanceHandover::openMailbox ("Lumetra"), runtime.getChildFile ("lumetra/Lumetra"));
        EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");
    }

    const auto target = mailbox.getChildFile ("target");
    makeFolder (target, 0700);
    ASSERT_TRUE (runtime.getChildFile ("lumetra").deleteRecursively());
    makeSymlink (runtime.getChildFile ("lumetra"), target);
    LogCapture log;
    EXPECT_EQ (InstanceHandover::openMailbox ("Lumetra"), File());
    EXPECT_EQ (log.lines(), StringArray ("[Hand-over] The folder " + runtime.getFullPathName()
                                         + "/lumetra cannot be made private to this user: a show launched while "
                                           "Lumetra runs is not handed over to it"));
    EXPECT_TRUE (target.findChildFiles (File::findFilesAndDirectories, false).isEmpty());
}
