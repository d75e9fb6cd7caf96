// The keys below the windows must carry the framework's own numbers and
// descriptions: stored triggers and mappings hold them.
#include "app/EventHandlerKeyListener.h"

#include <gtest/gtest.h>

// Uses the framework as the reference in three steps: the constants, then descriptions parsed and
// written back by both classes, then the conversion of a typed key.
TEST (KeyStrokeTest, codesAndDescriptionsAreTheFrameworks)
{
    // The framework's key codes differ between platforms, so the comparison has to hold on each
    // platform where the tests run.
    const std::pair<int, int> codes[] = {
        { KeyStroke::spaceKey, KeyPress::spaceKey },       { KeyStroke::returnKey, KeyPress::returnKey },
        { KeyStroke::escapeKey, KeyPress::escapeKey },     { KeyStroke::backspaceKey, KeyPress::backspaceKey },
        { KeyStroke::tabKey, KeyPress::tabKey },           { KeyStroke::leftKey, KeyPress::leftKey },
        { KeyStroke::rightKey, KeyPress::rightKey },       { KeyStroke::upKey, KeyPress::upKey },
        { KeyStroke::downKey, KeyPress::downKey },         { KeyStroke::homeKey, KeyPress::homeKey },
        { KeyStroke::endKey, KeyPress::endKey },           { KeyStroke::pageUpKey, KeyPress::pageUpKey },
        { KeyStroke::pageDownKey, KeyPress::pageDownKey }, { KeyStroke::insertKey, KeyPress::insertKey },
        { KeyStroke::deleteKey, KeyPress::deleteKey },     { KeyStroke::F1Key, KeyPress::F1Key },
        { KeyStroke::F5Key, KeyPress::F5Key },             { KeyStroke::F35Key, KeyPress::F35Key },
        { KeyStroke::numberPad0, KeyPress::numberPad0 },   { KeyStroke::numberPad9, KeyPress::numberPad9 },
        { KeyStroke::numberPadAdd, KeyPress::numberPadAdd }, { KeyStroke::numberPadDelete, KeyPress::numberPadDelete },
        { KeyStroke::numberPadDivide, KeyPress::numberPadDivide }, { KeyStroke::rewindKey, KeyPress::rewindKey },
        { KeyStroke::ctrlModifier, ModifierKeys::ctrlModifier }, { KeyStroke::commandModifier, ModifierKeys::commandModifier },
        { KeyStroke::allKeyboardModifiers, ModifierKeys::allKeyboardModifiers },
    };
    for (auto& [ours, framework] : codes)
        EXPECT_EQ (ours, framework);

    // Mixes ordinary names with awkward input: other capitals, the short forms "ctl" and "shft",
    // an empty text, and "#f1", which could be a function key or a hexadecimal code. No results
    // are listed, because whatever the framework makes of a text is the right answer.
    const char* descriptions[] = { "ctrl + P", "escape", "CTRL + F1", "shift + alt + F12", "F20", "numpad 7",
                                   "numpad +", "numpad delete", "cursor up", "#f1", "spacebar", "ctl + shft + x",
                                   "command + return", "page down", "z", "", "f35", "fast forward" };
    for (auto* text : descriptions)
    {
        const auto framework = KeyPress::createFromDescription (text);
        const auto ours = KeyStroke::fromDescription (text);
        EXPECT_EQ (ours.getKeyCode(), framework.getKeyCode()) << text;
        EXPECT_EQ (ours.getModifierFlags(), framework.getModifiers().getRawFlags()) << text;
        // Also compares the text written back, since a stored description must read the same from
        // either class.
        EXPECT_EQ (ours.getTextDescription(), framework.getTextDescription()) << text;
    }

    const KeyPress typed ('a', ModifierKeys::shiftModifier, 'A');
    const auto converted = toKeyStroke (typed);
    // The key code stays the unshifted 'a' while the typed character is 'A'; the conversion must
    // not merge the two.
    EXPECT_EQ (converted.getKeyCode(), 'a');
    EXPECT_EQ (converted.getModifierFlags(), ModifierKeys::shiftModifier);
    EXPECT_EQ (converted.getTextCharacter(), 'A');
    // A description can depend on the typed character as well as the key code, and the parsed
    // texts above do not set one, so the slash is checked with its character given.
    EXPECT_EQ (KeyStroke ('/', 0, '/').getTextDescription(), KeyPress ('/', {}, '/').getTextDescription());
}
