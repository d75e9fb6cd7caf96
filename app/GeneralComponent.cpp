/*
 * Ties the rows of a property panel to Value members and stores each change. The constructor loads
 * the stored settings into the Values, builds the rows on them and adds the listeners last; from
 * then on an edit arrives in valueChanged, which finds the setting by the Value's source and
 * writes it. The contrast is the exception: valueChanged only marks it, and mouseUp stores and
 * applies it. Colour and contrast go to the application's settings, the others to the show's.
 */
#include "app/GeneralComponent.h"
#include "app/AppSettings.h"
#include "app/GuiPalette.h"
#include "app/ShowControlGrids.h"
#include "app/SnapWindow.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputRow.h"
#include "triggers/HalvixEventHandler.h"

#include <vector>

namespace
{
// The numbers after the row id of the setting's first row; missing ones keep their defaults.
std::vector<int> readNumbers (const String& key, std::vector<int> numbers)
{
    // Field 0 is the row id and is skipped. With the defaults 12, 16, 16 a row "1|5|8" gives 5, 8,
    // 16: the third number has no field and keeps its default. Without a row the defaults come
    // back whole.
    const auto values = ThingModel::getValues (key);
    if (values.isEmpty())
        return numbers;
    StringArray fields;
    fields.addTokens (values[0], "|", {});
    for (size_t i = 0; i < numbers.size() && (int) i + 1 < fields.size(); ++i)
        parseLeadingInt (fields[(int) i + 1].toRawUTF8(), numbers[i]);
    return numbers;
}

int readNumber (const String& key, int defaultValue)
{
    return readNumbers (key, { defaultValue })[0];
}

int wholeNumber (const Value& value)
{
    // Accepts nearly the whole int range, since the row's own check has already limited the value.
    // The number is 0 unless the reader writes another.
    int number = 0;
    DmxOutputRow::readWholeNumber (value.toString().trim(), -0x7FFFFFFF, 0x7FFFFFFF, number);
    return number;
}

String switchText (const Value& value)
{
    return (bool) value.getValue() ? "1" : "0";
}

// The text limit given to rows that need none of their own, as their checks bound the value.
constexpr int unlimited = 256;
} // namespace

void storeGuiColour (Colour colour)
{
    // Alpha 255 sets the top bit, so the text is a negative number: 0xFF444D5A is stored as
    // -12300966. It is stored before applyLookAndFeel, which reads the colour back from the
    // setting.
    setAppSetting ("guiColour", String ((int32) colour.getARGB()));
    applyLookAndFeel();
}

String GeneralComponent::checkFrameRate (const String& text)
{
    // The parser takes a stored row, in which the rate follows the id and a bar, so "25" is handed
    // over as "|25". An empty result means that the text is accepted; otherwise the result is the
    // message to show.
    float rate = 0.0f;
    if (DmxOutputRow::parseRefreshRate ("|" + text, rate) && rate >= 1.0f && rate <= 40.0f)
        return {};
    return TRANS ("The DMX frame rate must be a number from 1 to 40 frames per second.");
}

String GeneralComponent::checkFontSize (const String& text)   { return checkWholeNumber (text, 1, 99, "font size"); }
String GeneralComponent::checkGridCount (const String& text)  { return checkWholeNumber (text, 1, 50, "number"); }
String GeneralComponent::checkSnapshotPages (const String& text)
{
    // The upper bound is the entry that also limits the stored page count when the page is built,
    // so a number accepted here is not cut down at the next opening.
    return checkWholeNumber (text, 1, ShowControlGrids::snapshotLimits[2], "number of snapshot pages");
}
String GeneralComponent::checkDevicesPerRow (const String& text) { return checkWholeNumber (text, 2, 50, "number of devices per row"); }
String GeneralComponent::checkPort (const String& text)       { return checkWholeNumber (text, 1, 65535, "port"); }

