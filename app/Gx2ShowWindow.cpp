/*
 * Lets the operator pick a cue list, connect to a Gx2, change its show settings and download the
 * list into it. Gx2Panel does the work, and its comms is non-null just while a Gx2 is held; the
 * show's own outputs are taken away for that time. Changes of the controls are gathered in header
 * and sent only when they differ from stored, the last settings known to be in the interface. A
 * download hands comms to an ExportGx2Task and reads the settings again afterwards, because the
 * memory may hold another show by then.
 */
#include "app/Gx2ShowWindow.h"
#include "app/AppSettings.h"
#include "app/ExportGx2Task.h"
#include "app/GuiPalette.h"
#include "app/ShellServices.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/HalvixDatabase.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/Gx2Settings.h"

#include <map>
#include <string>

namespace
{
void tell (DialogService::Icon icon, const String& title, const String& text)
{
    getDialogService().showMessage (icon, title, text);
}

void sayNotConnected()
{
    tell (DialogService::Icon::none, TRANS ("Not connected to Gx2 hardware"), TRANS ("Click the 'Connect...' button"));
}

void sayCommsError (const String& text)
{
    tell (DialogService::Icon::none, TRANS ("Strobox Gx2 comms error"), text);
}

bool cuelistExists (int cuelistId)
{
    // With no show open there are no cue lists to look through.
    if (! HalvixDatabase::getInstance()->isOpen())
        return false;
    for (auto& list : CuelistModel::getAll())
        if (list.getId() == cuelistId)
            return true;
    return false;
}

// The show's own outputs, given back whenever the window holds no Gx2; not for a
// program that is quitting (the main window is deleting its windows).
void rebuildShowOutputs()
{
    // With no host window at all the outputs are still rebuilt.
    auto* main = getToolWindowHost();
    if (main == nullptr || ! main->isClosing())
        DmxEngine::getInstance()->configureOutputs();
}
} // namespace

//==============================================================================
CuelistTreeItem::CuelistTreeItem (CuelistTree& owner, Kind itemKind, int id, const String& itemText)
    : tree (owner), kind (itemKind), cuelistId (id)
{
    text = itemText;
}

String CuelistTreeItem::getUniqueName() const
{
    // The tree view tells its items apart by this name when it saves and restores which are open.
    // The prefix keeps a folder called "cuelist 5" apart from the cue list with id 5, and using
    // the id lets a cue list be renamed without becoming another item.
    return kind == folderItem ? "folder " + text : kind == cuelistItem ? "cuelist " + String (cuelistId) : text;
}

void CuelistTreeItem::itemClicked (const MouseEvent&)
{
    // Folders are made with id 0, so a click on one leaves no cue list selected.
    tree.selectedCuelistId = cuelistId;
}

CuelistTree::CuelistTree()
{
    setRootItem (&root);
    setRootItemVisible (false);
}

CuelistTree::~CuelistTree()
{
    // The root is a member and goes before the TreeView base, which must not be left pointing at
    // it.
    setRootItem (nullptr);
}

