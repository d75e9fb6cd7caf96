/*
    A small viewer for the program's own help pages, in place of a web-browser
    component (the build has none): headings, paragraphs, lists, line breaks,
    bold, italic, code and links. Links to other pages of the help folder are
    followed; web links open in the desktop's browser. Colours and sizes come
    from the palette. HtmlDocument is the bounded parser of such a page.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

struct HtmlDocument
{
    struct Run
    {
        String text;
        bool bold = false, italic = false, code = false;
        String link; // the href, empty when the run is no link
    };

    struct Block
    {
        enum class Kind { heading1, heading2, heading3, paragraph, listItem, preformatted };
        Kind kind = Kind::paragraph;
        int depth = 0;   // list nesting, 1 for a top-level item
        int number = 0;  // 0 for a bullet, else the item's number in an ordered list
        Array<Run> runs;

        String getPlainText() const;
    };

    String title;
    Array<Block> blocks;

    // Reads the subset of HTML the help pages use; unknown tags are skipped, never trusted.
    static HtmlDocument parse (const String& html);
};

class HtmlView : public Component
{
public:
    HtmlView();
    ~HtmlView() override;

    // "File://" followed by a path (or a bare path) shows that page; an address
    // starting with "http" is offered as a link to the desktop's browser.
    void goToURL (const String& address);

    const String& getCurrentAddress() const noexcept { return currentAddress; }
    const HtmlDocument& getDocument() const noexcept { return document; }

    // Follows a link of the current page as a click would.
    void followLink (const String& href);

    void resized() override;
    void lookAndFeelChanged() override;

private:
    class Page;

    void showDocument (HtmlDocument newDocument);

    String currentAddress;
    File currentFile;
    HtmlDocument document;
    Viewport viewport;
    std::unique_ptr<Page> page;
};
