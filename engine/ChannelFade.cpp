#include "engine/ChannelFade.h"

#include <algorithm>
#include <utility>

ChannelFade::ChannelFade (int newChannel, int newFineChannel, int newStartLevel, int newTargetLevel,
                          int newFadeInMs, int newHoldMs, int newFadeOutMs, int64_t startClockUs, bool startPaused)
    : fadeInMs (newFadeInMs),
      holdMs (newHoldMs),
      fadeOutMs (newFadeOutMs < 0 ? 0 : newFadeOutMs),
      channel ((int16_t) newChannel),
      fineChannel ((int16_t) newFineChannel),
      startLevel (newStartLevel),
      targetLevel (newTargetLevel),
      clockUs (startClockUs),
      paused (startPaused),
      noFadeOut (newFadeOutMs < 0)
{
}

int ChannelFade::valueAt (int64_t atClockUs) const
{
    const int64_t t = atClockUs / 1000;
    const int64_t b = (int64_t) fadeInMs + holdMs;
    const int64_t start = startLevel;
    const int64_t target = targetLevel;

    if (t < fadeInMs)
        return (int) (start + t * (target - start) / fadeInMs);
    if (t > b && noFadeOut)
        return (int) target;
    if (! noFadeOut && t >= b + fadeOutMs)
        return (int) start;
    if (t <= b)
        return (int) target;
    if (fadeOutMs == 0)
        return (int) start;
    return (int) (target - (t - b) * (target - start) / fadeOutMs);
}

int ChannelFade::finishNow()
{
    const int64_t t = clockUs / 1000;
    const int64_t b = (int64_t) fadeInMs + holdMs;
    // One that has gone back to its start level (no fade-out, its time over) stays there. The
    // clock runs a frame ahead of the stage: one untouched since the last frame, which still
    // showed it coming in or holding, stops where it showed, though its clock has passed its hold.
    const bool untouchedSinceShown = lastAdvanceUs >= 0 && shownClockUs >= 0;
    if ((untouchedSinceShown ? shownClock() : clockUs) / 1000 > b || (! noFadeOut && isFinished()))
        return 0;
    // One stopped before the stage showed any of its fade-in stands at its start: without
    // fade-out it would keep that start as a level of its own for good, which an override's start
    // (what lies below) may leave. It is back at its start, and follows it as one run out does.
    if (noFadeOut && fadeInMs > 0 && shownClock() == 0)
    {
        stopAt (b * 1000);
        noFadeOut = false;
        fadeOutMs = 0;
        return (int) std::max<int64_t> (0, b - t);
    }
    const int64_t shownMs = (shownClockUs >= 0 ? std::min (shownClockUs, clockUs) : clockUs) / 1000;
    const int towards = targetLevel;
    stopAt (b * 1000);
    stoppedLit = true;
    // Part-way in, it stands between its start and its level: a start that follows what lies
    // below keeps it as far between them, as its fade would have been there.
    if (shownMs < fadeInMs)
    {
        stoppedTowards = towards;
        stoppedReached = (int32_t) (shownMs * 65535 / fadeInMs);
        stoppedLevel = targetLevel;
    }
    return (int) std::max<int64_t> (0, b - t);
}

void ChannelFade::followStart (int newStart)
{
    if (stoppedTowards >= 0 && targetLevel == stoppedLevel)
    {
        targetLevel = (int32_t) (newStart + (int64_t) stoppedReached * (stoppedTowards - newStart) / 65535);
        stoppedLevel = targetLevel;
    }
    else
        stoppedTowards = -1;
}

