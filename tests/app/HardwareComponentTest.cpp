// The "DMX Outputs" page and its "Connection Properties" dialog: rows added,
// edited and deleted through the real page rebuild the engine's outputs; every
// field of the dialog is checked and the row is built from checked fields.
#include "LoopbackReceiver.h"
#include "PreferencesTestSupport.h"

namespace
{
// Shared helpers for tests that work on the real page: they pick a table row by a simulated click,
// reach a dialog field by its label, and poll the store, since an edit need not be there at once.
struct OutputsPage : PreferencesFixture
{
    // A missing label records a failure but does not stop the test, so the caller still gets the
    // null pointer back.
    PropertyComponent* row (HwEditWindow& w, const String& label)
    {
        auto* r = w.findRow (label);
        EXPECT_NE (r, nullptr) << label;
        return r;
    }

    void select (int index)
    {
        hardware().cellClicked (index, 1, clickOn (hardware().getTable()));
    }

    // Polls for up to three seconds and matches by substring, so pass enough of the row to tell
    // old from new: "STROBOX|1|5" would also match a stored "STROBOX|1|55".
    static bool stored (const String& value)
    {
        return JuceTestEnvironment::runUntil ([&] { return thing ("DmxOutput").contains (value); }, 3000);
    }
};

TEST_F (OutputsPage, anArtNetOutputAddedAndSetUpInTheDialogSendsFramesToLoopback)
{
    open();
    panel().setCurrentTabIndex (1);
    hardware().getButton ("add new")->triggerClick();
    // After the kind come the universe mask, the port, the address and two start numbers. Mask 1
    // is universe 1 alone, which the table shows as "1".
    ASSERT_TRUE (stored ("ARTNET|1|6454|255.255.255.255|0|0"));
    EXPECT_EQ (hardware().getNumRows(), 1);
    EXPECT_EQ (hardware().getCellText (0, 1), "1");
    EXPECT_EQ (hardware().getCellText (0, 2), "Art-Net");
    EXPECT_EQ (hardware().getCellText (0, 3), "Broadcast to port 6454");
    EXPECT_EQ (engine.getOutputCount(), 1); // built, but no frame runs while it would broadcast

    LoopbackReceiver receiver;
    // The port is taken from the open receiver and typed into the dialog below, so the frame
    // arrives at this very socket.
    const auto port = String (receiver.port());
    ModalScript script;
    script.then<HwEditWindow> ([&] (HwEditWindow& w) {
        EXPECT_EQ (w.getName(), "Connection Properties");
        EXPECT_EQ (w.nodeAddress.toString(), "255.255.255.255");
        choose (row (w, "Transmit method"), 0); // unicast
        typeInto (row (w, "Node IP address"), "127.0.0.1");
        typeInto (row (w, "Node port (default 6454)"), port);
        // Waiting for the row puts the next check after the edit has reached the store but before
        // the dialog closes.
        EXPECT_TRUE (stored ("ARTNET|1|" + port + "|127.0.0.1|0|0"));
        EXPECT_EQ (engine.getOutputCount(), 1); // the running output is left alone until the dialog closes
        w.closeButtonPressed();
    });
    select (0);
    clickAndWait (hardware().getButton ("edit"), script);

    EXPECT_EQ (thing ("DmxOutput"), "ARTNET|1|" + port + "|127.0.0.1|0|0");
    EXPECT_EQ (hardware().getCellText (0, 3), "Unicast to 127.0.0.1 port " + port);
    ASSERT_EQ (engine.getOutputCount(), 1);
    engine.setDirectOverride (4, 77); // universe 1, channel 5
    engine.runFrame();
    // 530 bytes are the 18-byte header plus 512 channels. Channel 5 has index 4, so its level is
    // at byte 18 + 4 = 22; packets that do not match are passed over.
    const auto packet = receiver.receiveUntil ([] (auto& p) { return p.size() == 530 && p[18 + 4] == 77; });
    ASSERT_EQ (packet.size(), 530u);
    // Seven characters are compared because the identifier in the packet is followed by a zero
    // byte.
    EXPECT_EQ (String ((const char*) packet.data(), 7), "Art-Net");
}

TEST_F (OutputsPage, theDialogRefusesFieldsThatWouldNotReadBackAndStoresNothing)
{
    // Mask 6 is binary 110, universes 2 and 3. The last case below needs universe 3 in use: 32767
    // fits by itself, but two universes further on gives 32769, past the 15-bit Port-Address limit
    // of 32767.
    ThingModel::addValue ("DmxOutput", "ARTNET|6|6454|127.0.0.1|0|16");
    ThingModel::addValue ("DmxOutput", "STROBOX|1|987");
    open();
    const auto before = showRows();

    const std::pair<const char*, const char*> artNetCases[] = {
        { "Node port (default 6454)", "64|54" }, { "Node port (default 6454)", "abc" }, { "Node port (default 6454)", "0" },
        { "Node port (default 6454)", "70000" }, { "Node IP address", "1.2.3.4|x" }, { "Node IP address", "256.1.1.1" },
        { "Node IP address", "" }, { "First Sub-Net", "x" }, { "First Sub-Net", "1|2" }, { "First Universe", "40000" },
        { "First Universe", "32767" } }; // universe 3 would have the Port-Address 32769
    ModalScript script;
    script.then<HwEditWindow> ([&] (HwEditWindow& w) {
        for (auto [label, text] : artNetCases)
        {
            // Clearing before each entry makes the count of one, and box 0, belong to this case
            // alone.
            dialogs->clear();
            typeInto (row (w, label), text);
            ASSERT_EQ (dialogs->count(), 1u) << label << " " << text;
            EXPECT_EQ (dialogs->boxes()[0].title, label);
        }
        // The message loop runs briefly so that a delayed write would show up before the rows are
        // compared.
        JuceTestEnvironment::runFor (50);
        EXPECT_EQ (showRows(), before);
        w.closeButtonPressed();
    });
    select (0);
    clickAndWait (hardware().getButton ("edit"), script);
    // Compared again after closing, because the dialog must not write a refused text on its way
    // out either.
    EXPECT_EQ (showRows(), before);

    // Text in the serial field can neither shift the row's fields nor change its kind.
    script.then<HwEditWindow> ([&] (HwEditWindow& w) {
        for (auto* text : { "12|ARTNET|1|6454|1.2.3.4", "abc", "-5" })
        {
            dialogs->clear();
            typeInto (row (w, "Serial num (blank=any)"), text);
            EXPECT_EQ (dialogs->count(), 1u) << text;
        }
        JuceTestEnvironment::runFor (50);
        EXPECT_EQ (showRows(), before);

        typeInto (row (w, "Serial num (blank=any)"), "55");
        EXPECT_TRUE (stored ("STROBOX|1|55"));
        typeInto (row (w, "Serial num (blank=any)"), "0");
        EXPECT_TRUE (stored ("STROBOX|1|0"));
        // Serial number 0 stands for any box. The field's text turns into words some time after
        // the entry, hence the polling.
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return w.serialNumber.toString() == "Any connected box"; }));