// Builds all items anew: cue lists without a folder first, in the model's order, then the folders.
// The folder holding openCuelistId is opened at the end; 0 opens none.
void CuelistTree::fill (int openCuelistId)
{
    CuelistTreeItem* folderToOpen = nullptr;
    {
        // The inner scope ends before the folder is opened below, so that putting back the old
        // openness cannot close it again.
        const TreeOpennessRestorer keepOpenness (root);
        // Deletes the items, so a pointer to one must not be kept across a call of fill.
        root.clearSubItems();

        std::map<std::string, CuelistTreeItem*> folders; // byte-wise order of the names
        std::vector<CuelistTreeItem*> loose;
        bool selectedFound = false;
        for (auto& list : CuelistModel::getAll())
        {
            const auto folder = list.getStringColumn ("Folder");
            auto* item = new CuelistTreeItem (*this, CuelistTreeItem::cuelistItem, list.getId(),
                                              list.getStringColumn ("Number") + " : " + shownOutsideText (list.getName()));
            if (list.getId() == selectedCuelistId)
            {
                item->setSelected (true, true, dontSendNotification);
                selectedFound = true;
            }
            if (folder.isEmpty())
            {
                loose.push_back (item);
                continue;
            }
            // A reference into the map: the first cue list of a folder finds null and creates the
            // item, and later ones join it. The key is the stored name, not the text made for
            // display.
            auto& folderItem = folders[folder.toStdString()];
            if (folderItem == nullptr)
                folderItem = new CuelistTreeItem (*this, CuelistTreeItem::folderItem, 0, shownOutsideText (folder));
            folderItem->addSubItem (item);
            if (list.getId() == openCuelistId)
                folderToOpen = folderItem;
        }
        for (auto* item : loose)
            root.addSubItem (item);
        for (auto& [name, item] : folders)
            root.addSubItem (item);
        // A cue list that is gone cannot be downloaded.
        if (selectedCuelistId > 0 && ! selectedFound)
            selectedCuelistId = -1;
    }
    if (folderToOpen != nullptr)
        folderToOpen->setOpen (true);
}

CuelistTreeItem* CuelistTree::findCuelist (int cuelistId)
{
    // Searches depth first, each folder's contents before the next item. It is a std::function
    // because a lambda cannot call itself by name.
    std::function<CuelistTreeItem* (TreeViewItem&)> search = [&] (TreeViewItem& parent) -> CuelistTreeItem* {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* item = dynamic_cast<CuelistTreeItem*> (parent.getSubItem (i));
            if (item == nullptr)
                continue;
            if (item->kind == CuelistTreeItem::cuelistItem && item->cuelistId == cuelistId)
                return item;
            if (auto* found = search (*item))
                return found;
        }
        return nullptr;
    };
    return search (root);
}

//==============================================================================
LoopDelaySlider::LoopDelaySlider() : Slider ("LoopDelaySlider")
{
    // The range is that of the single byte that holds the delay in the show header.
    setRange (0.0, 255.0, 1.0);
    // Puts 60 at the middle of the track, so the first minute gets half of it and short delays are
    // easy to set.
    setSkewFactorFromMidPoint (60.0);
}

String LoopDelaySlider::getTextFromValue (double value)
{
    // 59 gives "59 seconds", 90 gives "1 minute 30 seconds" and 255 gives "4 minutes 15 seconds".
    const int v = (int) value;
    if (v < 60)
        return TRANS ("$1 seconds").replace ("$1", String (v));
    return TRANS (v < 120 ? "$1 minute $2 seconds" : "$1 minutes $2 seconds").replace ("$1", String (v / 60)).replace ("$2", String (v % 60));
}

LoopCountSlider::LoopCountSlider() : Slider ("LoopCountSlider")
{
    // The top step, 101, stands for looping forever; loopCountSetting turns it into 0xFFFF.
    setRange (0.0, 101.0, 1.0);
    setValue (101.0, dontSendNotification);
}

String LoopCountSlider::getTextFromValue (double value)
{
    const int v = (int) value;
    if (v == 0)
        return TRANS ("Don't loop");
    if (v == 1)
        return TRANS ("Loop once");
    if (v <= 100)
        return TRANS ("Loop $1 times").replace ("$1", String (v));
    return TRANS ("Loop forever");
}

