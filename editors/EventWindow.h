/*
    The "Trigger Properties" dialog: three pages (keyboard, MIDI, Pendra
    surface) that each learn the next input event of their kind, from the
    event handler's observer chain or, for keys, straight from the dialog,
    and on OK store one trigger row of their source for every item (cues,
    show-control elements, snapshots), or only remove the existing ones.
    The dialog keeps its own copies of the items' rows (their ids): an element
    that reloads while the dialog runs (a focus change as it opens) frees
    nothing the dialog writes through.

    Message thread only (the event handler dispatches on the message thread).
*/
#pragma once

#include "app/ColouredBox.h"
#include "database/DbModel.h"
#include "database/TriggerOwnerModel.h"
#include "events/HalvixEvent.h"
#include "events/HalvixEventObserver.h"

#include <functional>
#include <memory>
#include <vector>

class TriggerComp : public ColouredBox
{
public:
    explicit TriggerComp (int source);
    ~TriggerComp() override;

    // Asked of every page before any page stores: false when the operator cancelled
    // (a question closed without a choice, or by a quit).
    virtual bool askBeforeApplying (size_t itemCount);
    virtual void applyToItems (const std::vector<TriggerOwnerModel>& items) = 0;
    virtual void loadFromItems (const std::vector<TriggerOwnerModel>& items) = 0;

    TextButton* learnButton = nullptr;
    TextButton* forgetButton = nullptr;
    TextEditor* descriptionField = nullptr;
    bool learning = false;
    bool learned = false;
    bool forgotten = false;

protected:
    // The common steps: the items' trigger descriptions into the field, and the
    // transaction that replaces the items' triggers of this page's source.
    void loadDescriptions (const std::vector<TriggerOwnerModel>& items);
    // text (i): the trigger text of the item at position i.
    void writeTriggers (const std::vector<TriggerOwnerModel>& items, const std::function<String (size_t)>& text);
    void startLearning (const String& waitingText);
    void stopObserving();

    const int source;
};

class KeyboardComp final : public TriggerComp,
                           public Button::Listener,
                           public KeyListener,
                           public HalvixEventObserver
{
public:
    KeyboardComp();
    ~KeyboardComp() override;

    void applyToItems (const std::vector<TriggerOwnerModel>& items) override;
    void loadFromItems (const std::vector<TriggerOwnerModel>& items) override;
    void buttonClicked (Button* button) override;
    bool keyPressed (const KeyPress& key, Component* originatingComponent) override;
    bool eventReceived (const HalvixEvent& event) override;

    KeyPress learnedKey;

private:
    void take (const KeyPress& key);
    void stopLearning();
};

class MidiComp final : public TriggerComp,
                       public Button::Listener,
                       public HalvixEventObserver
{
public:
    explicit MidiComp (bool offerRanges);
    ~MidiComp() override;

    bool askBeforeApplying (size_t itemCount) override;
    void applyToItems (const std::vector<TriggerOwnerModel>& items) override;
    void loadFromItems (const std::vector<TriggerOwnerModel>& items) override;
    void buttonClicked (Button* button) override;
    bool eventReceived (const HalvixEvent& event) override;
    void updateDescription();

    std::unique_ptr<MidiMessage> learnedMessage;
    const bool offerRanges;

private:
    void stopLearning();
    int learnedNumber() const;

    // Whether each item gets the next number: asked when a range is possible.
    bool range = false;
};

class PendraComp final : public TriggerComp,
                         public Button::Listener,
                         public HalvixEventObserver
{
public:
    PendraComp();
    ~PendraComp() override;

    void applyToItems (const std::vector<TriggerOwnerModel>& items) override;
    void loadFromItems (const std::vector<TriggerOwnerModel>& items) override;
    void buttonClicked (Button* button) override;
    bool eventReceived (const HalvixEvent& event) override;
    void updateDescription();

    std::unique_ptr<HalvixEventPendra> learnedEvent;

private:
    void stopLearning();
};

class EventTabs final : public TabbedComponent
{
public:
    EventTabs (const std::vector<DbModel*>& items, bool offerRanges);
    ~EventTabs() override;

    // Asks every page, then stores; false (nothing stored) when a question was cancelled.
    bool applyToItems();

    std::vector<TriggerOwnerModel> items;
    KeyboardComp* keyboardPage = nullptr;
    MidiComp* midiPage = nullptr;
    PendraComp* pendraPage = nullptr;
};

class EventPanel final : public Component,
                         public Button::Listener
{
public:
    EventPanel (const std::vector<DbModel*>& items, bool offerRanges);
    ~EventPanel() override;

    void resized() override;
    void buttonClicked (Button* button) override;

    std::unique_ptr<EventTabs> tabs;
    std::unique_ptr<TextButton> okButton, cancelButton;
};

class EventWindow final : public DialogWindow
{
public:
    EventWindow (const std::vector<DbModel*>& items, bool offerRanges);

    void closeButtonPressed() override;

    EventPanel& getPanel() { return *panel; }

private:
    EventPanel* panel; // owned as the content
};

// Builds the dialog for the items (400 × 250, centred on the anchor's window),
// runs it and deletes it.
void runTriggerEditor (const std::vector<DbModel*>& items, bool offerRanges, Component* anchor);

// What running means: the modal loop, unless a test drives the open dialog itself.
void setTriggerEditorRunner (std::function<void (EventWindow&)> runner);
