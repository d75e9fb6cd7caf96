/*
 * Feeds row texts to DmxOutputRow::parse and compares the kind and the fields that come back. The
 * table has three groups: readable rows, rows of an unknown kind that are ignored, and malformed
 * rows that are refused with a reason. A separate test covers parseRefreshRate, which reports
 * success by its result and hands the number back through a reference.
 */
#include "engine/outputs/DmxOutputRow.h"

#include <gtest/gtest.h>

using Kind = DmxOutputRow::Kind;

// The defaults let a case name just the fields its kind uses. The omitted ones are still compared,
// so a Strobox row must leave port at 0 and nodeAddress empty.
struct RowCase
{
    const char* text;
    Kind kind;
    int mask = 0, port = 0;
    const char* address = "";
    int physical = 0, firstUniverse = 0, serial = 0;
    bool midi = false;
};

// Shows the row text as the parameter in GoogleTest's messages, which identifies the failing case.
void PrintTo (const RowCase& c, std::ostream* os) { *os << c.text; }

class DmxOutputRows : public ::testing::TestWithParam<RowCase> {};

TEST_P (DmxOutputRows, parse)
{
    const auto& c = GetParam();
    const auto row = DmxOutputRow::parse (c.text);
    // Stops here on a wrong kind, since comparing the fields would then only add noise; the
    // refusal text tells why a row was turned down.
    ASSERT_EQ (row.kind, c.kind) << c.text << " " << row.refusal;
    if (c.kind == Kind::refused)
    {
        EXPECT_TRUE (row.refusal.isNotEmpty());
        // The log line must quote the row as it was given, so that the operator can find it. The
        // texts in this table are short enough to be quoted whole.
        EXPECT_TRUE (row.refusalLogLine (c.text).contains (juce::String ("\"") + c.text + "\""));
        return;
    }
    if (c.kind == Kind::ignored)
        return;
    EXPECT_EQ (row.universeMask, c.mask) << c.text;
    EXPECT_EQ (row.port, c.port) << c.text;
    EXPECT_EQ (row.nodeAddress, juce::String (c.address)) << c.text;
    // Physical keeps its full value here, such as 260; it is cut to one byte when the packet is
    // built.
    EXPECT_EQ (row.physical, c.physical) << c.text;
    EXPECT_EQ (row.firstUniverse, c.firstUniverse) << c.text;
    EXPECT_EQ (row.serialNumber, c.serial) << c.text;
    // Just the text "1" switches this on: "2" parses but leaves it false, while "on" makes the
    // whole row refused.
    EXPECT_EQ (row.midiEnabled, c.midi) << c.text;
}

