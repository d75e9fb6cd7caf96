/*
    The "General" page of the preferences window: the show's settings of
    window snapping, frame rate, fonts, the show-control, device and cue-list
    windows and OSC, and the application's interface colour and contrast.
    Every change is checked at its field, then stored at once; the frame rate,
    fonts, colours, snapping and OSC act at once, the rest when their windows
    are next built. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/PreferenceRows.h"

// Stores the interface colour ("guiColour", signed ARGB text) and rebuilds the look-and-feel.
void storeGuiColour (Colour colour);

class GeneralComponent : public ColouredBox,
                         private Value::Listener
{
public:
    GeneralComponent();
    ~GeneralComponent() override;

    void resized() override;
    void mouseUp (const MouseEvent& event) override;

    // The row of that label (tests and screenshots drive the page through its rows).
    PropertyComponent* findRow (const String& label) const;

    PropertyPanel& getPanel() { return panel; }

    // The checks of the page's text rows.
    static String checkFrameRate (const String& text);
    static String checkFontSize (const String& text);
    static String checkGridCount (const String& text);
    static String checkSnapshotPages (const String& text);
    static String checkDevicesPerRow (const String& text);
    static String checkPort (const String& text);

private:
    void valueChanged (Value& value) override;
    void storeFonts();
    void storeCounts (const String& key, std::initializer_list<Value*> counts);
    void storeOsc (const String& key, const String& text);

    PropertyPanel panel;
    // Remembers a row of the panel for findRow.
    PropertyComponent* keep (PropertyComponent* row) { rows.add (row); return row; }
    Array<PropertyComponent*> rows; // owned by the panel

    Value windowSnap, frameRate, smallFont, largeFont, showControlFont, contrast;
    Value showButtonPanel, buttonRows, buttonColumns, buttonPages;
    Value showSubmasterPanel, submasterRows, submasterPages;
    Value showSnapshotPanel, snapshotRows, snapshotColumns, snapshotPages;
    Value showTimelinePanel, midiLatching, devicesGrid, showBeams, playImmediate;
    Value oscOn, oscIn, oscOutAddress, oscOut;

    bool contrastChanged = false;
};
