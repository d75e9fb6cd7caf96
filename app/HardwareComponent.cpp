/*
 * Lists the stored DMX output connections in a table and edits one at a time in a modal property
 * window. A connection is a "DmxOutput" value in the database, its fields joined by "|". In the
 * window, a changed Value reaches valueChanged, which first adjusts the Values that depend on it
 * and then writes the whole row back through storeRow. The engine takes up edited rows when the
 * window closes, after which the table rereads the database. The table's connections and its three
 * text lists share row numbers, so reloadRows fills them together.
 */
#include "app/HardwareComponent.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"

namespace
{
// Same field order as the Art-Net case of buildValue: universe mask 1 (universe 1), port 6454, the
// broadcast address, first sub-net 0 and first universe 0.
const char* const newConnectionRow = "ARTNET|1|6454|255.255.255.255|0|0";
const char* const broadcastAddress = "255.255.255.255";

// Used as section indices by showDeviceSections, so the order must be that of the addSection calls
// in the HwEditWindow constructor.
enum Section { outputDevice, universes, artNetNode, interfaceSettings, gx2Settings };

// Returns 0 for a kind the edit window has no device type for; isReadable depends on that, so no
// device type may have the value 0.
int deviceTypeOf (DmxOutputRow::Kind kind)
{
    switch (kind)
    {
        case DmxOutputRow::Kind::artNet:     return HwEditWindow::artNet;
        case DmxOutputRow::Kind::strobox:    return HwEditWindow::strobox;
        case DmxOutputRow::Kind::stroboxGx2: return HwEditWindow::stroboxGx2;
        default:                             return 0;
    }
}

bool isReadable (const DmxOutputRow& row)
{
    return deviceTypeOf (row.kind) != 0;
}

} // namespace

// Bit 0 stands for universe 1, so mask 5 (binary 101) gives "1,3" where there are at least three
// universes. Mask 0 gives an empty text, and bits above universeCount are ignored.
String universeMaskToText (int mask)
{
    StringArray numbers;
    for (int u = 1; u <= universeCount; ++u)
        if ((mask & (1 << (u - 1))) != 0)
            numbers.add (String (u));
    return numbers.joinIntoString (",");
}

