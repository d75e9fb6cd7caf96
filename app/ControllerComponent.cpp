/*
 * Lists the stored event-to-action mappings and lets the user learn, edit and delete them. refresh
 * reads the database rows into mappings and into four column texts, which the table paints by row
 * number. A change is written to the database first, then refresh rebuilds the lists and
 * reloadEventHandler has the event handler read its settings again. The action dialog is shared by
 * learning and editing, and nothing is written when it is cancelled.
 */
#include "app/ControllerComponent.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "app/LearnWindow.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "database/EventMappingModel.h"
#include "events/EventSource.h"
#include "events/HalvixEvent.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
void reloadEventHandler()
{
    HalvixEventHandler::getInstance()->reloadSettings();
}
} // namespace

ControllerComponent::ControllerComponent()
    : ColouredBox (&GuiPalette::baseColour), table ("controller-config", this)
{
    toolbar = new NewHalvixToolbar();
    for (auto* text : { "learn new mapping", "edit", "delete" })
        toolbar->addButton (TRANS (text), this, false);
    toolbar->addButton (TRANS ("?"), this, true);
    addAndMakeVisible (toolbar);

    table.wheelListener = this;
    const std::pair<const char*, int> columns[] = { { "Source Device", 100 }, { "Event", 200 }, { "Action", 300 }, { "Action Parameter", 200 } };
    // Ids run from 1 to 4 because a table header does not accept 0 as a column id. The cell code
    // subtracts 1 to find the texts: "Action" has id 3 and is read from columnTexts[2].
    int id = 1;
    for (auto& [title, width] : columns)
        table.getHeader().addColumn (TRANS (title), id++, width, 30, 10000);
    addAndMakeVisible (table);

    refresh();
}

ControllerComponent::~ControllerComponent()
{
    // Members are destroyed in reverse order, so mappings and columnTexts go before the table.
    // Detaching the model here keeps the table from asking for rows that no longer exist.
    table.setModel (nullptr);
}

// Takes the untranslated label and compares its translation with the button's text, looking at the
// left buttons before the right ones. The result is null when no label matches.
Button* ControllerComponent::getButton (const String& text) const
{
    for (auto* b : toolbar->leftButtons)
        if (b->getButtonText() == TRANS (text))
            return b;
    for (auto* b : toolbar->rightButtons)
        if (b->getButtonText() == TRANS (text))
            return b;
    return nullptr;
}

// MIDI and pendra events are stored as trigger strings, which are parsed back into event objects
// to get a readable description. For other sources the stored text is shown as it is.
String ControllerComponent::describeEvent (const Mapping& m) const
{
    if (m.source == EventSource::midi)
        return HalvixEventMidi (m.event).getDescription();
    if (m.source == EventSource::pendra)
        return HalvixEventPendra (m.event).event.getDescription();
    return m.event;
}

// Keeps one order throughout: mappings[r] and entry r of each column text describe the same
// database row. Code that adds to one must add to the others, or a click would edit a different
// mapping from the one shown.
void ControllerComponent::refresh()
{
    mappings.clear();
    for (auto& texts : columnTexts)
        texts.clear();

    for (auto& row : EventMappingModel::getAll())
    {
        Mapping m { row.getId(), row.getIntColumn ("Source"), row.getIntColumn ("Action"),
                    row.getStringColumn ("Event"), row.getStringColumn ("ActionParam") };
        columnTexts[0].add (EventSource::getName (m.source));
        // Only the displayed text is converted; the Mapping keeps the stored strings, which
        // editing starts from.
        columnTexts[1].add (shownOutsideText (describeEvent (m)));
        columnTexts[2].add (RemoteAction::getName (m.action));
        columnTexts[3].add (shownOutsideText (m.param));
        mappings.push_back (m);
    }

    table.updateContent();
    table.repaint();
}

String ControllerComponent::getCellText (int row, int column) const
{
    // A StringArray gives an empty string for an index out of range, so only the column needs a
    // check here.
    return column >= 1 && column <= 4 ? columnTexts[(size_t) column - 1][row] : String();
}

int ControllerComponent::getNumRows()
{
    return (int) mappings.size();
}

void ControllerComponent::paintRowBackground (Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (GuiPalette::textColour);
}

void ControllerComponent::paintCell (Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (column < 1 || column > 4 || row >= columnTexts[(size_t) column - 1].size() || width > 10000 || height > 10000)
        return;
    // The row background of a selected row was already filled with textColour, the colour the text
    // below is drawn in. This fill covers it so the text stays readable.
    if (selected)
        g.fillAll (GuiPalette::contrastTextColour);
    g.setColour (selected ? GuiPalette::darkestColour : GuiPalette::darkerColour);
    g.drawRect (0, 0, width, height, 1);
    g.setColour (GuiPalette::textColour);
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::plain));
    g.drawText (columnTexts[(size_t) column - 1][row], 2, 0, width - 4, height, Justification::centredLeft, true);
}

void ControllerComponent::cellClicked (int row, int, const MouseEvent&)
{
    selectedRow = row;
}

void ControllerComponent::cellDoubleClicked (int row, int, const MouseEvent&)
{
    selectedRow = row;
    editRow (row);
}

