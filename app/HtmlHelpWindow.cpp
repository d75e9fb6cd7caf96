/*
 * Turns a page name into an address, hands it to an HtmlView that the window owns as content, then
 * sizes, centres and shows the window.
 */
#include "app/HtmlHelpWindow.h"

String HtmlHelpWindow::getAddressForPage (const String& pageName)
{
    if (pageName.contains ("http"))
        return pageName;
    const auto programFolder = File::getSpecialLocation (File::currentExecutableFile).getParentDirectory();
    return "File://" + programFolder.getFullPathName() + "/Help/" + pageName;
}

HtmlHelpWindow::HtmlHelpWindow (Component* anchor, const String& pageName, int width, int height, const String& title)
    : SnapWindow (8, title)
{
    browser = new HtmlView();
    setContentOwned (browser, false);
    browser->goToURL (getAddressForPage (pageName));

    setSize (600, 350);
    auto bounds = getBounds();
    constrainer->checkBounds (bounds, bounds, {}, false, false, false, false);
    setBounds (bounds);

    centreAroundComponent (anchor != nullptr ? anchor->getTopLevelComponent() : nullptr, width, height);
    setVisible (true);
    toFront (true);
}

void HtmlHelpWindow::closeButtonPressed()
{
    // The window must come from new, and nothing may touch its members after this.
    delete this;
}

void HtmlHelpWindow::deleteOpenWindows()
{
    // Loops over a copy, so changes to snapWindows during the deletes cannot disturb the
    // iteration.
    const auto windows = snapWindows;
    for (auto* w : windows)
        if (auto* help = dynamic_cast<HtmlHelpWindow*> (w))
            delete help;
}
