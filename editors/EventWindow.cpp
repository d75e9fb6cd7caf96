/*
 * Learns input triggers and writes them to a set of items when OK is pressed. A Learn click
 * registers the page with the event handler; the first fitting event is kept in the page, which
 * then unregisters and shows it. OK goes from the panel to the tabs, which let every page ask its
 * question before any page writes through writeTriggers. The learned and forgotten flags link the
 * two halves: with neither set, a page leaves the stored triggers alone.
 */
#include "editors/EventWindow.h"
#include "app/EventHandlerKeyListener.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "core/OutsideText.h"
#include "database/TriggerOwnerModel.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
// Rebuilds a JUCE KeyPress from the event's key, so that both routes into KeyboardComp::take
// deliver the same type.
KeyPress toKeyPress (const KeyStroke& key)
{
    return KeyPress (key.getKeyCode(), ModifierKeys (key.getModifierFlags()), key.getTextCharacter());
}

// Returned by reference so that setTriggerEditorRunner can replace it. It starts empty, which
// runTriggerEditor reads as the normal modal loop.
std::function<void (EventWindow&)>& triggerEditorRunner()
{
    static std::function<void (EventWindow&)> runner;
    return runner;
}

// The highest note or controller number a MIDI message can carry.
constexpr int highestMidiNumber = 127;
} // namespace

//==============================================================================
TriggerComp::TriggerComp (int s) : ColouredBox (&GuiPalette::darkerColour), source (s)
{
    learnButton = new TextButton (TRANS ("Click to learn"));
    learnButton->setBounds (30, 30, 80, 20);
    addAndMakeVisible (learnButton);
    forgetButton = new TextButton (TRANS ("Forget"));
    forgetButton->setBounds (30, 60, 80, 20);
    addAndMakeVisible (forgetButton);
    descriptionField = new TextEditor();
    descriptionField->setReadOnly (true);
    descriptionField->setBounds (120, 30, 200, 20);
    descriptionField->setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    addAndMakeVisible (descriptionField);
}

TriggerComp::~TriggerComp() = default; // the box deletes the children

bool TriggerComp::askBeforeApplying (size_t)
{
    // The default for pages without a question; only the MIDI page overrides it.
    return true;
}

void TriggerComp::loadDescriptions (const std::vector<TriggerOwnerModel>& items)
{
    if (items.empty())
    {
        descriptionField->setText ({}, false);
        return;
    }
    String kept;
    for (auto& item : items)
    {
        const String description = item.findTrigger (source).getDescription();
        // One description that differs from a non-empty one before it settles the matter, so the
        // rest are not looked up.
        if (kept.isNotEmpty() && description != kept)
        {
            descriptionField->setText (TRANS ("(multiple values)"), false);
            return;
        }
        kept = description;
    }
    // An audio, delay or clock trigger holds stored text of any length.
    descriptionField->setText (shownOutsideText (kept), false);
}

void TriggerComp::writeTriggers (const std::vector<TriggerOwnerModel>& items, const std::function<String (size_t)>& text)
{
    // A page that was not used must neither open a transaction nor delete anything.
    if (! learned && ! forgotten)
        return;
    const ScopedTransaction transaction (TRANS ("The triggers were not stored"));
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The list is const, so the deleting and adding go through a copy of the model.
        auto owner = items[i];
        // Deleting comes first, so a learned trigger replaces the old ones of this source instead
        // of joining them. After a Forget alone this is the only step, and text is not called.
        owner.deleteTriggersBySource (source);
        if (learned)
            owner.addTrigger (source, text (i));
    }
}

void TriggerComp::startLearning (const String& waitingText)
{
    // Learning again withdraws an earlier Forget.
    forgotten = false;
    descriptionField->setText (waitingText, false);
    learning = true;
    // TriggerComp is no observer itself; the cast crosses over to the observer base of the
    // concrete page. That works only while the page's own class is alive, which is why the pages'
    // destructors end the learning and not this class's.
    HalvixEventHandler::getInstance()->addObserver (dynamic_cast<HalvixEventObserver*> (this));
}

void TriggerComp::stopObserving()
{
    // Asks only for a handler that already exists, so a dialog closed late does not create one
    // just to leave it.
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (dynamic_cast<HalvixEventObserver*> (this));
    learning = false;
}

//==============================================================================
KeyboardComp::KeyboardComp() : TriggerComp (EventSource::keyboard)
{
    learnButton->addListener (this);
    forgetButton->addListener (this);
    descriptionField->setText (learnedKey.getTextDescription(), false);
}

KeyboardComp::~KeyboardComp()
{
    if (learning)
        stopLearning();
}

void KeyboardComp::loadFromItems (const std::vector<TriggerOwnerModel>& items)
{
    loadDescriptions (items);
}

