/*
    The command-line panel of the main window: the read-only console that shows
    the log, the command entry field, the hint label and the "Default layout"
    and "?" buttons. It owns the command record that the grammar's actions
    fill while a line is typed, and runs the executor when Return is pressed.
    Log lines arrive from any thread through appendConsoleText (under the
    console lock); a 50 ms timer on the message thread appends them to the
    view, which keeps the last consoleLineLimit lines.

    Message thread, except appendConsoleText (any thread).
*/
#pragma once

#include "commandline/CmdText.h"
#include "commandline/CommandGrammar.h"
#include "commandline/ParsedCommand.h"
#include "core/ConsoleLog.h"
#include "app/JuceHeader.h"
#include "triggers/CommandLineTarget.h"

#include <deque>
#include <map>

class CliPanel final : public Component,
                       public ConsoleTextSink,
                       public Button::Listener,
                       public CommandLineTarget,
                       public CommandParseActions,
                       private Timer
{
public:
    static constexpr int consoleLineLimit = 2000;

    // Takes over the lines logged before it existed, then refreshes every 50 ms.
    CliPanel();
    ~CliPanel() override;

    void appendConsoleText (const String& text) override;

    // The hint label's text, in the palette's text colour.
    void setStatus (const String& text);

    // Gives the entry field the focus; Escape later gives it back to returnFocusTo (may be null).
    void focusCommandLine (Component* returnFocusTo);
    void returnFocus();

    // The grammar over the line: fills the command record, shows hints and the live selection.
    bool parse (const String& text);
    // Carries out the line; true when a command was carried out.
    bool execute (const String& text);

    // CommandLineTarget: the remote actions "Type on command line" and "Switch focus ... (cmd line)".
    void appendToCommandLine (const String& text) override;
    void focusCommandLine() override;

    void resized() override;
    void buttonClicked (Button* button) override;
    void lookAndFeelChanged() override;
    void focusGained (FocusChangeType cause) override;
    void visibilityChanged() override;

    TextEditor& getConsoleEditor() { return console; }
    Label& getHintLabel() { return hint; }
    CmdText& getEntryField() { return entry; }
    const ParsedCommand& getCommand() const { return command; }

    void timerCallback() override;

    // The parse actions (the grammar calls them while it matches a line).
    void onGroupKeyword (const std::string& text) override;
    void onGroupName (const std::string& name) override;
    void onGroupNumber (const int& number) override;
    void onCueKeyword (const std::string& text) override;
    void onCueName (const std::string& name) override;
    void onCueNumber (const int& number) override;
    void onPaletteKeyword (const std::string& text) override;
    void onPaletteName (const std::string& name) override;
    void onPaletteNumber (const int& number) override;
    void onCuelistKeyword (const std::string& text) override;
    void onCuelistName (const std::string& name) override;
    void onCuelistNumber (const int& number) override;
    void onDevice (const int& number) override;
    void onDeviceRangeStart (const int& number) override;
    void onDeviceRangeEnd (const int& number) override;
    void onSelectionPlus (const int& character) override;
    void onSelectionMinus (const int& character) override;
    void onAt (const char& character) override;
    void onLevelPlus (const int& character) override;
    void onLevelMinus (const int& character) override;
    void onLevelDmx (const double& value) override;
    void onLevelPercent (const double& value) override;
    void onLevelFull() override;
    void onLevelOff() override;
    void onHighlight() override;
    void onRecordKeyword() override;
    void onAddKeyword() override;
    void onUniverse (const int& universe) override;
    void onChannel (const int& channel) override;
    void onChannelRange() override;
    void onParkKeyword() override;
    void onUnparkKeyword() override;
    void onParkClear() override;
    void onPatchKeyword() override;
    void onPatchDevice (const int& number) override;
    void onPatchDeviceRangeStart (const int& number) override;
    void onPatchDeviceRangeEnd (const int& number) override;
    void onFxKeyword() override;
    void onEffectName (const std::string& name) override;
    void onEffectParameter (const double& value) override;

private:
    // Which of the four kinds of named show object a lookup action asks for.
    enum class ObjectKind { cuelist, palette, cue, group };
    void lookUpNumber (ObjectKind kind, int number);
    void lookUpName (ObjectKind kind, const juce::String& name);
    void objectFound (ObjectKind kind, int rowId, int number, const juce::String& name);
    // The row id of a numbered or named object, 0 when none; answered from
    // the lookups of the line being typed where it can.
    int findObject (ObjectKind kind, int number, const juce::String& name);
    // The lowest and highest patched device numbers (false: none patched).
    bool patchedDeviceBounds (int& lowest, int& highest);
    void addOrRemoveDevice (int number);
    void resetObjects (CommandKind newKind);

    // The recorded command of the line, by kind.
    bool executeCommand();
    // Levels and effects work in the programmer (opened when closed).
    static bool needsProgrammer (CommandKind kind);
    // Every command but park, unpark and highlight works on the show's rows and windows.
    static bool needsShow (CommandKind kind);
    // A line that needs the programmer while a closed one waits to be deleted runs
    // once that one is gone (the programmer opened then, or the reason logged).
    void runOnceProgrammerMayOpen (const String& text, const ParsedCommand& line, const String& rangeNoteOfLine);
    // Opens the programmer for a level or FX line where the rule lets it open; false when it is not open.
    bool openProgrammer();
    bool executeLevel();
    bool executeHighlight();
    bool executeEffect();
    bool executeRecord();
    bool executeAdd();
    bool executePark();
    bool executePatch();
    bool checkAddress (int universe, int channel);
    // Universes of every address first, then their channels: the first bad one is reported.
    bool checkAddresses (std::initializer_list<std::pair<int, int>> addresses);

    TextEditor console;
    CmdText entry;
    Label hint;
    TextButton layoutButton;
    TextButton helpButton;

    std::deque<String> pendingConsoleText; // guarded by the console lock: arrived since the last tick
    int pendingConsoleLines = 0; // guarded by the console lock
    bool consoleDirty = false;   // guarded by the console lock
    int shownConsoleLines = 0;
    Component::SafePointer<Component> returnFocusComponent;
    // The entry field was asked for the keys: while the window manager may still move the
    // keyboard between windows, the entry takes it back whenever this window has it.
    static constexpr uint32 entryFocusSettleMs = 1500;
    uint32 entryFocusPendingUntilMs = 0;
    void keepEntryFocusWhileWindowSettles();
    // Windows that the line just run opened, raised or handed the keys to: when the window
    // manager or the program first activates one of them while the window settles, the keys
    // come back to the entry at once, before any key that follows reaches that window. The
    // operator's click or Tab into one of them ends the watch.
    Array<Component::SafePointer<Component>> windowsRaisedByLine;
    uint32 raisedWindowsWatchedUntilMs = 0;
    void watchWindowsRaisedSince (const Array<Component*>& windowsBefore, bool entryHadTheKeys);
    void raisedWindowActivated (Component& window, bool chosen);
    void stopWatchingRaisedWindows();
    static Array<Component*> desktopWindowsBackToFront();

    ParsedCommand command;
    CommandGrammar grammar { *this };
    // Lookups of the line being typed; emptied when a line is executed or erased.
    std::map<juce::String, int> lookups;
    // What a device range past the last patched device was cut to, or that it selects none;
    // told with a line that is carried out.
    juce::String rangeNote;
};