GeneralComponent::GeneralComponent()
    : ColouredBox (&GuiPalette::baseColour)
{
    // Values first, listeners last: building the page writes nothing.
    windowSnap = readNumber ("WindowSnap", 1) != 0;

    // The engine's current rate is the fallback for a show that has stored none.
    auto rate = (float) DmxEngine::getFrameRate();
    if (const auto rates = ThingModel::getValues ("DmxRefreshRate"); ! rates.isEmpty())
        DmxOutputRow::parseRefreshRate (rates[0], rate);
    frameRate = formatGeneralFloat (rate);

    const auto fonts = readNumbers ("Fonts", { 12, 16, 16 });
    smallFont = String (fonts[0]);
    largeFont = String (fonts[1]);
    showControlFont = String (fonts[2]);
    GuiPalette::setFontSizes (fonts[0], fonts[1], fonts[2]);

    // Each count as the panel draws it. Text rows hold text: a number here would be turned
    // into text, and so changed, when the row shows it.
    auto counts = [] (const String& key, const std::vector<int>& defaults, const std::vector<int>& limits) {
        // A stored count outside its range is shown as the nearest allowed one, so 0 becomes 1.
        // The limits need at least as many entries as the defaults, because both are walked with
        // one index.
        auto numbers = readNumbers (key, defaults);
        StringArray texts;
        for (size_t i = 0; i < numbers.size(); ++i)
            texts.add (String (jlimit (1, limits[i], numbers[i])));
        return texts;
    };
    showButtonPanel = readNumber ("ShowButtonPanel", 1) != 0;
    const auto grid = counts ("ShowControlGridSize", ShowControlGrids::buttonGridDefaults, ShowControlGrids::buttonGridLimits);
    buttonRows = grid[0];
    buttonColumns = grid[1];
    buttonPages = grid[2];
    showSubmasterPanel = readNumber ("ShowSubmasterPanel", 1) != 0;
    const auto submasters = counts ("ShowControlSubmasters", ShowControlGrids::submasterDefaults, ShowControlGrids::submasterLimits);
    submasterRows = submasters[0];
    submasterPages = submasters[1];
    showSnapshotPanel = readNumber ("ShowSnapshotPanel", 1) != 0;
    const auto snapshots = counts ("ShowControlSnapshots", ShowControlGrids::snapshotDefaults, ShowControlGrids::snapshotLimits);
    snapshotRows = snapshots[0];
    snapshotColumns = snapshots[1];
    snapshotPages = snapshots[2];
    showTimelinePanel = readNumber ("ShowTimelinePanel", 1) != 0;
    midiLatching = readNumber ("MidiLatching", 0) != 0;
    // The same range as in checkDevicesPerRow, so the row never starts with a number its check
    // would refuse.
    devicesGrid = String (jlimit (2, 50, readNumber ("DevicesGrid", 10)));
    showBeams = readNumber ("ShowBeams", 1) != 0;
    playImmediate = readNumber ("CuelistPlayImmediate", 0) != 0;
    oscOn = readNumber ("OscOn", 0) != 0;
    oscIn = String (readNumber ("OscIn", 8000));
    oscOutAddress = ThingModel::getStringValue ("OscOutAdd", "127.0.0.1");
    oscOut = String (readNumber ("OscOut", 8001));

    // The row shares its source with the member passed as v, which is how an edit in the row
    // reaches valueChanged. The panel owns the row; keep only remembers it for findRow.
    auto text = [this] (Value& v, const String& label, int limit, FieldCheck check) -> PropertyComponent* {
        auto* row = new MyTextPropertyComponent (v, TRANS (label), limit);
        row->setCheck (std::move (check));
        return keep (row);
    };
    auto toggle = [this] (Value& v, const String& label, const String& button) -> PropertyComponent* {
        return keep (new MyBooleanPropertyComponent (v, TRANS (label), TRANS (button)));
    };

    panel.addSection (TRANS ("App settings"),
                      { toggle (windowSnap, "Magnetic windows", "Enable"),
                        text (frameRate, "DMX frame rate", 4, checkFrameRate) });
    panel.addSection (TRANS ("Fonts"),
                      { text (smallFont, "Small font size", 2, checkFontSize),
                        text (largeFont, "Large font size", 2, checkFontSize),
                        text (showControlFont, "Show Control font size", 2, checkFontSize) });

    // Loads the stored contrast into the palette, so it has to come before the slider's Value is
    // set from there. The slider starts at 1.05 because a contrast of 1 would make the darker and
    // lighter shades equal to the base colour.
    applyGuiColourScheme();
    contrast = GuiPalette::contrast;
    panel.addSection (TRANS ("Colours"),
                      { keep (new ColourPropertyComponent (TRANS ("Interface colour"))),
                        keep (new SliderPropertyComponent (contrast, TRANS ("Interface contrast"), 1.05, 1.5, 0.01)) });

    panel.addSection (TRANS ("Show Control Window"),
                      { toggle (showButtonPanel, "Show button panel", "Enable"),
                        text (buttonRows, "Button rows", unlimited, checkGridCount),
                        text (buttonColumns, "Button columns", unlimited, checkGridCount),
                        text (buttonPages, "Button pages", unlimited, checkGridCount),
                        toggle (showSubmasterPanel, "Show submasters panel", "Enable"),
                        text (submasterRows, "Submaster rows", unlimited, checkGridCount),
                        text (submasterPages, "Submaster pages", unlimited, checkGridCount),
                        toggle (showSnapshotPanel, "Show snapshot panel", "Enable"),
                        text (snapshotRows, "Snapshot rows", unlimited, checkGridCount),
                        text (snapshotColumns, "Snapshot columns", unlimited, checkGridCount),
                        text (snapshotPages, "Snapshot pages", unlimited, checkSnapshotPages),
                        toggle (showTimelinePanel, "Show timeline panel", "Enable"),
                        toggle (midiLatching, "Buttons latch via MIDI", "Enable") });
    panel.addSection (TRANS ("Devices Window"),
                      { text (devicesGrid, "(Grid) Devices per row", unlimited, checkDevicesPerRow),
                        toggle (showBeams, "(Physical) Show beams", "Enable") });
    panel.addSection (TRANS ("Cuelist Behaviour"),
                      { toggle (playImmediate, "Next/prev", "Play new cue immediately") });
    panel.addSection (TRANS ("OSC Remote Control"),
                      { toggle (oscOn, "Enable OSC", "Enable"),
                        text (oscIn, "Receive port", unlimited, checkPort),
                        text (oscOutAddress, "Transmit to IP address", unlimited, ::checkIpAddress),
                        text (oscOut, "Transmit port", unlimited, checkPort) });
    addAndMakeVisible (panel);

    // A new setting needs an entry in this list and a branch in valueChanged; without the entry
    // its edits are not stored.
    for (auto* v : { &windowSnap, &frameRate, &smallFont, &largeFont, &showControlFont, &contrast,
                     &showButtonPanel, &buttonRows, &buttonColumns, &buttonPages,
                     &showSubmasterPanel, &submasterRows, &submasterPages,
                     &showSnapshotPanel, &snapshotRows, &snapshotColumns, &snapshotPages,
                     &showTimelinePanel, &midiLatching, &devicesGrid, &showBeams, &playImmediate,
                     &oscOn, &oscIn, &oscOutAddress, &oscOut })
        v->addListener (this);

    // The true asks for the events of nested components too, which is how a release on the slider
    // inside the panel gets to mouseUp.
    addMouseListener (this, true);
}

