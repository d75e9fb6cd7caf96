/*
    Works the boxes of the windowed dialog service as an operator does, from
    a timer that runs inside their modal loops: each step waits for a box with
    its title on top, notes the titles of every box then up, lets the test act
    on it (read or fill its fields) and presses a key into its window, or
    clicks one of its buttons with the mouse. A step
    whose box does not come within the limit closes every box, so the test
    ends and fails on what was seen.
*/
#pragma once

#include "app/JuceHeader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct BoxOperator : Timer
{
    struct Step
    {
        String title;
        int keyCode = KeyPress::returnKey;
        std::function<void (AlertWindow&)> act = {};
        String button = {}; // when set, this button is clicked instead of the key
    };

    explicit BoxOperator (std::vector<Step> s) : steps (std::move (s)) { startTimer (20); }

    // A box whose store the show refuses: field typed into it and OK, the error's OK,
    // then the box again, whose field is read into askedAgain before it is cancelled.
    static std::vector<Step> refusedThenAskedAgain (const String& title, const String& field, const String& typed,
                                                    String& askedAgain)
    {
        return { { title, KeyPress::returnKey, [=] (AlertWindow& box) { box.getTextEditor (field)->setText (typed); } },
                 { "Not stored" },
                 { title, KeyPress::escapeKey, [field, &askedAgain] (AlertWindow& box) {
                      askedAgain = box.getTextEditorContents (field);
                  } } };
    }

    // Per step taken: the titles of every box up when its box came, topmost first, joined by " + ".
    StringArray seen;
    bool done() const { return next == steps.size(); }

    void timerCallback() override
    {
        if (done())
            return stopTimer();
        auto& modal = *ModalComponentManager::getInstance();
        auto* top = dynamic_cast<AlertWindow*> (modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr);
        if (top == nullptr || top->getName() != steps[next].title || ! top->isShowing() || top->getPeer() == nullptr)
        {
            if (Time::getMillisecondCounter() - stepStarted > 20000)
                giveUp();
            return;
        }
        seen.add (titlesUp());
        if (steps[next].act)
            steps[next].act (*top);
        if (steps[next].button.isNotEmpty())
            click (*top, steps[next].button);
        else
            top->getPeer()->handleKeyPress (KeyPress (steps[next].keyCode));
        ++next;
        stepStarted = Time::getMillisecondCounter();
    }

    // A press and release over the button, through the box's window as the display sends them.
    static void click (AlertWindow& box, const String& buttonText)
    {
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<Button*> (child); button != nullptr && button->getButtonText() == buttonText)
            {
                const auto at = box.getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
                auto& peer = *box.getPeer();
                for (bool down : { true, false })
                    peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at,
                                           down ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                                           MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                           Time::currentTimeMillis());
                return;
            }
        ADD_FAILURE() << "no button \"" << buttonText << "\" in the box \"" << box.getName() << "\"";
    }

private:
    static String titlesUp()
    {
        auto& modal = *ModalComponentManager::getInstance();
        StringArray titles;
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            titles.add (modal.getModalComponent (i)->getName());
        return titles.joinIntoString (" + ");
    }

    void giveUp()
    {
        seen.add ("no " + steps[next].title + " on top of: " + titlesUp());
        next = steps.size();
        stopTimer();
        ModalComponentManager::getInstance()->cancelAllModalComponents();
    }

    std::vector<Step> steps;
    size_t next = 0;
    uint32 stepStarted = Time::getMillisecondCounter();
};
