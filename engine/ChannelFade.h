/*
    One channel fade of a layer: from the channel's default level to a target
    and back, with fade-in, hold and fade-out times, as a 16-bit value (coarse
    level × 256 + fine level). An 8-bit fade has no fine channel.
    Owned by its layer's fade list; used under the engine layer lock.
*/
#pragma once

#include <algorithm>
#include <cstdint>

struct ChannelFade
{
    ChannelFade (int channel, int fineChannel, int startLevel, int targetLevel,
                 int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs, bool paused);

    // The 16-bit level at the current clock, or at another.
    int value() const { return valueAt (clockUs); }
    int valueAt (int64_t atClockUs) const;
    // Stops the fade where it stands so it fades out from there; returns the
    // milliseconds of fade-in and hold that were skipped.
    int finishNow();
    // Stops the fade where it stands and keeps that level for good; returns the
    // milliseconds it still had to go back to its start level (0 without fade-out).
    int holdWhereItIs();
    // A later fade of the channel, started newStartUs into its fade-in, takes over: this one
    // fades out over newFadeOutMs in step with it, from where it stands, whether it was still
    // coming in, holding or already going out by its own fade-out: never back up, nor on up.
    void handOver (int newFadeOutMs, int64_t newStartUs);
    bool isFinished() const;
    // The level last written to the stage (the present one before the first).
    int shownValue() const;
    // The level the stage shows of it: one stopped where it stood is still lit there until a frame
    // has shown it go, though with no fade-out time its clock reads as back at its start.
    int standingValue() const { return stoppedLit ? targetLevel : shownValue(); }
    bool endedLongAgo() const;
    // Moves the clock by one frame step unless paused.
    void advance (uint64_t stepMicros);
    void setPaused (bool shouldPause) { paused = shouldPause; }
    // The clock of the level last written to the stage.
    int64_t shownClock() const { return shownClockUs >= 0 ? std::min (shownClockUs, clockUs) : clockUs; }
    // Keeps the level last shown as the target, with the clock moved to newClockUs.
    void stopAt (int64_t newClockUs);
    // The start moved to newStart under a fade finishNow stopped part-way in: it stands as far
    // between the new start and the level it was going to as it stood between the old ones.
    void followStart (int newStart);
    // Puts the clock back to the level last written to the stage, so a pause between frames
    // shows that level and not the next frame's.
    // A fade cut or handed over since that level keeps its clock.
    void backToShown()
    {
        if (shownClockUs >= 0 && lastAdvanceUs >= 0 && clockUs == shownClockUs + lastAdvanceUs)
            clockUs = shownClockUs;
    }

    // Shows laterUs later what it would show now: its clock goes back, and one at its start
    // without fade-in holds its level that much longer. One that has ended stays ended.
    void showLater (int64_t laterUs);

    int32_t fadeInMs = 0;
    int32_t holdMs = 0;
    int32_t fadeOutMs = 0;
    int16_t channel = 0;
    int16_t fineChannel = -1;
    int32_t startLevel = 0;
    int32_t targetLevel = 0;
    int64_t clockUs = 0;
    // The clock of the level last written to the stage (the clock runs a frame ahead of it once
    // the frame has advanced it); -1 before the first. A fade stopped where it stands stops there.
    int64_t shownClockUs = -1;
    // What the last frame step moved the clock by; -1 once a cut or hand-over moved it since.
    int64_t lastAdvanceUs = 0;
    bool paused = false;
    bool noFadeOut = false;
    // Stopped where it stood by finishNow and not advanced since: still lit on stage.
    bool stoppedLit = false;
    // Held by an override's release with no fade-out of its cue's to cut: a level of the list's own.
    bool ownWhenReleased = false;
    // Stopped part-way in by finishNow: the level it was going to (-1: none), how far it had come
    // (of 65535), and the target the stop left, while nothing else has set another.
    int32_t stoppedTowards = -1;
    int32_t stoppedReached = 0;
    int32_t stoppedLevel = 0;
    // Made of an override's fades that went back to a start a fade coming in held back: the
    // fade-out they had, no faster than which it follows that start as it moves on (0: none).
    int32_t paceMs = 0;
};