        // One universe on a Strobox: switching universe 3 on switches 1 off.
        clickSwitch (row (w, "Universe 3"));
        // Mask 4 is universe 3 alone; had universe 1 stayed on, the mask would be 5.
        EXPECT_TRUE (stored ("STROBOX|4|0"));
        w.closeButtonPressed();
    });
    select (1);
    clickAndWait (hardware().getButton ("edit"), script);
    EXPECT_EQ (hardware().getCellText (1, 1), "3");
    EXPECT_EQ (hardware().getCellText (1, 3), "Any connected box");
}

TEST_F (OutputsPage, anArtNetConnectionTurnedIntoAGx2KeepsItsLowestTwoUniverses)
{
    // Mask 38 is 2 + 4 + 32. The change of device keeps 2 + 4 = 6, and MIDI then leaves 2, which
    // is universe 2.
    ThingModel::addValue ("DmxOutput", "ARTNET|38|6454|127.0.0.1|0|0"); // universes 2, 3 and 6
    open();
    ModalScript script;
    script.then<HwEditWindow> ([&] (HwEditWindow& w) {
        choose (row (w, "Device Type"), 2);
        // The port, address and start numbers give way to serial number 0 and a MIDI flag of 0;
        // the flag becomes 1 further down.
        EXPECT_TRUE (stored ("STROBOX2|6|0|0"));
        EXPECT_EQ (w.serialNumber.toString(), "Any connected box");
        EXPECT_TRUE (w.getPanel().getSectionNames().size() == 5);
        // MIDI on leaves only the lowest universe.
        clickSwitch (row (w, "Enable MIDI Input"));
        EXPECT_TRUE (stored ("STROBOX2|2|0|1"));
        w.closeButtonPressed();
    });
    select (0);
    clickAndWait (hardware().getButton ("edit"), script);
    EXPECT_EQ (hardware().getCellText (0, 2), "Brastel DMX Strobox Gx2");
}

TEST_F (OutputsPage, deletingAsksFirstAndRebuildsTheOutputs)
{
    ThingModel::addValue ("DmxOutput", "ARTNET|1|6454|127.0.0.1|0|0");
    ThingModel::addValue ("DmxOutput", "NOTHING|1|2");
    open();
    // Starting from an empty list fixes the indexes used below: boxes 0 and 1 are the two hints, 2
    // and 3 the two delete questions.
    dialogs->clear(); // the show opened without outputs
    EXPECT_EQ (hardware().getNumRows(), 2);
    EXPECT_EQ (hardware().getCellText (1, 2), ""); // a row of no known kind is an empty row

    ModalScript none;
    clickAndWait (hardware().getButton ("edit"), none);
    clickAndWait (hardware().getButton ("delete"), none);
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].text, "Select a line to edit first");
    EXPECT_EQ (dialogs->boxes()[1].text, "Select a line to delete first");

    select (0);
    // The answer is set before the click, so it is ready when the question appears.
    dialogs->answer (2); // "No"
    clickAndWait (hardware().getButton ("delete"), none);
    EXPECT_EQ (hardware().getNumRows(), 2);
    // Selecting again keeps this attempt independent of what the refused one did to the selection.
    select (0);
    dialogs->answer (1);
    clickAndWait (hardware().getButton ("delete"), none);
    EXPECT_EQ (dialogs->boxes()[3].title, "Delete hardware connection");
    EXPECT_EQ (thing ("DmxOutput"), "NOTHING|1|2");
    EXPECT_EQ (hardware().getNumRows(), 1);
    // The row that is left has an unknown kind and builds no output, so the table holds one row
    // while the engine holds none.
    EXPECT_EQ (engine.getOutputCount(), 0);
}

// Bit n stands for universe n + 1: 6 has bits 1 and 2 set and reads "2,3". 0x1FF has nine bits
// set, and the ninth is dropped.
TEST (UniverseMaskText, listsTheSetUniversesInRisingOrder)
{
    EXPECT_EQ (universeMaskToText (0), "");
    EXPECT_EQ (universeMaskToText (6), "2,3");
    EXPECT_EQ (universeMaskToText (0x1FF), "1,2,3,4,5,6,7,8"); // bits above the universe count are ignored
}
} // namespace
