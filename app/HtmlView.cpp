/*
 * Turns an address into a scrollable page in three stages. goToURL loads a file or builds a small
 * substitute page, HtmlDocument::parse feeds text and tags to Parser, which collects blocks of
 * styled runs, and Page::layOut turns those blocks into positioned text layouts. Page keeps these
 * layouts for both painting and finding the link under the mouse. A clicked link goes back through
 * followLink, which may call goToURL again. The parsed document is kept, so a resize or a change
 * of look repeats the layout without reading the file again.
 */
#include "app/HtmlView.h"
#include "app/DesktopOpener.h"
#include "app/GuiPalette.h"

namespace
{
// A larger file is not loaded; goToURL shows the "Page not found" page for it.
constexpr int maxPageBytes = 1 << 20;

// Replaces character references by their characters in one pass, so decoded text is not decoded
// again: "&amp;lt;" becomes "&lt;". An unknown or unfinished reference stays as typed, because its
// "&" is copied like an ordinary character.
String decodeEntities (const String& text)
{
    if (! text.containsChar ('&'))
        return text;

    String out;
    const int n = text.length();
    for (int i = 0; i < n; ++i)
    {
        const auto c = text[i];
        if (c == '&')
        {
            const int semi = text.indexOfChar (i, ';');
            // The limit leaves at most nine characters between "&" and ";", so an "&" in running
            // text does not pair with a distant semicolon.
            if (semi > i && semi - i <= 10)
            {
                const auto name = text.substring (i + 1, semi);
                juce_wchar decoded = 0;
                if (name == "amp") decoded = '&';
                else if (name == "lt") decoded = '<';
                else if (name == "gt") decoded = '>';
                else if (name == "quot") decoded = '"';
                else if (name == "apos") decoded = '\'';
                else if (name == "nbsp") decoded = 0xa0;
                else if (name.startsWithChar ('#'))
                {
                    // "#x41" is read as hexadecimal and "#65" as decimal, and both give "A". Zero
                    // and values from 0x110000 up leave decoded at 0, which means not recognised.
                    const auto number = name.startsWithIgnoreCase ("#x") ? name.substring (2).getHexValue32()
                                                                         : name.substring (1).getIntValue();
                    if (number > 0 && number < 0x110000)
                        decoded = (juce_wchar) number;
                }
                if (decoded != 0)
                {
                    out << String::charToString (decoded);
                    i = semi;
                    continue;
                }
            }
        }
        out << String::charToString (c);
    }
    return out;
}

// Returns the decoded value, or an empty string when the attribute is absent. For the tag text a
// href="x.html" the match is at 2, so the value is read from index 7, the opening quote.
String attributeValue (const String& tag, const String& attribute)
{
    const int at = tag.indexOfIgnoreCase (attribute + "=");
    if (at < 0)
        return {};
    auto rest = tag.substring (at + attribute.length() + 1).trimStart();
    if (rest.startsWithChar ('"') || rest.startsWithChar ('\''))
    {
        const auto quote = rest[0];
        // The search starts behind the opening quote. A missing closing quote takes the rest of
        // the tag as the value.
        const int end = rest.indexOfChar (1, quote);
        return decodeEntities (end > 0 ? rest.substring (1, end) : rest.substring (1));
    }
    return decodeEntities (rest.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (">", false, false));
}

struct Parser
{
    HtmlDocument doc;
    HtmlDocument::Block current;
    bool inBlock = false;
    // Counters rather than flags, so in nested b and strong tags the text stays bold until both
    // are closed. Surplus closing tags stop at zero.
    int bold = 0, italic = 0, code = 0, pre = 0;
    bool inTitle = false, inHead = false;
    String link;
    struct ListState { bool ordered; int count; };
    Array<ListState> lists;

