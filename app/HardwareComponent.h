/*
    The "DMX Outputs" page of the preferences window and its "Connection
    Properties" dialog. The page lists the show's "DmxOutput" rows (read with
    the one row parser, DmxOutputRow) and adds, edits, deletes and reconnects
    them; add, delete and "reconnect all" rebuild the engine's outputs at once,
    the dialog stores every change at once and its close button rebuilds them.
    The dialog builds each row from checked fields and has the row parser
    accept it before it is stored, so a typed text never shifts a field or
    changes the row's kind. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTableListBox.h"
#include "app/NewHalvixToolbar.h"
#include "app/PreferenceRows.h"
#include "app/SnapWindow.h"
#include "engine/outputs/DmxOutputRow.h"

class DmxEngine;

// The universes of a mask, e.g. "1,3"; empty when none is set.
String universeMaskToText (int mask);

class HwEditWindow : public SnapWindow,
                     private Value::Listener
{
public:
    enum DeviceType { artNet = 1, strobox = 2, stroboxGx2 = 3 };

    // engine: whose outputs the close button rebuilds.
    HwEditWindow (DmxEngine& engine, int rowId, int deviceType, int universeMask, int nodePort, int firstSubNet,
                  int firstUniverse, bool broadcast, const String& nodeAddress, const String& serialNumber, bool midi);
    ~HwEditWindow() override;

    void closeButtonPressed() override;
    void resized() override;
    void lookAndFeelChanged() override;

    // Writes the row from the dialog's values; false (and a box) when the row would not be read back.
    bool storeRow();
    void enforceUniverseLimit();

    // The row's Value text built from the dialog's values, with one field's text replaced (tests, checks).
    enum class Field { none, nodeAddress, nodePort, firstSubNet, firstUniverse, serialNumber };
    String buildValue (Field replaced = Field::none, const String& replacement = {}) const;

    PropertyPanel& getPanel() { return *panel; }
    PropertyComponent* findRow (const String& label) const;

    Value deviceType, transmitMethod, nodeAddress, nodePort, firstSubNet, firstUniverse, serialNumber, midiEnabled;
    OwnedArray<Value> universeOn;

private:
    void valueChanged (Value& value) override;
    void showDeviceSections (bool artNetOn, bool interfaceOn, bool gx2On);
    void universeSwitchedOn (int universe);
    String checkField (Field field, const String& text) const;
    bool isAnyBox (const String& serialText) const;

    DmxEngine& engine;
    int rowId;
    String rememberedUnicastAddress;
    MyTextPropertyComponent* nodeAddressRow = nullptr;
    ColouredBox* content = nullptr; // owned by the window
    PropertyPanel* panel = nullptr; // owned by the content
    // Remembers a row of the panel for findRow.
    PropertyComponent* keep (PropertyComponent* row) { rows.add (row); return row; }
    Array<PropertyComponent*> rows;  // owned by the panel
};

class HardwareComponent : public ColouredBox,
                          public TableListBoxModel,
                          public HalvixTableListBoxListener,
                          public Button::Listener
{
public:
    // engine: whose outputs the page rebuilds; null for the process's engine.
    explicit HardwareComponent (DmxEngine* engine = nullptr);
    ~HardwareComponent() override;

    void reloadRows();

    int getNumRows() override;
    void paintRowBackground (Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const MouseEvent& event) override;
    void cellDoubleClicked (int row, int column, const MouseEvent& event) override;
    void tableWheelMoved (float) override {}
    void buttonClicked (Button* button) override;
    void resized() override;

    // Opens the dialog on a row and runs it modally.
    void editRow (int row);

    HalvixTableListBox& getTable() { return table; }
    NewHalvixToolbar& getToolbar() { return *toolbar; }
    Button* getButton (const String& text) const;
    String getCellText (int row, int column) const;
    int selectedRow = -1;

private:
    DmxEngine& getEngine() const;

    struct Connection
    {
        int thingId = 0;
        DmxOutputRow row;
    };

    DmxEngine* engine;
    NewHalvixToolbar* toolbar = nullptr; // owned as a child
    HalvixTableListBox table;
    std::vector<Connection> connections; // every "DmxOutput" row, in list order
    StringArray universeTexts, destinationTexts, settingsTexts;
};
