/*
    A key as the program keeps it below the windows: the key code and modifier
    flags exactly as the framework reports them on this platform (X11), and
    the typed character when there was one. Stored triggers and event
    mappings hold these numbers and descriptions, so they must stay the
    framework's; the shell converts each framework key press into one.
    A plain value: any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

class KeyStroke
{
public:
    // Modifier flags, the framework's numbering (the command key is ctrl here).
    static constexpr int shiftModifier = 1;
    static constexpr int ctrlModifier = 2;
    static constexpr int altModifier = 4;
    static constexpr int commandModifier = ctrlModifier;
    static constexpr int allKeyboardModifiers = shiftModifier | ctrlModifier | altModifier | commandModifier;

    // Key codes of the keys without a character: the X key symbol's low byte,
    // with the extended flag where the framework sets it.
    static constexpr int extendedKeyFlag = 0x10000000;
    static constexpr int spaceKey = 0x20;
    static constexpr int returnKey = 0x0d;
    static constexpr int escapeKey = 0x1b;
    static constexpr int backspaceKey = 0x08;
    static constexpr int tabKey = 0x09;
    static constexpr int leftKey = 0x51 | extendedKeyFlag;
    static constexpr int upKey = 0x52 | extendedKeyFlag;
    static constexpr int rightKey = 0x53 | extendedKeyFlag;
    static constexpr int downKey = 0x54 | extendedKeyFlag;
    static constexpr int homeKey = 0x50 | extendedKeyFlag;
    static constexpr int pageUpKey = 0x55 | extendedKeyFlag;
    static constexpr int pageDownKey = 0x56 | extendedKeyFlag;
    static constexpr int endKey = 0x57 | extendedKeyFlag;
    static constexpr int insertKey = 0x63 | extendedKeyFlag;
    static constexpr int deleteKey = 0xff | extendedKeyFlag;
    static constexpr int F1Key = 0xbe | extendedKeyFlag; // F1 to F35 are consecutive
    static constexpr int F2Key = F1Key + 1;
    static constexpr int F3Key = F1Key + 2;
    static constexpr int F4Key = F1Key + 3;
    static constexpr int F5Key = F1Key + 4;
    static constexpr int F35Key = F1Key + 34;
    static constexpr int numberPad0 = 0xb0 | extendedKeyFlag; // 0 to 9 are consecutive
    static constexpr int numberPad9 = numberPad0 + 9;
    static constexpr int numberPadAdd = 0xab | extendedKeyFlag;
    static constexpr int numberPadSubtract = 0xad | extendedKeyFlag;
    static constexpr int numberPadMultiply = 0xaa | extendedKeyFlag;
    static constexpr int numberPadDivide = 0xaf | extendedKeyFlag;
    static constexpr int numberPadSeparator = 0xac | extendedKeyFlag;
    static constexpr int numberPadDecimalPoint = 0xae | extendedKeyFlag;
    static constexpr int numberPadEquals = 0xbd | extendedKeyFlag;
    static constexpr int numberPadDelete = 0x9f | extendedKeyFlag;
    static constexpr int playKey = (int) 0xffeeff00 | extendedKeyFlag;
    static constexpr int stopKey = (int) 0xffeeff01 | extendedKeyFlag;
    static constexpr int fastForwardKey = (int) 0xffeeff02 | extendedKeyFlag;
    static constexpr int rewindKey = (int) 0xffeeff03 | extendedKeyFlag;

    KeyStroke() = default;
    explicit KeyStroke (int keyCode, int modifierFlags = 0, juce::juce_wchar textCharacter = 0)
        : code (keyCode), modifiers (modifierFlags), character (textCharacter) {}

    int getKeyCode() const { return code; }
    int getModifierFlags() const { return modifiers; }
    juce::juce_wchar getTextCharacter() const { return character; }
    bool isValid() const { return code != 0; }

    // The framework's rule: same modifiers; characters equal or one unknown;
    // codes equal, or both below 256 and equal ignoring case.
    bool matches (const KeyStroke& other) const;

    // Whether a pressed key fires this key as a trigger: a trigger without
    // modifiers fires whatever modifiers are held (shows learned their keys
    // without them); one with modifiers needs exactly those.
    bool triggeredBy (const KeyStroke& pressed) const;

    // The framework's key descriptions, e.g. "ctrl + P", "escape", "F1".
    static KeyStroke fromDescription (const juce::String& description);
    juce::String getTextDescription() const;

    bool operator== (const KeyStroke& other) const { return matches (other); }

private:
    int code = 0;
    int modifiers = 0;
    juce::juce_wchar character = 0;
};
