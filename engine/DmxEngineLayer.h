/*
    One source of channel levels for the merge: base levels with per-channel
    fades, effect oscillators and a layer master, and, when a cue list is
    loaded, a player that walks through the cues on its own cue clock, starting
    each cue's fades, waiting for cue triggers and obeying finish actions.

    Threads: the message thread (commands, proxies, editors), the Python engine
    thread (scripts writing levels) and the engine thread (tick, merge). Every
    operation takes the engine layer lock, which is re-entrant, except the
    additive/crossfade accessors and getTotalLengthMs. The creator owns the
    layer; whoever put it into the engine's layer list removes it first.
*/
#pragma once

#include "engine/ChannelFadeList.h"
#include "engine/CueData.h"
#include "engine/DrivenChannelSet.h"
#include "engine/EffectOscillator.h"
#include "engine/EngineLocks.h"
#include "engine/EngineObservable.h"
#include "engine/LayerMasterFade.h"
#include "engine/LayerStep.h"
#include "engine/LookContent.h"
#include "engine/OscillatorBank.h"
#include "events/HalvixEventObserver.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DmxEngine;

enum LayerState
{
    layerIdle = 0,
    layerRunning = 1,
    layerPaused = 3,
    layerWaitingForTrigger = 4,
    layerFadingOutLastCue = 5,
    layerFadingOut = 6
};

