// The "General" page: each kind of setting typed or clicked into its row is
// stored in the show (or the application settings) and acts at once; a value
// that is not valid is refused at its field and nothing is stored.
#include "PreferencesTestSupport.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
// Opens the preferences for each test and finds rows by their visible label, so renaming a label
// in the page breaks the tests that use it.
struct GeneralPage : PreferencesFixture
{
    GeneralPage() { open(); }

    // Reports a missing label but still returns null, because a fatal assertion cannot be used in
    // a function that returns a value.
    PropertyComponent* row (const String& label)
    {
        auto* r = general().findRow (label);
        EXPECT_NE (r, nullptr) << label;
        return r;
    }

    // Polls for up to three seconds while messages run, since the value may be written after the
    // edit returns. Gives false if the value never arrives.
    bool stored (const String& key, const String& value)
    {
        return JuceTestEnvironment::runUntil ([&] { return thing (key) == value; }, 3000);
    }
};

TEST_F (GeneralPage, typedSettingsAreStoredAndTheFrameRateChangesTheEnginePeriod)
{
    typeInto (row ("DMX frame rate"), "30");
    ASSERT_TRUE (stored ("DmxRefreshRate", "30"));
    EXPECT_EQ (DmxEngine::getFrameRate(), 30.0);
    // The period is 1000000 / 30 = 33333.3 microseconds, cut to a whole number.
    EXPECT_EQ (DmxEngine::getFrameStepMicros(), 33333u);

    typeInto (row ("Small font size"), "9");
    // The three font sizes share one setting, joined by bars, so a change to one must carry the
    // other two along unchanged.
    ASSERT_TRUE (stored ("Fonts", "9|16|16"));
    EXPECT_EQ (GuiPalette::smallFontSize, 9);
    typeInto (row ("Large font size"), "5"); // stored as typed, used as 8
    ASSERT_TRUE (stored ("Fonts", "9|5|16"));
    EXPECT_EQ (GuiPalette::largeFontSize, 8);

    typeInto (row ("Button columns"), "7");
    // The order is rows, columns, pages: the 7 typed for the columns lands in the middle, between
    // the untouched 10 and 3.
    ASSERT_TRUE (stored ("ShowControlGridSize", "10|7|3"));
    typeInto (row ("Submaster pages"), "4");
    ASSERT_TRUE (stored ("ShowControlSubmasters", "10|4"));
    // The leading space is dropped before the number is stored.
    typeInto (row ("Snapshot rows"), " 12");
    ASSERT_TRUE (stored ("ShowControlSnapshots", "12|8|1"));
    typeInto (row ("(Grid) Devices per row"), "4");
    ASSERT_TRUE (stored ("DevicesGrid", "4"));
}

// Before anything is stored the grid counts shown are the ones the show control
// window draws, so a change of one number stores the two others as they were.
TEST_F (GeneralPage, gridCountsShowWhatTheShowControlWindowDrawsUntilStored)
{
    const std::pair<const char*, const char*> shown[] = {
        { "Button rows", "10" }, { "Button columns", "5" }, { "Button pages", "3" },
        { "Submaster rows", "10" }, { "Submaster pages", "3" },
        { "Snapshot rows", "4" }, { "Snapshot columns", "8" }, { "Snapshot pages", "1" } };
    for (auto [label, text] : shown)
    {
        auto* r = dynamic_cast<MyTextPropertyComponent*> (row (label));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getText(), juce::String (text)) << label;
    }
    // Nothing has been stored for the snapshots yet, so the 4 rows and 1 page written beside the
    // new 6 come from the defaults shown above.
    typeInto (row ("Snapshot columns"), "6");
    ASSERT_TRUE (stored ("ShowControlSnapshots", "4|6|1"));
}

