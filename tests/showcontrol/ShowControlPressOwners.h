/*
    The show control window's press owners for the random press sequences
    (support/PressSequence.h): a grid button (plain, flash, radio), a snapshot
    button and a fader (its level and its move), each in edit mode or not,
    pressed with the mouse through the window's peer, with Escape, a real box
    answered by an operator (BoxOperator), a notice, a key trigger, a page
    switch and a rebuild of the show control elements coming while it is held.
    After each step it checks what must hold whatever the order. Lumetra's
    tests and the player's use the same owners over the same show.
    Message thread only.
*/
#pragma once

#include "ShowControlFixture.h"
#include "app/WindowedDialogService.h"
#include "core/DialogService.h"
#include "core/KeyStroke.h"
#include "database/CppSQLite3.h"
#include "support/BoxOperator.h"
#include "support/PeerMouse.h"
#include "support/PressSequence.h"

#include <random>
#include <string>

namespace showcontrolpress
{
const juce::String f5 (KeyStroke::F5Key);

// Button 0 look 1 (plays channel 1) on F5; 1 look 2 and 2 look 3 in radio group 2; 3 a flash of
// look 1; fader 0 look 2; snapshots "A" and "B" on the first two snapshot buttons.
inline juce::String showSql()
{
    return "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, RadioGroup, Momentary) VALUES"
           " (1, 1, -1, 0, 1, 0, 0), (2, 2, -1, 1, 1, 2, 0), (3, 3, -1, 2, 1, 2, 0), (4, 1, -1, 3, 1, 0, 1),"
           " (5, 2, -1, 0, 0, 0, 0);"
           "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (1, 1, '" + f5 + ":0');"
           "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'A', 0), (2, 'B', 1);";
}

enum class Kind { button, snapshot, faderLevel, faderMove };

struct Spec
{
    const char* name;
    Kind kind;
    int id; // the ShowControlID or SnapshotID of the element pressed
    bool editMode;
};

inline const Spec specs[] = {
    { "plainButtonEditMode", Kind::button, 1, true },
    { "plainButton", Kind::button, 1, false },
    { "flashEditMode", Kind::button, 4, true },
    { "flash", Kind::button, 4, false },
    { "radioButtonEditMode", Kind::button, 2, true },
    { "radioButton", Kind::button, 2, false },
    { "snapshotEditMode", Kind::snapshot, 1, true },
    { "snapshot", Kind::snapshot, 1, false },
    { "faderLevel", Kind::faderLevel, 5, false },
    { "faderMoveEditMode", Kind::faderMove, 5, true },
};

inline void PrintTo (const Spec& spec, std::ostream* out)
{
    *out << spec.name;
}

inline std::string textOf (const juce::File& file, const juce::String& sql)
{
    CppSQLite3DB db;
    db.open (file.getFullPathName().toRawUTF8());
    auto q = db.execQuery (sql.toRawUTF8());
    return q.eof() ? std::string() : std::string (q.getStringField (0));
}

// What an operator and the show file could tell apart after a step.
struct Seen
{
    std::string layout;    // stored places of every element and the cell each sits in on the screen
    std::string stored;    // the rest of the stored rows: names, snapshot contents
    juce::String selection;
    double level = 0;      // the pressed fader's level
    int askedBoxes = 0;    // boxes a click or a long press of a snapshot asks
    bool pressedOn = false;
};

class Owner : public PressOwner
{
public:
    Owner (ShowControlFixture& fixture, const Spec& s, juce::File showFile)
        : f (fixture), spec (s), show (std::move (showFile)), hand (*getShowControlWindow())
    {
    }

    std::string name() const override { return spec.name; }

    std::vector<PressAct> acts() const override
    {
        // Moves, Escape, holds and releases come more often: what follows an interruption is what counts.
        return { PressAct::leftPress, PressAct::rightPress, PressAct::secondButton, PressAct::moveShort, PressAct::moveFar,
                 PressAct::moveFar, PressAct::escape, PressAct::escape, PressAct::box, PressAct::notice, PressAct::selectionChange,
                 PressAct::pageSwitch, PressAct::rebuild, PressAct::holdLong, PressAct::holdLong, PressAct::release, PressAct::release };
    }

