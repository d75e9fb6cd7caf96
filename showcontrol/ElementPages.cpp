#include "showcontrol/ElementPages.h"
#include "app/GuiPalette.h"

namespace ElementPages
{
void recolour (TabbedComponent& panel, const std::vector<ColouredBox*>& pages)
{
    for (int p = 0; p < panel.getNumTabs(); ++p)
        panel.setTabBackgroundColour (p, GuiPalette::lighterColour);
    for (auto* page : pages)
    {
        page->fillColour = GuiPalette::darkerColour;
        page->repaint();
    }
}

void swapPlaces (Component& a, Component& b)
{
    auto* aPage = a.getParentComponent();
    auto* bPage = b.getParentComponent();
    if (aPage != bPage && aPage != nullptr && bPage != nullptr)
    {
        bPage->addAndMakeVisible (a);
        aPage->addAndMakeVisible (b);
    }
    const auto aBounds = a.getBounds();
    auto& animator = Desktop::getInstance().getAnimator();
    animator.animateComponent (&a, b.getBounds(), 1.0f, 300, false, 0.0, 0.0);
    animator.animateComponent (&b, aBounds, 1.0f, 300, false, 0.0, 0.0);
}
} // namespace ElementPages
