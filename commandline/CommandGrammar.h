/*
    The language of the command line. The rules are built once per grammar,
    bound to the actions object it is given; parsing a line calls the actions
    piece by piece, in the order in which the rules try the line, including
    the actions of attempts that a later alternative replaces. The grammar
    keeps nothing between lines.

    Message thread (the thread that owns the actions object).
*/
#pragma once

#include <memory>
#include <string>

// What the grammar reports while it matches a line (the command-line panel).
class CommandParseActions
{
public:
    virtual ~CommandParseActions() = default;

    virtual void onGroupKeyword (const std::string& text) = 0;
    virtual void onGroupName (const std::string& name) = 0;
    virtual void onGroupNumber (const int& number) = 0;
    virtual void onCueKeyword (const std::string& text) = 0;
    virtual void onCueName (const std::string& name) = 0;
    virtual void onCueNumber (const int& number) = 0;
    virtual void onPaletteKeyword (const std::string& text) = 0;
    virtual void onPaletteName (const std::string& name) = 0;
    virtual void onPaletteNumber (const int& number) = 0;
    virtual void onCuelistKeyword (const std::string& text) = 0;
    virtual void onCuelistName (const std::string& name) = 0;
    virtual void onCuelistNumber (const int& number) = 0;
    virtual void onDevice (const int& number) = 0;
    virtual void onDeviceRangeStart (const int& number) = 0;
    virtual void onDeviceRangeEnd (const int& number) = 0;
    virtual void onSelectionPlus (const int& character) = 0;
    virtual void onSelectionMinus (const int& character) = 0;
    virtual void onAt (const char& character) = 0;
    virtual void onLevelPlus (const int& character) = 0;
    virtual void onLevelMinus (const int& character) = 0;
    virtual void onLevelDmx (const double& value) = 0;
    virtual void onLevelPercent (const double& value) = 0;
    virtual void onLevelFull() = 0;
    virtual void onLevelOff() = 0;
    virtual void onHighlight() = 0;
    virtual void onRecordKeyword() = 0;
    virtual void onAddKeyword() = 0;
    virtual void onUniverse (const int& universe) = 0;
    virtual void onChannel (const int& channel) = 0;
    virtual void onChannelRange() = 0;
    virtual void onParkKeyword() = 0;
    virtual void onUnparkKeyword() = 0;
    virtual void onParkClear() = 0;
    virtual void onPatchKeyword() = 0;
    virtual void onPatchDevice (const int& number) = 0;
    virtual void onPatchDeviceRangeStart (const int& number) = 0;
    virtual void onPatchDeviceRangeEnd (const int& number) = 0;
    virtual void onFxKeyword() = 0;
    virtual void onEffectName (const std::string& name) = 0;
    virtual void onEffectParameter (const double& value) = 0;
};

class CommandGrammar
{
public:
    explicit CommandGrammar (CommandParseActions& actions);
    ~CommandGrammar();

    // True when the whole line, trailing white space aside, is one command
    // (also for an empty line, on which no action runs).
    bool parse (const std::string& line) const;

private:
    struct Rules;
    std::unique_ptr<Rules> rules;
};