int ChannelFade::holdWhereItIs()
{
    // Held for good where it stands, as the stage shows it.
    stoppedTowards = -1;
    // One that has gone back to its start level (cut by a hand-over) stays there. One untouched
    // since the last frame, which still showed it on its way back, is held where it showed, though
    // its clock ran on past its end.
    // One a step stopped where it stood is lit there until a frame shows it go, also without
    // fade-out time (its clock then reads as back at its start): it is held there.
    if (stoppedLit)
    {
        const int left = noFadeOut ? 0 : fadeOutMs;
        fadeOutMs = 0;
        noFadeOut = true;
        return left;
    }
    const int64_t b = (int64_t) fadeInMs + holdMs;
    const bool untouchedSinceShown = lastAdvanceUs >= 0 && shownClockUs >= 0;
    if (! noFadeOut && (untouchedSinceShown ? shownClock() : clockUs) / 1000 >= b + fadeOutMs)
        return 0;
    const int64_t t = clockUs / 1000;
    const int64_t left = noFadeOut ? 0 : (t <= b ? fadeOutMs : std::max<int64_t> (0, b + fadeOutMs - t));
    stopAt (b * 1000);
    fadeOutMs = 0;
    noFadeOut = true;
    return (int) left;
}

int ChannelFade::shownValue() const
{
    return valueAt (shownClockUs >= 0 ? std::min (shownClockUs, clockUs) : clockUs);
}

void ChannelFade::handOver (int newFadeOutMs, int64_t newStartUs)
{
    // A fade handed over keeps its clock through a pause that puts the others back to the frame shown.
    const int64_t lastAdvanceBeforeHandOver = std::exchange (lastAdvanceUs, -1);
    const int64_t handOverUs = ((int64_t) fadeInMs + holdMs) * 1000 + std::max<int64_t> (0, newStartUs);
    // One that has gone back to its start level (cut by an earlier hand-over) stays gone. One
    // without fade-out whose hold ran until the new fade began, untouched since the last frame
    // and shown lit in it, is still lit there: it goes out over the new fade-in as any other.
    const int64_t endUs = ((int64_t) fadeInMs + holdMs) * 1000;
    const bool litAsNewBegan = fadeOutMs == 0 && lastAdvanceBeforeHandOver >= 0 && shownClockUs >= 0
                               && shownClockUs < endUs && clockUs <= handOverUs + 999;
    // One stopped where it stood (a step that plays on) is lit there until a frame has shown it
    // go: the cue that starts takes it over as any other, also without fade-out time.
    const bool wasStoppedLit = std::exchange (stoppedLit, false);
    if (! noFadeOut && isFinished() && ! litAsNewBegan && ! wasStoppedLit)
        return;
    // One still coming in or holding goes out from where it stands too, never on up while the
    // later one comes in and adds to it.
    if (clockUs != handOverUs)
    {
        stopAt (handOverUs);
    }
    stoppedTowards = -1;
    fadeOutMs = std::max (0, newFadeOutMs);
    noFadeOut = false;
}

bool ChannelFade::isFinished() const
{
    return clockUs / 1000 >= (int64_t) fadeInMs + holdMs + fadeOutMs;
}

bool ChannelFade::endedLongAgo() const
{
    return (int64_t) fadeInMs + holdMs + 250 < clockUs / 1000;
}

void ChannelFade::stopAt (int64_t newClockUs)
{
    targetLevel = shownValue();
    // One stopped part-way in that stands where it stopped (a second stop before it moved) still
    // stands as far between its start and the level it was going to.
    if (targetLevel != stoppedLevel)
        stoppedTowards = -1;
    clockUs = newClockUs;
    // The level on stage is where it now stands: a second stop before the next frame keeps it,
    // and a pause does not take the clock back.
    if (shownClockUs >= 0)
        shownClockUs = newClockUs;
    lastAdvanceUs = -1;
}

void ChannelFade::advance (uint64_t stepMicros)
{
    stoppedLit = false;
    lastAdvanceUs = paused ? 0 : (int64_t) stepMicros;
    clockUs += lastAdvanceUs;
}

void ChannelFade::showLater (int64_t laterUs)
{
    // One already at its end (a hand-over of no time) stays there.
    if (isFinished())
        return;
    if (clockUs >= laterUs)
    {
        clockUs -= laterUs;
        return;
    }
    const int64_t earlyUs = laterUs - clockUs;
    if (fadeInMs == 0)
    {
        const int64_t earlyMs = (earlyUs + 999) / 1000;
        holdMs += (int32_t) earlyMs;
        clockUs = earlyMs * 1000 - earlyUs;
    }
    else
    {
        clockUs = 0;
    }
}
