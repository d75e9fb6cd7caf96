/*
 * Lays out a titled frame in which a fixed-height header sits above the content, and an optional
 * extra component takes a strip from the content's left or top. Both setters and every resize go
 * through resized(), which works with either component still unset.
 */
#include "editors/HeaderCanvas.h"
#include "app/GuiPalette.h"

HeaderCanvas::HeaderCanvas (const String& title)
{
    header = new Label ("HeaderName", TRANS (title));
    addAndMakeVisible (header);
    lookAndFeelChanged();
}

HeaderCanvas::~HeaderCanvas()
{
    deleteAllChildren();
}

void HeaderCanvas::setContent (Component* newContent)
{
    content = newContent;
    addAndMakeVisible (content);
    resized();
}

void HeaderCanvas::setExtraComponent (Component* newExtra, bool atLeft)
{
    extra = newExtra;
    extraAtLeft = atLeft;
    addAndMakeVisible (extra);
    resized();
}

// The top starts one pixel below the header. In a 400 by 300 frame an 80-wide left extra gets (0,
// 21, 80, 279) and the content (81, 21, 319, 279).
void HeaderCanvas::resized()
{
    const int w = getWidth(), h = getHeight(), top = headerHeight + 1;
    header->setBounds (0, 0, w, headerHeight);
    int left = 0, below = top;
    if (extra != nullptr && extraAtLeft)
    {
        const int e = extra->getWidth();
        extra->setBounds (0, top, e, h - top);
        left = e + 1;
    }
    else if (extra != nullptr)
    {
        const int t = extra->getHeight();
        extra->setBounds (0, top, w, t);
        below = top + t;
    }
    if (content != nullptr)
        content->setBounds (left, below, w - left, h - below);
}

void HeaderCanvas::lookAndFeelChanged()
{
    header->setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    header->setColour (Label::backgroundColourId, GuiPalette::lightestColour);
    header->setColour (Label::textColourId, GuiPalette::contrastTextColour);
}
