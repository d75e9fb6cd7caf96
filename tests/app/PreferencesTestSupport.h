// The preferences window over a show opened by the main window, with the
// helpers that drive its pages as an operator does: typing into a text row,
// clicking a switch, choosing from a choice row, and a script for the modal
// windows the pages run.
#pragma once

#include "MainWindowFixture.h"
#include "app/ControllerComponent.h"
#include "app/GeneralComponent.h"
#include "app/HardwareComponent.h"
#include "app/LearnWindow.h"
#include "app/GuiPalette.h"
#include "app/PreferencesWindow.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"

#include <deque>

// Each step waits until a modal window of its kind is up, then acts on it.
// A modal window that no step takes within five seconds is closed and the
// test fails, so a test never hangs on a modal loop.
class ModalScript : private Timer
{
public:
    ModalScript() { startTimer (10); }
    ~ModalScript() override { stopTimer(); }

    template <typename Window>
    ModalScript& then (std::function<void (Window&)> act)
    {
        steps.push_back ([this, act] (Component& modal) {
            // A window a step has closed may still be modal for a moment.
            auto* w = dynamic_cast<Window*> (&modal);
            if (w == nullptr || actedOn.getComponent() == &modal)
                return false;
            actedOn = &modal;
            act (*w);
            return true;
        });
        return *this;
    }

    bool finished() const { return steps.empty(); }

private:
    void timerCallback() override
    {
        auto* modal = Component::getCurrentlyModalComponent();
        if (modal != waitingFor)
        {
            waitingFor = modal;
            since = Time::getMillisecondCounter();
        }
        if (modal == nullptr || busy)
            return;
        if (! steps.empty())
        {
            // A step may pump the message loop itself; it runs once.
            const ScopedValueSetter<bool> running (busy, true);
            if (steps.front() (*modal))
            {
                steps.pop_front();
                waitingFor = nullptr;
                return;
            }
        }
        if (Time::getMillisecondCounter() - since > 5000)
        {
            ADD_FAILURE() << "a modal window was left open: " << modal->getName();
            modal->exitModalState (0);
        }
    }

    std::deque<std::function<bool (Component&)>> steps;
    Component* waitingFor = nullptr;
    bool busy = false;
    Component::SafePointer<Component> actedOn; // cleared when that window goes, whatever takes its address
    uint32 since = 0;
};

template <typename Type>
Type* findChild (Component& parent)
{
    for (auto* c : parent.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (c))
            return t;
        if (auto* t = findChild<Type> (*c))
            return t;
    }
    return nullptr;
}

// Types text into a text row's editor and presses Return.
inline void typeInto (PropertyComponent* row, const String& text)
{
    auto* textRow = dynamic_cast<MyTextPropertyComponent*> (row);
    ASSERT_NE (textRow, nullptr);
    auto& label = textRow->getLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    editor->keyPressed (KeyPress (KeyPress::returnKey));
    // The editor hands Return to its label by a posted message.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ! label.isBeingEdited(); }, 3000));
}

// A click's mouse event on a component (for the table models' cell clicks).
inline MouseEvent clickOn (Component& c)
{
    return MouseEvent (Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                       &c, &c, Time::getCurrentTime(), {}, Time::getCurrentTime(), 1, false);
}

// Clicks a button and pumps the loop until the modal windows it ran are closed.
inline void clickAndWait (Button* button, ModalScript& script)
{
    ASSERT_NE (button, nullptr);
    button->triggerClick();
    JuceTestEnvironment::runFor (30); // the click is a posted message
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return script.finished() && Component::getCurrentlyModalComponent() == nullptr; }, 10000));
}

inline void clickSwitch (PropertyComponent* row)
{
    auto* switchRow = dynamic_cast<MyBooleanPropertyComponent*> (row);
    ASSERT_NE (switchRow, nullptr);
    switchRow->getButton().triggerClick();
}

inline void choose (PropertyComponent* row, int index)
{
    ASSERT_NE (row, nullptr);
    auto* combo = findChild<ComboBox> (*row);
    ASSERT_NE (combo, nullptr);
    combo->setSelectedItemIndex (index, sendNotification);
}

struct PreferencesFixture : MainWindowFixture
{
    DmxEngine engine { DmxEngine::StartMode::manualFrames };
    PreferencesWindow* prefs = nullptr;

    PreferencesFixture()
    {
        createWindow();
        EXPECT_TRUE (window().openShow (newShowFile ("Prefs.lsf")));
    }

    ~PreferencesFixture() override
    {
        delete prefs;
        deleteWindow(); // the pages go before the engine they rebuild
        GuiPalette::resetToBuiltIn();
    }

    PreferencesWindow& open()
    {
        prefs = new PreferencesWindow (&engine);
        return *prefs;
    }

    PrefPanel& panel() { return prefs->getPanel(); }
    GeneralComponent& general() { return *panel().general; }
    HardwareComponent& hardware() { return *panel().hardware; }
    ControllerComponent& controller() { return *panel().controller; }

    static String thing (const String& name)
    {
        const auto values = ThingModel::getValues (name);
        return values.isEmpty() ? String ("(none)") : values.joinIntoString (";").fromFirstOccurrenceOf ("|", false, false);
    }

    // Every show setting the pages may write (window positions aside) and every mapping.
    static String showRows()
    {
        String rows;
        for (auto q = HalvixDatabase::getInstance()->execQuery ("SELECT Name, Value FROM Things WHERE Name NOT LIKE '%Pos' ORDER BY ThingID");
             ! q.eof(); q.nextRow())
            rows << q.getStringField (0, "") << "=" << q.getStringField (1, "") << "\n";
        for (auto q = HalvixDatabase::getInstance()->execQuery ("SELECT Source, Event, Action, ActionParam FROM EventMappings ORDER BY EventMappingID");
             ! q.eof(); q.nextRow())
            rows << q.getIntField (0, 0) << ":" << q.getStringField (1, "") << ":" << q.getIntField (2, 0) << ":" << q.getStringField (3, "") << "\n";
        return rows;
    }
};
