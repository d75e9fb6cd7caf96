/*
    The element properties dialog inside the show control window's content.
    While it is visible the window is in edit mode: clicks select elements
    instead of playing them and remote triggers are left alone. For the
    selected buttons, faders and snapshot buttons (each list in grid order)
    it edits the name (one element), fades, momentary, override, radio group
    and triggers, and clears them. A change writes only the changed property
    to every selected element's row; the elements then reload from their rows.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "core/OutsideText.h"

#include <utility>
#include <vector>

class ShowControlButton;
class ShowControlSlider;
class SnapshotButton;

class RadioSlider : public Slider
{
public:
    RadioSlider();
    String getTextFromValue (double value) override;
};

class ShowPrefsWindow : public DialogWindow,
                        public Button::Listener,
                        public Slider::Listener,
                        public TextEditor::Listener
{
public:
    static constexpr int dialogWidth = 360;
    static constexpr int dialogHeight = 240;

    ShowPrefsWindow();
    ~ShowPrefsWindow() override;

    // Shows the selection and makes the dialog visible; centre also centres it in its parent.
    void updateFromSelection (bool centre);

    void buttonClicked (Button* button) override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;
    void textEditorReturnKeyPressed (TextEditor& editor) override;
    void textEditorFocusLost (TextEditor& editor) override;
    void resized() override;
    void closeButtonPressed() override {}

    // Writes a name typed in the name editor to the element it was shown for,
    // whatever is selected now; a name left as shown writes nothing.
    void applyName();
    // Reloads every selected element from its row.
    void reloadSelection();

    // The selection of each kind, in grid order; updateFromSelection shows it.
    void setSelectedButtons (std::vector<ShowControlButton*> buttons) { selectedButtons = std::move (buttons); }
    void setSelectedFaders (std::vector<ShowControlSlider*> faders) { selectedFaders = std::move (faders); }
    void setSelectedSnapshots (std::vector<SnapshotButton*> snapshots) { selectedSnapshots = std::move (snapshots); }
    const std::vector<ShowControlButton*>& getSelectedButtons() const { return selectedButtons; }
    const std::vector<ShowControlSlider*>& getSelectedFaders() const { return selectedFaders; }
    const std::vector<SnapshotButton*>& getSelectedSnapshots() const { return selectedSnapshots; }

    TextButton momentary, override, clear, trigger;
    TextEditor name;
    Slider fadeIn, fadeOut;
    RadioSlider radioGroup;

private:
    Component content;
    // The stored name the name editor shows, cut when long.
    OutsideTextEdit nameEdit;
    // The element the name editor shows, by row (the elements reload): its
    // ShowControls row or its snapshot; 0 for none.
    int nameRowId = 0, nameSnapshotId = 0;
    std::vector<ShowControlSlider*> selectedFaders;
    std::vector<ShowControlButton*> selectedButtons;
    std::vector<SnapshotButton*> selectedSnapshots;
};

// Replaces the selected snapshot buttons and shows the selection.
void showPrefsSetSnapshotSelection (const std::vector<SnapshotButton*>& buttons);

// The window is in edit mode: the dialog exists and is visible.
bool isShowControlEditMode();