// The limit on the first universe depends on the highest universe selected. Mask 128 selects
// 0-based universe 7, and 32760 + 7 = 32767 still fits, while mask 3 with 32767 reaches 32768 and
// is refused. Masks 0 and 256 select none of the 8 universes, so 32767 passes. An unknown device
// type is ignored, but a text that contains a known one outside its place, like MYARTNET, is
// refused.
INSTANTIATE_TEST_SUITE_P (Table, DmxOutputRows, ::testing::Values (
    // Readable rows
    RowCase { "1|ARTNET|1|6454|255.255.255.255|0|0", Kind::artNet, 1, 6454, "255.255.255.255" },
    RowCase { "12|ARTNET|3|6454|10.0.0.7|0|0", Kind::artNet, 3, 6454, "10.0.0.7" },
    RowCase { "12|ARTNET|1|6454|255.255.255.255", Kind::artNet, 1, 6454, "255.255.255.255" }, // before the last two fields existed
    RowCase { "12|ARTNET|1|6454|2.0.0.1|5|4", Kind::artNet, 1, 6454, "2.0.0.1", 5, 4 },
    RowCase { "3|ARTNET|6|7000|127.0.0.1|260|16", Kind::artNet, 6, 7000, "127.0.0.1", 260, 16 },
    RowCase { "3|ARTNET|128|6454|127.000.0.01|0|32760", Kind::artNet, 128, 6454, "127.0.0.1", 0, 32760 },
    RowCase { "3|ARTNET|0|6454|127.0.0.1|0|32767", Kind::artNet, 0, 6454, "127.0.0.1", 0, 32767 }, // no universe selected
    RowCase { "3|ARTNET|256|6454|127.0.0.1|0|32767", Kind::artNet, 256, 6454, "127.0.0.1", 0, 32767 }, // bit above 8 universes
    RowCase { "7|STROBOX|1|987", Kind::strobox, 1, 0, "", 0, 0, 987 },
    RowCase { "7|STROBOX|1", Kind::strobox, 1 },                                                   // any interface
    RowCase { "7|STROBOX2|3|0|1", Kind::stroboxGx2, 3, 0, "", 0, 0, 0, true },
    RowCase { "7|STROBOX2|2|55|2", Kind::stroboxGx2, 2, 0, "", 0, 0, 55, false },                  // only 1 is on
    RowCase { "7|STROBOX2|2", Kind::stroboxGx2, 2 },
    // Rows of no known kind are skipped without a message
    RowCase { "9|DMXUSB|1|2", Kind::ignored },
    RowCase { "9|", Kind::ignored },
    // Malformed rows are refused
    RowCase { "12|ARTNET|3|6454|10.0.0.300|0|0", Kind::refused },   // address part above 255
    RowCase { "12|ARTNET|3|6454|10.0.-1.3|0|0", Kind::refused },
    RowCase { "12|ARTNET|3|6454|10.0.0|0|0", Kind::refused },
    RowCase { "12|ARTNET|3|6454|-|0|0", Kind::refused },            // broadcast written while editing
    RowCase { "12|ARTNET|3|6454|node.local|0|0", Kind::refused },
    RowCase { "12|ARTNET|3|0|10.0.0.7|0|0", Kind::refused },        // port outside 1 to 65535
    RowCase { "12|ARTNET|3|65536|10.0.0.7|0|0", Kind::refused },
    RowCase { "12|ARTNET|3|64x|10.0.0.7|0|0", Kind::refused },      // not a number
    RowCase { "12|ARTNET|3||10.0.0.7|0|0", Kind::refused },
    RowCase { "12|ARTNET| 3|6454|10.0.0.7|0|0", Kind::refused },
    RowCase { "12|ARTNET|-1|6454|10.0.0.7|0|0", Kind::refused },
    RowCase { "12|ARTNET|3|6454|10.0.0.7|0", Kind::refused },       // a field missing
    RowCase { "12|ARTNET|3|6454", Kind::refused },
    RowCase { "12|ARTNET|3|6454|10.0.0.7|0|0|1", Kind::refused },   // a "|" inside a field
    RowCase { "12|ARTNET|3|6454|10.0.0.7|0|99999999999", Kind::refused },
    RowCase { "12|ARTNET|3|6454|10.0.0.7|0|32767", Kind::refused }, // universe 2 would be Port-Address 0x8000
    RowCase { "12|ARTNET|1|6454|10.0.0.7|0|-1", Kind::refused },
    RowCase { "x|ARTNET|1|6454|10.0.0.7|0|0", Kind::refused },      // row id
    RowCase { "12|MYARTNET|1|6454|10.0.0.7|0|0", Kind::refused },   // device type not second
    RowCase { "7|STROBOX|1|98a", Kind::refused },
    RowCase { "7|STROBOX|1|987|1", Kind::refused },
    RowCase { "7|STROBOX|one|987", Kind::refused },
    RowCase { "7|STROBOX2|3|0|on", Kind::refused },
    RowCase { "7|STROBOX2|3|0|1|1", Kind::refused }));

TEST (DmxOutputRow, refreshRateIsReadInTheCLocale)
{
    // The same variable goes through all the calls, so their order matters: the last accepted text
    // leaves 0.5, and the three refused ones after it must not touch that.
    float rate = 24.0f;
    EXPECT_TRUE (DmxOutputRow::parseRefreshRate ("4|30.0", rate));
    EXPECT_FLOAT_EQ (rate, 30.0f);
    EXPECT_TRUE (DmxOutputRow::parseRefreshRate ("4|0.5", rate));
    EXPECT_FLOAT_EQ (rate, 0.5f);
    // A decimal comma is refused outright; the text is not read as 30 up to the comma.
    EXPECT_FALSE (DmxOutputRow::parseRefreshRate ("4|30,5", rate));
    EXPECT_FALSE (DmxOutputRow::parseRefreshRate ("4|fast", rate));
    EXPECT_FALSE (DmxOutputRow::parseRefreshRate ("4|", rate));
    EXPECT_FLOAT_EQ (rate, 0.5f); // unchanged by the refused texts
}
