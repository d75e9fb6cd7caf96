/*
 * Converts key strokes to and from their stored text and decides when two of them count as the
 * same key. Writing and reading share the name tables, and reading tries the forms in a fixed
 * order: a named key, a number pad key, a function key, a hex code and last the final character of
 * the text. A stroke read from text carries no typed character, which the comparison takes as
 * unknown, so it can still match a real key press.
 */
#include "core/KeyStroke.h"

namespace
{
// A word in a description and its number: a key code or, in modifierNames, a modifier flag.
struct KeyName
{
    const char* name;
    int code;
};

// The framework's names, in its order: the first whole-word match wins.
const KeyName keyNames[] = {
    { "spacebar", KeyStroke::spaceKey },       { "return", KeyStroke::returnKey },
    { "escape", KeyStroke::escapeKey },        { "backspace", KeyStroke::backspaceKey },
    { "cursor left", KeyStroke::leftKey },     { "cursor right", KeyStroke::rightKey },
    { "cursor up", KeyStroke::upKey },         { "cursor down", KeyStroke::downKey },
    { "page up", KeyStroke::pageUpKey },       { "page down", KeyStroke::pageDownKey },
    { "home", KeyStroke::homeKey },            { "end", KeyStroke::endKey },
    { "delete", KeyStroke::deleteKey },        { "insert", KeyStroke::insertKey },
    { "tab", KeyStroke::tabKey },              { "play", KeyStroke::playKey },
    { "stop", KeyStroke::stopKey },            { "fast forward", KeyStroke::fastForwardKey },
    { "rewind", KeyStroke::rewindKey },
};

// Used for reading only, so several spellings may share a flag; getTextDescription() writes
// "ctrl", "shift" and "alt" itself.
const KeyName modifierNames[] = {
    { "ctrl", KeyStroke::ctrlModifier },   { "control", KeyStroke::ctrlModifier },
    { "ctl", KeyStroke::ctrlModifier },    { "shift", KeyStroke::shiftModifier },
    { "shft", KeyStroke::shiftModifier },  { "alt", KeyStroke::altModifier },
    { "option", KeyStroke::altModifier },  { "command", KeyStroke::commandModifier },
    { "cmd", KeyStroke::commandModifier },
};

const KeyName numberPadSigns[] = {
    { "+", KeyStroke::numberPadAdd },       { "-", KeyStroke::numberPadSubtract },
    { "*", KeyStroke::numberPadMultiply },  { "/", KeyStroke::numberPadDivide },
    { ".", KeyStroke::numberPadDecimalPoint }, { "=", KeyStroke::numberPadEquals },
    { "separator", KeyStroke::numberPadSeparator }, { "delete", KeyStroke::numberPadDelete },
};

// The space belongs to the match: "numpad5" is not taken as a number pad key and ends up as the
// plain 5.
const char* const numberPadPrefix = "numpad ";

// Returns 0 for no number pad key, which lets fromDescription() go on to its next form.
int numberPadCode (const juce::String& description)
{
    if (! description.containsIgnoreCase (numberPadPrefix))
        return 0;

    const auto last = description.trimEnd().getLastCharacter();
    // The ten codes are consecutive, so "numpad 5" gives numberPad0 + 5.
    if (last >= '0' && last <= '9')
        return KeyStroke::numberPad0 + (int) (last - '0');

    // The length test leaves out the two word names, which would otherwise match any description
    // ending in their first letter, "s" or "d".
    for (auto& sign : numberPadSigns)
        if (juce::String (sign.name).length() == 1 && last == (juce::juce_wchar) sign.name[0])
            return sign.code;

    if (description.endsWith ("separator"))
        return KeyStroke::numberPadSeparator;
    if (description.endsWith ("delete"))
        return KeyStroke::numberPadDelete;
    return 0;
}
} // namespace

