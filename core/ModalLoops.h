/*
    The modal loops running on the message thread. A box, a menu or a
    progress window runs one, and inside it timers, surface keys, MIDI and
    OSC still run: whatever they would delete under the loop's caller waits
    here until every loop has returned. The dialog service and the menu
    chooser take a ModalLoopScope for every box and menu they show, so their
    callers need nothing of their own; code that runs a loop itself takes one,
    and ends its loop (after stopping its worker) once isCancelled() says so:
    a quit cancels every loop before it deletes anything.

    Message thread only; a scope taken on another thread counts nothing
    (boxes from other threads are not shown modally).
*/
#pragma once

#include <functional>
#include <string>

// How often cancelModalLoops was called: what was put off to show later (a queued
// box) is dropped, not shown, once a quit came after it was put off.
int countModalLoopCancels();

// Tells whether a quit (cancelModalLoops) came since it was made. A run of steps that
// each may run a loop (the boxes of a show opening, a search and the box after it)
// ends at the quit, not only the step that was running: nothing after it comes up.
class QuitWatch
{
public:
    QuitWatch() : cancelsAtStart (countModalLoopCancels()) {}
    bool quitCame() const { return countModalLoopCancels() != cancelsAtStart; }

private:
    int cancelsAtStart;
};

class ModalLoopScope
{
public:
    ModalLoopScope();
    // A loop that is part of the box whose scope runs right around it (the box waiting for its
    // turn behind a notice): a pending quit lets it run or dismisses it as it does that box.
    struct OfTheBoxAround {};
    explicit ModalLoopScope (OfTheBoxAround);
    ~ModalLoopScope();
    ModalLoopScope (const ModalLoopScope&) = delete;
    ModalLoopScope& operator= (const ModalLoopScope&) = delete;

    // True once cancelModalLoops was called while this loop ran, and from the start for a
    // loop begun while a quit is pending (isLoopDismissedByQuit), or for a loop of the box
    // around while that box's is.
    bool isCancelled() const;

private:
    explicit ModalLoopScope (bool ofTheBoxAround);

    bool counted = false;
    bool dismissed = false;
    const ModalLoopScope* outer = nullptr;
    QuitWatch quit;
};

bool isModalLoopRunning();

// Ends the gestures in progress (a drag) as a loop starts: a box, a menu or a progress
// window that comes up during a drag ends it, so nothing is dropped behind the box.
// The shell installs it; called on the message thread only.
void setGestureEnder (std::function<void()> endGestures);

// A quit: asks every loop running now to end (boxes are ended through their modal state),
// and holds back every new one until the operator refuses the quit (quitDecided (true)).
void cancelModalLoops();

// True from a quit until the operator refuses it; the show a quit would leave is not opened.
bool isQuitPending();

// Asked inside a ModalLoopScope: true while a quit is pending, unless this loop is one of
// the quit's own questions. Its box is not shown: a question is answered as dismissed, a
// notice waits for the quit to be decided (tellAfterRefusedQuit).
bool isLoopDismissedByQuit();

// While it lives, the quit's own questions ("Really close Lumetra?", the windows' save
// questions) come up though the quit is pending: those asked directly, not a box that
// something running inside their loops brings up.
class QuitQuestions
{
public:
    QuitQuestions();
    ~QuitQuestions();
    QuitQuestions (const QuitQuestions&) = delete;
    QuitQuestions& operator= (const QuitQuestions&) = delete;

private:
    int outerLoops;
};

// What a quit left undone because the program was ending (the show's outputs after a search
// the quit ended): run should the operator refuse the quit and keep the program, dropped when
// the quit goes ahead. Message thread.
void afterRefusedQuit (std::function<void()> action);
// A notice the quit kept from the operator (asked while the quit is pending, or waiting or up
// when it came): closed runs now, as the notice is off the screen, and tell shows it should the
// operator refuse the quit (once for each sameAs, the notice's title and text, if given). Nothing
// is kept once the quit goes ahead. With no quit pending, tell runs at once, handed closed.
// Message thread.
void tellAfterRefusedQuit (std::function<void (std::function<void()> closed)> tell, std::function<void()> closed,
                           const std::string& sameAs = {});
// The application, once the quit is decided: kept (the operator's No or Cancel) ends the
// pending quit and runs what waited, the notices it kept in the order asked; else what waited
// is dropped, and the quit stays pending and goes ahead.
void quitDecided (bool programKept);

// Runs action at once while no loop runs. Otherwise it waits: once the last
// loop has returned it is posted to the message queue, so the handler that
// ran the loop finishes first; if that handler starts another loop, it waits again.
void afterModalLoops (std::function<void()> action);