    // Finishes the current block and adds it to the document only if a run is left after trimming.
    // An element with nothing but blanks or line breaks therefore leaves no gap on the page,
    // unless it is preformatted.
    void closeBlock()
    {
        if (inBlock)
        {
            // Trailing blanks of a line are layout, not content.
            while (! current.runs.isEmpty() && current.kind != HtmlDocument::Block::Kind::preformatted)
            {
                auto& last = current.runs.getReference (current.runs.size() - 1);
                last.text = last.text.trimEnd();
                if (last.text.isNotEmpty())
                    break;
                current.runs.removeLast();
            }
            if (! current.runs.isEmpty())
                doc.blocks.add (current);
        }
        // Also resets depth and number, so the next block does not inherit them from a list item.
        current = {};
        inBlock = false;
    }

    void openBlock (HtmlDocument::Block::Kind kind)
    {
        closeBlock();
        current.kind = kind;
        inBlock = true;
    }

    void addText (const String& raw)
    {
        // Tested before inHead, because the title normally stands inside the head, whose other
        // text is dropped.
        if (inTitle)
        {
            doc.title += decodeEntities (raw);
            return;
        }
        if (inHead)
            return;

        auto text = decodeEntities (raw);
        if (pre == 0)
        {
            text = text.replaceCharacters ("\t\r\n", "   ");
            // Repeated because one pass only halves a series of blanks: four become two, then one.
            while (text.contains ("  "))
                text = text.replace ("  ", " ");
            if (! inBlock)
            {
                text = text.trimStart();
                if (text.isEmpty())
                    return;
                // Text outside an element opens its own block. Blanks between two elements have
                // already returned above, so they open none.
                openBlock (lists.isEmpty() ? HtmlDocument::Block::Kind::paragraph : HtmlDocument::Block::Kind::listItem);
            }
            // No blank at the start of a line, nor two in a row across runs.
            const bool lineStart = current.runs.isEmpty() || current.runs.getLast().text.endsWithChar ('\n')
                                   || current.runs.getLast().text.endsWithChar (' ');
            if (lineStart)
                text = text.trimStart();
        }
        else if (! inBlock)
        {
            openBlock (HtmlDocument::Block::Kind::preformatted);
        }

        // Trimming can leave nothing, for example when a lone blank follows a run that already
        // ends in one.
        if (text.isEmpty())
            return;
        current.runs.add ({ text, bold > 0, italic > 0, code > 0 || pre > 0, link });
    }

    void handleTag (const String& tagText)
    {
        using Kind = HtmlDocument::Block::Kind;
        const bool closing = tagText.startsWithChar ('/');
        const auto body = closing ? tagText.substring (1) : tagText;
        // Cutting at "/" as well lets "br/" and "br /" both give "br". The closing slash is
        // already removed from body, otherwise the name would be empty.
        const auto name = body.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("/", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false).trim().toLowerCase();

        if (name == "head") { inHead = ! closing; return; }
        if (name == "title") { inTitle = ! closing; return; }
        if (name == "b" || name == "strong") { bold += closing ? (bold > 0 ? -1 : 0) : 1; return; }
        if (name == "i" || name == "em") { italic += closing ? (italic > 0 ? -1 : 0) : 1; return; }
        if (name == "code" || name == "tt" || name == "kbd") { code += closing ? (code > 0 ? -1 : 0) : 1; return; }
        if (name == "a") { link = closing ? String() : attributeValue (body, "href"); return; }
        if (name == "br")
        {
            // The break is a run of its own, which addText recognises as a line start and
            // closeBlock trims at the end of a block.
            if (inBlock)
                current.runs.add ({ "\n", false, false, false, {} });
            return;
        }
        if (name == "h1" || name == "h2" || name == "h3" || name == "h4")
        {
            if (closing)
                closeBlock();
            else
                openBlock (name == "h1" ? Kind::heading1 : name == "h2" ? Kind::heading2 : Kind::heading3);
            return;
        }
        if (name == "p" || name == "div")
        {
            if (closing) closeBlock(); else openBlock (lists.isEmpty() ? Kind::paragraph : Kind::listItem);
            return;
        }
        if (name == "pre")
        {
            // While pre is above zero, addText keeps blanks and line ends as they are.
            if (closing) { closeBlock(); pre = jmax (0, pre - 1); }
            else { openBlock (Kind::preformatted); ++pre; }
            return;
        }
        if (name == "ul" || name == "ol")
        {
            // Ends the text of the enclosing item before a nested list starts. The outer list
            // keeps its count, so after item 2 with a nested list the next outer item is 3.
            closeBlock();
            if (closing) { if (! lists.isEmpty()) lists.removeLast(); }
            else lists.add ({ name == "ol", 0 });
            return;
        }
        if (name == "li")
        {
            if (closing) { closeBlock(); return; }
            // Must come before depth and number are set, since opening a block resets current.
            openBlock (Kind::listItem);
            if (! lists.isEmpty())
            {
                auto& list = lists.getReference (lists.size() - 1);
                current.depth = lists.size();
                current.number = list.ordered ? ++list.count : 0;
            }
            return;
        }
        // Anything else (html, body, span, comments ...) carries no layout of ours.
    }
};
} // namespace