//==============================================================================
HwEditWindow::HwEditWindow (DmxEngine& e, int id, int type, int universeMask, int port, int subNet, int firstUni,
                            bool broadcast, const String& address, const String& serial, bool midi)
    : SnapWindow (9, TRANS ("Connection Properties")), engine (e), rowId (id)
{
    // Every value is set before the dialog listens, so building it writes nothing.
    deviceType = type;
    for (int u = 1; u <= universeCount; ++u)
        universeOn.add (new Value (var ((universeMask & (1 << (u - 1))) != 0)));
    nodePort = String (port);
    firstSubNet = String (subNet);
    firstUniverse = String (firstUni);
    // 2 and 1 are the values of the "Broadcast" and "Unicast" choices in the transmit method row
    // below.
    transmitMethod = broadcast ? 2 : 1;
    nodeAddress = address;
    // valueChanged puts this address back when the user changes from broadcast to unicast.
    rememberedUnicastAddress = address;
    // A stored serial number of 0 means any box and is shown in words; buildValue turns the words
    // back into 0.
    serialNumber = serial == "0" ? TRANS ("Any connected box") : serial;
    midiEnabled = midi;

    content = new ColouredBox (GuiPalette::lightestColour);
    panel = new PropertyPanel();
    content->addAndMakeVisible (panel);

    // Makes a text row whose typed text is judged by checkField for the given field; the label is
    // passed untranslated and translated here.
    auto text = [this] (Value& v, const String& label, int limit, Field field) {
        auto* row = new MyTextPropertyComponent (v, TRANS (label), limit);
        row->setCheck ([this, field] (const String& typed) { return checkField (field, typed); });
        keep (row);
        return row;
    };

    // The choice values must equal artNet, strobox and stroboxGx2, because deviceType is compared
    // with those names throughout.
    auto* typeRow = new ChoicePropertyComponent (deviceType, TRANS ("Device Type"),
                                                 { "Art-Net", "Brastel USB device (STROBOX/RDM/HALVIX)", "Brastel DMX Strobox Gx2" },
                                                 { 1, 2, 3 });
    keep (typeRow);
    panel->addSection (TRANS ("Output Device"), { typeRow });

    Array<PropertyComponent*> universeRows;
    for (int u = 1; u <= universeCount; ++u)
        universeRows.add (keep (new MyBooleanPropertyComponent (*universeOn[u - 1], TRANS ("Universe") + " " + String (u),
                                                                    TRANS ("Transmit"))));
    panel->addSection (TRANS ("DMX Universes"), universeRows);

    auto* methodRow = new ChoicePropertyComponent (transmitMethod, TRANS ("Transmit method"),
                                                   { TRANS ("Unicast (enter IP address below)"), TRANS ("Broadcast") }, { 1, 2 });
    keep (methodRow);
    // Kept in a member because valueChanged disables this row while broadcast is chosen.
    nodeAddressRow = text (nodeAddress, "Node IP address", 20, Field::nodeAddress);
    panel->addSection (TRANS ("Art-Net node settings"),
                       { methodRow, nodeAddressRow,
                         text (nodePort, "Node port (default 6454)", 10, Field::nodePort),
                         text (firstSubNet, "First Sub-Net", 0, Field::firstSubNet),
                         text (firstUniverse, "First Universe", 0, Field::firstUniverse) });
    panel->addSection (TRANS ("Brastel DMX USB device settings"),
                       { text (serialNumber, "Serial num (blank=any)", 20, Field::serialNumber) });
    panel->addSection (TRANS ("Brastel DMX Strobox Gx2 settings"),
                       { keep (new MyBooleanPropertyComponent (midiEnabled, TRANS ("Enable MIDI Input"), TRANS ("MIDI enabled"))) });

    content->setSize (420, 480);
    // The window takes ownership of the content and sizes itself to it, which leads to resized();
    // the panel must therefore exist by now.
    setContentOwned (content, true);

    // JUCE reports Value changes asynchronously, and setting a Value to what it already holds
    // reports nothing. valueChanged can therefore set other Values without calling itself
    // directly.
    for (auto* v : { &deviceType, &transmitMethod, &nodeAddress, &nodePort, &firstSubNet, &firstUniverse, &serialNumber, &midiEnabled })
        v->addListener (this);
    for (auto* v : universeOn)
        v->addListener (this);
}

// Mirrors the two loops at the end of the constructor; a Value added to one list belongs in the
// other too.
HwEditWindow::~HwEditWindow()
{
    for (auto* v : { &deviceType, &transmitMethod, &nodeAddress, &nodePort, &firstSubNet, &firstUniverse, &serialNumber, &midiEnabled })
        v->removeListener (this);
    for (auto* v : universeOn)
        v->removeListener (this);
}

// The edits are already in the database, stored change by change. Ending the modal state lets
// editRow continue, which deletes the window and reloads the table.
void HwEditWindow::closeButtonPressed()
{
    // Closing is what applies the edit to the running outputs.
    engine.configureOutputs();
    exitModalState (0);
}

void HwEditWindow::resized()
{
    SnapWindow::resized();
    // The content is null until the constructor has made it, and the panel is made right after it,
    // so one test covers both.
    if (content != nullptr)
        panel->setBounds (content->getLocalBounds().reduced (10));
}

void HwEditWindow::lookAndFeelChanged()
{
    SnapWindow::lookAndFeelChanged();
    if (content != nullptr)
    {
        content->fillColour = GuiPalette::darkerColour;
        content->repaint();
    }
}

// Gives the first row with that name, or null. The names were translated when the rows were made,
// so the label must be translated as well.
PropertyComponent* HwEditWindow::findRow (const String& label) const
{
    for (auto* row : rows)
        if (row->getName() == label)
            return row;
    return nullptr;
}

// Blank, "0" and the translated words all count as no particular box.
bool HwEditWindow::isAnyBox (const String& serialText) const
{
    const auto t = serialText.trim();
    return t.isEmpty() || t == "0" || t == TRANS ("Any connected box");
}

