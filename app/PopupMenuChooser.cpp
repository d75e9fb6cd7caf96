/*
 * Routes a menu request to the installed chooser, or else to the modal popup. The loop scope opens
 * first, so it spans both ways and closes on return. Without either, the answer is 0, as for a
 * dismissed menu.
 */
#include "app/PopupMenuChooser.h"
#include "core/ModalLoops.h"

namespace
{
std::function<int (const PopupMenu&)>& installedChooser()
{
    static std::function<int (const PopupMenu&)> chooser;
    return chooser;
}
} // namespace

int choosePopupMenuItem (const PopupMenu& menu, int standardItemHeight)
{
    ModalLoopScope loop;
    if (auto& chooser = installedChooser())
        return chooser (menu);
#if JUCE_MODAL_LOOPS_PERMITTED
    return PopupMenu (menu).show (0, 0, 0, standardItemHeight);
#else
    ignoreUnused (menu, standardItemHeight);
    return 0;
#endif
}

void setPopupMenuChooser (std::function<int (const PopupMenu&)> chooser)
{
    installedChooser() = std::move (chooser);
}