// The names are added in order from 0, so the index in the combo box is the action number itself.
// Cancelling returns false and leaves action and param untouched.
bool ControllerComponent::showActionDialog (const String& title, int& action, String& param)
{
    AlertWindow dialog (title, TRANS ("Action to perform when this event is received:"), MessageBoxIconType::NoIcon);
    StringArray names;
    for (int a = 0; a < RemoteAction::count; ++a)
        names.add (RemoteAction::getName (a));
    dialog.addComboBox ("action", names);
    dialog.getComboBoxComponent ("action")->setSelectedItemIndex (action, dontSendNotification);
    // The editor starts with the shown form of the parameter, and the same object later turns the
    // edited text into the new param. Text must pass through it both ways.
    const OutsideTextEdit paramEdit (param);
    dialog.addTextEditor ("param", paramEdit.getShown(), TRANS ("Action parameter"));
    dialog.addButton (TRANS ("OK"), 1, KeyPress (KeyPress::returnKey));
    dialog.addButton (TRANS ("Cancel"), 0, KeyPress (KeyPress::escapeKey));
    ModalLoopScope loop;
    if (dialog.runModalLoop() != 1)
        return false;
    // The index is -1 when nothing is selected, as when the action passed in lies outside the
    // list; jmax turns that into action 0.
    action = jmax (0, dialog.getComboBoxComponent ("action")->getSelectedItemIndex());
    param = paramEdit.answer (dialog.getTextEditorContents ("param"));
    return true;
}

void ControllerComponent::learnNewMapping()
{
    LearnWindow learnWindow;
    // The lambda limits the ModalLoopScope to the learn window's own loop. It has ended before
    // showActionDialog opens a scope of its own.
    const int result = [&learnWindow] {
        ModalLoopScope loop;
        return learnWindow.runModalLoop();
    }();
    if (result == LearnWindow::cancelled)
        return;

    int source = 0;
    String eventText, title;
    if (result == LearnWindow::learnedKeyPress)
    {
        source = EventSource::keyboard;
        eventText = learnWindow.learnedKey.getTextDescription();
        title = EventSource::getName (source) + " " + eventText;
    }
    else if (result == LearnWindow::learnedMidi)
    {
        // The trigger string goes into the database and is what describeEvent later parses, while
        // the description serves only as the dialog title.
        const HalvixEventMidi midi (learnWindow.learnedMessage);
        source = EventSource::midi;
        eventText = midi.toTriggerString();
        title = EventSource::getName (source) + " " + midi.getDescription();
    }
    else
    {
        source = EventSource::pendra;
        eventText = learnWindow.learnedEvent.toTriggerString();
        title = learnWindow.learnedEvent.getDescription();
    }

    int action = RemoteAction::typeOnCommandLine;
    String param;
    if (! showActionDialog (title, action, param))
        return;

    EventMappingModel().create (source, eventText, action, param);
    refresh();
    reloadEventHandler();
}

// Changes only the action and its parameter; the source and event stay as learned. A row outside
// the list is ignored.
void ControllerComponent::editRow (int row)
{
    if (row < 0 || row >= (int) mappings.size())
        return;
    // A copy, not a reference: the dialog's modal loop keeps dispatching messages, and a refresh
    // in the meantime would replace the contents of mappings.
    const auto m = mappings[(size_t) row];
    const auto title = m.source == EventSource::midi || m.source == EventSource::pendra
                           ? shownOutsideText (describeEvent (m))
                           : EventSource::getName (m.source) + " " + shownOutsideText (m.event);
    int action = m.action;
    String param = m.param;
    if (! showActionDialog (title, action, param))
        return;

    EventMappingModel mapping (m.id);
    mapping.setIntColumn ("Action", action, 1);
    mapping.setStringColumn ("ActionParam", param, 1);
    refresh();
    reloadEventHandler();
}

// Buttons are told apart by their translated text, so these strings must stay the same as those
// given to the toolbar in the constructor. A label changed in one place only would leave its
// button without effect.
void ControllerComponent::buttonClicked (Button* button)
{
    const auto text = button->getButtonText();
    if (text == TRANS ("learn new mapping"))
    {
        learnNewMapping();
    }
    else if (text == TRANS ("edit"))
    {
        if (! hasSelection())
            getDialogService().showNotice (TRANS ("Controller Events"), TRANS ("Select an event to edit first"));
        else
            editRow (selectedRow);
    }
    else if (text == TRANS ("delete"))
    {
        if (! hasSelection())
        {
            getDialogService().showNotice (TRANS ("Controller Events"), TRANS ("Select an event to delete first"));
            return;
        }
        if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Delete event"),
                                              TRANS ("Do you want to delete the selected controller event?"),
                                              TRANS ("Yes"), TRANS ("No")))
            return;
        // Deletes by database id, since row numbers shift once the list is rebuilt.
        EventMappingModel (mappings[(size_t) selectedRow].id).deleteMapping();
        refresh();
        reloadEventHandler();
    }
    else if (text == TRANS ("?"))
    {
        new HtmlHelpWindow (this, "RemoteControlHelp.html", 600, 350, TRANS ("Help"));
    }
}

void ControllerComponent::resized()
{
    toolbar->setBounds (0, 0, getWidth(), toolbar->getHeight());
    // If the page is lower than the toolbar, say 20 pixels against 30, the difference would be
    // -10; the table then gets height 0.
    table.setBounds (0, toolbar->getHeight(), getWidth(), jmax (0, getHeight() - toolbar->getHeight()));
}