// Not transitive, and operator== uses it: a stroke with an unknown character equals the same code
// typed as "a" and as "A", yet those two differ. Don't use it as the equality of a sorted or
// hashed container.
bool KeyStroke::matches (const KeyStroke& other) const
{
    if (modifiers != other.modifiers)
        return false;
    if (character != other.character && character != 0 && other.character != 0)
        return false;
    if (code == other.code)
        return true;
    // Codes 80 and 112, "P" and "p", match here. The extended keys lie above 255, so leftKey,
    // whose low byte is 0x51, is not mistaken for "Q".
    return code < 256 && other.code < 256
        && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code)
               == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) other.code);
}

// Not symmetric: this is the stored trigger, the argument the key just pressed. A trigger on ctrl
// + P ignores ctrl + shift + P, as flags 2 and 3 differ.
bool KeyStroke::triggeredBy (const KeyStroke& pressed) const
{
    if (modifiers != 0)
        return matches (pressed);
    // Held modifiers change the typed character too (shift + a types "A"): the code decides.
    return KeyStroke (code).matches (KeyStroke (pressed.code));
}

KeyStroke KeyStroke::fromDescription (const juce::String& description)
{
    // Flags add up over the whole table: "ctrl + shift + P" gives 2 | 1 = 3. Naming a modifier
    // twice changes nothing.
    int flags = 0;
    for (auto& modifier : modifierNames)
        if (description.containsWholeWordIgnoreCase (modifier.name))
            flags |= modifier.code;

    int key = 0;
    for (auto& name : keyNames)
        if (description.containsWholeWordIgnoreCase (name.name))
        {
            key = name.code;
            break;
        }

    // Must come before the last-character fallback, which would turn "numpad 5" into the plain 5
    // key.
    if (key == 0)
        key = numberPadCode (description);

    // "#f1" is a hex code, not a function key; the last F number named wins.
    if (key == 0 && ! description.containsChar ('#'))
        for (int i = 1; i <= 35; ++i)
            if (description.containsWholeWordIgnoreCase ("f" + juce::String (i)))
                key = F1Key + i - 1;

    if (key == 0)
    {
        // Without a "#" this text is empty and its value 0, so the last character decides: "ctrl +
        // p" gives "P", code 80. "#12c" gives 300. An empty description ends as code 0, which
        // isValid() reports as no key.
        const auto hex = description.fromFirstOccurrenceOf ("#", false, false)
                             .retainCharacters ("0123456789abcdefABCDEF")
                             .getHexValue32();
        key = hex > 0 ? hex : (int) juce::CharacterFunctions::toUpperCase (description.getLastCharacter());
    }

    // The character stays 0, unknown, so matches() compares modifiers and code alone.
    return KeyStroke (key, flags, 0);
}

juce::String KeyStroke::getTextDescription() const
{
    juce::String description;
    // A default-constructed stroke has code 0 and reads as an empty text.
    if (code <= 0)
        return description;

    // Layouts that need shift for the slash still store the slash.
    if (character == '/' && code != numberPadDivide)
        return "/";

    if ((modifiers & ctrlModifier) != 0)  description << "ctrl + ";
    if ((modifiers & shiftModifier) != 0) description << "shift + ";
    if ((modifiers & altModifier) != 0)   description << "alt + ";

    for (auto& name : keyNames)
        if (code == name.code)
            return description + name.name;

    // F5 is F1Key + 4, so 1 + 4 gives "F5".
    if (code >= F1Key && code <= F35Key)
        return description << 'F' << (1 + code - F1Key);
    if (code >= numberPad0 && code <= numberPad9)
        return description << numberPadPrefix << (code - numberPad0);
    // The character itself is the name, in upper case whichever case the code has: 112 and 80 both
    // read "P". Space, 32, was already named above.
    if (code >= 33 && code < 176)
        return description + juce::String::charToString (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code));
    for (auto& sign : numberPadSigns)
        if (code == sign.code)
            return description << numberPadPrefix << sign.name;
    // Hex after "#" is what fromDescription() reads back: 300 becomes "#12c" and returns as 300.
    return description << '#' << juce::String::toHexString (code);
}