void KeyboardComp::applyToItems (const std::vector<TriggerOwnerModel>& items)
{
    // The key code, a colon and the raw modifier flags. Shift with A gives 65:1, where 65 is the
    // letter and 1 is JUCE's shift flag.
    const String text = learned ? String (learnedKey.getKeyCode()) + ":" + String (learnedKey.getModifiers().getRawFlags())
                                : String();
    writeTriggers (items, [&text] (size_t) { return text; });
}

void KeyboardComp::stopLearning()
{
    stopObserving();
    removeKeyListener (this);
}

void KeyboardComp::buttonClicked (Button* button)
{
    // The second condition makes Learn a toggle: a click while waiting falls through to the lower
    // branch, which stops the wait.
    if (button == learnButton && ! learning)
    {
        startLearning (TRANS ("WAITING FOR KEYPRESS..."));
        addKeyListener (this);
        return;
    }
    if (button == forgetButton)
        forgotten = true;
    if (button == learnButton || button == forgetButton)
    {
        if (learning)
            stopLearning();
        descriptionField->setText (learnedKey.getTextDescription(), false);
    }
}

// Takes the key from whichever route delivers it first. stopLearning clears the learning flag, so
// the same press arriving by the other route is not taken twice.
void KeyboardComp::take (const KeyPress& key)
{
    learnedKey = key;
    learned = true;
    descriptionField->setText (learnedKey.getTextDescription(), false);
    stopLearning();
}

bool KeyboardComp::keyPressed (const KeyPress& key, Component*)
{
    // Outside learning the key is not consumed and stays available to other listeners.
    if (! learning)
        return false;
    take (key);
    return true;
}

bool KeyboardComp::eventReceived (const HalvixEvent& event)
{
    // Only a press is learned: the release of the learned key follows it through the same chain.
    auto* key = dynamic_cast<const HalvixEventKbd*> (&event);
    if (key == nullptr || ! learning || ! key->isDown)
        return true;
    take (toKeyPress (key->key));
    return false;
}

//==============================================================================
MidiComp::MidiComp (bool ranges) : TriggerComp (EventSource::midi), offerRanges (ranges)
{
    learnButton->addListener (this);
    forgetButton->addListener (this);
    updateDescription();
}

MidiComp::~MidiComp()
{
    if (learning)
        stopLearning();
}

void MidiComp::stopLearning()
{
    stopObserving();
}

void MidiComp::loadFromItems (const std::vector<TriggerOwnerModel>& items)
{
    loadDescriptions (items);
}

// Describes what was learned or forgotten in this dialog. The text for triggers already stored
// comes from loadDescriptions instead, which the tabs have called after construction.
void MidiComp::updateDescription()
{
    String text;
    if (forgotten || learnedMessage == nullptr)
        text = TRANS ("(no MIDI trigger)");
    else if (learnedMessage->isNoteOn())
        text = "Ch " + String (learnedMessage->getChannel()) + " Note " + String (learnedMessage->getNoteNumber());
    else if (learnedMessage->isController())
        text = "Ch " + String (learnedMessage->getChannel()) + " CC " + String (learnedMessage->getControllerNumber());
    else
        text = TRANS ("(unknown MIDI event)");
    descriptionField->setText (text, false);
}

void MidiComp::buttonClicked (Button* button)
{
    if (button == learnButton && ! learning)
    {
        startLearning (TRANS ("WAITING FOR MIDI DATA..."));
        return;
    }
    if (button == forgetButton)
    {
        // Dropping the learned message along with the flag leaves forgotten standing alone, so OK
        // only removes triggers.
        forgotten = true;
        learned = false;
        learnedMessage.reset();
    }
    if (button == learnButton || button == forgetButton)
    {
        if (learning)
            stopLearning();
        updateDescription();
    }
}

bool MidiComp::eventReceived (const HalvixEvent& event)
{
    auto* midi = dynamic_cast<const HalvixEventMidi*> (&event);
    if (midi == nullptr || ! learning)
        return true;
    auto message = midi->getMessage();
    // Other messages, note-offs among them, pass by while the page keeps waiting, so letting go of
    // a note is not learned.
    if (! message.isNoteOn() && ! message.isController()) // isNoteOn: velocity above 0
        return true;
    // Kept as a copy, because the event is only lent for the length of this call.
    learnedMessage = std::make_unique<MidiMessage> (message);
    learned = true;
    stopLearning();
    updateDescription();
    return false;
}

int MidiComp::learnedNumber() const
{
    // The second raw byte is the note number of a note-on and the controller number of a
    // controller message, so one read serves both. Callers must have checked that learnedMessage
    // is set.
    return learnedMessage->getRawDataSize() > 1 ? learnedMessage->getRawData()[1] : 0;
}

