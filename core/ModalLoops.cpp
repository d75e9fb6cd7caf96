#include "core/ModalLoops.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
int runningLoops = 0;
// The scopes nest as their loops do: the innermost one running now, null while none runs.
const ModalLoopScope* innermostScope = nullptr;
// Read also where a scope or a watch is made off the message thread.
std::atomic<int> cancels { 0 };
std::atomic<bool> quitPending { false };
// From a quit the operator let go ahead: nothing is kept for a refusal that cannot come.
bool quitGoingAhead = false;
// The loops outside the quit's questions while they are asked; -1 while none is.
int quitQuestionsAt = -1;

// What runs should the operator refuse the quit; a notice's title and text, to keep it once.
struct RefusedQuitAction
{
    std::function<void()> refused;
    std::string notice;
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
    if (action && ! quitGoingAhead)
        refusedQuitActions().push_back ({ std::move (action), {} });
}

void tellAfterRefusedQuit (std::function<void (std::function<void()> closed)> tell, std::function<void()> closed,
                           const std::string& sameAs)
{
    if (! isQuitPending())
        return tell (std::move (closed));
    // Kept back, the notice is off the screen: what waits for its close (one failure box at a
    // time) goes on now, and the notice comes back alone.
    if (closed)
        closed();
    auto& kept = refusedQuitActions();
    if (quitGoingAhead
        || (! sameAs.empty() && std::any_of (kept.begin(), kept.end(), [&sameAs] (auto& a) { return a.notice == sameAs; })))
        return;
    // Told through here again: a second quit that comes while the first's notices are told keeps the rest.
    kept.push_back ({ [tell = std::move (tell), sameAs] { tellAfterRefusedQuit (tell, nullptr, sameAs); }, sameAs });
}

void quitDecided (bool programKept)
{
    auto actions = std::move (refusedQuitActions());
    refusedQuitActions().clear();
    quitGoingAhead = ! programKept;
    if (! programKept)
        return;
    quitPending = false;
    for (auto& action : actions)
        action.refused();
}