class DmxEngineLayer : public EngineObservable,
                       public HalvixEventObserver
{
public:
    explicit DmxEngineLayer (DmxEngine* engine);
    ~DmxEngineLayer() override;

    // Value slots; a LiveOutputLayer answers them with output levels.
    virtual bool hasChannel (int channel) const;
    virtual uint8_t getStaticValue (int channel) const;
    virtual uint8_t getValue (int channel) const;

    // Levels.
    void setChannelValue (int channel, int value);
    void markChannelUsed (int channel);
    void setValueAt (int universe, int channel, int value);
    uint8_t getStaticValueAt (int universe, int channel) const;
    uint8_t getValueAt (int universe, int channel) const;
    bool hasChannelAt (int universe, int channel) const;
    void clear();
    void captureContent (LookContent& out) const;
    // A copy of the loaded cue list, taken under the engine layer lock.
    CuelistData getCuelistData() const;
    int getTotalLengthMs() const { return (int) (totalLength.load() / 1000); }

    // Flags and master.
    void setStopped (bool shouldStop);
    bool isStopped() const;
    void setBlind (bool shouldBeBlind);
    bool isBlind() const;
    void setAdditive (bool shouldAdd);
    bool isAdditive() const { return additive.load(); }
    void setCrossfade (bool shouldCrossfade);
    bool isCrossfade() const { return crossfade.load(); }
    int getMaster() const;
    void setMaster (int level);
    // An override whose master rose at once from shownMaster: the levels it holds come down to
    // what they showed over what lies below, so the stage stays as it stands.
    void keepStageAsShownAt (int shownMaster);
    bool hasMasterFade() const;
    // At 0, or fading there (a look's release).
    bool isMasterGoingToZero() const;
    // The master an override whose release fades it out plays at again.
    void setReleasedMaster (int level);
    // Drops the offsets the effects wrote this frame (a layer that ends holds its own levels).
    void clearEffectOffset();
    void fadeMasterTo (int target, unsigned durationMs);
    void fadeOut (int durationMs) { fadeMasterTo (0, (unsigned) durationMs); }

    // Cue list and playback.
    void loadCuelist (const CuelistData& data);
    // Takes the list; incoming is left holding the old one, for the caller to free outside the lock.
    void loadCuelist (CuelistData&& incoming);
    // New cue data at the same position; ticks nothing (the next frame brings it out).
    void updateCuelist (const CuelistData& data);
    void go();
    void pause();
    void previousCue (bool keepRunning);
    void nextCue (bool keepRunning);
    void jumpToCue (unsigned cueIndex, bool keepRunning);
    int release();
    void stop();
    // After the merge that brought a stop's defaults out (the caller's, or the one of the frame
    // in which the list stopped itself), an idle layer drives nothing: it takes no part in what
    // later layers leave. Nor does an override in the channels its cues have let go of. Under the
    // engine layer lock.
    void leaveMergeIfStopped();
    void setState (int newState);
    int getState() const;
    static juce::String getStateText (int state);
    int getCurrentCue() const;
    int getNextCue() const;
    int64_t getCueClock() const;
    int64_t getRemaining() const;
    // Each cue's start on the cue clock (microseconds), copied under the lock.
    std::vector<int64_t> getCueStarts() const;

    // Called once per frame by the merge (and once by a jump that plays on) with the frame's step.
    void tick (bool exportMode, LayerStep step);
    // With the step of one frame at the present rate and speed.
    void tick (bool exportMode);

    // Message thread: while waiting for a trigger, a matching event of the next
    // cue's triggers starts it and is kept (false); anything else passes on (true).
    bool eventReceived (const HalvixEvent& event) override;

    // Fades and oscillators.
    void addFade (int channel, uint8_t target, int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs);
    void addFade16 (int coarseChannel, int fineChannel, uint8_t coarseTarget, uint8_t fineTarget,
                    int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs);
    void setFadesPaused (bool shouldPause, bool force);
    int getFadeCount() const;
    void setOscillator (int universe, int channel, int waveform, int periodMs, uint16_t phase,
                        uint16_t amplitude, int pulseWidth);
    void setOscillator16 (int universe, int channel, int fineChannel, int waveform, int periodMs,
                          uint16_t phase, uint16_t amplitude, int pulseWidth);
    // A copy of the channel's oscillator, if it has one.
    std::optional<EffectOscillator> getOscillator (int channel) const;
    int getOscillatorCount() const;
    void setEffectSpeed (float speed);
    void applyEffectSpeed();
    float getEffectSpeed() const;
    void setEffectPhase (float phase);
    void resyncEffects();
    void applyLook (const LookContent& look, bool replace, const std::vector<CueTiming>& timings,
                    int masterFadeMs, int64_t startClockUs);
    // The layer holds look alone, at once and at full master (no fades started), at its place
    // or moved to the top; an oscillator the look sets as the layer's runs on where it is.
    void reloadLook (const LookContent& look, bool moveToTop);

    // A copy of the channels the layer drives, taken under the engine layer lock.
    DrivenChannelSet getDrivenChannels() const
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        return drivenChannels;
    }
    // For the merge: visits every driven channel under the engine layer lock.
    template <typename Visit>
    void forEachDrivenChannel (Visit&& visit) const
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        drivenChannels.forEach (std::forward<Visit> (visit));
    }
    // The merge level of one channel (htp: it merges highest-takes-precedence);
    // the caller holds the engine layer lock.
    int mergeValue (int channel, bool htp) const
    {
        const int64_t f = (crossfade.load (std::memory_order_relaxed) || htp) ? master : 65535;
        if (f == 65535) // at full the scaling is exact: skip the divisions
            return fullLevel (channel);
        const int64_t v = f * effectOffset[(size_t) channel] / 65535 + f * baseLevel[(size_t) channel] / 65535;
        return v < 0 ? 0 : (v > 255 ? 255 : (int) v);
    }
    // The channel's level at full master: where a crossfade of the layer ends.
    int fullLevel (int channel) const
    {
        const int v = effectOffset[(size_t) channel] + baseLevel[(size_t) channel];
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }

    // An override's fades on a channel it took since the last merge start from what that merge
    // leaves below it (below (channel), in the terms a layer writes): a layer below that comes on
    // in the same step counts. The caller (the merge) holds the engine layer lock.
    // A channel its cues have let go of shows what lies below in its last merge, so that is what
    // the stage holds once the layer has left it (leaveMergeIfStopped).
    // A merge that ticks nothing (a stop's, between frames) goes on no stage: the starts wait for
    // the next frame, so what lay below for no frame (set and taken back in between) leaves no
    // mark on levels a release or a step then holds.
    template <typename Below>
    void takeFadeStartsFromBelow (Below&& below, bool ticked)
    {
        followingBelow.forEach ([&] (int c) { baseLevel[(size_t) c] = (uint8_t) below (c); });
        if (! ticked)
            return;
        const auto unseen = std::exchange (cameInUnseen, {});
        const bool afterTick = std::exchange (tickedSinceMerge, false);
        // Nothing taken from below: nothing can follow it, and the fades need no walk this frame.
        if (fadeStartTaken.isEmpty() && fadeStartPending.isEmpty())
        {
            fadeStartsPending = false;
            return;
        }
        // A channel's fades go back to what lies below now, which may have changed since the layer
        // took it: their start follows, once no fade comes in (a fade coming in goes one way, from
        // where the stage stood). While the list stands still (paused, waiting) its stage stays as
        // it shows, but for a fade that runs on while it waits. Several fades of a channel are
        // summed from the start they share (moveFadeStarts).
        const bool still = state == layerPaused || state == layerWaitingForTrigger;
        DrivenChannelSet running, comingIn;
        channelsOfFades (running, comingIn);
        if (still && ! fadeStartsPending && running.isEmpty())
            return;
        DrivenChannelSet follow = fadeStartPending;
        // A fade that came in since the last frame showed nothing yet: what it stands at was
        // reckoned from a start no merge had taken (a stall's ticks ran it in and out unseen), and
        // it goes on from the start taken now, as far as its clock has run.
        DrivenChannelSet justTaken = fadeStartPending;
        unseen.forEach ([&] (int c) { justTaken.remove (c); });
        fadeStartTaken.forEach ([&] (int c) {
            if (drivenChannels.contains (c) && ! comingIn.contains (c)
                && (! still || running.contains (c)))
                follow.add (c);
            else if (! still && comingIn.contains (c) && ! follow.contains (c) && below (c) != overrideFadeStart[(size_t) c])
                startHeldBack.add (c);
        });
        fadeStartsPending = false;
        fadeStartPending.clear();
        const bool wentOn = ! still && std::exchange (goesOnFromStill, false);
        DrivenChannelSet moved;
        follow.forEach ([&] (int c) {
            const int level = below (c);
            if (level != overrideFadeStart[(size_t) c])
            {
                newFadeStart[(size_t) c] = (uint8_t) level;
                moved.add (c);
            }
            else
                startHeldBack.remove (c);
        });
        if (! moved.isEmpty())
            moveFadeStarts (moved, wentOn, afterTick, &justTaken);
    }

    // An override's release made plain takes channels back to what lay below it in the last frame,
    // which may have moved before the next (a list below let go or stopped meanwhile): the first
    // frame after takes what lies below then (below (channel), -1 where nothing below drives it),
    // once. Taken on every frame, it would follow a list the stage never showed, or the level an
    // override over it fades from, its own. The caller (a frame's merge of the plain layers) holds
    // the engine layer lock.
    template <typename Below>
    void takeBelowOnceOnWayBack (Below&& below)
    {
        if (takenBackBelow.isEmpty())
            return;
        const auto taken = std::exchange (takenBackBelow, {});
        if (crossfade.load() || state != layerFadingOut)
            return;
        DrivenChannelSet moved;
        taken.forEach ([&] (int c) {
            const int level = lettingGo.contains (c) ? below (c) : -1;
            if (level >= 0 && level != overrideFadeStart[(size_t) c])
            {
                newFadeStart[(size_t) c] = (uint8_t) level;
                moved.add (c);
            }
        });
        if (! moved.isEmpty())
            goBackToMovedBelow (moved, taken);
    }

    // A merge that leaves the layer out shows none of its levels: the next merge that takes it
    // has no frame of it to go back to; a frame's (ticked) one is past the fades that came in
    // before it. The caller holds the engine layer lock.
    void leftOutOfMerge (bool ticked)
    {
        if (! shownBeforeTick.isEmpty())
            shownBeforeTick.clear();
        mixedInLastMerge.clear();
        tickedSinceMerge = true;
        if (ticked)
            cameInUnseen.clear();
    }

    // The merge notes what lay below each channel an override mixes over, and a frame's merge the
    // mix it showed there (an override over it may cover that on stage; -1 from a merge that
    // sends no frame); the caller holds the engine layer lock.
    void noteBelowInMerge (int channel, int level, int mixed)
    {
        belowInMerge[(size_t) channel] = (uint8_t) level;
        mergedBelow.add (channel);
        if (mixed < 0)
            return;
        belowInFrame[(size_t) channel] = (uint8_t) level;
        mixedInMerge[(size_t) channel] = (uint8_t) mixed;
        mixedInLastMerge.add (channel);
    }
    // A frame's merge about to mix the layer: what it mixed before is no longer what it shows.
    void startMixInMerge() { mixedInLastMerge.clear(); }

    // The fine channel a 16-bit fade or effect of the layer wrote with this coarse one, while the
    // layer drives both, or -1 (and the other way round); the caller holds the engine layer lock.
    int fineOfPair (int channel) const
    {
        if (! pairedCoarse.contains (channel))
            return -1;
        const int f = pairPartner[(size_t) channel];
        return drivenChannels.contains (f) ? f : -1;
    }
    int coarseOfPair (int channel) const
    {
        if (! pairedFine.contains (channel))
            return -1;
        const int c = pairPartner[(size_t) channel];
        return drivenChannels.contains (c) ? c : -1;
    }

    // Tells layers apart in the merge's bookkeeping, where an address could be reused.
    uint64_t getMergeSerial() const { return mergeSerial; }

