#include "app/InstanceHandover.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
struct MailboxFixture : ::testing::Test
{
    WindowTestEnvironment env;
    File mailbox = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("mailbox", {});

    MailboxFixture() { mailbox.createDirectory(); }
    ~MailboxFixture() override { mailbox.deleteRecursively(); }
};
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
    mailbox.getChildFile ("00000000000000000001-1-00000000.cmd").replaceWithText (String::repeatedString ("x", 70000));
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