    void act (PressAct a, const PressModel& model, std::mt19937& rng) override
    {
        auto& sc = *getShowControlWindow();
        switch (a)
        {
            case PressAct::leftPress:
            case PressAct::rightPress:
                if (model.held)
                    return;
                press (a == PressAct::leftPress ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::rightButtonModifier, rng);
                return;
            case PressAct::secondButton:
                if (! model.held)
                    return;
                hand.sendButtons (at, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
                hand.sendButtons (at, heldFlag);
                return;
            case PressAct::moveShort:
                at = pressedAt + juce::Point<int> ((int) (rng() % 11) - 5, (int) (rng() % 11) - 5);
                hand.sendButtons (at, model.held ? heldFlag : 0);
                return;
            case PressAct::moveFar:
            {
                const auto to = farPlace (rng);
                const auto from = at;
                for (int step = 1; step <= 3; ++step)
                    hand.sendButtons (from + (to - from) * step / 3, model.held ? heldFlag : 0);
                at = to;
                return;
            }
            case PressAct::escape:
                sc.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                return;
            case PressAct::box:
            {
                // The program's own box, answered with Return by the operator.
                setDialogService (createWindowedDialogService());
                BoxOperator op ({ { "Box" } });
                getDialogService().showMessage (DialogService::Icon::none, "Box", "up");
                f.dialogs.reinstall();
                EXPECT_TRUE (op.done()) << "the box came and was answered";
                return;
            }
            case PressAct::notice:
                getDialogService().showNotice ("Could not find media file", "gone.wav");
                return;
            case PressAct::selectionChange:
                // Button 0's key trigger (edit mode leaves triggers alone).
                f.grid().eventReceived (HalvixEventKbd (KeyStroke (f5.getIntValue()), true));
                return;
            case PressAct::pageSwitch:
                f.grid().setCurrentTabIndex ((int) (rng() % (unsigned) f.grid().getNumTabs()));
                sc.getSubmasterStrip().setCurrentTabIndex ((int) (rng() % (unsigned) sc.getSubmasterStrip().getNumTabs()));
                return;
            case PressAct::rebuild:
                showControlLookChanged (1);
                showControlLookChanged (2);
                snapshotPanel->loadSnapshots();
                return;
            case PressAct::holdLong:
            {
                const auto later = juce::Time::getMillisecondCounter() + 5000;
                f.grid().tickButtons (later);
                snapshotPanel->checkLongPress (later);
                return;
            }
            case PressAct::release:
                hand.sendButtons (at, 0);
                return;
        }
    }

    void check (PressAct a, const PressModel& before, const PressModel& after) override
    {
        const bool pressedNow = ! before.held && after.held;
        if (pressedNow)
        {
            atPress = seen();
            return;
        }
        if (before.held && ! before.interrupted && after.interrupted)
        {
            // Escape, a box or a notice ended the press: what it moved is put back.
            atInterrupt = seen();
            EXPECT_TRUE (noDrag()) << "the interrupted move's drag is over";
            EXPECT_EQ (atInterrupt.layout, atPress.layout) << "the interrupted press left everything where it found it";
            return;
        }
        if (before.held && before.interrupted)
        {
            // From the interruption to the next press nothing moves, is selected, long-pressed, clicked or stored.
            const auto now = seen();
            EXPECT_TRUE (noDrag()) << "no new move";
            EXPECT_EQ (now.layout, atInterrupt.layout);
            EXPECT_EQ (now.stored, atInterrupt.stored);
            EXPECT_EQ (now.askedBoxes, atInterrupt.askedBoxes) << "no long press or click asked";
            if (spec.kind == Kind::faderLevel)
            {
                EXPECT_EQ (now.level, atInterrupt.level) << "the level follows the held mouse no more";
            }
            // What a rebuild, a page switch or a trigger does is not the press's.
            if (a == PressAct::rebuild || a == PressAct::pageSwitch || a == PressAct::selectionChange)
            {
                atInterrupt.selection = now.selection;
                atInterrupt.pressedOn = now.pressedOn;
            }
            if (spec.editMode)
            {
                EXPECT_EQ (now.selection, atInterrupt.selection) << "nothing selected";
            }
            // Outside edit mode a flash's release still lets it go.
            if (spec.kind == Kind::snapshot || (spec.kind == Kind::button && spec.editMode))
            {
                EXPECT_EQ (now.pressedOn, atInterrupt.pressedOn) << "no long press or click of the pressed element";
            }
        }
        if (after.held && ! after.leftHeld)
        {
            // Only the left button moves anything.
            const auto now = seen();
            EXPECT_TRUE (noDrag()) << "a right-button press moves nothing";
            EXPECT_EQ (now.layout, atPress.layout);
            if (spec.kind == Kind::faderLevel)
            {
                EXPECT_EQ (now.level, atPress.level) << "a right-button press drags no level";
            }
        }
        if (before.held && ! after.held)
            checkNothingLeft();
    }

    void finish (const PressModel& model) override
    {
        if (model.held)
        {
            hand.sendButtons (at, 0);
            checkNothingLeft();
        }
    }

    // The buttons held now change to `buttons` (ModifierKeys flags) where the mouse is, the press
    // going on: the display reports no new press while any button stays down.
    void changeButtons (int buttons)
    {
        hand.sendButtons (at, buttons);
        heldFlag = buttons;
    }

private:
    juce::Component* element() const
    {
        auto& sc = *getShowControlWindow();
        switch (spec.kind)
        {
            case Kind::button:
                for (auto* b : f.grid().getButtons())
                    if (b != nullptr && b->getRow() != nullptr && b->getRow()->getId() == spec.id)
                        return b;
                break;
            case Kind::snapshot:
                for (auto* b : snapshotPanel->getButtons())
                    if (b->getSnapshot() != nullptr && b->getSnapshot()->getId() == spec.id)
                        return b;
                break;
            case Kind::faderLevel:
            case Kind::faderMove:
                for (auto* fader : sc.getSubmasterStrip().getFaders())
                    if (fader->row != nullptr && fader->row->getId() == spec.id)
                        return fader;
                break;
        }
        return nullptr;
    }

    juce::DragAndDropContainer* container() const
    {
        if (spec.kind == Kind::faderLevel || spec.kind == Kind::faderMove)
            return &getShowControlWindow()->getSubmasterStrip();
        return dynamic_cast<juce::DragAndDropContainer*> (pressed.getComponent());
    }

    juce::Point<int> centreOf (juce::Component& c) const { return hand.at (c, c.getLocalBounds().getCentre()); }

    void press (int flag, std::mt19937& rng)
    {
        auto& sc = *getShowControlWindow();
        // The pressed element's page is shown: the hand presses what it sees.
        auto* e = element();
        ASSERT_NE (e, nullptr) << "the element is in the show control window";
        if (auto* b = dynamic_cast<ShowControlButton*> (e))
            f.grid().setCurrentTabIndex (b->getPage());
        if (auto* fader = dynamic_cast<ShowControlSlider*> (e))
            sc.getSubmasterStrip().setCurrentTabIndex (fader->page);
        pressed = e;
        heldFlag = flag;
        pressedAt = spec.kind == Kind::faderLevel ? hand.at (*e, { (int) (rng() % (unsigned) e->getWidth()), e->getHeight() / 2 })
                                                  : centreOf (*e);
        at = pressedAt;
        hand.sendButtons (at, 0);
        hand.sendButtons (at, flag);
    }

    // Another place of the same kind, or off the element's panel.
    juce::Point<int> farPlace (std::mt19937& rng) const
    {
        auto& sc = *getShowControlWindow();
        using C = juce::Component*;
        std::vector<C> places;
        switch (spec.kind)
        {
            case Kind::button:
                places = { C (f.grid().getButtons()[7]), C (f.grid().getButtons()[8]), C (f.grid().getButtons()[1]), C (snapshotPanel->getButtons()[5]) };
                break;
            case Kind::snapshot:
                places = { C (snapshotPanel->getButtons()[5]), C (snapshotPanel->getButtons()[1]), C (f.grid().getButtons()[7]) };
                break;
            case Kind::faderMove:
                places = { C (sc.getSubmasterStrip().getFaders()[1]), C (sc.getSubmasterStrip().getFaders()[2]), C (f.grid().getButtons()[7]) };
                break;
            case Kind::faderLevel:
                if (pressed != nullptr && rng() % 4 != 0)
                    return hand.at (*pressed, { (int) (rng() % (unsigned) pressed->getWidth()), pressed->getHeight() / 2 });
                places = { C (f.grid().getButtons()[7]) };
                break;
        }
        return centreOf (*places[rng() % places.size()]);
    }

    Seen seen() const
    {
        Seen s;
        s.layout = textOf (show, "SELECT group_concat (x, ' ') FROM (SELECT ShowControlID || '@' || PositionInGrid || '/' || IsButton AS x"
                                 " FROM ShowControls ORDER BY ShowControlID)")
                   + " | " + textOf (show, "SELECT group_concat (x, ' ') FROM (SELECT SnapshotID || '@' || PositionInGrid AS x"
                                           " FROM Snapshots ORDER BY SnapshotID)");
        s.layout += " | screen";
        for (auto* b : f.grid().getButtons())
            s.layout += " " + std::to_string (b != nullptr && b->getRow() != nullptr ? b->getRow()->getId() : 0);
        for (auto* b : snapshotPanel->getButtons())
            s.layout += " " + std::to_string (b->getSnapshot() != nullptr ? b->getSnapshot()->getId() : 0);
        for (auto* fader : getShowControlWindow()->getSubmasterStrip().getFaders())
            s.layout += " " + std::to_string (fader->row != nullptr ? fader->row->getId() : 0);
        s.stored = textOf (show, "SELECT group_concat (x, ' ') FROM (SELECT SnapshotID || ':' || Name AS x FROM Snapshots ORDER BY SnapshotID)")
                   + " | " + textOf (show, "SELECT group_concat (x, ' ') FROM (SELECT SnapshotID || ':' || ShowControlID || '=' || Value AS x"
                                           " FROM SnapshotElements ORDER BY SnapshotElementID)");
        if (showPrefsWindow != nullptr)
        {
            for (auto* b : showPrefsWindow->getSelectedButtons())
                s.selection << " button " << (b->getRow() != nullptr ? b->getRow()->getId() : 0);
            for (auto* b : showPrefsWindow->getSelectedSnapshots())
                s.selection << " snapshot " << (b->getSnapshot() != nullptr ? b->getSnapshot()->getId() : 0);
            for (auto* fader : showPrefsWindow->getSelectedFaders())
                s.selection << " fader " << (fader->row != nullptr ? fader->row->getId() : 0);
        }
        if (auto* fader = dynamic_cast<ShowControlSlider*> (element()))
            s.level = fader->getValue();
        for (auto& box : f.dialogs->boxes())
            if (box.title == "Overwrite Snapshot" || box.title == "Create Snapshot")
                ++s.askedBoxes;
        if (auto* b = dynamic_cast<juce::Button*> (pressed.getComponent()))
            s.pressedOn = b->getToggleState();
        return s;
    }

    bool noDrag() const
    {
        auto* c = container();
        return c == nullptr || JuceTestEnvironment::runUntil ([c] { return ShowControlFixture::dragOver (*c); });
    }

    bool anyHighlight() const
    {
        for (auto* b : f.grid().getButtons())
            if (b != nullptr && b->isDropHighlighted())
                return true;
        for (auto* b : snapshotPanel->getButtons())
            if (b->isDropHighlighted())
                return true;
        for (auto* fader : getShowControlWindow()->getSubmasterStrip().getFaders())
            if (fader->isColourSpecified (juce::Slider::thumbColourId))
                return true;
        return false;
    }

    // A finished press leaves no drag, highlight, held button or long-press timer behind.
    void checkNothingLeft()
    {
        EXPECT_TRUE (noDrag()) << "the press's drag is over";
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return ! anyHighlight() && ! f.grid().isDragInProgress(); }))
            << "no drop highlight or drag state is left";
        if (auto* b = dynamic_cast<juce::Button*> (pressed.getComponent()))
        {
            EXPECT_FALSE (b->isDown()) << "the pressed button is up";
        }
        const auto before = seen();
        const auto later = juce::Time::getMillisecondCounter() + 5000;
        f.grid().tickButtons (later);
        snapshotPanel->checkLongPress (later);
        const auto after = seen();
        EXPECT_EQ (after.askedBoxes, before.askedBoxes) << "no long press after the release";
        EXPECT_EQ (after.pressedOn, before.pressedOn) << "no long press after the release";
    }

    ShowControlFixture& f;
    Spec spec;
    juce::File show;
    Mouse hand;
    juce::Component::SafePointer<juce::Component> pressed;
    int heldFlag = 0;
    juce::Point<int> pressedAt, at;
    Seen atPress, atInterrupt;
};

