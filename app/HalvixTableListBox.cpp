#include "app/HalvixTableListBox.h"

HalvixTableListBox::HalvixTableListBox (const String& listName, TableListBoxModel* tableModel)
    : TableListBox (listName, tableModel)
{
    setOutlineThickness (1);
    setHeaderHeight (18);
    addMouseListener (&watcher, true);
}

HalvixTableListBox::~HalvixTableListBox()
{
    removeMouseListener (&watcher);
}

void HalvixTableListBox::listWasScrolled()
{
    // The viewport scrolls by the wheel before anyone else hears of the move;
    // remember where the list was so that a wheel scroll can be taken back.
    if (! restoring)
    {
        positionBeforeLastScroll = lastPosition;
        scrolledInThisMessage = true;
        triggerAsyncUpdate();
    }
    lastPosition = getViewport()->getViewPosition();
    TableListBox::listWasScrolled();
}

void HalvixTableListBox::wheelMoved (const MouseWheelDetails& wheel)
{
    if (scrolledInThisMessage)
    {
        const ScopedValueSetter<bool> guard (restoring, true);
        getViewport()->setViewPosition (positionBeforeLastScroll);
        scrolledInThisMessage = false;
    }

    if (wheelListener != nullptr)
        wheelListener->tableWheelMoved (wheel.deltaY);
}
