/*
    The program's table: outline 1, header 18 pixels high, and a mouse wheel
    that never scrolls it but is handed to wheelListener (the cue table uses
    it to change values). Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class HalvixTableListBoxListener
{
public:
    virtual ~HalvixTableListBoxListener() = default;
    virtual void tableWheelMoved (float deltaY) = 0;
};

class HalvixTableListBox : public TableListBox,
                           private AsyncUpdater
{
public:
    HalvixTableListBox (const String& listName, TableListBoxModel* tableModel);
    ~HalvixTableListBox() override;

    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override {}
    void listWasScrolled() override;

    HalvixTableListBoxListener* wheelListener = nullptr;

private:
    // Sees every wheel move over the table or its rows, after the viewport has seen it.
    struct WheelWatcher final : MouseListener
    {
        explicit WheelWatcher (HalvixTableListBox& t) : table (t) {}
        void mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel) override { table.wheelMoved (wheel); }
        HalvixTableListBox& table;
    };

    void wheelMoved (const MouseWheelDetails& wheel);
    void handleAsyncUpdate() override { scrolledInThisMessage = false; }

    WheelWatcher watcher { *this };
    Point<int> lastPosition, positionBeforeLastScroll;
    bool scrolledInThisMessage = false;
    bool restoring = false;
};
