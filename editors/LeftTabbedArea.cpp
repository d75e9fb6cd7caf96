/*
 * Builds both pages before any tab exists, lends them to the tabs as plain pointers and switches
 * their visibility by tab index.
 */
#include "editors/LeftTabbedArea.h"
#include "app/GuiPalette.h"
#include "editors/AttributePanel.h"
#include "editors/FxStrip.h"

LeftTabbedArea::LeftTabbedArea (ProgrammerPanel* owner)
    : TabbedComponent (TabbedButtonBar::TabsAtTop),
      attributePanel (std::make_unique<AttributePanel> (owner)),
      fxStrip (std::make_unique<FxStrip> (owner))
{
    setTabBarDepth (25);
    setOutline (0);
    addTab (TRANS ("Attributes"), GuiPalette::lighterColour, attributePanel.get(), false);
    addTab (TRANS ("Effect Params"), GuiPalette::lighterColour, fxStrip.get(), false);
    setCurrentTabIndex (0);
}

LeftTabbedArea::~LeftTabbedArea()
{
    // The tabs go first, while the pages still exist: the unique_ptrs, not the tabs, delete them.
    clearTabs();
}

void LeftTabbedArea::currentTabChanged (int newCurrentTabIndex, const String&)
{
    attributePanel->setVisible (newCurrentTabIndex == 0);
    fxStrip->setVisible (newCurrentTabIndex != 0);
}