String HwEditWindow::buildValue (Field replaced, const String& replacement) const
{
    auto field = [&] (Field f, const Value& v) { return (f == replaced ? replacement : v.toString()).trim(); };

    int mask = 0;
    for (int u = 0; u < universeOn.size(); ++u)
        if ((bool) universeOn[u]->getValue())
            mask |= 1 << u;

    switch ((int) deviceType.getValue())
    {
        case artNet:
        {
            // For broadcast the address field is not read, since it holds just the "-" shown to
            // the user.
            const bool broadcast = (int) transmitMethod.getValue() == 2;
            return "ARTNET|" + String (mask) + "|" + field (Field::nodePort, nodePort) + "|"
                   + (broadcast ? String (broadcastAddress) : field (Field::nodeAddress, nodeAddress)) + "|"
                   + field (Field::firstSubNet, firstSubNet) + "|" + field (Field::firstUniverse, firstUniverse);
        }
        case strobox:
        case stroboxGx2:
        {
            const auto serial = field (Field::serialNumber, serialNumber);
            auto value = String ((int) deviceType.getValue() == strobox ? "STROBOX|" : "STROBOX2|") + String (mask) + "|"
                         + (isAnyBox (serial) ? String ("0") : serial);
            // The MIDI flag is a fifth field that "STROBOX" rows lack: universes 1 and 2, any box
            // and MIDI off give "STROBOX2|3|0|0".
            if ((int) deviceType.getValue() == stroboxGx2)
                value << "|" << ((bool) midiEnabled.getValue() ? "1" : "0");
            return value;
        }
        default:
            return {};
    }
}

// Returns an empty text when the typed text is acceptable, otherwise the refusal to show. The
// field's own range is tested first, then the complete row.
String HwEditWindow::checkField (Field field, const String& typed) const
{
    const auto text = typed.trim();
    int number = 0;
    String refusal;
    switch (field)
    {
        case Field::nodeAddress:   refusal = checkIpAddress (text); break;
        case Field::nodePort:      refusal = checkWholeNumber (text, 1, 65535, "port"); break;
        case Field::firstSubNet:   refusal = checkWholeNumber (text, 0, 255, "first sub-net"); break;
        case Field::firstUniverse: refusal = checkWholeNumber (text, 0, 32767, "first universe"); break;
        case Field::serialNumber:
            // The words for any box must pass before the number test, which would refuse them; the
            // number read is not needed here.
            if (! isAnyBox (text) && ! DmxOutputRow::readWholeNumber (text, 0, 0x7FFFFFFF, number))
                return TRANS ("The serial number must be a whole number, or blank for any connected box.");
            break;
        case Field::none:
            break;
    }
    if (refusal.isNotEmpty())
        return refusal;
    // The row built with the new text must read back as it was meant.
    const auto row = DmxOutputRow::parse ("0|" + buildValue (field, text), universeCount);
    if (row.kind == DmxOutputRow::Kind::refused)
        return TRANS ("This connection cannot be stored: ") + row.refusal;
    return {};
}

// Parses the new row before saving it. If it is not readable, the user is told why, the database
// keeps its previous value and the result is false.
bool HwEditWindow::storeRow()
{
    const auto value = buildValue();
    const auto row = DmxOutputRow::parse (String (rowId) + "|" + value, universeCount);
    if (! isReadable (row))
    {
        showFieldRefusal (TRANS ("Connection Properties"),
                          TRANS ("This connection cannot be stored: ") + (row.refusal.isNotEmpty() ? row.refusal : value));
        return false;
    }
    ThingModel (rowId).setValue (value);
    return true;
}

// Opens and enables the sections that suit the device and closes and disables the others. The
// output device and universe sections are left as they are, so the type can be changed back.
void HwEditWindow::showDeviceSections (bool artNetOn, bool interfaceOn, bool gx2On)
{
    const std::pair<int, bool> sections[] = { { artNetNode, artNetOn }, { interfaceSettings, interfaceOn }, { gx2Settings, gx2On } };
    for (auto [index, on] : sections)
    {
        panel->setSectionOpen (index, on);
        panel->setSectionEnabled (index, on);
    }
}

