/*
    The "Remote Control" page of the preferences window: the show's event
    mappings in a table, learned from a live key, MIDI message or surface
    element (LearnWindow), their actions edited in a small dialog, deleted,
    and a help page. Every change is written to EventMappings at once and
    the event handler then reloads its settings. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTableListBox.h"
#include "app/NewHalvixToolbar.h"

class ControllerComponent : public ColouredBox,
                            public TableListBoxModel,
                            public HalvixTableListBoxListener,
                            public Button::Listener
{
public:
    ControllerComponent();
    ~ControllerComponent() override;

    void refresh();

    // The action dialog: true when confirmed, with action (0..20) and param set.
    static bool showActionDialog (const String& title, int& action, String& param);

    int getNumRows() override;
    void paintRowBackground (Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const MouseEvent& event) override;
    void cellDoubleClicked (int row, int column, const MouseEvent& event) override;
    void tableWheelMoved (float) override {}
    void buttonClicked (Button* button) override;
    void resized() override;

    void learnNewMapping();
    void editRow (int row);

    HalvixTableListBox& getTable() { return table; }
    Button* getButton (const String& text) const;
    String getCellText (int row, int column) const;
    int selectedRow = -1;

private:
    struct Mapping
    {
        int id = 0, source = 0, action = 0;
        String event, param;
    };

    bool hasSelection() const { return selectedRow >= 0 && selectedRow < (int) mappings.size(); }
    String describeEvent (const Mapping& m) const;

    NewHalvixToolbar* toolbar = nullptr; // owned as a child
    HalvixTableListBox table;
    std::vector<Mapping> mappings;
    std::array<StringArray, 4> columnTexts;
};
