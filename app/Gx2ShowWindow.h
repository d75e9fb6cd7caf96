/*
    The Gx2 standalone window, "Strobox Gx2 Standalone Playback": connects one
    Gx2 interface directly (the engine's own outputs are released meanwhile and
    rebuilt when it lets the interface go, or when a connection ends without
    one, unless a quit ended it), edits the settings of its
    standalone player (show name, DMX port, play at power-on, loop delay and
    loop count), starts and stops the stored show, and downloads a cue list of
    the open show into its show memory.

    The settings are written only when they differ from what the interface
    holds, and read back to check; connecting writes nothing.

    Message thread only; a download runs on the export's worker while the
    message thread waits in its progress window.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTreeView.h"
#include "app/ToolWindows.h"
#include "app/SnapWindow.h"
#include "database/DbObserver.h"
#include "engine/outputs/Gx2ShowHeader.h"

#include <memory>
#include <optional>

class DmxStroboxComms;
class CuelistTree;

class CuelistTreeItem final : public HalvixTreeItem
{
public:
    enum Kind { rootItem = 0, folderItem = 1, cuelistItem = 2 };

    CuelistTreeItem (CuelistTree& tree, Kind kind, int cuelistId, const String& text);

    bool mightContainSubItems() override { return kind == folderItem; }
    String getUniqueName() const override;
    void itemClicked (const MouseEvent& e) override;

    CuelistTree& tree;
    const Kind kind;
    const int cuelistId; // 0 for the root and folders
};

class CuelistTree final : public HalvixTreeView
{
public:
    CuelistTree();
    ~CuelistTree() override;

    // Rebuilds the items from the show's cue lists, keeping folders open or
    // closed; the folder of openCuelistId is opened.
    void fill (int openCuelistId);

    CuelistTreeItem& getRoot() { return root; }
    // The item of a cue list, or null.
    CuelistTreeItem* findCuelist (int cuelistId);

    int selectedCuelistId = -1; // -1: none; 0: a folder

private:
    CuelistTreeItem root { *this, CuelistTreeItem::rootItem, 0, "Root" };
};

class LoopDelaySlider final : public Slider
{
public:
    LoopDelaySlider();
    String getTextFromValue (double value) override;
};

class LoopCountSlider final : public Slider
{
public:
    LoopCountSlider();
    String getTextFromValue (double value) override;
};

class Gx2Panel final : public ColouredBox,
                       public Button::Listener,
                       public Slider::Listener,
                       public TextEditor::Listener,
                       public ComboBox::Listener,
                       public DbObserver
{
public:
    Gx2Panel();
    ~Gx2Panel() override;

    void resized() override;
    void setControlsEnabled (bool enabled);

    void buttonClicked (Button* button) override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragStarted (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;
    void textEditorFocusLost (TextEditor& editor) override;
    void comboBoxChanged (ComboBox* combo) override;
    void dbChanged (const char* table, int id, int kind) override;

    void connect();
    void disconnect();
    void readShowSettings();
    void buildShowSettings();
    void writeShowSettings();
    void downloadCuelist();

    bool isConnected() const { return comms != nullptr; }
    DmxStroboxComms* getComms() const { return comms.get(); }
    const Gx2ShowHeader& getHeader() const { return header; }

    Label* cuelistsLabel;
    CuelistTree* tree;
    TextButton* connectButton;
    TextButton* downloadButton;
    TextButton* runButton;
    Label* nameLabel;
    TextEditor* nameEditor;
    Label* delayLabel;
    LoopDelaySlider* delaySlider;
    Label* countLabel;
    LoopCountSlider* countSlider;
    Label* portLabel;
    ComboBox* portCombo;
    ToggleButton* powerOnToggle;

private:
    void settingsChanged();
    uint16 loopCountSetting() const;
    void reportCancelledDownload();
    bool readStoredSettings (Gx2ShowHeader& read);

    std::unique_ptr<DmxStroboxComms> comms;
    Gx2ShowHeader header;
    // The settings the interface holds, as last read or written; none while
    // unknown (nothing read, no show in the memory, a failed write).
    std::optional<Gx2ShowHeader> stored;
    // A read or write failed: what the interface holds is read again before the next write.
    bool settingsUnread = false;
    bool settingsWritable = false;
    bool sliderDragging = false;
    bool settingsPending = false;
    bool showingSettings = false; // controls set from the interface: no write back
    bool downloading = false;
};

class Gx2ShowWindow final : public SnapWindow
{
public:
    Gx2ShowWindow();
    ~Gx2ShowWindow() override;

    void closeButtonPressed() override;

    Gx2Panel& getPanel() { return *panel; }

private:
    Gx2Panel* panel; // owned as the content
};

// The main window's maker for the Gx2 standalone window.
ToolWindowMaker makeGx2ShowWindowMaker();
void registerGx2ShowWindow();
