/*
    Random press sequences: a seeded run of what the operator's hands and the
    show can do while a press is held (presses of either button, moves short
    of and past the move distance, a second button, Escape, a box answered, a
    notice, a selection changed elsewhere, a page switch, a window rebuilt,
    the long-press time held, the release), played on a press owner (a kind of
    element and the window that holds it). The runner keeps what the hands
    did (PressModel); the owner does each act and checks after every step
    what must hold whatever the order. A failure names the owner, the seed,
    the step and the seeds played on the owner before it. Runs on the message thread.
*/
#pragma once

#include "support/RandomSeeds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

enum class PressAct
{
    leftPress,
    rightPress,
    secondButton, // the other button pressed and let go while the first is held
    moveShort,    // short of the move distance
    moveFar,      // past it, onto another place
    escape,
    box,          // a box comes up while the mouse is held and is answered
    notice,       // a notice (an information box) comes up and is closed
    selectionChange,
    pageSwitch,
    rebuild,
    holdLong,     // the mouse stays still past the long-press time
    release,
};

inline const char* pressActName (PressAct a)
{
    static const char* names[] = { "left press", "right press", "second button", "short move", "far move",
                                   "Escape", "box", "notice", "selection change", "page switch",
                                   "rebuild", "long hold", "release" };
    return names[(int) a];
}

// What the hands have done so far in this sequence.
struct PressModel
{
    bool held = false;         // a button is down
    bool leftHeld = false;     // that button is the left one
    bool interrupted = false;  // Escape, a box or a notice came since the press
    bool movedFar = false;     // the held mouse went past the move distance since the press
    int steps = 0;
};

struct PressOwner
{
    virtual ~PressOwner() = default;
    virtual std::string name() const = 0;
    // The acts this owner can take (others are left out of its sequences).
    virtual std::vector<PressAct> acts() const = 0;
    // Does the act; `model` is what was true before it.
    virtual void act (PressAct a, const PressModel& model, std::mt19937& rng) = 0;
    // Checks, after the act, what must hold; `before` is the model before the act, `after` after it.
    virtual void check (PressAct a, const PressModel& before, const PressModel& after) = 0;
    // The sequence is over: let go of whatever is held and check nothing is left behind.
    virtual void finish (const PressModel& model) = 0;
};

namespace presssequence
{
inline PressModel next (PressModel m, PressAct a)
{
    ++m.steps;
    switch (a)
    {
        case PressAct::leftPress:
        case PressAct::rightPress:
            if (! m.held)
                m = { true, a == PressAct::leftPress, false, false, m.steps };
            break;
        case PressAct::moveFar:
            if (m.held)
                m.movedFar = true;
            break;
        case PressAct::escape:
        case PressAct::box:
        case PressAct::notice: // a notice is a box while it is up: it ends the press too
            if (m.held)
                m.interrupted = true;
            break;
        case PressAct::release:
            m.held = m.leftHeld = false;
            break;
        default:
            break;
    }
    return m;
}

// Plays `length` random acts from the owner's list, biased to a press early on.
inline void run (PressOwner& owner, uint32_t seed, int length)
{
    randomseeds::SeedTrace trace (seed);
    SCOPED_TRACE (owner.name() + ", seed " + std::to_string (seed) + " (replay alone: LUMETRA_SEEDS=" + std::to_string (seed) + ",)");
    std::mt19937 rng (seed);
    const auto acts = owner.acts();
    PressModel model;
    std::string done;
    for (int i = 0; i < length && ! ::testing::Test::HasFatalFailure(); ++i)
    {
        auto a = acts[rng() % acts.size()];
        if (! model.held && rng() % 2 == 0)
            a = rng() % 4 == 0 ? PressAct::rightPress : PressAct::leftPress;
        done += std::string (i == 0 ? "" : ", ") + pressActName (a);
        SCOPED_TRACE ("step " + std::to_string (i) + " (" + done + ")");
        const auto before = model;
        owner.act (a, before, rng);
        model = next (model, a);
        owner.check (a, before, model);
    }
    SCOPED_TRACE ("end of: " + done);
    owner.finish (model);
}

// Plays the seeds one after the other on the same owner, until one fails. The owner's show and
// windows go on from one seed to the next (a list left playing, a time dragged and stored), so
// a failure names every seed played on the owner up to it: replaying them all replays it.
inline void runSeeds (PressOwner& owner, const std::vector<uint32_t>& seeds, int length)
{
    std::string played;
    for (auto seed : seeds)
    {
        played += std::to_string (seed) + ",";
        SCOPED_TRACE ("seeds played on this owner up to the failure: LUMETRA_SEEDS=" + played);
        run (owner, seed, length);
        if (::testing::Test::HasFailure())
            break;
    }
}
} // namespace presssequence