// The snapshot panel draws 1 to 10 pages: a count above is refused at its field with a
// box that says so, and one stored above is shown as the 10 pages the panel draws.
TEST_F (GeneralPage, snapshotPagesAreTheOneToTenThePanelDraws)
{
    auto* pages = dynamic_cast<MyTextPropertyComponent*> (row ("Snapshot pages"));
    ASSERT_NE (pages, nullptr);
    for (auto* text : { "11", "50" })
    {
        dialogs->clear();
        typeInto (pages, text);
        ASSERT_EQ (dialogs->count(), 1u) << text;
        EXPECT_EQ (dialogs->boxes()[0].title, "Snapshot pages");
        EXPECT_EQ (dialogs->boxes()[0].text, "The number of snapshot pages must be a whole number from 1 to 10.");
        // The refused number does not stay in the field; it goes back to the default of 1.
        EXPECT_EQ (pages->getText(), "1");
    }
    // Gives a delayed store time to happen, so that "(none)" really means nothing was written.
    JuceTestEnvironment::runFor (100);
    EXPECT_EQ (thing ("ShowControlSnapshots"), "(none)");
    typeInto (pages, "10");
    ASSERT_TRUE (stored ("ShowControlSnapshots", "4|8|10"));

    // Written straight to the model, past the field's check, as a show file could hold it. Only
    // the shown count is limited: 30 pages appear as 10.
    ThingModel::setValues ("ShowControlSnapshots", { "4|8|30" });
    // The page is rebuilt to read the new value. This destroys the old rows, so the pages pointer
    // has to be looked up again.
    delete prefs;
    open();
    pages = dynamic_cast<MyTextPropertyComponent*> (row ("Snapshot pages"));
    ASSERT_NE (pages, nullptr);
    EXPECT_EQ (pages->getText(), "10");
}

TEST_F (GeneralPage, switchesAreStoredAndMagneticWindowsStopAtOnce)
{
    // A click toggles, so the expected "0" holds only if the switch starts on.
    ASSERT_TRUE (windowSnapEnabled);
    clickSwitch (row ("Magnetic windows"));
    ASSERT_TRUE (stored ("WindowSnap", "0"));
    EXPECT_FALSE (windowSnapEnabled);

    // These five also start on, so one click stores "0". The two switches after the loop start off
    // and store "1".
    const std::pair<const char*, const char*> switches[] = {
        { "Show button panel", "ShowButtonPanel" }, { "Show submasters panel", "ShowSubmasterPanel" },
        { "Show snapshot panel", "ShowSnapshotPanel" }, { "Show timeline panel", "ShowTimelinePanel" },
        { "(Physical) Show beams", "ShowBeams" } };
    for (auto [label, key] : switches)
    {
        clickSwitch (row (label));
        EXPECT_TRUE (stored (key, "0")) << key;
    }
    clickSwitch (row ("Buttons latch via MIDI"));
    EXPECT_TRUE (stored ("MidiLatching", "1"));
    clickSwitch (row ("Next/prev"));
    EXPECT_TRUE (stored ("CuelistPlayImmediate", "1"));
}

TEST_F (GeneralPage, oscSwitchedOnListensOnTheChosenLoopbackPort)
{
    // A port nobody holds: bound once, then let go.
    int port = 0;
    {
        DatagramSocket probe (false);
        // Port 0 lets the system pick a free port. The probe is closed at the end of this block,
        // otherwise the receiver could not bind to the same port.
        ASSERT_TRUE (probe.bindToPort (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }
    typeInto (row ("Receive port"), String (port));
    ASSERT_TRUE (stored ("OscIn", String (port)));
    typeInto (row ("Transmit to IP address"), "127.0.0.1");
    typeInto (row ("Transmit port"), String (port + 1));
    ASSERT_TRUE (stored ("OscOut", String (port + 1)));
    // Storing the ports opens nothing while OSC is off; the handler reports 0 for no open port.
    EXPECT_EQ (HalvixEventHandler::getInstance()->getOscPort(), 0);

    clickSwitch (row ("Enable OSC"));
    ASSERT_TRUE (stored ("OscOn", "1"));
    EXPECT_EQ (HalvixEventHandler::getInstance()->getOscPort(), port);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return consoleText().contains ("[OSC] OSC activated, listening to port " + String (port)); }));
    DatagramSocket other (false);
    // With port reuse enabled the second bind could succeed although the receiver holds the port,
    // and the check below would prove nothing.
    other.setEnablePortReuse (false);
    EXPECT_FALSE (other.bindToPort (port, "127.0.0.1")); // the receiver holds it

    clickSwitch (row ("Enable OSC"));
    ASSERT_TRUE (stored ("OscOn", "0"));
    EXPECT_EQ (HalvixEventHandler::getInstance()->getOscPort(), 0);
}