String HtmlDocument::Block::getPlainText() const
{
    String text;
    for (auto& r : runs)
        text += r.text;
    return text;
}

// Walks from "<" to "<": text before a tag goes to addText, the tag's inside to handleTag. Each
// round moves i behind the tag or comment just read, or leaves the loop, so it ends on malformed
// input too.
HtmlDocument HtmlDocument::parse (const String& html)
{
    Parser p;
    const int n = html.length();
    int i = 0;
    while (i < n)
    {
        const int open = html.indexOfChar (i, '<');
        if (open < 0)
        {
            p.addText (html.substring (i));
            break;
        }
        if (open > i)
            p.addText (html.substring (i, open));

        if (html.substring (open, open + 4) == "<!--")
        {
            const int end = html.indexOf (open + 4, "-->");
            // A comment without an end swallows the rest of the page.
            i = end < 0 ? n : end + 3;
            continue;
        }

        const int close = html.indexOfChar (open + 1, '>');
        if (close < 0)
        {
            // A "<" without end is text.
            p.addText (html.substring (open));
            break;
        }
        p.handleTag (html.substring (open + 1, close).trim());
        i = close + 1;
    }
    // Stores a last block whose closing tag is absent.
    p.closeBlock();
    p.doc.title = p.doc.title.trim();
    return p.doc;
}

//==============================================================================
class HtmlView::Page final : public Component
{
public:
    explicit Page (HtmlView& v) : view (v) {}