bool MidiComp::askBeforeApplying (size_t itemCount)
{
    // Reset on each attempt: the dialog stays open after a cancelled question, and an earlier Yes
    // must not carry over to the next OK.
    range = false;
    if (! learned || learnedMessage == nullptr || ! offerRanges || itemCount < 2)
        return true;
    const bool note = learnedMessage->isNoteOn();
    const int number = learnedNumber();
    // The learned number counts as the first of the range. Note 60 for 4 items ends at 63 and can
    // be offered; note 120 for 10 items would end at 129, so the notice appears and range stays
    // false.
    const int last = number + (int) itemCount - 1;
    auto& dialogs = getDialogService();
    if (last > highestMidiNumber)
    {
        // A number past 127 matches no MIDI message: every item gets the learned one.
        dialogs.showMessage (DialogService::Icon::none, TRANS ("Allocate range of controllers?"),
                             TRANS (note ? "A range of notes from $1 for $2 items would run past 127.\nAll items use note $1."
                                         : "A range of CCs from $1 for $2 items would run past 127.\nAll items use CC $1.")
                                 .replace ("$1", String (number)).replace ("$2", String ((int) itemCount)));
        return true;
    }
    // Closed without a choice (Escape, a quit) is no "No": nothing is stored.
    const int answer = dialogs.askChoice (DialogService::Icon::none, TRANS ("Allocate range of controllers?"),
                                          TRANS (note ? "Do you want to assign notes $1-$2?\nClick 'No' to use note $1 for all items"
                                                      : "Do you want to assign CCs $1-$2?\nClick 'No' to use CC $1 for all items")
                                              .replace ("$1", String (number)).replace ("$2", String (last)),
                                          { TRANS ("Yes"), TRANS ("No") });
    // 1 is Yes and 0 a question closed without a choice. No is neither, so it goes on with range
    // false.
    range = answer == 1;
    return answer != 0;
}

void MidiComp::applyToItems (const std::vector<TriggerOwnerModel>& items)
{
    if (! learned && ! forgotten)
        return;
    int status = 0, number = 0, value = 0;
    if (learned && learnedMessage != nullptr)
    {
        auto* bytes = learnedMessage->getRawData();
        // The status byte holds message type and channel together: a note-on on channel 1 is 144.
        // For note 60 at velocity 100, a range over three items stores 144:60:100, 144:61:100 and
        // 144:62:100; without the range all three items get 144:60:100.
        status = bytes[0];
        number = learnedNumber();
        value = learnedMessage->getRawDataSize() > 2 ? bytes[2] : 0;
    }
    writeTriggers (items, [&] (size_t i)
                   { return String (status) + ":" + String (range ? number + (int) i : number) + ":" + String (value); });
}

//==============================================================================
PendraComp::PendraComp() : TriggerComp (EventSource::pendra)
{
    learnButton->addListener (this);
    forgetButton->addListener (this);
    updateDescription();
}

PendraComp::~PendraComp()
{
    if (learning)
        stopLearning();
}

void PendraComp::stopLearning()
{
    stopObserving();
}

void PendraComp::loadFromItems (const std::vector<TriggerOwnerModel>& items)
{
    loadDescriptions (items);
}

void PendraComp::updateDescription()
{
    descriptionField->setText (forgotten || learnedEvent == nullptr ? TRANS ("(no PENDRA trigger)")
                                                                    : learnedEvent->event.getDescription(),
                               false);
}

void PendraComp::buttonClicked (Button* button)
{
    if (button == learnButton && ! learning)
    {
        startLearning (TRANS ("WAITING FOR PENDRA DATA..."));
        return;
    }
    if (button == forgetButton)
    {
        // As on the MIDI page, the learned event goes too, so that only the removal is left to
        // apply.
        forgotten = true;
        learned = false;
        learnedEvent.reset();
    }
    if (button == learnButton || button == forgetButton)
    {
        if (learning)
            stopLearning();
        updateDescription();
    }
}

bool PendraComp::eventReceived (const HalvixEvent& event)
{
    auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event);
    if (pendra == nullptr || ! learning)
        return true;
    // A new event is built around the received data, since the original is not the page's to keep.
    learnedEvent = std::make_unique<HalvixEventPendra> (pendra->event);
    learned = true;
    stopLearning();
    updateDescription();
    return false;
}

void PendraComp::applyToItems (const std::vector<TriggerOwnerModel>& items)
{
    // The empty text after a Forget is not stored: writeTriggers asks for it only when something
    // was learned.
    const String text = learned && learnedEvent != nullptr ? learnedEvent->toTriggerString() : String();
    writeTriggers (items, [&text] (size_t) { return text; });
}