TEST_F (GeneralPage, invalidEntriesAreRefusedAtTheFieldAndNothingIsStored)
{
    JuceTestEnvironment::runFor (100); // the colour row's first store
    const auto before = showRows();
    const auto rateBefore = DmxEngine::getFrameRate();

    // Each row breaks one rule: not a number, just outside a range (0 or 51 pages), above the
    // highest port 65535, an address without four parts of at most 255, or a host name. Texts with
    // a bar matter most, because the bar separates values inside one setting and would shift the
    // others.
    const std::pair<const char*, const char*> cases[] = {
        { "DMX frame rate", "x" }, { "DMX frame rate", "0" }, { "DMX frame rate", "99" }, { "DMX frame rate", "2|5" },
        { "Small font size", "a" }, { "Button rows", "abc" }, { "Button rows", "0" }, { "Button pages", "51" },
        { "Submaster rows", "3|4" }, { "Snapshot columns", "-2" }, { "(Grid) Devices per row", "1" },
        { "Receive port", "80a" }, { "Receive port", "0" }, { "Receive port", "70000" }, { "Transmit port", "" },
        { "Transmit to IP address", "1.2.3" }, { "Transmit to IP address", "300.1.1.1" },
        { "Transmit to IP address", "127.0.0.1|x" }, { "Transmit to IP address", "example.org" } };
    for (auto [label, text] : cases)
    {
        // Cleared per case, so a count of one means that this entry raised exactly one box.
        dialogs->clear();
        auto* r = dynamic_cast<MyTextPropertyComponent*> (row (label));
        ASSERT_NE (r, nullptr);
        const auto shown = r->getText();
        typeInto (r, text);
        ASSERT_EQ (dialogs->count(), 1u) << label << " " << text;
        EXPECT_EQ (dialogs->boxes()[0].title, label);
        EXPECT_TRUE (dialogs->boxes()[0].text.startsWith ("The ")) << dialogs->boxes()[0].text;
        EXPECT_EQ (r->getText(), shown) << label;
    }
    JuceTestEnvironment::runFor (100);
    // Compares the stored rows as a whole, so a refused entry that changed some other setting
    // would be caught as well.
    EXPECT_EQ (showRows(), before);
    EXPECT_EQ (DmxEngine::getFrameRate(), rateBefore);
    EXPECT_EQ (HalvixEventHandler::getInstance()->getOscPort(), 0);
}

TEST_F (GeneralPage, coloursAreStoredOpaqueAndTheContrastOnRelease)
{
    auto* colourRow = dynamic_cast<ColourPropertyComponent*> (row ("Interface colour"));
    ASSERT_NE (colourRow, nullptr);
    colourRow->getSelector().setCurrentColour (Colour (0x80336699));
    // The half-transparent alpha 0x80 becomes 0xFF. The setting is kept as a signed decimal
    // number, so 0xFF336699 is stored as -13408615.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return getAppSetting ("guiColour") == String ((int32) 0xFF336699); }));
    EXPECT_EQ (GuiPalette::baseColour, Colour (0xFF336699));

    auto* contrastRow = dynamic_cast<SliderPropertyComponent*> (row ("Interface contrast"));
    ASSERT_NE (contrastRow, nullptr);
    auto* slider = findChild<Slider> (*contrastRow);
    ASSERT_NE (slider, nullptr);
    slider->setValue (1.2, sendNotification);
    JuceTestEnvironment::runFor (50);
    // Moving the slider alone must not store the contrast; that waits for the mouse button to be
    // released.
    EXPECT_EQ (getAppSetting ("guiContrast"), "");

    // Builds a release that names the slider as its component and hands it straight to the page,
    // as no real mouse is involved.
    const MouseEvent release (Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              slider, slider, Time::getCurrentTime(), {}, Time::getCurrentTime(), 1, true);
    general().mouseUp (release);
    EXPECT_EQ (getAppSetting ("guiContrast"), "1.2");
    EXPECT_DOUBLE_EQ (GuiPalette::contrast, 1.2);
    // The darker shade is the base colour scaled by 1 / 1.2, about 0.83, so it must follow both
    // the new colour and the new contrast.
    EXPECT_EQ (GuiPalette::darkerColour, scaleGuiColour (Colour (0xFF336699), 1.0 / 1.2));
}

TEST_F (GeneralPage, aTextRowLimitsTypingButShowsStoredTextWhole)
{
    auto* r = dynamic_cast<MyTextPropertyComponent*> (row ("Small font size"));
    ASSERT_NE (r, nullptr);
    panel().setCurrentTabIndex (0);
    r->getLabel().showEditor();
    auto* editor = r->getLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    // Goes in through the editor as typing does, so the limit of two characters applies and the 3
    // is dropped.
    editor->insertTextAtCaret ("123");
    EXPECT_EQ (editor->getText(), "12");

    // Passing true discards what was typed, so "12" is not stored. setText then bypasses the
    // editor and its limit, and the four characters stay whole.
    r->getLabel().hideEditor (true);
    r->setText ("1234");
    EXPECT_EQ (r->getText(), "1234");
}
} // namespace