void HwEditWindow::enforceUniverseLimit()
{
    const int type = (int) deviceType.getValue();
    const bool midi = (bool) midiEnabled.getValue();
    // One universe for a STROBOX or for a Gx2 with MIDI, two for a Gx2 without MIDI, all of them
    // for Art-Net.
    const int limit = type == strobox || (type == stroboxGx2 && midi) ? 1 : type == stroboxGx2 ? 2 : universeCount;

    int on = 0;
    // Counts upwards, so the lowest universes survive: with a limit of 2 and universes 1, 3 and 4
    // on, 4 is switched off.
    for (auto* v : universeOn)
    {
        if (on >= limit)
            *v = false;
        else if ((bool) v->getValue())
            ++on;
    }
}

// Unlike enforceUniverseLimit, this favours the universe just switched on, given as an index from
// 0. On a Gx2 without MIDI the lowest other one stays too: with universes 1 and 2 on, switching on
// 4 leaves 1 and 4. In the other USB cases all others go off.
void HwEditWindow::universeSwitchedOn (int universe)
{
    const int type = (int) deviceType.getValue();
    if (type == artNet)
        return;
    const bool keepLowestOther = type == stroboxGx2 && ! (bool) midiEnabled.getValue();
    bool keptOne = false;
    for (int u = 0; u < universeOn.size(); ++u)
    {
        if (u == universe || ! (bool) universeOn[u]->getValue())
            continue;
        if (keepLowestOther && ! keptOne)
            keptOne = true;
        else
            *universeOn[u] = false;
    }
}

void HwEditWindow::valueChanged (Value& v)
{
    // JUCE hands listeners a temporary copy of the Value, so it has to be recognised by its source
    // and not by its address.
    auto is = [&v] (const Value& other) { return v.refersToSameSourceAs (other); };

    if (is (deviceType))
    {
        const int type = (int) deviceType.getValue();
        // Both USB types use the serial number section; the MIDI section belongs to the Gx2 alone.
        showDeviceSections (type == artNet, type != artNet, type == stroboxGx2);
        if (type != artNet)
            serialNumber = TRANS ("Any connected box");
        enforceUniverseLimit();
    }
    else if (is (transmitMethod))
    {
        const bool broadcast = (int) transmitMethod.getValue() == 2;
        nodeAddressRow->setEnabled (! broadcast);
        if (broadcast)
        {
            // Remember the address before "-" overwrites it. The change to "-" brings another
            // call, which ends in the last branch and merely stores the row again.
            rememberedUnicastAddress = nodeAddress.toString();
            nodeAddress = "-";
        }
        else
        {
            nodeAddress = rememberedUnicastAddress;
        }
    }
    else if (is (serialNumber))
    {
        const auto t = serialNumber.toString().trim();
        // Setting the words causes one more call, in which this test fails, so the exchange ends
        // there.
        if (t.isEmpty() || t == "0")
            serialNumber = TRANS ("Any connected box");
    }
    else if (is (midiEnabled))
    {
        // Switching MIDI on lowers the limit of a Gx2 from two universes to one; switching it off
        // turns no universe back on.
        enforceUniverseLimit();
    }
    else
    {
        // Port, sub-net, first universe and node address also arrive here, match no universe and
        // go straight on to being stored. A universe switched off needs no correction of the
        // others.
        for (int u = 0; u < universeOn.size(); ++u)
            if (is (*universeOn[u]) && (bool) universeOn[u]->getValue())
                universeSwitchedOn (u);
    }
    // Comes last so that the row is built from the corrected Values.
    storeRow();
}