//==============================================================================
EventTabs::EventTabs (const std::vector<DbModel*>& itemList, bool offerRanges)
    : TabbedComponent (TabbedButtonBar::TabsAtTop)
{
    // Copies, not the caller's objects: an element reloaded under the dialog frees those.
    for (auto* item : itemList)
        if (auto* owner = dynamic_cast<TriggerOwnerModel*> (item))
            items.push_back (*owner);
    // The last argument of addTab hands the page over to the tabs, so the three page pointers own
    // nothing.
    keyboardPage = new KeyboardComp();
    addTab (TRANS ("Keyboard"), GuiPalette::lighterColour, keyboardPage, true);
    midiPage = new MidiComp (offerRanges);
    addTab (TRANS ("MIDI"), GuiPalette::lighterColour, midiPage, true);
    pendraPage = new PendraComp();
    addTab (TRANS ("Brastel Pendra"), GuiPalette::lighterColour, pendraPage, true);
    setTabBarDepth (25);
    setOutline (0);
    // Loading comes after construction because it replaces the starting text that each page's
    // constructor put in its field.
    keyboardPage->loadFromItems (items);
    midiPage->loadFromItems (items);
    pendraPage->loadFromItems (items);
}

EventTabs::~EventTabs()
{
    // Deletes the pages while this class's own members are still alive. A page that is still
    // learning leaves the event handler in its destructor.
    clearTabs();
}

bool EventTabs::applyToItems()
{
    // A quit during a question or notice stores nothing either: the program may be ending.
    const QuitWatch quit;
    // All questions come before the first write. Otherwise a cancel on a later page would find an
    // earlier page's triggers already replaced.
    for (auto* page : std::initializer_list<TriggerComp*> { keyboardPage, midiPage, pendraPage })
        if (! page->askBeforeApplying (items.size()) || quit.quitCame())
            return false;
    // Each page that has something to apply opens its own transaction in writeTriggers.
    keyboardPage->applyToItems (items);
    midiPage->applyToItems (items);
    pendraPage->applyToItems (items);
    return true;
}

//==============================================================================
EventPanel::EventPanel (const std::vector<DbModel*>& items, bool offerRanges)
{
    tabs = std::make_unique<EventTabs> (items, offerRanges);
    tabs->setBounds (0, 0, 100, 100);
    addAndMakeVisible (*tabs);
    okButton = std::make_unique<TextButton> (TRANS ("OK"));
    addAndMakeVisible (*okButton);
    okButton->addListener (this);
    cancelButton = std::make_unique<TextButton> (TRANS ("Cancel"));
    addAndMakeVisible (*cancelButton);
    cancelButton->addListener (this);
}

EventPanel::~EventPanel() = default;

void EventPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    tabs->setBounds (0, 0, w, h - 35);
    // The two buttons sit evenly about the middle with a gap of 20. At a width of 400, OK covers
    // 140 to 190 and Cancel 210 to 260.
    okButton->setBounds (w / 2 - 60, h - 30, 50, 25);
    cancelButton->setBounds (w / 2 + 10, h - 30, 50, 25);
}

void EventPanel::buttonClicked (Button* button)
{
    // A cancelled question leaves the editor up as it was.
    if (button == okButton.get() && ! tabs->applyToItems())
        return;
    // Cancel comes straight here, OK only after the pages have stored. The panel holds no pointer
    // to its window, so it looks for it among its parents.
    if (auto* window = findParentComponentOfClass<DialogWindow>())
        window->exitModalState (0);
}

//==============================================================================
EventWindow::EventWindow (const std::vector<DbModel*>& items, bool offerRanges)
    : DialogWindow (TRANS ("Trigger Properties"), GuiPalette::baseColour, true, true)
{
    setTitleBarButtonsRequired (DocumentWindow::closeButton, false);
    setTitleBarHeight (20);
    panel = new EventPanel (items, offerRanges);
    setContentOwned (panel, false);
}

void EventWindow::closeButtonPressed()
{
    // Closing by the title bar counts as Cancel: the pages are not applied.
    exitModalState (0);
}

void runTriggerEditor (const std::vector<DbModel*>& items, bool offerRanges, Component* anchor)
{
    // Held here because exitModalState only ends the loop; the window and its copies of the items
    // are deleted when this function returns.
    auto window = std::make_unique<EventWindow> (items, offerRanges);
    window->setSize (400, 250);
    window->centreAroundComponent (anchor != nullptr ? anchor->getTopLevelComponent() : nullptr, 400, 250);
    window->setVisible (true);
    // Declared after the window, so the scope ends before the window is deleted.
    ModalLoopScope loop;
    if (auto& runner = triggerEditorRunner())
        runner (*window);
    else
        window->runModalLoop();
}

void setTriggerEditorRunner (std::function<void (EventWindow&)> runner)
{
    triggerEditorRunner() = std::move (runner);
}