// The fixture has opened the show (showSql) and its show control window. Button 0 plays so
// that a long press of it would show.
inline void prepare (ShowControlFixture& f, const Spec& spec)
{
    f.click (f.button (0));
    EXPECT_TRUE (ShowControlFixture::outputReaches (0, 255));
    f.setEditMode (spec.editMode);
}

// Plays the seeds on one owner kind.
inline void playSeeds (ShowControlFixture& f, const Spec& spec, const juce::File& show)
{
    prepare (f, spec);
    Owner owner (f, spec, show);
    presssequence::runSeeds (owner, randomseeds::seeds ({ 5, 8, 9, 17, 21 }), 16);
}

// A second button during a press, in orders the random sequences leave out: a right press the
// left button takes over (the right let go, the left held on), and a left press ended by Escape
// whose buttons then go right and back to left. Either is one press to the end; the left button
// held on then moves to other places, and what must hold is checked after every step.
inline void playSecondButtons (ShowControlFixture& f, const Spec& spec, const juce::File& show)
{
    prepare (f, spec);
    Owner owner (f, spec, show);
    constexpr int left = juce::ModifierKeys::leftButtonModifier, right = juce::ModifierKeys::rightButtonModifier;
    struct Hands
    {
        const char* name;
        std::vector<PressAct> before;
        std::vector<int> buttons;
    };
    const Hands cases[] = {
        { "right press taken over by the left button", { PressAct::rightPress }, { right | left, left } },
        { "left press ended by Escape before it moved", { PressAct::leftPress, PressAct::moveShort, PressAct::escape },
          { left | right, right, right | left, left } },
        { "left press ended by Escape while it moved", { PressAct::leftPress, PressAct::moveFar, PressAct::escape },
          { left | right, right, right | left, left } },
    };
    std::mt19937 rng (7);
    for (auto& hands : cases)
    {
        SCOPED_TRACE (hands.name);
        PressModel model;
        auto step = [&] (PressAct a) {
            const auto before = model;
            owner.act (a, before, rng);
            model = presssequence::next (model, a);
            owner.check (a, before, model);
        };
        for (auto a : hands.before)
            step (a);
        for (int buttons : hands.buttons)
        {
            owner.changeButtons (buttons);
            owner.check (PressAct::secondButton, model, model);
        }
        for (auto a : { PressAct::moveFar, PressAct::moveFar, PressAct::holdLong, PressAct::release })
            step (a);
        owner.finish (model);
    }
}
} // namespace showcontrolpress
