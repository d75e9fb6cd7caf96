/*
 * Lays out two groups of buttons in one shared width; addButton files each button under its side
 * and lays the bar out again at once.
 */
#include "app/NewHalvixToolbar.h"
#include "app/GuiPalette.h"

NewHalvixToolbar::NewHalvixToolbar()
    : ColouredBox (GuiPalette::darkerColour)
{
    setSize (100, 40);
}

NewHalvixToolbar::~NewHalvixToolbar()
{
    // Listeners first, then the buttons (the box deletes its children).
    for (int i = 0; i < leftButtons.size() + rightButtons.size(); ++i)
    {
        auto* b = i < leftButtons.size() ? leftButtons[i] : rightButtons[i - leftButtons.size()];
        for (auto* l : listeners)
            if (l != nullptr)
                b->removeListener (l);
    }
}

HalvixButton* NewHalvixToolbar::addButton (const String& text, Button::Listener* listener, bool rightSide)
{
    auto* button = new HalvixButton (text);
    button->setTooltip ({});
    addAndMakeVisible (button);
    if (listener != nullptr)
        button->addListener (listener);
    (rightSide ? rightButtons : leftButtons).add (button);
    // Null is stored too, hence the null test in the destructor.
    listeners.add (listener);
    resized();
    return button;
}

void NewHalvixToolbar::resized()
{
    const int w = getWidth();
    const int n = leftButtons.size() + rightButtons.size();
    if (n == 0)
        return;

    // Each button takes a slot of c + 10: three buttons in 240 pixels get 240 / 3 - 10 = 70 each.
    const int c = w >= n * 90 ? 80 : w / n - 10;

    int x = 5;
    for (auto* b : leftButtons)
    {
        b->setBounds (x, 5, c, 30);
        x += c + 10;
    }

    // Two 80-pixel buttons in 400 start at 400 - 180 + 5 = 225 and end at 395.
    x = w - (c + 10) * rightButtons.size() + 5;
    for (auto* b : rightButtons)
    {
        b->setBounds (x, 5, c, 30);
        x += c + 10;
    }
}

void NewHalvixToolbar::lookAndFeelChanged()
{
    fillColour = GuiPalette::darkerColour;
    repaint();
}