//==============================================================================
HardwareComponent::HardwareComponent (DmxEngine* e)
    : ColouredBox (&GuiPalette::baseColour), engine (e), table ("hardware-config", this)
{
    toolbar = new NewHalvixToolbar();
    // buttonClicked and getButton recognise the buttons by these translated texts, so a changed
    // text must be changed there as well.
    for (auto* text : { "add new", "edit", "delete", "reconnect all" })
        toolbar->addButton (TRANS (text), this, false);
    addAndMakeVisible (toolbar);

    table.wheelListener = this;
    auto& header = table.getHeader();
    // Column ids 1 to 3 are used, less one, as indices into the text lists by getCellText and
    // paintCell.
    header.addColumn (TRANS ("Universes"), 1, 100, 30, 10000);
    header.addColumn (TRANS ("Destination"), 2, 300, 30, 10000);
    header.addColumn (TRANS ("Settings"), 3, 600, 30, 10000);
    header.setStretchToFitActive (true);
    addAndMakeVisible (table);

    setVisible (true);
    // Needs the toolbar and the table in place, because it ends by laying them out.
    reloadRows();
}

HardwareComponent::~HardwareComponent()
{
    // Detached first, so that the table cannot ask for rows while the members are being destroyed.
    table.setModel (nullptr);
}

// A null engine given to the constructor means the program's shared instance, looked up at each
// call.
DmxEngine& HardwareComponent::getEngine() const
{
    return engine != nullptr ? *engine : *DmxEngine::getInstance();
}

// Takes the untranslated text, such as "add new", and returns null if no button has it.
Button* HardwareComponent::getButton (const String& text) const
{
    for (auto* b : toolbar->leftButtons)
        if (b->getButtonText() == TRANS (text))
            return b;
    return nullptr;
}

void HardwareComponent::reloadRows()
{
    // Row numbers may mean other connections after the reload, so the selection is dropped.
    selectedRow = -1;
    connections.clear();
    universeTexts.clear();
    destinationTexts.clear();
    settingsTexts.clear();

    // Rows that cannot be read come after the readable ones, as empty rows.
    std::vector<Connection> unreadable;
    for (auto& entry : ThingModel::getValues ("DmxOutput"))
    {
        Connection c;
        // An entry begins with its thing id, which is needed later to change or delete this very
        // connection.
        parseLeadingInt (entry.toRawUTF8(), c.thingId);
        c.row = DmxOutputRow::parse (entry, universeCount);
        (isReadable (c.row) ? connections : unreadable).push_back (c);
    }

    for (auto& c : connections)
    {
        const auto& row = c.row;
        universeTexts.add (universeMaskToText (row.universeMask));
        if (row.kind == DmxOutputRow::Kind::artNet)
        {
            destinationTexts.add ("Art-Net");
            settingsTexts.add (row.nodeAddress == broadcastAddress
                                   ? TRANS ("Broadcast to port") + " " + String (row.port)
                                   : TRANS ("Unicast to") + " " + row.nodeAddress + " " + TRANS ("port") + " " + String (row.port));
        }
        else
        {
            // Unreadable rows were sorted out above, so a row that is not Art-Net is one of the
            // two USB kinds.
            destinationTexts.add (row.kind == DmxOutputRow::Kind::strobox ? "Brastel USB device (STROBOX/RDM/HALVIX)"
                                                                           : "Brastel DMX Strobox Gx2");
            settingsTexts.add (row.serialNumber == 0 ? TRANS ("Any connected box")
                                                     : TRANS ("Serial number") + " " + String (row.serialNumber));
        }
    }
    // Appended without texts, so the text lists still match from row 0: two readable rows and one
    // unreadable make three connections but two texts.
    connections.insert (connections.end(), unreadable.begin(), unreadable.end());

    table.updateContent();
    table.repaint();
    resized();
}

// Counts the unreadable rows too, which lets the user select and delete them.
int HardwareComponent::getNumRows()
{
    return (int) connections.size();
}

String HardwareComponent::getCellText (int row, int column) const
{
    const StringArray* texts[] = { &universeTexts, &destinationTexts, &settingsTexts };
    if (column < 1 || column > 3)
        return {};
    // A row without texts gives an empty String, as StringArray does for an index out of range;
    // the plain array of columns has no such check, hence the test above.
    return (*texts[column - 1])[row];
}

void HardwareComponent::paintRowBackground (Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (GuiPalette::textColour);
}