    // Rebuilds the layouts from top to bottom for the given width and sets the page height to fit,
    // which gives the viewport its scroll range. Colours and fonts are fixed into the layouts
    // here, so a palette change needs a new call.
    void layOut (const HtmlDocument& doc, int width)
    {
        laidOut.clear();
        const float body = (float) GuiPalette::smallFontSize + 2.0f;
        const float margin = 14.0f;
        float y = margin;

        for (auto& block : doc.blocks)
        {
            using Kind = HtmlDocument::Block::Kind;
            float size = body, before = 4.0f, after = 6.0f, indent = 0.0f;
            bool headingBold = false;
            switch (block.kind)
            {
                case Kind::heading1: size = (float) GuiPalette::largeFontSize + 6.0f; headingBold = true; before = 6.0f; after = 10.0f; break;
                case Kind::heading2: size = (float) GuiPalette::largeFontSize + 1.0f; headingBold = true; before = 12.0f; after = 6.0f; break;
                case Kind::heading3: size = (float) GuiPalette::largeFontSize - 1.0f; headingBold = true; before = 8.0f; after = 4.0f; break;
                // Items opened by loose text in a list have depth 0 and get the indent of level 1.
                // Depth 2 gives 44, so the text starts at x 58 with the margin.
                case Kind::listItem: indent = 22.0f * (float) jmax (1, block.depth); before = 1.0f; after = 3.0f; break;
                case Kind::preformatted: indent = 12.0f; break;
                case Kind::paragraph: break;
            }

            AttributedString text;
            text.setWordWrap (AttributedString::byWord);
            text.setLineSpacing (2.0f);
            Array<std::pair<Range<int>, String>> links;
            for (auto& run : block.runs)
            {
                // Black text implies a light background, which gets the darker link colour.
                const auto linkColour = GuiPalette::textColour == Colours::black ? Colour (0xff1c4f9c) : Colour (0xff9ccaff);
                Font font = run.code ? Font (Font::getDefaultMonospacedFontName(), size, Font::plain)
                                     : Font ("Arial", size, (run.bold || headingBold ? Font::bold : 0) | (run.italic ? Font::italic : 0));
                if (run.link.isNotEmpty())
                    font.setUnderline (true);
                // Link ranges count characters in the whole block's text, the same count that the
                // layout's runs use in linkAt.
                const int start = text.getText().length();
                text.append (run.text, font, run.link.isNotEmpty() ? linkColour : GuiPalette::textColour);
                if (run.link.isNotEmpty())
                    links.add ({ { start, text.getText().length() }, run.link });
            }

            // A first paragraph starts at 14 + 4 = 18; with a height of 20 the next block begins
            // its own spacing at 18 + 20 + 6 = 44.
            y += before;
            const float left = margin + indent;
            auto* item = laidOut.add (new LaidOutBlock());
            // The lower limit keeps deep items readable in a narrow view: width 100 at depth 3
            // would leave 6 pixels, so 50 is used.
            item->layout.createLayout (text, jmax (50.0f, (float) width - left - margin));
            item->origin = { left, y };
            item->links = links;
            item->bullet = block.kind == Kind::listItem ? (block.number > 0 ? String (block.number) + "." : String::charToString ((juce_wchar) 0x2022)) : String();
            item->bulletFont = Font ("Arial", body, Font::bold);
            item->rule = block.kind == Kind::heading1;
            // The extra 6 make room for the line that paint draws 4 below the heading.
            y += item->layout.getHeight() + after + (item->rule ? 6.0f : 0.0f);
        }

        setSize (width, (int) std::ceil (y + margin));
        // Needed when the size stays the same but the text or colours have changed.
        repaint();
    }

    void paint (Graphics& g) override
    {
        g.fillAll (GuiPalette::baseColour);
        for (auto* item : laidOut)
        {
            item->layout.draw (g, { item->origin.x, item->origin.y, item->layout.getWidth(), item->layout.getHeight() });
            if (item->bullet.isNotEmpty())
            {
                g.setColour (GuiPalette::textColour);
                g.setFont (item->bulletFont);
                // The box lies in the item's 22 pixel indent and ends 4 pixels before the text;
                // right alignment lines up the dots of "9." and "10.".
                g.drawText (item->bullet, Rectangle<float> (item->origin.x - 22.0f, item->origin.y, 18.0f, item->bulletFont.getHeight() + 2.0f),
                            Justification::centredRight, false);
            }
            if (item->rule)
            {
                g.setColour (GuiPalette::textColour.withAlpha (0.35f));
                // A top heading has no indent, so origin.x is the margin and the line leaves the
                // same space on both sides: 572 wide on a page of 600.
                g.fillRect (item->origin.x, item->origin.y + item->layout.getHeight() + 4.0f, (float) getWidth() - 2.0f * item->origin.x, 1.0f);
            }
        }
    }

    // Takes a point in page coordinates and narrows it down from line to run to link. Empty means
    // no link there.
    String linkAt (Point<float> p) const
    {
        for (auto* item : laidOut)
        {
            const auto local = p - item->origin;
            for (int l = 0; l < item->layout.getNumLines(); ++l)
            {
                auto& line = item->layout.getLine (l);
                if (! line.getLineBoundsY().contains (local.y))
                    continue;
                for (auto* run : line.runs)
                {
                    if (! run->getRunBoundsX().contains (local.x - line.lineOrigin.x))
                        continue;
                    for (auto& link : item->links)
                        if (link.first.intersects (run->stringRange))
                            return link.second;
                }
            }
        }
        return {};
    }

    void mouseMove (const MouseEvent& e) override
    {
        setMouseCursor (linkAt (e.position).isNotEmpty() ? MouseCursor::PointingHandCursor : MouseCursor::NormalCursor);
    }

