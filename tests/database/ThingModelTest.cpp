// Show settings in the Things table: entries, numbers in the "C" locale, keyed rows.
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
// Each test gets a show database of its own in a temporary folder, opened through the one
// HalvixDatabase instance, so rows written by one test are not there for the next.
class ThingModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body. The boxes are cleared
        // afterwards so that TearDown judges only what the test itself raised.
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        dialogs->clear();
    }
    void TearDown() override
    {
        HalvixDatabase::getInstance()->close();
        EXPECT_TRUE (dialogs->boxes().empty());
    }

    // The name goes into the SQL text unescaped, so it must hold no single quote. count(*) gives
    // one row even when nothing matches, so an unknown name yields 0.
    int rowsNamed (const juce::String& name)
    {
        auto q = HalvixDatabase::getInstance()->execQuery ("SELECT count(*) FROM Things WHERE Name='" + name + "'");
        return q.getIntField (0);
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    // Must stay below folder: members are built in declaration order and this one takes its path
    // from it.
    juce::File show = folder.file ("things.lsf");
};

// Switches the process to a locale that writes a decimal comma, when the machine has one.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        // setlocale returns null and changes nothing for a locale that is not installed, so the
        // loop stops at the first one the machine has.
        for (auto* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }
    // The locale is process-wide; left set, it would reach the tests that run later.
    ~ScopedCommaLocale() { std::setlocale (LC_NUMERIC, "C"); }
};
} // namespace

TEST_F (ThingModelTest, schemaVersionAndEntries)
{
    EXPECT_EQ (ThingModel::getIntValue ("SchemaVersion", -1), 11);
    EXPECT_EQ (ThingModel::getValues ("SchemaVersion"), juce::StringArray ("13025|11"));
    EXPECT_EQ (ThingModel::getIntValue ("NoSuchSetting", -1), -1);
    EXPECT_EQ (ThingModel::getStringValue ("NoSuchSetting", "dflt"), "dflt");
}

TEST_F (ThingModelTest, readingNumbersTakesTheLeadingNumberOnly)
{
    struct Case
    {
        const char* value;
        int asInt;
        float asFloat;
    };
    // The fallback -5 shows only where no number leads, as in "abc" and the empty text. " 0.25"
    // skips its space and gives 0 as an integer, 0.25 as a float.
    for (auto c : { Case { "12abc", 12, 12.0f }, Case { "abc", -5, -5.0f }, Case { "3|4|5", 3, 3.0f },
                    Case { " 0.25", 0, 0.25f }, Case { "-7", -7, -7.0f }, Case { "", -5, -5.0f } })
    {
        ThingModel::setStringValue ("Probe", c.value);
        EXPECT_EQ (ThingModel::getIntValue ("Probe", -5), c.asInt) << c.value;
        EXPECT_FLOAT_EQ (ThingModel::getFloatValue ("Probe", -5.0f), c.asFloat) << c.value;
    }
    // The string getter returns the part behind the bar, whereas the number getters above read
    // from the front: "3|4|5" gives 3.
    ThingModel::setStringValue ("Probe", "a|b");
    EXPECT_EQ (ThingModel::getStringValue ("Probe", ""), "b");
}

TEST_F (ThingModelTest, floatsAreWrittenAndReadInTheCLocale)
{
    ScopedCommaLocale locale;
    struct Case
    {
        float value;
        const char* stored;
    };
    // Six significant digits are kept, so 1234567 is stored as 1.23457e+06.
    for (auto c : { Case { 0.1f, "0.1" }, Case { 0.5f, "0.5" }, Case { 120.0f, "120" },
                    Case { 1234567.0f, "1.23457e+06" }, Case { -2.5f, "-2.5" } })
    {
        ThingModel::setFloatValue ("MasterTempo", c.value);
        EXPECT_EQ (ThingModel::getStringValue ("MasterTempo", ""), c.stored);
        EXPECT_FLOAT_EQ (ThingModel::getFloatValue ("MasterTempo", 0.0f), std::stof (c.stored));
    }

    // Now the same through a row object. Value is zeroed first so that 0.5 can only come from
    // setFloatColumn.
    HalvixDatabase::getInstance()->execQuery ("UPDATE Things SET Value='0' WHERE ThingID=13025");
    ThingModel row (13025);
    row.setFloatColumn ("Value", 0.5f, 1);
    EXPECT_EQ (row.getStringColumn ("Value"), "0.5");
    EXPECT_FLOAT_EQ (row.getFloatColumn ("Value"), 0.5f);
}

