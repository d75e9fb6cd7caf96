#include "core/ModalLoops.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <vector>

namespace
{
int runningLoops = 0;
// The scopes nest as their loops do: the innermost one running now, null while none runs.
const ModalLoopScope* innermostScope = nullptr;
// Read also where a scope or a watch is made off the message thread.
std::atomic<int> cancels { 0 };
std::atomic<bool> quitPending { false };
// The loops outside the quit's questions while they are asked; -1 while none is.
int quitQuestionsAt = -1;

// What runs should the operator refuse the quit, and what runs instead when it goes ahead.
struct RefusedQuitAction
{
    std::function<void()> refused, dropped;
};

std::vector<RefusedQuitAction>& refusedQuitActions()
{
    static std::vector<RefusedQuitAction> actions;
    return actions;
}

std::vector<std::function<void()>>& waitingActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

std::function<void()>& gestureEnder()
{
    static std::function<void()> ender;
    return ender;
}

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

ModalLoopScope::ModalLoopScope() : ModalLoopScope (false)
{
}

ModalLoopScope::ModalLoopScope (OfTheBoxAround) : ModalLoopScope (true)
{
}

ModalLoopScope::ModalLoopScope (bool ofTheBoxAround)
{
    if (onMessageThread())
    {
        if (auto& endGestures = gestureEnder())
            endGestures();
        counted = true;
        ++runningLoops;
        outer = innermostScope;
        innermostScope = this;
        dismissed = (ofTheBoxAround && outer != nullptr) ? outer->isCancelled() : isLoopDismissedByQuit();
    }
}

bool ModalLoopScope::isCancelled() const
{
    return counted && (dismissed || quit.quitCame());
}

ModalLoopScope::~ModalLoopScope()
{
    if (! counted)
        return;
    innermostScope = outer;
    if (--runningLoops > 0)
        return;
    auto actions = std::move (waitingActions());
    waitingActions().clear();
    for (auto& action : actions)
        juce::MessageManager::callAsync ([action = std::move (action)] { afterModalLoops (action); });
}

bool isModalLoopRunning()
{
    return runningLoops > 0;
}

void setGestureEnder (std::function<void()> endGestures)
{
    gestureEnder() = std::move (endGestures);
}

void cancelModalLoops()
{
    // Counted with no loop running too: a quit that only dismissed boxes ends their queue.
    ++cancels;
    quitPending = true;
}

bool isQuitPending()
{
    return quitPending;
}

bool isLoopDismissedByQuit()
{
    // The innermost loop is counted already: a question of the quit runs right inside its caller.
    // Off the message thread nothing is counted, and nothing is asked of the operator anyway.
    return quitPending && (! onMessageThread() || runningLoops != quitQuestionsAt + 1);
}

QuitQuestions::QuitQuestions() : outerLoops (quitQuestionsAt)
{
    quitQuestionsAt = runningLoops;
}

QuitQuestions::~QuitQuestions()
{
    quitQuestionsAt = outerLoops;
}

int countModalLoopCancels()
{
    return cancels.load (std::memory_order_relaxed);
}

void afterModalLoops (std::function<void()> action)
{
    if (runningLoops > 0)
        waitingActions().push_back (std::move (action));
    else if (action)
        action();
}

void afterRefusedQuit (std::function<void()> action)
{
    if (action)
        refusedQuitActions().push_back ({ std::move (action), nullptr });
}

void tellAfterRefusedQuit (std::function<void (std::function<void()> closed)> tell, std::function<void()> closed)
{
    if (! isQuitPending())
        return tell (std::move (closed));
    // Exactly one of the two runs: the close goes with the notice, or runs when it is dropped.
    auto held = std::make_shared<std::function<void()>> (std::move (closed));
    refusedQuitActions().push_back ({ [tell = std::move (tell), held] { tell (std::move (*held)); },
                                      [held] {
                                          if (*held)
                                              (*held)();
                                      } });
}

void quitDecided (bool programKept)
{
    auto actions = std::move (refusedQuitActions());
    refusedQuitActions().clear();
    if (programKept)
        quitPending = false;
    for (auto& action : actions)
        if (auto& run = programKept ? action.refused : action.dropped)
            run();
}