//==============================================================================
Gx2Panel::Gx2Panel() : ColouredBox (&GuiPalette::baseColour)
{
    auto label = [this] (const String& text) {
        auto* l = new Label ({}, text);
        l->setColour (Label::textColourId, GuiPalette::textColour);
        addAndMakeVisible (l);
        return l;
    };

    cuelistsLabel = label (TRANS ("Available cuelists"));
    tree = new CuelistTree();
    addAndMakeVisible (tree);

    connectButton = new TextButton (TRANS ("Connect to Gx2"));
    // The button flips its state before buttonClicked runs, so the handler reads the state that is
    // wanted, not the one being left.
    connectButton->setClickingTogglesState (true);
    downloadButton = new TextButton (TRANS ("Download cuelist"));
    runButton = new TextButton (TRANS ("Run show"));
    runButton->setClickingTogglesState (true);
    for (auto* b : { connectButton, downloadButton, runButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    nameLabel = label (TRANS ("Show name"));
    nameEditor = new TextEditor ("ShowName");
    nameEditor->addListener (this);
    addAndMakeVisible (nameEditor);

    delayLabel = label (TRANS ("Delay before looping (s)"));
    delaySlider = new LoopDelaySlider();
    countLabel = label (TRANS ("Loop count"));
    countSlider = new LoopCountSlider();
    for (Slider* s : { (Slider*) delaySlider, (Slider*) countSlider })
    {
        s->setSliderStyle (Slider::LinearHorizontal);
        s->setTextBoxStyle (Slider::TextBoxRight, false, 130, 20);
        s->addListener (this);
        addAndMakeVisible (s);
    }

    portLabel = label (TRANS ("DMX port"));
    portCombo = new ComboBox ("DmxPort");
    // Combo box ids start at 1 because 0 means that nothing is selected; the port flag is
    // therefore the id less one.
    portCombo->addItem (TRANS ("DMX1"), 1);
    portCombo->addItem (TRANS ("DMX2"), 2);
    portCombo->setSelectedId (1, dontSendNotification);
    portCombo->addListener (this);
    addAndMakeVisible (portCombo);

    powerOnToggle = new ToggleButton (TRANS ("Play show at power on"));
    powerOnToggle->addListener (this);
    addAndMakeVisible (powerOnToggle);

    tree->fill (0);
    setControlsEnabled (false);
    HalvixDatabase::getInstance()->addObserver (this);
}

Gx2Panel::~Gx2Panel()
{
    // Gives the device and the show's outputs back while the components that disconnect changes
    // still exist.
    disconnect();
    HalvixDatabase::getInstance()->removeObserver (this);
    // ColouredBox deletes the components.
}

void Gx2Panel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Two equal columns with 10 pixels at the edges and between them: at width 500 each is 235
    // wide, and the right one runs from 255 to 490.
    const int c = (w - 30) / 2;
    const int x = w / 2 + 5;
    cuelistsLabel->setBounds (10, 10, c, 24);
    tree->setBounds (10, 34, c, jmax (0, h - 44));
    connectButton->setBounds (x, 34, c, 40);
    nameLabel->setBounds (x, 84, c, 24);
    nameEditor->setBounds (x, 108, c, 24);
    delayLabel->setBounds (x, 142, c, 24);
    delaySlider->setBounds (x, 166, c, 24);
    countLabel->setBounds (x, 200, c, 24);
    countSlider->setBounds (x, 224, c, 24);
    portLabel->setBounds (x, 258, c, 24);
    portCombo->setBounds (x, 282, c, 24);
    powerOnToggle->setBounds (x, 316, c, 24);
    downloadButton->setBounds (x, 350, c, 40);
    runButton->setBounds (x, 400, c, 40);
}

void Gx2Panel::setControlsEnabled (bool enabled)
{
    // The connect button is left out, since it has to work while nothing is connected.
    for (Component* c : { (Component*) cuelistsLabel, (Component*) tree, (Component*) delayLabel,
                          (Component*) delaySlider, (Component*) countLabel, (Component*) countSlider,
                          (Component*) portLabel, (Component*) portCombo, (Component*) powerOnToggle,
                          (Component*) runButton, (Component*) downloadButton })
        c->setEnabled (enabled);
    if (! enabled)
    {
        nameEditor->clear();
        // Without a notification, so that clearing the toggle does not run buttonClicked.
        runButton->setToggleState (false, dontSendNotification);
    }
}

//==============================================================================
void Gx2Panel::buttonClicked (Button* button)
{
    if (button == powerOnToggle)
    {
        if (comms != nullptr)
            settingsChanged();
    }
    else if (button == connectButton)
    {
        if (connectButton->getToggleState())
            connect();
        else
            disconnect();
    }
    else if (button == runButton)
    {
        if (comms == nullptr)
        {
            // The click has already switched the toggle on, so it is put back: no show was
            // started.
            runButton->setToggleState (false, dontSendNotification);
            sayNotConnected();
        }
        else if (runButton->getToggleState())
            comms->startShow();
        else
            comms->stopShow();
    }
    else if (button == downloadButton)
    {
        downloadCuelist();
    }
}

void Gx2Panel::sliderValueChanged (Slider*)
{
    if (showingSettings)
        return;
    // A drag passes through many values, and each write goes to the interface, so the drag only
    // notes that there is something to send.
    if (sliderDragging)
        settingsPending = true;
    else
        settingsChanged();
}

void Gx2Panel::sliderDragStarted (Slider*)
{
    sliderDragging = true;
}

void Gx2Panel::sliderDragEnded (Slider*)
{
    sliderDragging = false;
    // A drag that changed nothing leaves settingsPending false, and nothing is sent.
    if (settingsPending)
    {
        settingsPending = false;
        settingsChanged();
    }
}

void Gx2Panel::textEditorFocusLost (TextEditor&)
{
    // Also runs without a connection: header then takes the name, and writeShowSettings returns at
    // once.
    settingsChanged();
}

void Gx2Panel::comboBoxChanged (ComboBox*)
{
    if (comms != nullptr && ! showingSettings)
        settingsChanged();
}

void Gx2Panel::dbChanged (const char* table, int id, int)
{
    // Made a String to compare the text, not the pointers. The id of the changed cue list is
    // passed on so that its folder is opened.
    if (String (table) == "Cuelists")
        tree->fill (id);
}

void Gx2Panel::settingsChanged()
{
    buildShowSettings();
    writeShowSettings();
}

//==============================================================================
void Gx2Panel::connect()
{
    // A quit while the search runs ends the connection as it is: nothing is reconnected or told
    // for a program that ends; should the operator keep it, the show gets its outputs back then.
    const QuitWatch quit;
    DmxEngine::getInstance()->clearOutputs();
    // The old connection has to be closed here: the assignment below would open the new one while
    // the old still held the device.
    comms.reset();
    uint8 major = 0, minor = 0;
    {
        // However the connection ends without a Gx2 held (none found, the search cancelled, no
        // answer, a throw), the show gets its outputs back at once, not after the box below.
        const ScopeGuard showOutputsBack { [this, &quit] {
            if (comms != nullptr)
                return;
            if (! quit.quitCame())
                rebuildShowOutputs();
            else
                afterRefusedQuit ([panel = SafePointer<Gx2Panel> (this)] {
                    // A window closed meanwhile gave back nothing: it held no Gx2.
                    if (panel == nullptr || panel->comms == nullptr)
                        rebuildShowOutputs();
                });
        } };
        // The box below says what failed: the connection's own would stack up behind it.
        comms = std::make_unique<DmxStroboxComms> (0, 0, false, NotFoundReport::byCaller);
        // Each question is asked only if the one before it went well. The reset has to stay inside
        // this scope, because the guard takes a non-null comms as a Gx2 that is held and would not
        // give the outputs back.
        if (! comms->isConnected() || ! comms->isGx2Interface() || ! comms->getFirmwareVersion (major, minor))
            comms.reset();
    }
    if (comms == nullptr)
    {
        connectButton->setToggleState (false, dontSendNotification); // not connected: the button says so
        tell (DialogService::Icon::none, TRANS ("Hardware not found"),
              TRANS ("Could not contact a Strobox Gx2 box.\nReconnect the box and try again."));
        return;
    }
    // Settings are written from firmware 4.8 on: 4.7 is refused, while 4.8 and 5.0 pass.
    settingsWritable = major > 4 || (major == 4 && minor >= 8);
    connectButton->setButtonText (TRANS ("Connected to Gx2 (") + String (comms->getSerialNumber()) + ")");
    setControlsEnabled (true);
    // If this read fails the connection is kept: settingsUnread stays set, and the next change of
    // a control tries the read again.
    readShowSettings();
}

void Gx2Panel::disconnect()
{
    // Lets the destructor call this whether or not a Gx2 is held, without rebuilding the outputs
    // for nothing.
    if (comms == nullptr)
        return;
    comms.reset(); // closes the device
    stored.reset();
    settingsUnread = false;
    // Comes after the device is closed, so that the interface is free when the show's outputs are
    // configured.
    rebuildShowOutputs();
    connectButton->setButtonText (TRANS ("Connect to Gx2"));
    connectButton->setToggleState (false, dontSendNotification);
    setControlsEnabled (false);
}

// What the interface holds becomes stored (none without a show); false when the read failed.
bool Gx2Panel::readStoredSettings (Gx2ShowHeader& read)
{
    read = header; // bytes 142 to 255 stay as they were
    settingsUnread = ! readGx2Settings (*comms, read);
    // An interface that answers but holds no show also leaves stored empty, yet the result is
    // true: callers tell the two cases apart by the result, not by stored.
    if (settingsUnread || std::memcmp (read.data(), "SFA1", 4) != 0)
        stored.reset(); // unknown, or no show: nothing to apply settings to
    else
        stored = read;
    return ! settingsUnread;
}

void Gx2Panel::readShowSettings()
{
    if (comms == nullptr)
        return;
    // Read into a copy, so that a failed read leaves header as it was.
    Gx2ShowHeader read;
    if (! readStoredSettings (read))
    {
        sayCommsError (TRANS ("Failed retrieving show settings from Gx2.\nReconnect the box and try again."));
        return;
    }
    header = read;
    if (! stored.has_value())
        return;

    // What the interface holds is shown, not written back.
    const ScopedValueSetter<bool> showing (showingSettings, true);
    nameEditor->setText (header.getName(), false);
    // A count above 100, such as 0xFFFF, is shown as the slider's "Loop forever" step.
    countSlider->setValue (header.getLoopCount() > 100 ? 101.0 : (double) header.getLoopCount(), dontSendNotification);
    delaySlider->setValue ((double) header.getLoopDelay(), dontSendNotification);
    portCombo->setSelectedId ((header.getFlags() & Gx2ShowHeader::secondDmxPort) + 1, dontSendNotification);
    powerOnToggle->setToggleState ((header.getFlags() & Gx2ShowHeader::playAtPowerOn) != 0, dontSendNotification);
}

uint16 Gx2Panel::loopCountSetting() const
{
    const int count = (int) countSlider->getValue();
    // 0 and 100 pass as they are, and 101 becomes 0xFFFF.
    return count > 100 ? (uint16) 0xFFFF : (uint16) count;
}

void Gx2Panel::buildShowSettings()
{
    header.setName (nameEditor->getText());
    // The limit comes before the cast, which would otherwise wrap a number that does not fit a
    // byte.
    header.setLoopDelay ((uint8) jlimit (0, 255, (int) delaySlider->getValue()));
    header.setLoopCount (loopCountSetting());
    // Port id 1 gives 0 and id 2 gives 1, the reverse of what readShowSettings does. The flags are
    // built from the two controls alone, not from those already in header.
    uint8 newFlags = (uint8) (portCombo->getSelectedId() - 1);
    if (powerOnToggle->getToggleState())
        newFlags |= Gx2ShowHeader::playAtPowerOn;
    else
        newFlags &= (uint8) ~Gx2ShowHeader::playAtPowerOn;
    header.setFlags (newFlags);
}

void Gx2Panel::writeShowSettings()
{
    // While a download runs, the worker is using comms, and the modal loop can still deliver
    // changes here; a write would get in between its transfers.
    if (comms == nullptr || ! settingsWritable || downloading)
        return;
    // After a failure nothing is known of the interface: read it, keeping the change being made.
    Gx2ShowHeader read;
    if (settingsUnread && ! readStoredSettings (read))
    {
        sayCommsError (TRANS ("Failed retrieving show settings from Gx2, so the change was not sent.\nReconnect the box and try again."));
        return;
    }
    // Only a change of what the interface holds is written.
    if (! stored.has_value() || sameGx2Settings (header, *stored))
        return;

    MouseCursor::showWaitCursor();
    // Remembered because a running show is stopped for the write and started again afterwards,
    // also when the write failed.
    const bool running = runButton->getToggleState();
    if (running)
        comms->stopShow();
    if (writeGx2Settings (*comms, header))
    {
        header.updateCrc();
        // From now on the same settings compare as equal, so a repeated change is not written
        // again.
        stored = header;
    }
    else
    {
        stored.reset(); // the settings area may be erased: nothing is known until the next read
        settingsUnread = true;
        sayCommsError (TRANS ("Failed transmitting show settings to Gx2.\nReconnect the box and try again."));
    }
    if (running)
        comms->startShow();
    MouseCursor::hideWaitCursor();
}

//==============================================================================
void Gx2Panel::downloadCuelist()
{
    if (comms == nullptr)
    {
        sayNotConnected();
        return;
    }
    if (runButton->getToggleState())
    {
        runButton->setToggleState (false, dontSendNotification);
        comms->stopShow(); // the toggle says the show is stopped: so it is
    }
    // A folder (0) is no cue list either, nor one that is gone with its show.
    if (tree->selectedCuelistId > 0 && ! cuelistExists (tree->selectedCuelistId))
    {
        tree->selectedCuelistId = -1;
        // fill reads the cue lists from the database, so with no show open the tree is only
        // emptied.
        if (HalvixDatabase::getInstance()->isOpen())
            tree->fill (0);
        else
            tree->getRoot().clearSubItems();
    }
    if (tree->selectedCuelistId <= 0)
    {
        tell (DialogService::Icon::none, TRANS ("No cuelist selected"), TRANS ("Please select a cuelist to download!"));
        return;
    }

    uint32 memorySize = 0;
    bool busy = false;
    Gx2ShowHeader current;
    // The interface has to answer before the operator is asked anything, and the header supplies
    // the name of the show that would be overwritten.
    if (! comms->getMemoryStatus (memorySize, busy) || ! comms->readShowHeader (current.data()))
    {
        sayCommsError (TRANS ("Failed communicating with Strobox2 box.\nReconnect the box and try again."));
        return;
    }

    const auto text = (holdsGx2Show (current) ? TRANS ("This will overwrite the current show") + " '" + current.getName() + "'"
                                              : TRANS ("Show memory is currently empty"))
                    + "\n" + TRANS ("Proceed with download?");
    if (! getDialogService().askOkCancel (DialogService::Icon::question, TRANS ("Strobox Gx2 box ready!"), text,
                                          TRANS ("Yes"), TRANS ("No")))
        return;

    const auto loopDelay = (uint8) jlimit (0, 255, (int) delaySlider->getValue());
    const int portFlag = portCombo->getSelectedId() - 1;
    // The results are copied into these because the task is gone when they are reported.
    bool finished = false;
    int result = Gx2Export::success;
    uint32 imageSize = 0, memory = 0;
    String waitingCue;
    {
        // Declared before the task and so reset after it: settings stay blocked until the worker
        // has ended.
        const ScopedValueSetter<bool> busyDownloading (downloading, true);
        ExportGx2Task task (*comms, tree->selectedCuelistId, portFlag, powerOnToggle->getToggleState(),
                            loopDelay, loopCountSetting());
        finished = task.runModally();
        result = task.getExport().getResult();
        imageSize = task.getExport().getImageSize();
        memory = task.getExport().getMemorySize();
        waitingCue = task.getExport().getWaitingCueNumber();
    } // the task is deleted: its layer leaves the engine, whose frames go to the outputs again

    // False means cancelled. A download that failed counts as finished and is told apart by its
    // result below.
    if (! finished)
    {
        reportCancelledDownload();
        return;
    }

    switch (result)
    {
        case Gx2Export::success:
        {
            // An image of 250000 bytes in a memory of 1000000 gives 25. One of 4000 gives 0.4, cut
            // to 0 and shown as 1, so a download never seems to use nothing. A memory size of 0 is
            // kept out of the division.
            int percent = memory == 0 ? 0 : (int) ((float) imageSize * 100.0f / (float) memory);
            if (percent == 0)
                percent = 1;
            tell (DialogService::Icon::info, TRANS ("Success!"),
                  TRANS ("Download to Gx2 complete\nGx2 memory consumed: ") + String (percent) + "%");
            break;
        }
        case Gx2Export::tooLarge:
            tell (DialogService::Icon::warning, TRANS ("Failed! Cuelist is too large for Strobox Gx2 memory."),
                  TRANS ("Please reduce the cuelist complexity by reducing the time spent fading / running FX, or reducing the number of patched channels in Universe 1."));
            break;
        case Gx2Export::writeFailed:
            tell (DialogService::Icon::warning, TRANS ("Failed while writing data to Strobox Gx2."),
                  TRANS ("Please reconnect the box and try again."));
            break;
        case Gx2Export::eraseFailed:
            tell (DialogService::Icon::warning, TRANS ("Failed while erasing memory of Strobox Gx2."),
                  TRANS ("Please reconnect the box and try again."));
            break;
        case Gx2Export::neverEnds:
            tell (DialogService::Icon::warning, TRANS ("Failed! Cuelist never ends."),
                  TRANS ("Cue") + " " + waitingCue + " "
                      + TRANS ("waits for a trigger, which never comes in standalone playback.\nPlease remove the cue's triggers and try again."));
            break;
        // Other results bring up no box, but the settings are still read again below.
        default:
            break;
    }
    // The memory changed: the settings shown and written from now on are the new show's.
    readShowSettings();
}

void Gx2Panel::reportCancelledDownload()
{
    // Whatever step was cancelled, say what the memory holds now.
    Gx2ShowHeader now = header;
    // Read into a copy of its own, which the message below uses to name the show.
    if (! readGx2Settings (*comms, now))
    {
        stored.reset();
        settingsUnread = true;
        sayCommsError (TRANS ("Failed retrieving show settings from Gx2.\nReconnect the box and try again."));
        return;
    }
    // Brings the controls in line with the memory before the box comes up.
    readShowSettings();
    tell (DialogService::Icon::info, TRANS ("Download cancelled"),
          holdsGx2Show (now) ? TRANS ("The show memory still holds the show") + " '" + now.getName() + "'."
                             : TRANS ("Show memory is currently empty"));
}

//==============================================================================
Gx2ShowWindow::Gx2ShowWindow() : SnapWindow (12, TRANS ("Strobox Gx2 Standalone Playback"))
{
    panel = new Gx2Panel();
    // The window owns the panel from here on; false keeps the window from taking its size from the
    // panel.
    setContentOwned (panel, false);
    if (getShowSetting (positionKey, {}).isEmpty())
        centreWithSize (500, 500);
    setVisible (true);
}

Gx2ShowWindow::~Gx2ShowWindow()
{
    setAppSetting ("gx2ShowWindowPos", getWindowStateAsString());
    // Deletes the panel now, so the Gx2 is released before the main window hears that this window
    // has closed.
    clearContentComponent(); // the panel disconnects as it goes
    if (auto* main = getToolWindowHost())
        main->gx2ShowWindowClosed();
}

void Gx2ShowWindow::closeButtonPressed()
{
    // A method of the panel may still be waiting in a modal loop, and deleting the window at once
    // would take the panel from under it.
    deleteAfterModalLoops (this);
}

ToolWindowMaker makeGx2ShowWindowMaker()
{
    ToolWindowMaker maker;
    maker.create = [] (int) -> SnapWindow* { return new Gx2ShowWindow(); };
    return maker;
}

void registerGx2ShowWindow()
{
    setToolWindowMaker (ToolWindowKind::gx2Show, makeGx2ShowWindowMaker());
}
