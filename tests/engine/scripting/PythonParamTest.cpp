/*
 * Checks how script parameters turn values into text and text back into values: each test builds a
 * parameter kind, feeds it strings through setValueFromString and compares the stored field or
 * getValueAsString. Reading is lenient, so odd text gives a defined value instead of an error.
 */
#include "engine/scripting/PythonParam.h"

#include <gtest/gtest.h>

TEST (PythonParam, floatTextsUseSixSignificantDigits)
{
    PythonParamFloat p ("Speed", "s", 0.0f, 10.0f, 0.5f, false);
    // Trailing zeros are dropped, so 2.0 gives "2", while 1234567 needs seven digits and becomes
    // "1.23457e+06".
    const std::pair<float, const char*> cases[] = {
        { 0.5f, "0.5" }, { 2.0f, "2" }, { 1.0f / 3.0f, "0.333333" }, { 1234567.0f, "1.23457e+06" }, { 0.1f, "0.1" },
    };
    for (auto& [value, expected] : cases)
    {
        p.value = value;
        EXPECT_EQ (p.getValueAsString(), expected);
    }

    p.setValueFromString ("0.1");
    EXPECT_EQ (p.value, 0.1f);
    // The rounded text does not restore the original number: 1234567 comes back as 1234570.
    p.setValueFromString ("1.23457e+06");
    EXPECT_EQ (p.value, 1234570.0f);
}

TEST (PythonParam, floatReadingStopsAtTheFirstCharacterThatDoesNotFit)
{
    PythonParamFloat p ("Size", "", 0.0f, 1.0f, 0.5f, false);
    const std::pair<const char*, float> cases[] = {
        { "", 0.0f }, { "abc", 0.0f }, { " 7.5xyz", 7.5f }, { "-2e3", -2000.0f }, { "12.500000", 12.5f },
    };
    for (auto& [text, expected] : cases)
    {
        // The 99 shows that unreadable text really writes 0 and does not leave the old value
        // standing.
        p.value = 99.0f;
        p.setValueFromString (text);
        EXPECT_EQ (p.value, expected) << text;
    }
}

TEST (PythonParam, intsAndSwitchesTakeTheValueAsRead)
{
    PythonParamInt i ("Count", "", 0, 10, 5);
    EXPECT_EQ (i.value, 5);
    i.setValueFromString ("99999");
    EXPECT_EQ (i.value, 99999); // no clamping to the declared range
    i.setValueFromString ("12.000000");
    EXPECT_EQ (i.value, 12);
    i.setValueFromString ("abc");
    EXPECT_EQ (i.value, 0);
    i.value = -7;
    EXPECT_EQ (i.getValueAsString(), "-7");

    PythonParamEnum e ("Mode", { "A", "B", "C" }, 1);
    EXPECT_EQ (e.selectedIndex, 1);
    // Index 7 is kept although the list has three entries.
    e.setValueFromString ("7");
    EXPECT_EQ (e.selectedIndex, 7);
    EXPECT_EQ (e.getValueAsString(), "7");
}

TEST (PythonParam, coloursScanUntilTheFirstMismatch)
{
    PythonParamRgb c ("Colour", 1, 2, 3);
    EXPECT_EQ (c.getValueAsString(), "1:2:3");
    c.setValueFromString ("10:20:30");
    EXPECT_EQ (c.getValueAsString(), "10:20:30");
    // Red and green are stored unclamped; the scan stops at "abc", so blue keeps 30 from the
    // previous text.
    c.setValueFromString ("300:-4:abc");
    EXPECT_EQ (c.red, 300);
    EXPECT_EQ (c.green, -4);
    EXPECT_EQ (c.blue, 30);
    c.setValueFromString ("255:128");
    EXPECT_EQ (c.getValueAsString(), "255:128:30");
}

TEST (PythonParam, aTitleHasNoValue)
{
    PythonParamTitle t ("Heading");
    t.setValueFromString ("5");
    EXPECT_EQ (t.getValueAsString(), "");
}