void HardwareComponent::paintCell (Graphics& g, int row, int column, int width, int height, bool selected)
{
    const StringArray* texts[] = { &universeTexts, &destinationTexts, &settingsTexts };
    // Unreadable rows lie past the end of the text lists and are left without text or frame.
    if (column < 1 || column > 3 || row >= texts[column - 1]->size() || width > 10000 || height > 10000)
        return;
    if (selected)
        g.fillAll (GuiPalette::contrastTextColour);
    g.setColour (selected ? GuiPalette::darkestColour : GuiPalette::darkerColour);
    g.drawRect (0, 0, width, height, 1);
    g.setColour (GuiPalette::textColour);
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::plain));
    g.drawText ((*texts[column - 1])[row], 2, 0, width - 4, height, Justification::centredLeft, true);
}

void HardwareComponent::cellClicked (int row, int, const MouseEvent&)
{
    selectedRow = row;
}

void HardwareComponent::cellDoubleClicked (int row, int, const MouseEvent&)
{
    selectedRow = row;
    editRow (row);
}

void HardwareComponent::editRow (int index)
{
    if (index < 0 || index >= (int) connections.size())
        return;
    // A copy, so that the row reference below stays valid if the connections are reloaded while a
    // dialog is open.
    const auto c = connections[(size_t) index];
    const auto& row = c.row;
    if (! isReadable (row))
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Hardware config"),
                                        TRANS ("This connection cannot be read; delete it and add a new one."));
        return;
    }

    const bool isArtNet = row.kind == DmxOutputRow::Kind::artNet;
    // The row's physical field is what the window calls the first sub-net. Broadcast has no flag
    // of its own in the row and is recognised by the address.
    auto window = std::make_unique<HwEditWindow> (getEngine(), c.thingId, deviceTypeOf (row.kind), row.universeMask,
                                                  row.port, row.physical, row.firstUniverse,
                                                  isArtNet && row.nodeAddress == broadcastAddress,
                                                  isArtNet ? row.nodeAddress : String(),
                                                  isArtNet ? String() : String (row.serialNumber),
                                                  row.midiEnabled);
    window->centreAroundComponent (this, 420, 480);
    window->setVisible (true);
    {
        ModalLoopScope loop;
        window->runModalLoop();
    }
    // The window has written its changes to the database itself, so the table rereads everything,
    // whatever was edited.
    reloadRows();
}

void HardwareComponent::buttonClicked (Button* button)
{
    const auto text = button->getButtonText();
    const bool hasSelection = selectedRow >= 0 && selectedRow < (int) connections.size();

    if (text == TRANS ("add new"))
    {
        // The new connection is stored, shown and put into use at once, with the default values;
        // "edit" needs no such step here because closing the window configures the outputs.
        ThingModel::addValue ("DmxOutput", newConnectionRow);
        reloadRows();
        getEngine().configureOutputs();
    }
    else if (text == TRANS ("edit"))
    {
        if (! hasSelection)
            getDialogService().showMessage (DialogService::Icon::none, TRANS ("Hardware config"), TRANS ("Select a line to edit first"));
        else
            editRow (selectedRow);
    }
    else if (text == TRANS ("delete"))
    {
        if (! hasSelection)
        {
            getDialogService().showMessage (DialogService::Icon::none, TRANS ("Hardware config"), TRANS ("Select a line to delete first"));
            return;
        }
        if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Delete hardware connection"),
                                              TRANS ("Do you want to delete the selected hardware connection?"),
                                              TRANS ("Yes"), TRANS ("No")))
            return;
        // Deleted by its database id, not its row number, and before the reload, which replaces
        // the connections.
        ThingModel (connections[(size_t) selectedRow].thingId).deleteThing();
        reloadRows();
        getEngine().configureOutputs();
    }
    else if (text == TRANS ("reconnect all"))
    {
        // The stored rows are unchanged; the outputs are configured from them once more.
        getEngine().configureOutputs();
    }
}

void HardwareComponent::resized()
{
    toolbar->setBounds (0, 0, getWidth(), toolbar->getHeight());
    // The table gets what the toolbar leaves; with a height of 20 and a toolbar of 30 that is 0
    // and not -10.
    table.setBounds (0, toolbar->getHeight(), getWidth(), jmax (0, getHeight() - toolbar->getHeight()));
}