GeneralComponent::~GeneralComponent()
{
    removeMouseListener (this);
}

void GeneralComponent::resized()
{
    panel.setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

PropertyComponent* GeneralComponent::findRow (const String& label) const
{
    // The rows are built with translated labels, so the label has to be in the interface's
    // language. The first match wins, and a label without a row gives null.
    for (auto* row : rows)
        if (row->getName() == label)
            return row;
    return nullptr;
}

// Runs for releases anywhere on the page, so it returns early unless the contrast has moved. A
// Value tells its listeners later, through the message queue, so the release can come before
// valueChanged has set contrastChanged; comparing the value itself with the palette's catches that
// case.
void GeneralComponent::mouseUp (const MouseEvent&)
{
    // A drag of the contrast slider rebuilds the colours once, on release.
    if (! contrastChanged && (double) contrast.getValue() == GuiPalette::contrast)
        return;
    contrastChanged = false;
    GuiPalette::contrast = (double) contrast.getValue();
    // Has to be stored before applyLookAndFeel, which takes the contrast from this setting again.
    setAppSetting ("guiContrast", String (GuiPalette::contrast));
    applyLookAndFeel();
}

void GeneralComponent::storeFonts()
{
    // The three sizes share one setting, so a change of one writes all three.
    storeCounts ("Fonts", { &smallFont, &largeFont, &showControlFont });
    GuiPalette::setFontSizes (wholeNumber (smallFont), wholeNumber (largeFont), wholeNumber (showControlFont));
    applyLookAndFeel();
}

void GeneralComponent::storeCounts (const String& key, std::initializer_list<Value*> counts)
{
    // The order of the list is the order in which the constructor reads the numbers back: rows 4,
    // columns 5 and pages 2 become "4|5|2". Swapping two entries would swap the settings at the
    // next opening.
    StringArray numbers;
    for (auto* c : counts)
        numbers.add (String (wholeNumber (*c)));
    ThingModel::setValues (key, { numbers.joinIntoString ("|") });
}

void GeneralComponent::storeOsc (const String& key, const String& text)
{
    // Stored first, so that the handler's reload comes after the new value is in place.
    ThingModel::setValues (key, { text });
    HalvixEventHandler::getInstance()->reloadSettings();
}

void GeneralComponent::valueChanged (Value& v)
{
    // The Value handed to a listener can be a copy of the member, so the two are compared by the
    // source they share and not by address.
    auto is = [&v] (const Value& other) { return v.refersToSameSourceAs (other); };

    if (is (windowSnap))
    {
        windowSnapEnabled = (bool) windowSnap.getValue();
        ThingModel::setIntValue ("WindowSnap", windowSnapEnabled ? 1 : 0);
    }
    else if (is (frameRate))
    {
        // Text that does not parse leaves both the engine and the stored rate as they were.
        float rate = 0.0f;
        if (! DmxOutputRow::parseRefreshRate ("|" + frameRate.toString(), rate))
            return;
        DmxEngine::setFrameRate (rate);
        // The applied rate is what is stored.
        ThingModel::setValues ("DmxRefreshRate", { formatGeneralFloat (DmxEngine::getFrameRate()) });
        applyLookAndFeel();
    }
    else if (is (smallFont) || is (largeFont) || is (showControlFont))
        storeFonts();
    else if (is (contrast))
        contrastChanged = true;
    else if (is (showButtonPanel) || is (showSubmasterPanel) || is (showSnapshotPanel) || is (showTimelinePanel) || is (midiLatching))
    {
        // Repeats the tests of the branch above, with MidiLatching as what is left over. A new
        // switch has to be added to both, or it would be stored under that key.
        const auto key = is (showButtonPanel) ? "ShowButtonPanel" : is (showSubmasterPanel) ? "ShowSubmasterPanel"
                       : is (showSnapshotPanel) ? "ShowSnapshotPanel" : is (showTimelinePanel) ? "ShowTimelinePanel" : "MidiLatching";
        ThingModel::setIntValue (key, (bool) v.getValue() ? 1 : 0);
    }
    else if (is (buttonRows) || is (buttonColumns) || is (buttonPages))
        storeCounts ("ShowControlGridSize", { &buttonRows, &buttonColumns, &buttonPages });
    else if (is (submasterRows) || is (submasterPages))
        storeCounts ("ShowControlSubmasters", { &submasterRows, &submasterPages });
    else if (is (snapshotRows) || is (snapshotColumns) || is (snapshotPages))
        storeCounts ("ShowControlSnapshots", { &snapshotRows, &snapshotColumns, &snapshotPages });
    else if (is (devicesGrid))
        ThingModel::setValues ("DevicesGrid", { String (wholeNumber (devicesGrid)) });
    else if (is (showBeams))
        ThingModel::setValues ("ShowBeams", { switchText (showBeams) });
    else if (is (playImmediate))
        ThingModel::setValues ("CuelistPlayImmediate", { switchText (playImmediate) });
    else if (is (oscOn))
        storeOsc ("OscOn", switchText (oscOn));
    else if (is (oscIn))
        storeOsc ("OscIn", String (wholeNumber (oscIn)));
    else if (is (oscOut))
        storeOsc ("OscOut", String (wholeNumber (oscOut)));
    else if (is (oscOutAddress))
        storeOsc ("OscOutAdd", oscOutAddress.toString().trim());
}
