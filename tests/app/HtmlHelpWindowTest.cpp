/*
 * Checks the reader that turns the help pages' HTML into blocks and runs, then the window that
 * shows them. The reader is tried on one string of tricky markup and on the installed pages, which
 * are found through the same address function the window offers. The last test opens a real window
 * over an owner, so it builds the test environment first, and follows links through the window's
 * browser.
 */
#include "app/HtmlHelpWindow.h"
#include "app/Languages.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

TEST (HtmlDocument, readsTheHelpPagesSubset)
{
    const auto doc = HtmlDocument::parse (
        "<html><head><title>Cue &amp; list</title><style>p{}</style></head><body>"
        "<h1>Cues</h1>\n<p>Press <b>Go</b>  to   start,\n<a href=\"ClHelp.html#top\">see more</a>.</p>"
        "<!-- <p>hidden</p> --><ul><li>one</li><li>two <i>2</i></li></ul>"
        "<ol><li>first</li></ol><p>a &lt; b &#8364; &#x41;<br>next</p><p>broken <b");
    EXPECT_EQ (doc.title, "Cue & list");
    // Heading, paragraph, two bullets, one numbered item and two paragraphs make 7; the comment
    // and the style add none. It is an ASSERT because the lines below index up to 6.
    ASSERT_EQ (doc.blocks.size(), 7);
    EXPECT_EQ (doc.blocks[0].kind, HtmlDocument::Block::Kind::heading1);
    EXPECT_EQ (doc.blocks[1].getPlainText(), "Press Go to start, see more.");
    EXPECT_TRUE (doc.blocks[1].runs[1].bold);
    // The runs are split at each change of style: plain, bold "Go", plain, then the link, hence
    // index 3.
    EXPECT_EQ (doc.blocks[1].runs[3].link, "ClHelp.html#top");
    EXPECT_EQ (doc.blocks[2].getPlainText(), "one");
    // A bullet carries 0, while items of a numbered list count from 1.
    EXPECT_EQ (doc.blocks[2].number, 0);
    EXPECT_TRUE (doc.blocks[3].runs[1].italic);
    EXPECT_EQ (doc.blocks[4].number, 1);
    EXPECT_EQ (doc.blocks[5].getPlainText(), String (CharPointer_UTF8 ("a < b \xe2\x82\xac A\nnext")));
    // A tag cut off by the end of the input is kept as text.
    EXPECT_EQ (doc.blocks[6].getPlainText(), "broken <b");
}

TEST (HtmlHelpWindow, everyPageOfTheProgramIsThereAndHasContent)
{
    for (auto page : { "CliHelp.html", "ClHelp.html", "DevHelp.html", "ProgHelp.html", "ScHelp.html", "RemoteControlHelp.html" })
    {
        const auto address = HtmlHelpWindow::getAddressForPage (page);
        ASSERT_TRUE (address.startsWith ("File://")) << page;
        const File file (address.substring (7));
        ASSERT_TRUE (file.existsAsFile()) << page;
        const auto doc = HtmlDocument::parse (file.loadFileAsString());
        EXPECT_TRUE (doc.title.isNotEmpty()) << page;
        EXPECT_GE (doc.blocks.size(), 5) << page;
    }
    EXPECT_EQ (HtmlHelpWindow::getAddressForPage ("https://example.org/help"), "https://example.org/help");
}

TEST (HtmlHelpWindow, opensCentredAndFollowsOnlyHelpLinks)
{
    WindowTestEnvironment env;
    DocumentWindow owner ("owner", Colours::black, 0);
    owner.setBounds (100, 100, 800, 600);
    owner.setVisible (true);

    auto* help = new HtmlHelpWindow (&owner, "ScHelp.html", 600, 350, TRANS ("Help"));
    // The window deletes itself when closed, so a raw pointer would dangle; this one turns null.
    Component::SafePointer<Component> alive (help);
    EXPECT_EQ (help->getWindowKind(), 8);
    EXPECT_EQ (help->getPositionKey(), "HelpPos");
    EXPECT_EQ (help->getBounds(), Rectangle<int> (600, 350).withCentre (owner.getBounds().getCentre()));
    EXPECT_EQ (help->browser->getDocument().title, "Show control");

    help->browser->followLink ("RemoteControlHelp.html");
    EXPECT_EQ (help->browser->getDocument().title, "Remote control");
    help->browser->followLink ("../Languages/Deutsch.language");
    help->browser->followLink ("/etc/passwd");
    // Neither link above may be loaded, so the page followed last is still there.
    EXPECT_EQ (help->browser->getDocument().title, "Remote control");

    help->browser->goToURL ("File:///no/such/Help/page.html");
    EXPECT_EQ (help->browser->getDocument().blocks[0].getPlainText(), "Page not found");

    help->closeButtonPressed();
    EXPECT_EQ (alive, nullptr);
}
