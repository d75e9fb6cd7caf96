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
} // namespace ElementPages
