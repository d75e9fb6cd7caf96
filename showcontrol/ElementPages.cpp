/*
 * Works on whatever panel it is given and keeps no state of its own: page names live in the show's
 * settings, and dropped items become rows that the calling panel places. Questions to the operator
 * come before the writes that depend on them, so a refusal leaves the show unchanged. Swapping
 * touches only the components on screen and stores no positions.
 */
#include "showcontrol/ElementPages.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/AskUntilStored.h"
#include "database/ShowControlModel.h"
#include "database/ThingModel.h"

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

String pageName (const char* setting, int page, const String& word)
{
    const auto name = ThingModel::getValueForIdentifier (setting, page);
    return name.isNotEmpty() ? name : word + " " + String (page + 1);
}

String shownPageName (const char* setting, int page, const String& word)
{
    return shownOutsideText (pageName (setting, page, word));
}

bool renamePage (const char* setting, int page)
{
    // Both lambdas capture this variable by reference: the dialog starts from the current name and
    // the store step writes what the dialog left in it.
    auto name = pageName (setting, page, TRANS ("Page"));
    // One transaction: the old name is not deleted when the new one cannot be written.
    return askUntilStored (
        TRANS ("The tab name was not stored"),
        [&] { return getDialogService().askText (TRANS ("Edit Tab Name"), TRANS ("Enter a name for this tab:"), name); },
        [&] { ThingModel::setValueForIdentifier (setting, page, name); });
}

void dropLibraryItems (const String& kind, int target, const std::vector<int>& ids, int cellCount, bool buttons,
                       const std::function<bool (int cell)>& holdsElement,
                       const std::function<void (const ShowControlModel& row, int cell, int id)>& place)
{
    const bool cuelists = kind == "Cuelist";
    // Items past the last cell are left out: nothing is written beyond the panel.
    const int n = jmin ((int) ids.size(), cellCount - target);
    bool occupied = false;
    for (int i = 0; i < n; ++i)
        occupied = occupied || holdsElement (target + i);
    if (occupied
        && ! getDialogService().askOkCancel (DialogService::Icon::none,
                                             buttons ? TRANS ("Overwrite buttons") : TRANS ("Overwrite sliders"),
                                             buttons ? TRANS ("Overwrite the current button content?")
                                                     : TRANS ("Overwrite the current slider content?"),
                                             TRANS ("Yes"), TRANS ("No")))
        return;

    for (int i = 0; i < n; ++i)
    {
        const int id = ids[(size_t) i];
        if (id == -1)
            continue;
        const int cell = target + i;
        ShowControlModel row;
        // Every kind other than a cue list passes its id as the first argument; -1 fills the one
        // that does not apply.
        row.create (cuelists ? -1 : id, cuelists ? id : -1);
        row.setIntColumn ("PositionInGrid", cell, 1);
        row.setIntColumn ("IsButton", buttons ? 1 : 0, 1);
        place (row, cell, id);
    }
}

void swapPlaces (Component& a, Component& b)
{
    auto* aPage = a.getParentComponent();
    auto* bPage = b.getParentComponent();
    // Bounds are relative to the parent, so each element must sit on the other's page before it
    // can take over the other's bounds.
    if (aPage != bPage && aPage != nullptr && bPage != nullptr)
    {
        bPage->addAndMakeVisible (a);
        aPage->addAndMakeVisible (b);
    }
    // Copied before either animation starts, so b heads for the place a had at the outset.
    const auto aBounds = a.getBounds();
    auto& animator = Desktop::getInstance().getAnimator();
    animator.animateComponent (&a, b.getBounds(), 1.0f, 300, false, 0.0, 0.0);
    animator.animateComponent (&b, aBounds, 1.0f, 300, false, 0.0, 0.0);
}
} // namespace ElementPages