TEST_F (ThingModelTest, settersReplaceEveryRowOfTheName)
{
    ThingModel::addValue ("DmxOutput", "ARTNET|1|6454|255.255.255.255|0|0");
    ThingModel::addValue ("DmxOutput", "STROBOX|1|0");
    ThingModel::addValue ("DmxOutput", "STROBOX2|3|0|1");
    EXPECT_EQ (ThingModel::getValues ("DmxOutput").size(), 3);

    // addValue put three rows side by side; a setter by name leaves a single one.
    ThingModel::setIntValue ("DmxOutput", 4);
    EXPECT_EQ (rowsNamed ("DmxOutput"), 1);
    EXPECT_EQ (ThingModel::getIntValue ("DmxOutput", 0), 4);
    // The rows inserted after the default row get the ids that follow it.
    EXPECT_TRUE (ThingModel::getValues ("DmxOutput")[0].startsWith ("1302"));
}

TEST_F (ThingModelTest, quotesAndBackslashesInValues)
{
    ThingModel::setStringValue ("Fonts", "O'Neil's \\font");
    EXPECT_EQ (ThingModel::getStringValue ("Fonts", ""), "O'Neil's /font");
    // Here the name has an apostrophe too, so both the write and the lookup must cope with it.
    ThingModel::setValueForIdentifier ("It's", 1, "x'y");
    EXPECT_EQ (ThingModel::getValueForIdentifier ("It's", 1), "x'y");
}

TEST_F (ThingModelTest, keyedValuesReplaceOnlyTheirOwnRow)
{
    for (int page = 1; page <= 3; ++page)
        ThingModel::setValueForIdentifier ("BtnTabName", page, "Page " + juce::String (page));
    // Page 3 already has a row, so this replaces its value and the count stays at 3.
    ThingModel::setValueForIdentifier ("BtnTabName", 3, "Finale");

    EXPECT_EQ (rowsNamed ("BtnTabName"), 3);
    EXPECT_EQ (ThingModel::getValueForIdentifier ("BtnTabName", 1), "Page 1");
    EXPECT_EQ (ThingModel::getValueForIdentifier ("BtnTabName", 3), "Finale");
    EXPECT_EQ (ThingModel::getValueForIdentifier ("BtnTabName", 9), "");
}

TEST_F (ThingModelTest, rowHandlesAndClosedShows)
{
    ThingModel::addValue ("Scratch", "1");
    // An entry reads "id|value", so its leading number is the row's id.
    ThingModel first (ThingModel::getValues ("Scratch")[0].getIntValue());
    ThingModel copy = first;
    // Only the handle it is called on drops its id to 0. The copy keeps the id of a row that is
    // gone, and reads through it give "" and 0.
    first.deleteThing();
    EXPECT_EQ (first.getId(), 0);
    EXPECT_NE (copy.getId(), 0);
    EXPECT_EQ (copy.getStringColumn ("Value"), "");
    EXPECT_EQ (copy.getIntColumn ("Identifier"), 0);

    HalvixDatabase::getInstance()->close();
    EXPECT_TRUE (ThingModel::getValues ("SchemaVersion").isEmpty());
    EXPECT_EQ (ThingModel::getIntValue ("SchemaVersion", -1), -1);
    ThingModel::setStringValue ("Anything", "x"); // nothing, and no alert
}

TEST_F (ThingModelTest, unknownColumnsNeverReachSql)
{
    ThingModel row (13025);
    juce::String hostile ("Value FROM Things; DROP TABLE Things; --");
    // Refused before any statement is built.
    EXPECT_EQ (row.getStringColumn (hostile), "");
    row.setStringColumn (hostile, "x", 1);
    // Still 11, so the table is there and the row kept its value.
    EXPECT_EQ (ThingModel::getIntValue ("SchemaVersion", -1), 11);
}