protected:
    DmxEngine* const engine;

private:
    inline static std::atomic<uint64_t> lastMergeSerial { 0 };
    const uint64_t mergeSerial = ++lastMergeSerial;

    // applyLook without moving the layer; the caller holds the engine layer lock.
    void applyLookInPlace (const LookContent& look, bool replace, const std::vector<CueTiming>& timings,
                           int masterFadeMs, int64_t startClockUs);
    bool isHtpChannel (int channel) const;
    int64_t cueDuration (const CueData& cue) const;
    void rebuildCueStarts();
    bool cueHasTriggers (int cueIndex) const;
    void startNextCue();
    bool endsList (bool exportMode) const;
    void showCueAtOnce (const CueData& cue, int64_t elapsedUs, bool comesToTop = true);
    void goOutOverNewTimes (const CueData& cue, const CueData& before, int64_t elapsedUs);
    // The id of the cue at index, 0 for none; where the cue of that id stands now, -1 for nowhere.
    int cueIdAt (int index) const;
    // Whether a cue of the list sets the channel, by a level or an effect.
    bool anyCueSets (int channel) const;
    int placeOfCue (int cueId, int oldIndex) const;
    void positionAt (int cueIndex);
    enum class CueStep { step, jump };
    void stepToCue (int cueIndex, bool keepRunning, CueStep kind);
    void playFromCue (int cueIndex, bool startNow);
    void showCuePausedAt (int cueIndex);
    void holdAtCue (int cueIndex);
    void letGo (int releasedCue);
    void takeBackReleasedMaster (bool liftStop);
    void goOnOutOfRelease();
    // The fades of the channels (coarse, fine or -1) go on out as one from where the stage shows
    // them, over outMs.
    void goOnOut (const std::vector<std::pair<int, int>>& walked, int outMs);
    void keepShownLevelsAtMaster (int shownMaster, int newMaster);
    void finishAllFades();
    void goOnFromBelow();
    void stopInternal();
    void advance (bool exportMode, uint64_t step, int64_t masterStepMs, double oscillatorFrames);
    void playThroughSkippedTime (bool exportMode, const LayerStep& frameStep);
    void tickOscillators (double frames);
    void tickMasterFade (int64_t stepMs);
    // Every change a merge can see is counted, so an unchanged frame is kept.
    static void changed();
    void tickFades (uint64_t step);
    void letGoOfChannelsRunBack (DrivenChannelSet& ranBack, const DrivenChannelSet& heldThere);
    void driveByEffect (int channel);
    // v: the fade's level to add to what the channel's fades before it wrote this tick.
    void writeFadeLevel (const ChannelFade& fade, int v);
    void pairChannels (int coarse, int fine);
    int fadeStart (int channel);
    int heldFadeLevel (int channel, int fineChannel) const;
    // Puts the 8-bit fades of a 16-bit pair, handed over to a fade of the pair starting at start,
    // in one 16-bit fade going out there.
    void joinEightBitFades (int channel, int fineChannel, int start, int fadeOutMs, int64_t startClockUs, bool still);
    // An override's channel whose older fades a new one (starting at start) has all sent back to
    // their start, a start that what lay below in the last merge has left: the fades go back
    // there instead. Returns the new fade's start.
    int startAtBelowOnceAllBack (int channel, int fineChannel, int start);
    void rebaseFades();
    // takeBelowOnceOnWayBack: the channels go on from where they stand to their new start.
    void goBackToMovedBelow (const DrivenChannelSet& moved, const DrivenChannelSet& taken);
    // The fade-out the release cut on the channel's fades (0: none noted).
    int fadeOutCutByRelease (int channel) const;
    // standing: one a step stopped where it stood counts lit there (ChannelFade::standingValue).
    static int shownSum (const std::vector<ChannelFade*>& ofChannel, bool standing = false);
    // The channels (coarse and fine) a fade that is not paused drives, and those a fade still
    // comes in on.
    void channelsOfFades (DrivenChannelSet& running, DrivenChannelSet& comingIn) const;
    // The fades of the channels start at their newFadeStart levels; their level this frame follows.
    // Going on from standing still, a lone fade going out goes on from where it stands too, and so
    // does a level held at its start with no fade (an effect alone moves it); so do, running, the
    // channels whose start a fade coming in held back (startHeldBack), under fades that went back
    // to that start meanwhile or with no fade left.
    // afterTick: the layer ticked since the last merge, which showed the levels of shownBeforeTick.
    // justTaken: the channels the layer took since the last merge, but those a fade came in on since.
    void moveFadeStarts (const DrivenChannelSet& channels, bool wentOnFromStill = false, bool afterTick = false,
                         const DrivenChannelSet* justTaken = nullptr);
    void addChannelFade (int channel, int fineChannel, int start, int target,
                         int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs);

    std::array<uint8_t, 4096> baseLevel {};
    std::array<int16_t, 4096> effectOffset {};
    DrivenChannelSet drivenChannels;
    DrivenChannelSet writtenThisTick;
    // The channels whose fades moved in the last tick.
    DrivenChannelSet movedInTick;
    // An override's fades start where the stage held each channel as the layer took it over;
    // kept until the layer leaves the stage.
    DrivenChannelSet fadeStartTaken;
    std::array<uint8_t, 4096> overrideFadeStart {};
    std::array<uint8_t, 4096> newFadeStart {};
    // What lay below the channels an override mixed over, as its last merge showed them.
    std::array<uint8_t, 4096> belowInMerge {};
    DrivenChannelSet mergedBelow;
    // The mix the last frame showed of each channel of mixedInLastMerge, below any override over
    // it, and what lay below it there (a merge since that sent no frame may have found another).
    std::array<uint8_t, 4096> mixedInMerge {};
    std::array<uint8_t, 4096> belowInFrame {};
    DrivenChannelSet mixedInLastMerge;
    // Channels whose held stage levels a rebase to override put back to the defaults: until the
    // next merge they are no level the stage showed.
    DrivenChannelSet heldLevelsReset;
    // The 16-bit pairs the layer's fades and effects wrote (fineOfPair): their coarse and fine
    // channels, and each one's partner.
    DrivenChannelSet pairedCoarse, pairedFine;
    // An override's channels whose start a fade coming in kept where it was while what lies below
    // moved: the fades going back there show that start, not what lies below now. Once the start
    // follows, they go there as after standing still.
    DrivenChannelSet startHeldBack;
    // Starts taken from the held level since the last merge, which takes them from below.
    DrivenChannelSet fadeStartPending;
    // Channels a fade came in on since the last frame's merge, which showed nothing of it.
    DrivenChannelSet cameInUnseen;
    bool fadeStartsPending = false;
    // An override's channels its cues have let go of: the next merge shows what lies below them,
    // and then the layer leaves them.
    DrivenChannelSet followingBelow;
    // An override's channels that only another fade or an effect still holds on their way to
    // being let go.
    DrivenChannelSet lettingGo;
    // Channels a jump, or an override's effect alone, holds at their fade start without a fade,
    // until a fade writes them again.
    DrivenChannelSet heldAtFadeStart;
    // Channels whose level a fade without fade-out left when it ended, with no fade on them since.
    DrivenChannelSet heldWithoutFade;
    // The 16-bit level the fades of each channel in writtenThisTick sum to.
    std::array<uint16_t, 4096> fadeSum {};
    // The sums the last merge showed, of the channels in shownBeforeTick, kept as a tick writes
    // new ones; tickedSinceMerge until the next merge takes the fade starts from below.
    std::array<uint16_t, 4096> sumBeforeTick {};
    DrivenChannelSet shownBeforeTick;
    bool tickedSinceMerge = false;
    CuelistData cuelist;
    // The channels some cue of the list sets, levels and effects, taken anew after each change.
    mutable DrivenChannelSet cueChannels;
    mutable bool cueChannelsStale = true;
    OscillatorBank oscillators;
    std::unique_ptr<LayerMasterFade> masterFade;
    ChannelFadeList fades;
    int32_t master = 65535;
    int32_t state = layerIdle;
    int32_t currentCue = 0; // -1: an edit removed the cue that ends the list, nextCueIndex the cue after it
    int32_t nextCueIndex = 0;
    bool noCueAfterRemoved = false; // currentCue -1: no cue the edits left came after it
    std::vector<int64_t> cueStarts;
    int64_t cueClock = 0;
    // The cue clock of the frame last shown, and where that frame's step left it.
    int64_t shownCueClock = 0, cueClockAfterFrame = -1;
    bool releasedSinceFrame = false; // release() put the cue clock back since the last frame
    bool positionedSinceFrame = false; // a step put the cue clock at a cue's start since the last frame
    int64_t remaining = 7'766'279'631'452'241'920LL;
    std::atomic<int64_t> totalLength { 0 };
    bool stopped = true;
    bool blind = false;
    std::atomic<bool> additive { false };
    std::atomic<bool> crossfade { false };
    bool triggerFired = false;
    bool currentCuePlayed = false; // the cue at currentCue started since the position was set
    bool cutFadesOnGo = false; // the fades stand where a step or a wait left them, until a go
    // A cue of no time shown paused holds its look a moment; the frame the list goes on spends it.
    bool shownForAMoment = false, momentSpentOnStart = false;
    // An override that stood still (paused, waiting) and goes on: what lies below may have moved
    // while its stage held, and the next merge takes its fades there from where they stand.
    bool goesOnFromStill = false;
    bool inTick = false;
    int masterBeforeRelease = -1; // an override's master while its release fades it out
    int releaseHeldMs = 0; // the fade-out an override's release gave the levels it holds
    // The channels (coarse, fine or -1) of the fades an override's release stopped on their way
    // out, until it stops or plays again.
    std::vector<std::pair<int, int>> heldByRelease;
    // The channels of every fade the release stopped with time left, one holding nothing over
    // its start too: made plain, such a fade holds a level of its own that goes on out.
    DrivenChannelSet stoppedByRelease;
    // The whole fade-out of what the release stopped on each channel, until it stops or is let go again.
    std::vector<std::pair<int, int>> releaseCutFadeOutMs;
    // Made plain, the channels its release takes back to what lay below (overrideFadeStart), until
    // the next frame takes what lies below then.
    DrivenChannelSet takenBackBelow;
    // The channels (coarse, fine or -1) of lit levels the release held whose cue gave them no
    // fade-out time, until it stops or plays again.
    std::vector<std::pair<int, int>> heldWithNoTimeByRelease;
    // Channels whose level such a release held the list played again with: its own until a cue of
    // the list takes the channel (or it stops); with no cue left that sets it, it goes.
    DrivenChannelSet heldTillACueTakes;
    bool stopMutedMaster = false; // an override's stop set its master to 0 for its last frame
    bool stopGoingOut = false; // stopped: its defaults go out in the next merge, then it leaves
    bool effectOffsetClear = true; // no oscillator wrote effectOffset since its last clearing
    bool subscribedToEvents = false;
    float effectSpeed = 1.0f;
    float effectPhase = 0.0f;
    // Each paired channel's partner in its pair (pairedCoarse, pairedFine).
    std::array<int16_t, 4096> pairPartner {};

    JUCE_DECLARE_NON_COPYABLE (DmxEngineLayer)
};