    void mouseUp (const MouseEvent& e) override
    {
        // A drag that ends on a link does not follow it. href is a copy, which matters because
        // following it can clear the layouts that held the text.
        if (e.mouseWasClicked())
            if (auto href = linkAt (e.position); href.isNotEmpty())
                view.followLink (href);
    }

private:
    struct LaidOutBlock
    {
        TextLayout layout;
        Point<float> origin;
        Array<std::pair<Range<int>, String>> links;
        String bullet;
        Font bulletFont;
        bool rule = false;
    };

    HtmlView& view;
    OwnedArray<LaidOutBlock> laidOut;
};

HtmlView::HtmlView()
{
    page = std::make_unique<Page> (*this);
    // False leaves ownership with the page pointer; the viewport must not delete it as well.
    viewport.setViewedComponent (page.get(), false);
    // Vertical bar only, since the text is wrapped to the visible width.
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

// Defined here because the unique_ptr needs the complete Page type, which the header only
// declares.
HtmlView::~HtmlView() = default;

void HtmlView::goToURL (const String& address)
{
    currentAddress = address;

    if (address.startsWithIgnoreCase ("http"))
    {
        // Without a current file, followLink ignores relative links on this page.
        currentFile = File();
        // "&" goes first, otherwise the "&" of a fresh "&lt;" would be escaped again. The parser
        // turns the text back into the address.
        const auto escaped = address.replace ("&", "&amp;").replace ("<", "&lt;").replace ("\"", "&quot;");
        showDocument (HtmlDocument::parse ("<h2>" + TRANS ("Help on the web") + "</h2><p>" + TRANS ("This help page is on the web:")
                                           + " <a href=\"" + escaped + "\">" + escaped + "</a></p>"));
        return;
    }

    auto path = address.startsWithIgnoreCase ("file://") ? address.substring (7) : address;
    // A relative path gives an empty File, which fails the test below and leads to the "Page not
    // found" page.
    currentFile = File::isAbsolutePath (path) ? File (path) : File();

    if (currentFile.existsAsFile() && currentFile.getSize() <= maxPageBytes)
        showDocument (HtmlDocument::parse (currentFile.loadFileAsString()));
    else
        showDocument (HtmlDocument::parse ("<h2>" + TRANS ("Page not found") + "</h2><p><code>"
                                           + path.replace ("&", "&amp;").replace ("<", "&lt;") + "</code></p>"));
}

void HtmlView::followLink (const String& href)
{
    if (href.startsWithIgnoreCase ("http://") || href.startsWithIgnoreCase ("https://"))
    {
        openWithDesktop (href);
        return;
    }

    // "page.html#part" opens page.html at its top; "#part" alone leaves nothing and is ignored.
    const auto target = href.upToFirstOccurrenceOf ("#", false, false);
    if (target.isEmpty() || currentFile == File())
        return;

    // Only pages of the help folder are followed.
    const auto folder = currentFile.getParentDirectory();
    const auto file = folder.getChildFile (target);
    // Comparing the parent after resolving the path refuses "../x.html" and also "sub/x.html",
    // whose parent is another folder.
    if (file.getParentDirectory() == folder && file.hasFileExtension ("html;htm"))
        goToURL ("File://" + file.getFullPathName());
}

void HtmlView::showDocument (HtmlDocument newDocument)
{
    document = std::move (newDocument);
    viewport.setViewPosition (0, 0);
    // Called directly, as the new document needs a layout although the view's size is unchanged.
    resized();
}

void HtmlView::resized()
{
    viewport.setBounds (getLocalBounds());
    // The viewport needs its bounds first, as the width is read from it. The minimum of 100 covers
    // a page loaded before the view has a size, as the help window does; the later resize lays it
    // out again.
    page->layOut (document, jmax (100, viewport.getMaximumVisibleWidth()));
}

void HtmlView::lookAndFeelChanged()
{
    // A repaint alone would draw the old colours and font sizes stored in the layouts.
    resized();
    repaint();
}
