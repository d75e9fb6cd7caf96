#include "engine/DmxEngineLayer.h"

#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"
#include "events/HalvixEvent.h"
#include "events/HalvixEventSubscriptions.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
using Lock = ScopedRankedLock;

bool isUsedChannel (int64_t channel)
{
    return channel >= 0 && channel < usedChannelCount();
}

int64_t absoluteChannel (int universe, int channel)
{
    return (int64_t) (universe & 0xFFFFFF) * 512 + channel;
}

const CueTiming& timingFor (const std::vector<CueTiming>& timings, AttributeCategory category)
{
    static const CueTiming none;
    const int index = storedNumber (category);
    if (index >= 0 && (size_t) index < timings.size())
        return timings[(size_t) index];
    return timings.empty() ? none : timings.front();
}
} // namespace

//==============================================================================
DmxEngineLayer::DmxEngineLayer (DmxEngine* owner)
    : engine (owner)
{
    setState (layerIdle);
    master = 65535;
    clear();
    // The handler exists before any show opens and its observer list belongs to
    // the message thread: a layer made elsewhere (the export worker) or before
    // the handler catches no triggers.
    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* subscriptions = HalvixEventSubscriptions::getCurrent())
        {
            subscriptions->addObserver (this);
            subscribedToEvents = true;
        }
}

DmxEngineLayer::~DmxEngineLayer()
{
    const Lock sl (getEngineLayerLock());
    oscillators.clear();
    notify (this, layerDeleted, 0, 0);
    masterFade.reset();
    if (subscribedToEvents)
        if (auto* subscriptions = HalvixEventSubscriptions::getCurrent())
            subscriptions->removeObserver (this);
}

//==============================================================================
void DmxEngineLayer::changed()
{
    DmxEngine::noteContentChanged();
}

void DmxEngineLayer::setAdditive (bool shouldAdd)
{
    if (additive.exchange (shouldAdd) != shouldAdd)
        changed();
}

void DmxEngineLayer::setCrossfade (bool shouldCrossfade)
{
    const Lock sl (getEngineLayerLock());
    if (crossfade.exchange (shouldCrossfade) == shouldCrossfade)
        return;
    changed();
    rebaseFades();
}

// Fades the layer has (a release running out, a list at rest) start from where the other mode
// starts them. Each channel goes on from the level it shows towards where its newest fade goes:
// what the older fades add to that level goes out with the newest fade's fade-in (or fade-out),
// or over the time they had left, so the stage moves one way.
void DmxEngineLayer::rebaseFades()
{
    // What a release holds is re-based here with the rest.
    const auto releaseHeld = std::exchange (heldByRelease, {});
    heldWithNoTimeByRelease.clear();
    // Their starts change meaning: a fade stopped part-way in holds its level as it shows.
    for (auto& fade : fades)
        fade.stoppedTowards = -1;
    const auto releaseStopped = std::exchange (stoppedByRelease, {});
    takenBackBelow.clear();
    std::vector<int> channels;
    DrivenChannelSet seen;
    for (const auto& fade : fades)
        if (isUsedChannel (fade.channel) && ! seen.contains (fade.channel))
        {
            seen.add (fade.channel);
            channels.push_back (fade.channel);
        }

    // A plain list let go and raised again as an override holds what its release takes out as the
    // stage showed it. At master 0 (its fader down) that intensity showed nothing, and shows nothing
    // as the override's, whatever master it now plays at. A level the stage did not show at all
    // (below a higher intensity, a position another layer set since) is no level of the override's:
    // it follows what lies below, where the stage stands, and a cue that takes it fades it from
    // there. A level a cue holds without fade-out is the list's own, and stays as it was.
    DrivenChannelSet notShown;
    if (crossfade.load() && engine != nullptr && state == layerFadingOut && ! additive.load() && ! isBlind())
    {
        const int64_t shownMaster = stopped ? 0 : master;
        DrivenChannelSet ownHeld = heldWithoutFade;
        for (const auto& fade : fades)
            if (fade.noFadeOut)
                ownHeld.add (fade.channel);
        const auto goesOut = [&] (int c) {
            return isUsedChannel (c) && ! ownHeld.contains (c) && oscillators.find (c) == nullptr;
        };
        if (shownMaster == 0)
            for (auto& fade : fades)
                if (goesOut (fade.channel) && isHtpChannel (fade.channel))
                    fade.targetLevel = fade.startLevel;
        for (const int c : channels)
        {
            if (! goesOut (c))
                continue;
            const int own = baseLevel[(size_t) c];
            const int stage = engine->getHeldLayerLevel (c);
            // Held levels an earlier rebase put back to the defaults since the last merge tell
            // nothing of what the stage shows.
            if (heldLevelsReset.contains (c) || (isHtpChannel (c) ? shownMaster * own / 65535 >= stage : own == stage))
                continue;
            notShown.add (c);
            fades.forEachOfChannel (c, [&] (ChannelFade& fade) {
                if (fade.fineChannel >= 0 && fade.fineChannel < maxOutputChannels)
                    notShown.add (fade.fineChannel);
            });
        }
        notShown.forEach ([&] (int c) {
            lettingGo.remove (c);
            fadeStartTaken.remove (c);
            fadeStartPending.remove (c);
            heldAtFadeStart.remove (c);
            followingBelow.add (c);
        });
    }

    // What the stage holds of a playing list's channels is its own level, which goes back to the
    // defaults as a plain list lets go (a level without fade-out when it stops): an override made
    // of it fades from there and back there. A look keeps what it left, and has no fades.
    if (crossfade.load() && engine != nullptr && state != layerIdle)
    {
        engine->restoreDefaultLevels (drivenChannels);
        // Starts an earlier life as an override took are long gone: taken afresh from there.
        drivenChannels.forEach ([&] (int c) {
            fadeStartTaken.remove (c);
            mergedBelow.remove (c);
            heldLevelsReset.add (c);
        });
        // A level it holds without a fade is its own too: its start is what lies below, so a
        // later cue takes it from the level shown, not from a start taken from that level.
        heldWithoutFade.forEach ([&] (int c) { fadeStart (c); });
    }

    // A channel whose fades the plain list ran back to its default, with no fade, effect or
    // level without fade-out left on it, is one its cues no longer drive: the override lets
    // it go, so it follows what lies below.
    if (crossfade.load() && state != layerIdle)
    {
        DrivenChannelSet ownLevel = heldWithoutFade;
        for (const auto& fade : fades)
        {
            ownLevel.add (fade.channel);
            ownLevel.add (fade.fineChannel);
        }
        oscillators.forEach ([&] (int channel, const EffectOscillator& osc) {
            ownLevel.add (channel);
            ownLevel.add (osc.getFineChannel());
        });
        drivenChannels.forEach ([&] (int c) {
            if (! ownLevel.contains (c))
                followingBelow.add (c);
        });
        // One an effect alone drives moves about what lies below, as one the effect takes up
        // does: about the plain list's level, it would drop to what lies below as the list ends.
        DrivenChannelSet ownFadeOrLevel = heldWithoutFade;
        for (const auto& fade : fades)
            ownFadeOrLevel.add (fade.channel);
        oscillators.forEach ([&] (int channel, const EffectOscillator&) {
            if (! isUsedChannel (channel) || ownFadeOrLevel.contains (channel) || heldAtFadeStart.contains (channel))
                return;
            lettingGo.add (channel);
            baseLevel[(size_t) channel] = (uint8_t) fadeStart (channel);
            heldAtFadeStart.add (channel);
        });
    }

    // An override's release made plain: what it holds goes on out from where it shows, over the
    // release's time left, back to what lay below as the release would take it.
    const bool releasing = ! crossfade.load() && state == layerFadingOut && masterFade != nullptr && masterFade->toLevel == 0;
    const int64_t releaseLeftMs = releasing ? masterFade->delayMs + masterFade->durationMs - masterFade->clockMs : 0;
    // In the frame the release starts its master has mixed nothing yet: a level its cue gives no
    // fade-out is the list's own, and holds until the list stops, as a plain list's does. One the
    // release stopped on its way out goes on out, though it held nothing over its start.
    const auto goesOnWithRelease = [&] (int c) {
        return master < 65535 || releaseStopped.contains (c)
            || std::any_of (releaseHeld.begin(), releaseHeld.end(), [c] (const auto& held) { return held.first == c || held.second == c; });
    };

    std::vector<const ChannelFade*> older;
    std::vector<ChannelFade> goingOut;
    for (const int c : channels)
    {
        std::vector<ChannelFade*> ofChannel; // newest first
        fades.forEachOfChannel (c, [&] (ChannelFade& fade) { ofChannel.push_back (&fade); });
        if (notShown.contains (c))
        {
            older.insert (older.end(), ofChannel.begin(), ofChannel.end());
            continue;
        }
        auto& newest = *ofChannel.front();

        int shown = shownSum (ofChannel);

        const bool hasFine = newest.fineChannel >= 0 && newest.fineChannel < maxOutputChannels;
        int start = fadeStart (c) * 256 + (hasFine ? fadeStart (newest.fineChannel) : 0);

        // An override mixes its level over what lies below (where its fades start) at its master,
        // which a release is taking down; as a plain layer it shows the level itself. One the merge
        // leaves out (stopped at master 0) showed nothing of its own, and its start may be long gone:
        // it goes on from where the fades now start, as if it had shown nothing, not from its own level.
        if (! crossfade.load() && master < 65535)
        {
            const int own = shown;
            shown = stopped ? start
                            : (int) (((int64_t) shown * master + (int64_t) newest.startLevel * (65535 - master)) / 65535);
            // An intensity a release made plain takes out shows what lies below through the plain
            // layer, the highest showing: it keeps its own level where the mix is higher, as one
            // the release holds does, so a list below let go meanwhile leaves it dark.
            if (releasing && isHtpChannel (c))
                shown = std::min (shown, own);
        }

        // Held by the release (every fade of it stopped where it stood): kept, it would stay until
        // the list stops and drop then.
        if (releasing && goesOnWithRelease (c)
            && std::all_of (ofChannel.begin(), ofChannel.end(), [] (const ChannelFade* f) { return f->noFadeOut; }))
        {
            // Before its master mixed anything, a level its cue gives no fade-out stays the list's
            // own beside fades the release stopped on their way out: only what those add goes on out.
            std::vector<ChannelFade*> own;
            if (master == 65535 && ! stopped)
                for (auto* f : ofChannel)
                    if (f->ownWhenReleased)
                        own.push_back (f);
            if (! own.empty() && own.size() < ofChannel.size())
            {
                for (auto* f : ofChannel)
                    if (f->ownWhenReleased)
                        f->startLevel = start;
                    else
                        older.push_back (f);
                // Stopped fades that took the level down (from a higher level that lay below) leave
                // less than the own level, more than a fade from the start can take away: the own
                // level comes down to the level shown, so the channel stays there and does not rise.
                int rest = shown - shownSum (own) + start;
                for (auto* f : own)
                {
                    if (rest >= 0)
                        break;
                    const int lowered = std::min (-rest, f->targetLevel);
                    f->targetLevel -= lowered;
                    rest += lowered;
                }
                rest = std::clamp (rest, 0, 65535);
                if (rest != start)
                    goingOut.emplace_back (c, hasFine ? newest.fineChannel : -1, start, rest, 0, 0, (int) releaseLeftMs, 0, false);
                continue;
            }
            older.insert (older.end(), ofChannel.begin(), ofChannel.end());
            // A position goes back to what lay below, as one held without a fade does, and is let
            // go there: not to the plain default, which the stage would show only to jump back
            // below as the list stops.
            // What lies below may move on its way there (takeBelowOnceOnWayBack).
            if (engine != nullptr && engine->getCategory (c) == AttributeCategory::position && fadeStartTaken.contains (c))
            {
                const bool fineTaken = hasFine && fadeStartTaken.contains (newest.fineChannel);
                start = overrideFadeStart[(size_t) c] * 256
                        + (hasFine ? (fineTaken ? overrideFadeStart[(size_t) newest.fineChannel] : fadeStart (newest.fineChannel)) : 0);
                takenBackBelow.add (c);
                if (fineTaken)
                    takenBackBelow.add (newest.fineChannel);
            }
            // From the level the stage shows, as the last frame mixed it over what lay below then:
            // a paused override keeps the start it took, though what lay below may have gone since.
            // Where the last frame mixed it, its own mix: an override over it may cover it on stage.
            // An override no merge has mixed yet (made of a plain list since the last frame, whose
            // held levels went back to the defaults then) shows its mix at its master, as above.
            const auto mixed = [&] (const DrivenChannelSet& set) {
                return set.contains (c) && (! hasFine || set.contains (newest.fineChannel));
            };
            if (engine != nullptr && ! stopped && ! isBlind() && mixed (mergedBelow))
                shown = mixed (mixedInLastMerge)
                            ? mixedInMerge[(size_t) c] * 256 + (hasFine ? mixedInMerge[(size_t) newest.fineChannel] : 0)
                            : engine->getShownLayerLevel (c) * 256 + (hasFine ? engine->getShownLayerLevel (newest.fineChannel) : 0);
            // An intensity shows what lies below through a plain layer, the highest showing: as one
            // held without a fade, it keeps its own level where the stage's mix is higher and goes
            // out to dark, not to what lay below when the release was made plain.
            if (isHtpChannel (c))
                shown = std::min (shown, shownSum (ofChannel));
            // A release of no time has nothing left to take out: the stage shows what lies below.
            if (releaseLeftMs <= 0)
                shown = start;
            if (shown != start)
                goingOut.emplace_back (c, hasFine ? newest.fineChannel : -1, start, shown, 0, 0, (int) releaseLeftMs, 0, false);
            else
            {
                // Nothing left to take back: no fade writes it again, so it shows what lies below itself.
                baseLevel[(size_t) c] = (uint8_t) (start >> 8);
                if (hasFine)
                    baseLevel[(size_t) newest.fineChannel] = (uint8_t) (start & 0xFF);
            }
            lettingGo.add (c);
            if (hasFine)
                lettingGo.add (newest.fineChannel);
            continue;
        }
        const int64_t at = newest.shownClock();
        const int64_t t = at / 1000;
        const int64_t b = (int64_t) newest.fadeInMs + newest.holdMs;
        int newestLevel = 0;
        int64_t goingOutMs = 0, goingOutClock = 0, leadUs = 0;
        bool restHolds = false;
        const bool ranBack = ! newest.noFadeOut && t >= b + newest.fadeOutMs;
        // The longest time the older fades of the channel had left to go out.
        const auto olderLeftMs = [&] {
            int64_t left = 0;
            for (size_t i = 1; i < ofChannel.size(); ++i)
            {
                const auto* o = ofChannel[i];
                if (! o->noFadeOut)
                    left = std::max<int64_t> (left, (int64_t) o->fadeInMs + o->holdMs + o->fadeOutMs - o->shownClock() / 1000);
            }
            return left;
        };
        if (t < newest.fadeInMs)
        {
            // Comes in from the new start over what is left of its fade-in.
            leadUs = newest.clockUs - at;
            goingOutMs = newest.fadeInMs - t;
            goingOutClock = at - t * 1000;
            newest.fadeInMs = (int32_t) goingOutMs;
            newest.clockUs = goingOutClock;
            newestLevel = start;
        }
        else if (t <= b || newest.noFadeOut || ranBack)
        {
            // Holds its level for the rest of its hold, or shows its start once it has run back
            // there (with no fade-out, at the end of its hold).
            newestLevel = ranBack ? start : newest.targetLevel;
            goingOutMs = olderLeftMs();
            // With nothing older going out, what the mix adds holds as long as the level does.
            restHolds = goingOutMs == 0 && ! ranBack;
        }
        else
        {
            // Goes out from the level it shows over what is left of its fade-out.
            newestLevel = newest.shownValue();
            goingOutMs = std::max<int64_t> (0, b + newest.fadeOutMs - t);
            newest.targetLevel = newestLevel;
            newest.fadeOutMs = (int32_t) goingOutMs;
            newest.clockUs = b * 1000;
            // What the older fades add goes out over the time they had left, not over the
            // newest's alone, which may be all but over.
            goingOutMs = std::max (goingOutMs, olderLeftMs());
        }
        newest.startLevel = start;
        newest.shownClockUs = -1;
        newest.lastAdvanceUs = -1;
        // The frame that showed the level has moved the clock on already: the fades keep that
        // step, so they end with the cue's time and a wait that comes then finds them at their end.
        const auto keepLead = [leadUs] (ChannelFade& fade) {
            if (leadUs <= 0)
                return;
            fade.shownClockUs = fade.clockUs;
            fade.clockUs += leadUs;
            fade.lastAdvanceUs = leadUs;
        };
        keepLead (newest);

        for (size_t i = 1; i < ofChannel.size(); ++i)
            older.push_back (ofChannel[i]);
        const int rest = std::clamp (shown - newestLevel + start, 0, 65535);
        if (rest != start && restHolds)
        {
            // On the newest's own clock, which may run ahead of the level shown (a frame, or more
            // in a layer the merge left out): a frame behind it, the rest would lag its fade-out
            // and the sum would dip past where both go.
            goingOut.emplace_back (c, newest.fineChannel, start, rest, 0, (int) b,
                                   newest.noFadeOut ? 0 : newest.fadeOutMs, newest.clockUs, newest.paused);
            goingOut.back().noFadeOut = newest.noFadeOut;
            goingOut.back().lastAdvanceUs = -1;
        }
        else if (rest != start)
        {
            goingOut.emplace_back (c, newest.fineChannel, start, rest, 0, 0, (int) goingOutMs, goingOutClock, newest.paused);
            goingOut.back().lastAdvanceUs = -1;
            keepLead (goingOut.back());
        }
    }

    // A level an override holds without a fade (its release holds them) shows mixed too. While the
    // release runs, it goes on out from there over the release's time left, back to what lay below
    // as the release would take it, and the channel is let go then.
    if (! crossfade.load() && (master < 65535 || releasing))
    {
        drivenChannels.forEach ([&] (int c) {
            if (seen.contains (c) || ! fadeStartTaken.contains (c))
                return;
            const int own = baseLevel[(size_t) c];
            baseLevel[(size_t) c] = (uint8_t) (((int64_t) own * master
                                                + (int64_t) overrideFadeStart[(size_t) c] * (65535 - master)) / 65535);
            // An intensity the release takes out shows what lies below through a plain layer, the
            // highest showing: it keeps its own level where that is lower, and goes out to dark,
            // not to what lay below when the release was made plain, which may go meanwhile.
            const bool throughBelow = releasing && isHtpChannel (c);
            if (throughBelow)
                baseLevel[(size_t) c] = (uint8_t) std::min<int> (own, baseLevel[(size_t) c]);
            if (! releasing || ! heldWithoutFade.contains (c) || ! goesOnWithRelease (c))
                return;
            const int below = throughBelow ? fadeStart (c) : overrideFadeStart[(size_t) c];
            if (! throughBelow)
                takenBackBelow.add (c);
            if (releaseLeftMs <= 0)
                baseLevel[(size_t) c] = (uint8_t) below;
            else if (baseLevel[(size_t) c] != below)
                goingOut.emplace_back (c, -1, below * 256, baseLevel[(size_t) c] * 256, 0, 0, (int) releaseLeftMs, 0, false);
            lettingGo.add (c);
        });
    }
    // Mixed as they show, the levels carry the release on from here: the master that took
    // them down would scale a plain layer's intensity a second time. The master it played at
    // comes back when it plays again.
    if (releasing)
    {
        masterFade.reset();
        master = 65535;
    }

    if (! older.empty())
        fades.visitAndDrop ([&] (const ChannelFade& fade) {
            return std::find (older.begin(), older.end(), &fade) == older.end();
        });
    for (const auto& fade : goingOut)
        fades.add (fade);
}

// What lies below may have moved far from where the release would have taken it (a list below let
// go or stopped before a frame showed it): the little time the release had left takes the stage
// there no faster than the fade-out it cut would take the whole range.
void DmxEngineLayer::goBackToMovedBelow (const DrivenChannelSet& moved, const DrivenChannelSet& taken)
{
    const auto startOf = [&] (int c) { return (int) (moved.contains (c) ? newFadeStart : overrideFadeStart)[(size_t) c]; };
    DrivenChannelSet coarse;
    moved.forEach ([&] (int c) {
        const int paired = coarseOfPair (c);
        coarse.add (paired >= 0 && taken.contains (paired) ? paired : c);
    });
    std::vector<ChannelFade*> ofChannel; // newest first
    coarse.forEach ([&] (int c) {
        ofChannel.clear();
        fades.forEachOfChannel (c, [&] (ChannelFade& fade) { ofChannel.push_back (&fade); });
        const int fine = fineOfPair (c);
        const bool hasFine = fine >= 0 && taken.contains (fine);
        if (ofChannel.empty())
        {
            // Nothing left to take back: it shows what lies below itself.
            baseLevel[(size_t) c] = (uint8_t) startOf (c);
            if (hasFine)
                baseLevel[(size_t) fine] = (uint8_t) startOf (fine);
            changed();
            return;
        }
        // Only its own way out, as the release made plain left it; a cue that took it since has its own.
        auto& fade = *ofChannel.front();
        const int64_t t = fade.shownClock() / 1000, b = (int64_t) fade.fadeInMs + fade.holdMs;
        if (ofChannel.size() > 1 || fade.noFadeOut || t < b)
            return;
        const bool fadeHasFine = fade.fineChannel >= 0 && fade.fineChannel < maxOutputChannels;
        const int start = startOf (c) * 256 + (fadeHasFine ? (hasFine ? startOf (fine) : fade.startLevel & 0xFF) : 0);
        const int shown = fade.shownValue();
        const int64_t leftMs = std::max<int64_t> ({ 0, b + fade.fadeOutMs - t,
                                                    (int64_t) fadeOutCutByRelease (c) * std::abs (shown - start) / 65535 });
        // In step with the frame the tick just made.
        const int64_t step = fade.clockUs - fade.shownClock();
        ChannelFade one (c, fade.fineChannel, start, shown, 0, 0, (int) leftMs, 0, false);
        one.shownClockUs = 0;
        one.clockUs = step;
        one.lastAdvanceUs = step;
        fade = one;
        writtenThisTick.remove (c);
        writeFadeLevel (fade, fade.standingValue());
        changed();
    });
    moved.forEach ([&] (int c) { overrideFadeStart[(size_t) c] = newFadeStart[(size_t) c]; });
}

int DmxEngineLayer::fadeOutCutByRelease (int channel) const
{
    int ms = 0;
    for (const auto& [c, outMs] : releaseCutFadeOutMs)
        if (c == channel)
            ms = std::max (ms, outMs);
    return ms;
}

// The level a channel's fades (newest first) show, summed as the tick sums them (oldest first).
int DmxEngineLayer::shownSum (const std::vector<ChannelFade*>& ofChannel, bool standing)
{
    int shown = 0;
    for (auto it = ofChannel.rbegin(); it != ofChannel.rend(); ++it)
    {
        const int v = standing ? (*it)->standingValue() : (*it)->shownValue();
        shown = it == ofChannel.rbegin() ? v : std::clamp (shown + v - (*it)->startLevel, 0, 65535);
    }
    return shown;
}

bool DmxEngineLayer::isHtpChannel (int channel) const
{
    return engine != nullptr && engine->isHtpChannel (channel);
}

bool DmxEngineLayer::hasChannel (int channel) const
{
    const Lock sl (getEngineLayerLock());
    return drivenChannels.contains (channel);
}

uint8_t DmxEngineLayer::getStaticValue (int channel) const
{
    if (channel < 0 || channel >= maxOutputChannels)
        return 0;
    const Lock sl (getEngineLayerLock());
    const int64_t f = (crossfade.load() || isHtpChannel (channel)) ? master : 65535;
    return (uint8_t) std::min<int64_t> (255, f * baseLevel[(size_t) channel] / 65535);
}

uint8_t DmxEngineLayer::getValue (int channel) const
{
    if (channel < 0 || channel >= maxOutputChannels)
        return 0;
    const Lock sl (getEngineLayerLock());
    return (uint8_t) mergeValue (channel, isHtpChannel (channel));
}

void DmxEngineLayer::setChannelValue (int channel, int value)
{
    if (! isUsedChannel (channel))
        return;
    const Lock sl (getEngineLayerLock());
    baseLevel[(size_t) channel] = (uint8_t) (value & 0xFF);
    drivenChannels.add (channel);
    heldWithoutFade.remove (channel);
    changed();
}

void DmxEngineLayer::markChannelUsed (int channel)
{
    if (! isUsedChannel (channel))
        return;
    const Lock sl (getEngineLayerLock());
    drivenChannels.add (channel);
    changed();
}

void DmxEngineLayer::setValueAt (int universe, int channel, int value)
{
    const auto c = absoluteChannel (universe, channel);
    if (isUsedChannel (c))
        setChannelValue ((int) c, value);
}

uint8_t DmxEngineLayer::getStaticValueAt (int universe, int channel) const
{
    const auto c = absoluteChannel (universe, channel);
    return c < maxOutputChannels ? getStaticValue ((int) c) : 0;
}

uint8_t DmxEngineLayer::getValueAt (int universe, int channel) const
{
    const auto c = absoluteChannel (universe, channel);
    return c < maxOutputChannels ? getValue ((int) c) : 0;
}

bool DmxEngineLayer::hasChannelAt (int universe, int channel) const
{
    const auto c = absoluteChannel (universe, channel);
    return c < maxOutputChannels && hasChannel ((int) c);
}

void DmxEngineLayer::clear()
{
    const Lock sl (getEngineLayerLock());
    std::fill_n (baseLevel.begin(), usedChannelCount(), 0);
    drivenChannels.clear();
    heldWithoutFade.clear();
    oscillators.clear();
    pairedCoarse.clear();
    pairedFine.clear();
    changed();
}

void DmxEngineLayer::captureContent (LookContent& out) const
{
    const Lock sl (getEngineLayerLock());
    drivenChannels.forEach ([&] (int c) {
        out.levels.push_back ({ (uint16_t) c, baseLevel[(size_t) c] });
    });
    oscillators.forEach ([&] (int channel, const EffectOscillator& osc) {
        out.oscillators.push_back ({ channel, osc.getFineChannel(), osc.getWaveform(), osc.getPeriod(),
                                     osc.getPhase(), (uint16_t) osc.getAmplitude(),
                                     (uint16_t) osc.getPulseWidth() });
    });
}

CuelistData DmxEngineLayer::getCuelistData() const
{
    const Lock sl (getEngineLayerLock());
    return cuelist;
}

std::vector<int64_t> DmxEngineLayer::getCueStarts() const
{
    const Lock sl (getEngineLayerLock());
    return cueStarts;
}

//==============================================================================
void DmxEngineLayer::setStopped (bool shouldStop)
{
    const Lock sl (getEngineLayerLock());
    if (stopped != shouldStop)
        changed();
    stopped = shouldStop;
}

bool DmxEngineLayer::isStopped() const
{
    const Lock sl (getEngineLayerLock());
    return stopped;
}

void DmxEngineLayer::setBlind (bool shouldBeBlind)
{
    const Lock sl (getEngineLayerLock());
    if (blind != shouldBeBlind)
        changed();
    blind = shouldBeBlind;
    // Its own channels go back to their defaults, so nothing of it stays on stage, nor below an
    // override that plays over them; a level another layer left stays as it stands.
    if (shouldBeBlind && engine != nullptr)
        engine->restoreDefaultLevels (drivenChannels);
}

bool DmxEngineLayer::isBlind() const
{
    const Lock sl (getEngineLayerLock());
    return blind;
}

int DmxEngineLayer::getMaster() const
{
    const Lock sl (getEngineLayerLock());
    return master;
}

void DmxEngineLayer::setMaster (int level)
{
    const Lock sl (getEngineLayerLock());
    if (master != level || masterFade != nullptr)
        changed();
    // A master fade still running (an override's release) would carry the master away again.
    masterFade.reset();
    masterBeforeRelease = -1;
    master = level;
}

void DmxEngineLayer::setReleasedMaster (int level)
{
    const Lock sl (getEngineLayerLock());
    if (masterBeforeRelease >= 0)
        masterBeforeRelease = level;
}

bool DmxEngineLayer::hasMasterFade() const
{
    const Lock sl (getEngineLayerLock());
    return masterFade != nullptr;
}

bool DmxEngineLayer::isMasterGoingToZero() const
{
    const Lock sl (getEngineLayerLock());
    return masterFade != nullptr ? masterFade->toLevel == 0 : master == 0;
}

void DmxEngineLayer::fadeMasterTo (int target, unsigned durationMs)
{
    const Lock sl (getEngineLayerLock());
    masterBeforeRelease = -1;
    if (masterFade != nullptr)
    {
        master = masterFade->value();
        masterFade.reset();
        changed();
    }
    if (target == master)
        return;
    masterFade = std::make_unique<LayerMasterFade>();
    masterFade->fromLevel = master;
    masterFade->toLevel = target;
    masterFade->durationMs = durationMs;
}

//==============================================================================
int64_t DmxEngineLayer::cueDuration (const CueData& cue) const
{
    int64_t longest = 0;
    for (const auto& t : cue.timings)
        longest = std::max (longest, ((int64_t) t.fadeInMs + t.holdMs) * 1000);
    return longest;
}

void DmxEngineLayer::rebuildCueStarts()
{
    cueStarts.clear();
    int64_t start = 0;
    for (const auto& cue : cuelist.cues)
    {
        cueStarts.push_back (start);
        start += cueDuration (cue);
    }
    totalLength.store (start);
}

bool DmxEngineLayer::cueHasTriggers (int cueIndex) const
{
    return cueIndex >= 0 && (size_t) cueIndex < cuelist.cues.size()
        && ! cuelist.cues[(size_t) cueIndex].triggers.empty();
}

void DmxEngineLayer::loadCuelist (const CuelistData& data)
{
    // Copied before the lock and the old list freed after it: a long list holds no frame up.
    CuelistData incoming = data;
    loadCuelist (std::move (incoming));
}

void DmxEngineLayer::loadCuelist (CuelistData&& incoming)
{
    const Lock sl (getEngineLayerLock());
    std::swap (cuelist, incoming);
    cueChannelsStale = true;
    cueClock = 0;
    remaining = 0;
    currentCue = 0;
    nextCueIndex = 0;
    currentCuePlayed = false;
    rebuildCueStarts();
    // Nothing to play: what the old list shows goes as a release lets it go.
    if (cuelist.cues.empty())
    {
        if (state != layerIdle && state != layerFadingOut && state != layerFadingOutLastCue)
            release();
        return;
    }
    // The new list starts from its first cue: what the old one shows goes out from where it
    // stands as that cue comes in, never on top of it.
    switch (state)
    {
        case layerRunning:
        case layerWaitingForTrigger:
        case layerFadingOutLastCue:
            finishAllFades();
            break;
        case layerPaused:
            cutFadesOnGo = true;
            break;
        case layerIdle:
        case layerFadingOut:
        default:
            break;
    }
}

void DmxEngineLayer::updateCuelist (const CuelistData& data)
{
    CuelistData incoming = data; // as in loadCuelist
    const Lock sl (getEngineLayerLock());
    const int currentId = cueIdAt (currentCue);
    const int nextId = cueIdAt (nextCueIndex);
    const int oldCurrent = currentCue;
    const bool currentListed = currentCue >= 0 && (size_t) currentCue < cueStarts.size();
    const int64_t oldStart = currentListed ? cueStarts[(size_t) currentCue] : 0;
    std::swap (cuelist, incoming);
    cueChannelsStale = true;
    rebuildCueStarts();
    const int count = (int) cuelist.cues.size();
    // An idle layer shows nothing: its next start plays the new cues from the first.
    if (state == layerIdle)
        return;
    // A list that lost all its cues lets go of what it shows as a release does; one that ends
    // already goes on ending.
    if (count == 0)
    {
        if (state != layerFadingOut && state != layerFadingOutLastCue)
            release();
        // Its cue that ends went with the rest: it keeps that cue's place, after every cue, so
        // cues added later are not taken for the one it plays.
        else if (state == layerFadingOutLastCue && currentCuePlayed)
        {
            currentCue = -1;
            noCueAfterRemoved = true;
            nextCueIndex = 0;
        }
        return;
    }
    // The list follows its cues by their ids, wherever the edit put them.
    const int current = placeOfCue (currentId, currentCue);
    const int next = placeOfCue (nextId, nextCueIndex);
    // An ending list goes on ending: its last cue's fades run out as they were. Its place stays
    // among the cues left, for a step or jump that plays on from there.
    // Its cue that ends removed, by this edit or one before (it may have been paused or gone on
    // since): it keeps that cue's place, before the first cue left that came after it (none:
    // after the last, so a step goes on from the first).
    const bool removedBefore = currentCuePlayed && currentCue < 0;
    if (removedBefore || (state == layerFadingOutLastCue && currentCuePlayed && current < 0))
    {
        const int oldCount = (int) incoming.cues.size();
        int place = -1;
        for (int i = removedBefore ? (noCueAfterRemoved ? oldCount : nextCueIndex) : currentCue + 1; i < oldCount && place < 0; ++i)
            place = placeOfCue (incoming.cues[(size_t) i].cueId, i);
        currentCue = -1;
        noCueAfterRemoved = place < 0;
        nextCueIndex = std::max (0, place);
        return;
    }
    if (state == layerFadingOutLastCue)
    {
        currentCue = current >= 0 ? current : std::clamp (currentCue, 0, std::max (0, count - 1));
        // The cue after the one that ends, where the edit put them: a step plays on from there.
        if (current >= 0 && currentCuePlayed)
            nextCueIndex = current + 1 < count ? current + 1 : 0;
        else
            nextCueIndex = next >= 0 ? next : (nextCueIndex >= count ? 0 : nextCueIndex);
        return;
    }

    // A position whose cue has not started (a jump, a step, a release) lights nothing either: it
    // stays at the start of that cue, which plays with its new times when the list goes on. One
    // whose cue the edit took away stays at the cue now at its place.
    if (! currentCuePlayed)
    {
        // A paused list whose cue the edit took away stands at another cue: what its fades still
        // show goes out from where it stands at the go, as after a step.
        if (current < 0 && state == layerPaused)
            cutFadesOnGo = true;
        currentCue = current >= 0 ? current : std::clamp (currentCue, 0, std::max (0, count - 1));
        nextCueIndex = next >= 0 ? next : nextCueIndex;
        if (nextCueIndex >= count)
            currentCue = nextCueIndex = 0;
        if (count > 0)
            positionAt (nextCueIndex);
        else
            cueClock = remaining = 0;
        return;
    }

    // The cue that plays was taken out: it ends as a release of it does, and no other cue lights.
    if (current < 0)
    {
        release();
        return;
    }

    // The cue that has started goes on from where it is in it, with its new times; no other
    // cue lights. One whose new time has passed hands over to the next as the list moves on,
    // or, when the next waits for a trigger, is held until it comes.
    currentCue = current;
    nextCueIndex = current + 1 < count ? current + 1 : 0;
    const auto& cue = cuelist.cues[(size_t) current];
    // The cue as it played until this edit.
    const auto* before = oldCurrent >= 0 && (size_t) oldCurrent < incoming.cues.size() ? &incoming.cues[(size_t) oldCurrent] : nullptr;
    const auto start = cueStarts[(size_t) current];
    const auto duration = cueDuration (cue);
    const auto elapsed = std::max<int64_t> (0, cueClock - oldStart);
    // A cue that ends the list waits for no trigger of the cue after it.
    // One paused with its new time passed shows the cue as the wait it goes on into will, and
    // stays paused: left where its old fades stood, it would jump at the go.
    const bool waits = (state == layerWaitingForTrigger || ((state == layerRunning || state == layerPaused) && elapsed >= duration))
                    && ! triggerFired && cueHasTriggers (nextCueIndex) && ! endsList (false);
    // Any paused one whose new time has passed does the same: its old fades, stopped at their old
    // hold's end, would go out by their old times at the next frame.
    if (waits || (state == layerPaused && elapsed >= duration))
    {
        if (state == layerRunning)
        {
            setFadesPaused (true, false);
            setState (layerWaitingForTrigger);
        }
        cueClock = start + duration;
        remaining = 0;
        showCueAtOnce (cue, duration);
        if (before != nullptr)
            goOutOverNewTimes (cue, *before, duration);
        // Shown for a moment that has passed: when the trigger or a go comes, it goes out from
        // there as the next cue comes in, and never adds to it.
        cutFadesOnGo = true;
        return;
    }
    if (state == layerWaitingForTrigger)
    {
        // Its next cue waits for nothing any more: the list goes on.
        setFadesPaused (false, false);
        setState (layerRunning);
    }
    if (elapsed >= duration)
    {
        // Its fades stop where they stand, so the next cue takes them out from there
        // rather than after their old times.
        finishAllFades();
        cueClock = start + duration;
        remaining = 0;
        // A pause takes the clock back only to the frame shown, where that lay inside the cue.
        if (const int64_t frameStep = cueClockAfterFrame - shownCueClock; ! inTick && cueClockAfterFrame >= 0 && frameStep >= 0)
        {
            const int64_t shownElapsed = elapsed - frameStep;
            cueClockAfterFrame = shownCueClock + duration - std::clamp<int64_t> (shownElapsed, 0, duration);
        }
        return;
    }
    cueClock = start + elapsed;
    remaining = duration - elapsed;
    showCueAtOnce (cue, elapsed);
    if (before != nullptr)
        goOutOverNewTimes (cue, *before, elapsed);
    // Shown anew where it stands: a wait an earlier edit left it in no longer cuts it at the go.
    cutFadesOnGo = false;
    // No merge here: it would tick every layer an extra time; the engine thread's next frame shows the change.
}

// The cue's look at once as it stands elapsedUs into the cue, each category held for what is left
// of its time (a waiting or paused list holds it still); one whose time has run out is left to
// its fade, going or gone out. The cue's own fades are cut short, and what still fades of the
// cues before it goes on out. It comes in front of the other layers as a cue that starts does,
// unless comesToTop is false.
void DmxEngineLayer::showCueAtOnce (const CueData& cue, int64_t elapsedUs, bool comesToTop)
{
    finishAllFades();
    // Times are whole milliseconds; the part of one already past starts the fades' clocks, so
    // they end with the cue clock at any speed and never overlap the next cue.
    const int64_t elapsedMs = elapsedUs / 1000;
    const int64_t pastMs = elapsedUs - elapsedMs * 1000;
    auto timings = cue.timings;
    for (auto& t : timings)
    {
        const int64_t left = (int64_t) t.fadeInMs + t.holdMs - elapsedMs;
        t.fadeInMs = 0;
        // At least a moment, so a cue without fade-out shows its look until the list goes on.
        t.holdMs = (int32_t) std::max<int64_t> (1, left);
    }
    LookContent look { {}, cue.oscillators };
    for (const auto& level : cue.levels)
    {
        const auto& t = timingFor (cue.timings, engine != nullptr ? engine->getCategory (level.channel) : AttributeCategory::none);
        if (cue.timings.empty() || (int64_t) t.fadeInMs + t.holdMs >= elapsedMs)
            look.levels.push_back (level);
    }
    if (comesToTop)
        applyLook (look, false, timings, 0, pastMs);
    else
        applyLookInPlace (look, false, timings, 0, pastMs);
}

// The cue that plays takes its new fade-out too: a channel whose new fade-in and hold it has
// passed, and whose fade-out the edit changed, goes out from where it stands at the pace of its
// new fade-out (with none, it keeps its level), not by the fade-out its old times gave it. The
// share of the way it went out already is the share of the new fade-out it has spent: counting
// the old fade-out's milliseconds against the new one would cut a shorter one to nothing.
void DmxEngineLayer::goOutOverNewTimes (const CueData& cue, const CueData& before, int64_t elapsedUs)
{
    if (cue.timings.empty() || before.timings.empty())
        return;
    const int64_t elapsedMs = elapsedUs / 1000;
    for (const auto& level : cue.levels)
    {
        const auto category = engine != nullptr ? engine->getCategory (level.channel) : AttributeCategory::none;
        const auto& t = timingFor (cue.timings, category);
        // Shown at once for the rest of its time (showCueAtOnce), or going out as it was.
        if ((int64_t) t.fadeInMs + t.holdMs >= elapsedMs || t.fadeOutMs == timingFor (before.timings, category).fadeOutMs)
            continue;
        // Its own fade is the channel's newest: the cue took the channel over from the older ones.
        ChannelFade* own = nullptr;
        fades.forEachOfChannel (level.channel, [&] (ChannelFade& fade) {
            if (own == nullptr)
                own = &fade;
        });
        if (own == nullptr)
            continue;
        // By the level the stage shows (the clock may run a frame ahead of it); one the edit's cut
        // stopped where it stood is lit there.
        const int64_t holdEndMs = (int64_t) own->fadeInMs + own->holdMs;
        const bool held = own->noFadeOut || own->stoppedLit;
        const int64_t spentMs = held ? 0 : std::max<int64_t> (0, own->shownClock() / 1000 - holdEndMs);
        // A new fade-out of no time leaves it going as it goes.
        if ((! held && own->shownClock() / 1000 >= holdEndMs + own->fadeOutMs) || t.fadeOutMs == 0)
            continue;
        const int64_t oldOutMs = own->fadeOutMs;
        if (! own->stoppedLit)
            own->stopAt (holdEndMs * 1000);
        own->noFadeOut = t.fadeOutMs < 0;
        own->fadeOutMs = own->noFadeOut ? 0
                                        : (int32_t) (spentMs > 0 ? (int64_t) t.fadeOutMs * (oldOutMs - spentMs) / oldOutMs : t.fadeOutMs);
    }
}

int DmxEngineLayer::cueIdAt (int index) const
{
    return index >= 0 && (size_t) index < cuelist.cues.size() ? cuelist.cues[(size_t) index].cueId : 0;
}

bool DmxEngineLayer::anyCueSets (int channel) const
{
    // Taken once per change of the list: asked every frame while a level waits for a cue.
    if (cueChannelsStale)
    {
        cueChannels.clear();
        for (const auto& cue : cuelist.cues)
        {
            for (const auto& l : cue.levels)
                cueChannels.add (l.channel);
            for (const auto& o : cue.oscillators)
            {
                cueChannels.add (o.channel);
                cueChannels.add (o.fineChannel);
            }
        }
        cueChannelsStale = false;
    }
    return cueChannels.contains (channel);
}

int DmxEngineLayer::placeOfCue (int cueId, int oldIndex) const
{
    const int count = (int) cuelist.cues.size();
    // A cue without an id (0) is followed by its place.
    if (cueId == 0)
        return oldIndex >= 0 && oldIndex < count ? oldIndex : -1;
    for (int i = 0; i < count; ++i)
        if (cuelist.cues[(size_t) i].cueId == cueId)
            return i;
    return -1;
}

// Each operation of the list's life below decides in one switch what it does in each state.
void DmxEngineLayer::go()
{
    const Lock sl (getEngineLayerLock());
    if (cuelist.cues.empty())
    {
        // Nothing to play: a list that still shows something lets go of it as a release does;
        // one that ends goes on ending.
        if (state == layerIdle)
            setState (layerIdle);
        else if (state != layerFadingOut && state != layerFadingOutLastCue)
            release();
        return;
    }
    takeBackReleasedMaster (true);
    // Go on a list that waits for a trigger starts the cue it waits for, as the trigger would.
    if (state == layerWaitingForTrigger)
        triggerFired = true;
    switch (state)
    {
        case layerIdle:
            // From the first cue.
            cueClock = 0;
            remaining = 0;
            currentCue = 0;
            nextCueIndex = 0;
            currentCuePlayed = false;
            cutFadesOnGo = false;
            break;
        case layerPaused:
        case layerWaitingForTrigger:
            // What a step or a wait left standing goes out from where it stands as the list goes on.
            if (std::exchange (cutFadesOnGo, false))
            {
                finishAllFades();
                goOnFromBelow();
            }
            setFadesPaused (false, false);
            goesOnFromStill = crossfade.load();
            momentSpentOnStart = std::exchange (shownForAMoment, false);
            break;
        case layerRunning:
        case layerFadingOutLastCue:
        case layerFadingOut:
            // Runs on; after a release from the first cue, as the release put the clock back.
            break;
        default:
            break;
    }
    setState (layerRunning);
}

// An override let go plays again at the level its master had before the release faded it out.
// What the release still holds goes on from where the stage shows it: at the master taken back
// it shows as the release's master mixed it, and the cue that starts takes it from there.
void DmxEngineLayer::takeBackReleasedMaster (bool liftStop)
{
    if (masterBeforeRelease < 0)
        return;
    masterFade.reset();
    const int before = std::exchange (masterBeforeRelease, -1);
    if (state == layerFadingOut && crossfade.load())
    {
        keepShownLevelsAtMaster (master, before);
        goOnOutOfRelease();
    }
    heldByRelease.clear();
    heldWithNoTimeByRelease.clear();
    stoppedByRelease.clear();
    master = before;
    if (liftStop)
        stopped = false;
    changed();
}

// The fades the release stopped on their way out go on out from where the stage shows them, over
// the time the release gave them (none: at once): no cue holds them any more, and kept for good
// they would drop at once when the list stops. Several of a channel go as one, from the level
// they sum to, so a start the next merge moves takes them all one way. A cue that takes the
// channel takes it over.
void DmxEngineLayer::goOnOutOfRelease()
{
    // A channel the release stopped holding nothing over its start goes on out as well: that start
    // may have gone while the list stood still, and the level kept there would stay for good. One
    // a cue lit without fade-out keeps that level, as such a level does until the list stops.
    auto walked = heldByRelease;
    DrivenChannelSet litOwn;
    for (const auto& fade : fades)
        if (fade.targetLevel != fade.startLevel)
            litOwn.add (fade.channel);
    for (const auto& fade : fades)
        if (stoppedByRelease.contains (fade.channel) && ! litOwn.contains (fade.channel))
            walked.emplace_back (fade.channel, fade.fineChannel);
    // A level its cue lit with no fade-out time, which the release held, stays until a cue of the
    // list takes the channel: with none left that sets it (an edit took it out), none ever will,
    // and it goes on out with the rest instead of being held for good.
    for (const auto& [c, fine] : heldWithNoTimeByRelease)
    {
        if (! anyCueSets (c))
            walked.emplace_back (c, fine);
        else
            heldTillACueTakes.add (c);
    }
    heldTillACueTakes.forEach ([&] (int c) {
        if (! anyCueSets (c))
            walked.emplace_back (c, fineOfPair (c));
    });
    goOnOut (walked, releaseHeldMs);
}

// The fades of the channels (coarse, fine or -1) go on out as one from where the stage shows them,
// over outMs (0: at once), each channel's fades all held where they stood; done with, a channel is
// no level held till a cue takes it.
void DmxEngineLayer::goOnOut (const std::vector<std::pair<int, int>>& walked, int outMs)
{
    std::vector<const ChannelFade*> held;
    std::vector<ChannelFade> goingOut;
    DrivenChannelSet done;
    std::vector<ChannelFade*> ofChannel; // newest first
    // A 16-bit pair's fades sit on its coarse channel: one of its halves, walked alone (held at
    // its fade start), goes on out with those fades as a pair, or the fine level would be left
    // behind without a fade as the coarse goes on out.
    DrivenChannelSet fineOfFades;
    std::array<int16_t, maxOutputChannels> coarseOfFine {};
    for (const auto& fade : fades)
        if (fade.fineChannel >= 0 && fade.fineChannel < maxOutputChannels)
        {
            fineOfFades.add (fade.fineChannel);
            coarseOfFine[(size_t) fade.fineChannel] = fade.channel;
        }
    for (auto [c, fine] : walked)
    {
        if (fineOfFades.contains (c))
        {
            fine = c;
            c = coarseOfFine[(size_t) c];
        }
        if (done.contains (c))
            continue;
        done.add (c);
        heldTillACueTakes.remove (c);
        ofChannel.clear();
        bool allHeld = true;
        // An older fade the release found run out (back at its start, a cue's Out 0) adds nothing:
        // it goes with the held ones instead of keeping them lit for good.
        fades.forEachOfChannel (c, [&] (ChannelFade& fade) {
            ofChannel.push_back (&fade);
            allHeld = allHeld && (fade.noFadeOut || fade.isFinished());
        });
        for (const auto* fade : ofChannel)
            if (fade->fineChannel >= 0)
                fine = fade->fineChannel;
        const bool hasFine = fine >= 0 && fine < maxOutputChannels;
        int start = 0, level = 0;
        if (! ofChannel.empty())
        {
            if (! allHeld)
                continue;
            start = ofChannel.front()->startLevel;
            level = shownSum (ofChannel);
            held.insert (held.end(), ofChannel.begin(), ofChannel.end());
        }
        else
        {
            // One the frames since the release dropped is held without a fade.
            if (! heldWithoutFade.contains (c) || ! drivenChannels.contains (c))
                continue;
            start = fadeStart (c) * 256 + (hasFine ? fadeStart (fine) : 0);
            level = heldFadeLevel (c, hasFine ? fine : -1);
        }
        heldWithoutFade.remove (c);
        heldWithoutFade.remove (fine);
        // A start kept while the list stood still moves to what lies below now: the fade takes
        // the level there, though it stands at that start yet.
        if (level != start || ! ofChannel.empty())
        {
            goingOut.emplace_back (c, hasFine ? fine : -1, start, level, 0, 0, outMs, 0, false);
            // The next merge moves that start also under a cue that comes in before it: kept
            // there, the cue would fade from a level below long gone (a release of no time shows
            // the start at once).
            if (fadeStartTaken.contains (c))
            {
                fadeStartPending.add (c);
                if (hasFine && fadeStartTaken.contains (fine))
                    fadeStartPending.add (fine);
                fadeStartsPending = true;
            }
        }
        // Already at its fade start and moved by an effect alone: held there as before the
        // release, it moves about what lies below as that changes, not about a level gone since.
        else if (ofChannel.empty() && oscillators.find (c) != nullptr)
            heldAtFadeStart.add (c);
        // Already at its fade start with nothing on it: the release has taken it back below, as a
        // fade run back there does, and it follows what lies below again. Kept, it would hold a
        // level below left since, and a cue that takes it would fade from elsewhere.
        else if (ofChannel.empty())
        {
            followingBelow.add (c);
            if (hasFine && drivenChannels.contains (fine) && oscillators.find (fine) == nullptr)
                followingBelow.add (fine);
        }
    }
    if (! held.empty())
        fades.visitAndDrop ([&] (const ChannelFade& fade) {
            return std::find (held.begin(), held.end(), &fade) == held.end();
        });
    for (const auto& fade : goingOut)
        fades.add (fade);
}

// The levels the layer holds over what lies below (its fades' start), scaled so that at
// newMaster they show as they showed at shownMaster.
void DmxEngineLayer::keepShownLevelsAtMaster (int shownMaster, int newMaster)
{
    if (newMaster <= 0 || shownMaster >= newMaster)
        return;
    // Mixed and rounded as the merge mixes a level over what lies below, so the stage stays.
    const auto scaled = [&] (int64_t level, int64_t start) {
        return (int) ((level * shownMaster + start * (newMaster - shownMaster)) / newMaster);
    };
    // What the stage showed was mixed over what lay below in the last merge, which a start kept
    // (paused, or under a fade still coming in) may no longer be. A merge since that sent no
    // frame (a layer below came and went meanwhile) showed nothing: the last frame's below counts.
    const auto belowAt = [&] (int c) {
        return (int) (mixedInLastMerge.contains (c) ? belowInFrame[(size_t) c] : belowInMerge[(size_t) c]);
    };
    const auto belowShown = [&] (int c, int fine, int start, bool wide) {
        const bool hasFine = fine >= 0 && fine < maxOutputChannels;
        if (shownMaster <= 0 || ! mergedBelow.contains (c) || (hasFine && ! mergedBelow.contains (fine)))
            return start;
        return wide ? belowAt (c) * 256 + (hasFine ? belowAt (fine) : 0) : belowAt (c);
    };
    // A channel's oldest fade carries its level whole and the newer ones add their moves to it,
    // so what lay below is mixed into the oldest alone; the newer ones scale their moves.
    DrivenChannelSet withFades;
    for (auto& fade : fades)
        if (fadeStartTaken.contains (fade.channel))
        {
            const bool oldest = ! withFades.contains (fade.channel);
            const int start = oldest ? belowShown (fade.channel, fade.fineChannel, fade.startLevel, true) : fade.startLevel;
            fade.targetLevel = scaled (fade.targetLevel, start);
            withFades.add (fade.channel);
            withFades.add (fade.fineChannel);
        }
    // A 16-bit pair the merge mixes as one is scaled as one, at its coarse channel.
    const auto heldPair = [&] (int c) {
        const int f = engine != nullptr ? engine->fineMixedWith (*this, c) : -1;
        return f >= 0 && ! withFades.contains (f) && fadeStartTaken.contains (f) ? f : -1;
    };
    drivenChannels.forEach ([&] (int c) {
        if (withFades.contains (c) || ! fadeStartTaken.contains (c))
            return;
        if (const int f = heldPair (c); f >= 0)
        {
            const int start = overrideFadeStart[(size_t) c] * 256 + overrideFadeStart[(size_t) f];
            const int level = scaled (baseLevel[(size_t) c] * 256 + baseLevel[(size_t) f], belowShown (c, f, start, true));
            baseLevel[(size_t) c] = (uint8_t) (level >> 8);
            baseLevel[(size_t) f] = (uint8_t) (level & 0xFF);
        }
        else if (const int paired = coarseOfPair (c); paired < 0 || withFades.contains (paired)
                 || ! fadeStartTaken.contains (paired) || heldPair (paired) != c)
            baseLevel[(size_t) c] = (uint8_t) scaled (baseLevel[(size_t) c], belowShown (c, -1, overrideFadeStart[(size_t) c], false));
    });
    // The level each channel's fades show, written again from the new targets.
    withFades.forEach ([&] (int c) { writtenThisTick.remove (c); });
    for (const auto& fade : fades)
        if (withFades.contains (fade.channel))
            writeFadeLevel (fade, fade.shownValue());
}

// The levels an override holds show mixed over what lies below at its master: played again at
// once at a higher master, they come down to what they showed, and its cues fade on from there.
void DmxEngineLayer::keepStageAsShownAt (int shownMaster)
{
    const Lock sl (getEngineLayerLock());
    if (! crossfade.load())
        return;
    keepShownLevelsAtMaster (std::max (0, shownMaster), master);
    changed();
}

void DmxEngineLayer::pause()
{
    const Lock sl (getEngineLayerLock());
    switch (state)
    {
        case layerFadingOut:
            // A list that is let go goes on fading out.
            return;
        case layerIdle:
        case layerRunning:
        case layerPaused:
        case layerWaitingForTrigger:
        case layerFadingOutLastCue:
        default:
        {
            // The stage stays at the frame it shows: the fades' clocks and the cue clock ran a
            // frame ahead of it, and go back that frame together, once, also where an edit has
            // moved the cue clock since. One an edit put within a frame of the list's start
            // leaves the fades where they are too, in step with it.
            const int64_t frameStep = cueClockAfterFrame - shownCueClock;
            // A release since the frame put the cue clock back to the first cue, or a step put it
            // at the start of a later cue no frame has shown: it stays there, and the fades left
            // running still stand a frame ahead of the stage and go back alone. Taken back, the
            // clock would play part of the cue before again, with its fades already at their end.
            const bool clockPutBack = (releasedSinceFrame && cueClock < frameStep)
                                   || (positionedSinceFrame && cueClock >= frameStep);
            if (! inTick && cueClockAfterFrame >= 0 && frameStep >= 0 && (cueClock >= frameStep || clockPutBack))
            {
                // A fade an edit put on stage since has not been shown: it stands where the
                // cue clock stood, and goes back with it. One cut since stays where the cut left it.
                for (auto& fade : fades)
                    if (fade.shownClockUs < 0 && fade.lastAdvanceUs == 0)
                    {
                        if (! clockPutBack)
                            fade.showLater (frameStep);
                    }
                    else
                        fade.backToShown();
                if (! clockPutBack)
                {
                    remaining += frameStep;
                    cueClock -= frameStep;
                }
                cueClockAfterFrame = -1;
            }
            setFadesPaused (true, true);
            setState (layerPaused);
            break;
        }
    }
}

void DmxEngineLayer::finishAllFades()
{
    DrivenChannelSet stoppedThere;
    for (auto& fade : fades)
    {
        fade.finishNow();
        if (fade.stoppedLit)
            stoppedThere.add (fade.channel);
    }
    // A fade stops where the stage showed it: the fades summed with it on its channel stand at
    // that frame too, or they alone would move the sum on by a frame (towards a start that what
    // lies below may have left).
    if (! stoppedThere.isEmpty())
        for (auto& fade : fades)
            if (! fade.stoppedLit && stoppedThere.contains (fade.channel))
                fade.backToShown();
}

// An override that stood still goes on with its fades cut: one that has gone back to its start
// meanwhile shows what lay below then, and a layer below may have gone since. Its channel starts
// again from what lies below now, for the cue that comes in too.
void DmxEngineLayer::goOnFromBelow()
{
    for (const auto& fade : fades)
        if (! fade.noFadeOut && fade.isFinished() && fadeStartTaken.contains (fade.channel))
        {
            // A 16-bit channel takes its fine part from below with it.
            fadeStartPending.add (fade.channel);
            if (fade.fineChannel >= 0 && fadeStartTaken.contains (fade.fineChannel))
                fadeStartPending.add (fade.fineChannel);
            fadeStartsPending = true;
        }
}

void DmxEngineLayer::positionAt (int cueIndex)
{
    nextCueIndex = cueIndex;
    cueClock = cueStarts[(size_t) cueIndex];
    positionedSinceFrame = true;
    remaining = 0;
    currentCuePlayed = false;
    triggerFired = false;
    shownForAMoment = false;
}

void DmxEngineLayer::previousCue (bool keepRunning)
{
    const Lock sl (getEngineLayerLock());
    // The cue before the one the list plays, or before the one it stands at (a step or a jump
    // left it at a cue that has not started).
    // An idle list stands at its first cue, whatever its last run left.
    if (state == layerIdle)
        stepToCue (0, keepRunning, CueStep::step);
    else if (currentCuePlayed && currentCue < 0)
        // Its cue removed by an edit: the last cue left before it.
        stepToCue (noCueAfterRemoved ? (int) cuelist.cues.size() - 1 : std::max (0, nextCueIndex - 1), keepRunning, CueStep::step);
    else
        stepToCue (std::max (0, (currentCuePlayed ? currentCue : nextCueIndex) - 1), keepRunning, CueStep::step);
}

void DmxEngineLayer::nextCue (bool keepRunning)
{
    const Lock sl (getEngineLayerLock());
    const int count = (int) cuelist.cues.size();
    // Once a cue has started, the next one is named already (a cue of no length too); standing
    // at a cue that has not started, it is the one after.
    if (state == layerIdle)
        stepToCue (std::min (1, count - 1), keepRunning, CueStep::step);
    else
        stepToCue (currentCuePlayed ? nextCueIndex : std::min (nextCueIndex + 1, count - 1), keepRunning, CueStep::step);
}

void DmxEngineLayer::jumpToCue (unsigned cueIndex, bool keepRunning)
{
    const Lock sl (getEngineLayerLock());
    if (cueIndex >= cuelist.cues.size())
        return;
    stepToCue ((int) cueIndex, keepRunning, CueStep::jump);
}

// Next, previous and the jump: one step to a cue, by the state the list is in.
void DmxEngineLayer::stepToCue (int cueIndex, bool keepRunning, CueStep kind)
{
    if (cuelist.cues.empty() || cueIndex < 0 || (size_t) cueIndex >= cuelist.cues.size())
        return;
    // A list that is let go goes on fading out.
    if (state == layerFadingOut)
        return;
    // A jump stands at the cue it names; a step names the cue that comes next.
    if (kind == CueStep::jump)
        currentCue = cueIndex;
    switch (state)
    {
        case layerRunning:
        case layerWaitingForTrigger:
        case layerFadingOutLastCue:
            if (keepRunning)
                playFromCue (cueIndex, kind == CueStep::jump);
            else if (kind == CueStep::jump)
                showCuePausedAt (cueIndex);
            else
                holdAtCue (cueIndex);
            break;
        case layerIdle:
        case layerPaused:
        default:
            holdAtCue (cueIndex);
            break;
    }
    notify (this, positionChanged, 1, (int) (cueClock / 1000));
}

// The cue starts now, as a cue starts: what fades of the others goes out from where it stands.
void DmxEngineLayer::playFromCue (int cueIndex, bool startNow)
{
    finishAllFades();
    goOnFromBelow();
    cutFadesOnGo = false;
    positionAt (cueIndex);
    setFadesPaused (false, false);
    setState (layerRunning);
    if (startNow)
        tick (false);
}

// The cue on stage at once, and the list paused on it: nothing of the cues before it stays.
// Their channels go back where their fades start (an override's: what lies below).
void DmxEngineLayer::showCuePausedAt (int cueIndex)
{
    cutFadesOnGo = false;
    positionAt (cueIndex);
    fades.clear();
    heldWithoutFade.clear();
    drivenChannels.forEach ([&] (int c) {
        baseLevel[(size_t) c] = (uint8_t) fadeStart (c);
        heldAtFadeStart.add (c);
    });
    setState (layerPaused);
    const auto& cue = cuelist.cues[(size_t) cueIndex];
    remaining = cueDuration (cue);
    showCueAtOnce (cue, 0);
    shownForAMoment = remaining == 0;
    currentCuePlayed = true;
    nextCueIndex = cueIndex + 1 < (int) cuelist.cues.size() ? cueIndex + 1 : 0;
}

// The list waits at the cue, paused, and the stage stays as it was: the fades hold where they
// stand until the list goes on, and go out from there then.
void DmxEngineLayer::holdAtCue (int cueIndex)
{
    pause();
    positionAt (cueIndex);
    cutFadesOnGo = true;
}

int DmxEngineLayer::release()
{
    const Lock sl (getEngineLayerLock());
    // The cue it stood at gives the fade-out of what it holds without a fade of its own.
    const int releasedCue = std::exchange (currentCue, 0);
    releasedSinceFrame = true;
    cueClock = 0;
    remaining = 0;
    nextCueIndex = 0;
    currentCuePlayed = false;
    // A stopped layer (at rest on its fader) shows nothing and does not tick: a release that
    // runs out could never end, so it ends now.
    if (stopped && state != layerIdle)
    {
        stop();
        return 0;
    }
    switch (state)
    {
        case layerIdle:
            break;
        case layerPaused:
        case layerWaitingForTrigger:
            // It lets go as a playing list does, from where it stands, with or without cues.
            cutFadesOnGo = false;
            setFadesPaused (false, false);
            setState (layerRunning);
            letGo (releasedCue);
            break;
        case layerRunning:
        case layerFadingOutLastCue:
            letGo (releasedCue);
            break;
        case layerFadingOut:
            stop();
            break;
        default:
            break;
    }
    return 0;
}

void DmxEngineLayer::letGo (int releasedCue)
{
    if (crossfade.load())
    {
        // An override gives back what lies below it: its levels hold where they stand
        // while its master fades to 0 over the longest fade-out. The master it had comes
        // back when it stops or plays again.
        // Levels an earlier release held, taken back by a go before a cue of the list started,
        // keep the fade-out that release gave them.
        int longest = releaseHeldMs;
        heldByRelease.clear();
        heldWithNoTimeByRelease.clear();
        // Lit levels whose cue gives them no fade-out time, held here on their way out.
        std::vector<std::pair<int, int>> heldWithNoTime;
        stoppedByRelease.clear();
        releaseCutFadeOutMs.clear();
        for (auto& fade : fades)
        {
            const bool ownLevel = fade.noFadeOut;
            fade.ownWhenReleased = ownLevel;
            const int wholeOutMs = fade.noFadeOut ? 0 : fade.fadeOutMs;
            // Cut by a step or a go with no fade-out, it was going out at the next frame: no level
            // of the cue's, which the release would hold for good when played again.
            const bool cutWithoutTime = fade.stoppedLit && ! fade.noFadeOut && fade.fadeOutMs == 0;
            const int left = fade.holdWhereItIs();
            if (left > 0)
            {
                stoppedByRelease.add (fade.channel);
                stoppedByRelease.add (fade.fineChannel);
                releaseCutFadeOutMs.emplace_back (fade.channel, wholeOutMs);
            }
            // What lies below may have gone far from the start the fade goes back to (it stays as
            // it showed while the list stood still): the little a fade-out had left takes the
            // stage there no faster than that fade-out would take the whole range.
            if (left > 0 && mergedBelow.contains (fade.channel))
            {
                const int64_t away = std::abs ((int) baseLevel[(size_t) fade.channel] - (int) belowInMerge[(size_t) fade.channel]);
                longest = std::max (longest, (int) ((int64_t) wholeOutMs * away * std::clamp (master, 0, 65535) / (255 * 65535)));
            }
            // One that holds no level over its start has nothing to take out: its time is not
            // the time of another fade of the channel, which may have no fade-out.
            if ((left > 0 || cutWithoutTime) && fade.targetLevel != fade.startLevel)
                heldByRelease.emplace_back (fade.channel, fade.fineChannel);
            else if (! ownLevel && fade.noFadeOut && fade.targetLevel != fade.startLevel)
                heldWithNoTime.emplace_back (fade.channel, fade.fineChannel);
            longest = std::max (longest, left);
        }
        // A level an effect alone holds at its fade start stays where it shows, as the levels the
        // release holds do: moved with the start to what lies below now, it would jump there.
        DrivenChannelSet heldAtStart;
        heldAtFadeStart.forEach ([&] (int c) {
            if (fadeStartTaken.contains (c))
                heldAtStart.add (c);
        });
        // It goes over the fade-out its cue gives it, though no fade of the cue is left on it.
        const bool atCue = releasedCue >= 0 && (size_t) releasedCue < cuelist.cues.size();
        heldAtStart.forEach ([&] (int c) {
            heldAtFadeStart.remove (c);
            heldWithoutFade.add (c);
            heldByRelease.emplace_back (c, -1);
            if (atCue)
            {
                const int cueOutMs = timingFor (cuelist.cues[(size_t) releasedCue].timings,
                                                engine != nullptr ? engine->getCategory (c) : AttributeCategory::none)
                                         .fadeOutMs;
                longest = std::max (longest, cueOutMs);
                releaseCutFadeOutMs.emplace_back (c, cueOutMs);
            }
        });
        // A release of no time takes them out at its next frame, with its master: played again
        // before that frame, they go out at once as well, not held for good.
        if (longest == 0)
            heldByRelease.insert (heldByRelease.end(), heldWithNoTime.begin(), heldWithNoTime.end());
        heldWithNoTimeByRelease = std::move (heldWithNoTime);
        releaseHeldMs = longest;
        const int before = masterBeforeRelease >= 0 ? masterBeforeRelease
                         : masterFade != nullptr    ? (int) masterFade->toLevel
                                                    : master;
        fadeMasterTo (0, (unsigned) longest);
        masterBeforeRelease = before;
        // At 0 already (a fader thrown to 0 at once) it shows what lies below: it ends now.
        if (masterFade == nullptr && master == 0)
        {
            stop();
            return;
        }
    }
    else
    {
        // Each fade runs back to the channel's default over its fade-out time.
        finishAllFades();
    }
    setState (layerFadingOut);
}

void DmxEngineLayer::stop()
{
    const Lock sl (getEngineLayerLock());
    stopInternal();
    // From a tick the running merge brings the defaults out.
    if (inTick)
        return;

    // The defaults go out and into the held levels at once, so a caller may
    // take the layer out of the list next; ticking nothing, so no layer's time
    // moves.
    if (engine != nullptr)
        engine->mergeLayersWithoutTicking();
    leaveMergeIfStopped();
}

void DmxEngineLayer::stopInternal()
{
    const Lock sl (getEngineLayerLock());
    oscillators.clear();
    // The frame of its defaults carries no effect offset, whichever way the layer ended.
    clearEffectOffset();
    setState (layerIdle);
    fades.clear();
    cutFadesOnGo = false;
    followingBelow.clear();
    // What a release made plain takes back below is left there as the list stops: its last frame
    // shows what lies below, not the plain default once before it.
    if (! crossfade.load() && ! lettingGo.isEmpty())
    {
        lettingGo.forEach ([&] (int c) {
            drivenChannels.remove (c);
            fadeStartTaken.remove (c);
            fadeStartPending.remove (c);
            heldAtFadeStart.remove (c);
        });
        if (engine != nullptr)
            engine->restoreDefaultLevels (lettingGo);
    }
    lettingGo.clear();
    heldWithoutFade.clear();
    releaseHeldMs = 0;
    heldByRelease.clear();
    heldWithNoTimeByRelease.clear();
    heldTillACueTakes.clear();
    stoppedByRelease.clear();
    releaseCutFadeOutMs.clear();
    takenBackBelow.clear();
    if (engine != nullptr)
        drivenChannels.forEach ([&] (int c) { baseLevel[(size_t) c] = engine->getDefaultLevel (c); });
    stopMutedMaster = crossfade.load() && ! stopped;
    if (stopMutedMaster)
    {
        // An override mixes its defaults over what lies below at its master: its last frame
        // shows what lies below as it is, and the master it had comes back once it has left.
        if (masterBeforeRelease < 0)
            masterBeforeRelease = masterFade != nullptr ? (int) masterFade->toLevel : master;
        masterFade.reset();
        master = 0;
    }
    stopGoingOut = true;
    changed();
}

void DmxEngineLayer::leaveMergeIfStopped()
{
    const Lock sl (getEngineLayerLock());
    // The merge has shown the stage again.
    heldLevelsReset.clear();
    if (! followingBelow.isEmpty())
    {
        followingBelow.forEach ([&] (int c) {
            drivenChannels.remove (c);
            fadeStartTaken.remove (c);
            fadeStartPending.remove (c);
            heldAtFadeStart.remove (c);
        });
        followingBelow.clear();
        changed();
    }
    if (! stopGoingOut)
        return;
    stopGoingOut = false;
    // The stop the merge marked for the master this stop set to 0 is lifted; one a caller set
    // stays.
    const bool liftStop = std::exchange (stopMutedMaster, false);
    // Only if nothing played it again since: a layer that plays keeps what it drives.
    if (state != layerIdle)
        return;
    drivenChannels.clear();
    fadeStartTaken.clear();
    startHeldBack.clear();
    mergedBelow.clear();
    fadeStartPending.clear();
    fadeStartsPending = false;
    heldAtFadeStart.clear();
    takeBackReleasedMaster (liftStop);
    changed();
}

void DmxEngineLayer::clearEffectOffset()
{
    if (effectOffsetClear)
        return;
    std::fill_n (effectOffset.begin(), usedChannelCount(), 0);
    effectOffsetClear = true;
    changed();
}

void DmxEngineLayer::setState (int newState)
{
    const Lock sl (getEngineLayerLock());
    state = newState;
    notify (this, newState, 0, (int) (cueClock / 1000));
}

int DmxEngineLayer::getState() const
{
    const Lock sl (getEngineLayerLock());
    return state;
}

juce::String DmxEngineLayer::getStateText (int value)
{
    switch (value)
    {
        case layerIdle: return "<idle>";
        case layerRunning: return "<running>";
        case layerPaused: return "<paused>";
        case layerWaitingForTrigger: return "<waiting for trigger>";
        case layerFadingOutLastCue: return "<fading out last cue>";
        case layerFadingOut: return "<fading out>";
        default: return "<unknown state>";
    }
}

int DmxEngineLayer::getCurrentCue() const
{
    const Lock sl (getEngineLayerLock());
    return currentCue;
}

int DmxEngineLayer::getNextCue() const
{
    const Lock sl (getEngineLayerLock());
    return nextCueIndex;
}

int64_t DmxEngineLayer::getCueClock() const
{
    const Lock sl (getEngineLayerLock());
    return cueClock;
}

int64_t DmxEngineLayer::getRemaining() const
{
    const Lock sl (getEngineLayerLock());
    return remaining;
}

//==============================================================================
void DmxEngineLayer::tick (bool exportMode)
{
    tick (exportMode, DmxEngine::getLayerStep());
}

void DmxEngineLayer::tick (bool exportMode, LayerStep frameStep)
{
    const Lock sl (getEngineLayerLock());
    if (stopped)
        return;

    playThroughSkippedTime (exportMode, frameStep);
    if (! stopped)
        advance (exportMode, frameStep.micros, frameStep.masterMs, 1.0);
}

// Time the frame clock dropped after a stall is played before the frame, one
// cue at a time and without output, so the frame shows where the wall clock
// is: no skipped cue is ever sent, and oscillators keep their phase with the
// cue clock.
void DmxEngineLayer::playThroughSkippedTime (bool exportMode, const LayerStep& frameStep)
{
    auto skipped = frameStep.skippedMicros;
    const auto frameMicros = (double) std::max<uint64_t> (frameStep.micros, 1);
    // Cues without duration start one after another at no time; a list of only
    // those stops being followed after one round.
    int startsWithoutTime = 0;
    while (skipped > 0 && ! stopped)
    {
        const bool playing = state == layerRunning || state == layerFadingOutLastCue;
        uint64_t part = skipped;
        if (playing && remaining > 0)
            part = std::min (skipped, (uint64_t) remaining);
        else if (playing && startsWithoutTime++ <= (int) cuelist.cues.size())
            part = 0; // the next cue starts at its own time
        advance (exportMode, part, (int64_t) (part / 1000), (double) part / frameMicros);
        skipped -= part;
        if (part > 0)
            startsWithoutTime = 0;
    }
}

void DmxEngineLayer::advance (bool exportMode, uint64_t step, int64_t masterStepMs, double oscillatorFrames)
{
    const juce::ScopedValueSetter<bool> ticking (inTick, true);
    clearEffectOffset();

    if (state == layerRunning || state == layerFadingOutLastCue)
    {
        const int count = (int) cuelist.cues.size();
        if (remaining > 0)
        {
            if (remaining <= (int64_t) step && ! triggerFired && cueHasTriggers (nextCueIndex)
                && ! (currentCuePlayed && endsList (exportMode)))
            {
                // The cue's time ends within this frame: it waits lit as it stands at its end,
                // its fades (and those going out in step with them) run on to there. One without
                // fade-out time stays lit a moment past its hold, as a cue shown at once does, and
                // goes out from there when the trigger or a go comes, never adding to the next cue.
                for (auto& fade : fades)
                {
                    const int64_t holdEndUs = ((int64_t) fade.fadeInMs + fade.holdMs) * 1000;
                    const bool lit = fade.clockUs < holdEndUs;
                    fade.advance ((uint64_t) remaining);
                    if (lit && fade.fadeOutMs == 0 && ! fade.noFadeOut && fade.clockUs >= holdEndUs)
                    {
                        fade.clockUs = holdEndUs;
                        fade.holdMs += 1;
                    }
                }
                cueClock += remaining;
                remaining = 0;
                cutFadesOnGo = true;
                setFadesPaused (true, false);
                setState (layerWaitingForTrigger);
            }
        }
        else if (count > 0)
        {
            // A cue of no length still waits for the trigger of the cue after it, lit as a
            // waiting cue is until the trigger or a go comes; then it goes out from there.
            const auto waitLitAtItsEnd = [this] {
                setFadesPaused (true, false);
                setState (layerWaitingForTrigger);
                const auto& cue = cuelist.cues[(size_t) currentCue];
                cueClock = cueStarts[(size_t) currentCue] + cueDuration (cue);
                remaining = 0;
                // It started already: its wait brings the list in front of nothing played since.
                showCueAtOnce (cue, cueDuration (cue), false);
                cutFadesOnGo = true;
            };
            // Only a cue that has played can end the list; before its start the
            // current cue is the one about to begin. A list that ends goes on ending,
            // whatever an edit made of its cues meanwhile. A trigger (or go) that came while
            // the list waited starts the cue it waited for, though an edit since gave the cue
            // before it a finish action.
            if (state == layerFadingOutLastCue || (currentCuePlayed && endsList (exportMode) && ! triggerFired))
            {
                // Announced once when entered, not every frame until the fades end.
                if (state != layerFadingOutLastCue)
                    setState (layerFadingOutLastCue);
            }
            else if (currentCuePlayed && ! triggerFired && cueHasTriggers (nextCueIndex))
                waitLitAtItsEnd();
            else
            {
                const auto fadesBefore = fades.size();
                const bool ranOn = currentCuePlayed;
                startNextCue();
                // The moment a cue of no time shown paused held its look is over as the next cue
                // starts: what that cue does not take goes out from there now, not a frame later.
                // The next cue's own fades (added after) keep their times.
                if (momentSpentOnStart)
                    for (auto fade = fades.begin(); fade != fades.begin() + (std::ptrdiff_t) std::min (fadesBefore, fades.size()); ++fade)
                        if (const int64_t endUs = ((int64_t) fade->fadeInMs + fade->holdMs) * 1000;
                            ! fade->noFadeOut && fade->clockUs < endUs && fade->clockUs >= endUs - 1000)
                            fade->stopAt (endUs);
                // A cue of no length the list runs on to lasts no time: the cue after it starts in
                // the same frame, as far into its times as the list ran past, not a frame later
                // after one frame showing neither. At most once round a list of such cues alone.
                // One a go starts the list at shows itself for the frame.
                for (int started = 1; ranOn && started < count && remaining <= 0
                                      && cueDuration (cuelist.cues[(size_t) currentCue]) == 0
                                      && ! endsList (exportMode) && ! cueHasTriggers (nextCueIndex);
                     ++started)
                    startNextCue();
                // One that starts past its end (after cues without time) waits in this frame, not
                // a frame later after one frame dark.
                if (remaining <= 0 && ! endsList (exportMode) && cueHasTriggers (nextCueIndex))
                    waitLitAtItsEnd();
            }
        }
    }

    // A level a release held till a cue takes its channel, which no cue of the list sets any more
    // (an edit took it out), goes once the list runs: at once, as its cue gave it no fade-out time.
    if (! heldTillACueTakes.isEmpty() && (state == layerRunning || state == layerFadingOutLastCue))
    {
        std::vector<std::pair<int, int>> untaken;
        heldTillACueTakes.forEach ([&] (int c) {
            if (! anyCueSets (c))
                untaken.emplace_back (c, fineOfPair (c));
        });
        if (! untaken.empty())
            goOnOut (untaken, 0);
    }

    // Oscillators, a master fade and fades move the levels every frame.
    if (! oscillators.empty() || masterFade != nullptr || ! fades.empty())
        changed();
    tickOscillators (oscillatorFrames);
    tickMasterFade (masterStepMs);
    tickFades (step);

    if ((state == layerFadingOutLastCue || state == layerFadingOut) && masterFade == nullptr && fades.empty())
        stopInternal();
    // A released override whose master has run out to 0 shows what lies below: it has let go, though
    // a fade that went out from where it showed since the release has time left (at 0 the merge
    // stops ticking it, so that fade would keep it fading out for ever).
    else if (state == layerFadingOut && crossfade.load() && masterFade == nullptr && master == 0)
        stopInternal();

    momentSpentOnStart = false;
    shownCueClock = cueClock;
    if (state == layerRunning || state == layerFadingOutLastCue)
    {
        cueClock += (int64_t) step;
        remaining -= (int64_t) step;
    }
    cueClockAfterFrame = cueClock;
    releasedSinceFrame = false;
    positionedSinceFrame = false;
}

// The cue at currentCue ends the list: its finish action stops it, or it is the last of an export.
bool DmxEngineLayer::endsList (bool exportMode) const
{
    const int count = (int) cuelist.cues.size();
    // A cue that an edit removed while it ended the list still ends it.
    if (currentCue < 0)
        return currentCuePlayed;
    if (currentCue >= count)
        return false;
    return (exportMode && currentCue == count - 1) || cuelist.cues[(size_t) currentCue].finishAction == 1;
}

void DmxEngineLayer::startNextCue()
{
    const int count = (int) cuelist.cues.size();
    // From the start of the list again, as far into it as the last cue overran the frame: the
    // cue clock stays with the first cue's fades, which start there.
    if (nextCueIndex == 0)
        cueClock = std::max<int64_t> (0, -remaining);
    if (nextCueIndex != currentCue + 1)
        notify (this, positionChanged, 1, (int) (cueClock / 1000));
    setState (layerRunning);
    triggerFired = false;
    // A cue that starts ends any wait: a later pause holds its fades where they stand.
    cutFadesOnGo = false;
    if (nextCueIndex >= count)
        nextCueIndex = 0;

    const auto& cue = cuelist.cues[(size_t) nextCueIndex];
    const LookContent look { cue.levels, cue.oscillators };
    applyLook (look, false, cue.timings, 0, -remaining);
    remaining += cueDuration (cue);
    currentCue = nextCueIndex;
    currentCuePlayed = true;
    nextCueIndex = currentCue + 1 == count ? 0 : currentCue + 1;
}

void DmxEngineLayer::tickOscillators (double frames)
{
    oscillators.forEach ([this, frames] (int channel, EffectOscillator& osc) {
        effectOffsetClear = false;
        osc.advance (frames);
        const auto v = (int16_t) osc.value();
        effectOffset[(size_t) channel] = (int8_t) (v >> 8);
        // A plain layer's channel the effect takes up moves about its default, not about a level
        // the layer left there long ago.
        if (isUsedChannel (channel) && ! drivenChannels.contains (channel) && ! crossfade.load())
            baseLevel[(size_t) channel] = (uint8_t) fadeStart (channel);
        driveByEffect (channel);

        const int fine = osc.getFineChannel();
        if (fine >= 0 && fine < maxOutputChannels)
        {
            baseLevel[(size_t) fine] = 0;
            effectOffset[(size_t) fine] = (int16_t) (v & 0xFF);
            driveByEffect (fine);
            pairChannels (channel, fine);
        }
    });
}

void DmxEngineLayer::driveByEffect (int channel)
{
    if (! isUsedChannel (channel))
        return;
    // An override's channel that only an effect drives is let go when the effect ends; the
    // effect moves it about what lies below, as a fade would start from there.
    if (crossfade.load() && ! drivenChannels.contains (channel))
    {
        lettingGo.add (channel);
        baseLevel[(size_t) channel] = (uint8_t) fadeStart (channel);
        heldAtFadeStart.add (channel);
    }
    drivenChannels.add (channel);
}

void DmxEngineLayer::tickMasterFade (int64_t stepMs)
{
    if (masterFade == nullptr)
        return;
    masterFade->advance (stepMs);
    master = masterFade->value();
    if (masterFade->isFinished())
        masterFade.reset();
}

void DmxEngineLayer::writeFadeLevel (const ChannelFade& fade, int v)
{
    const int c = fade.channel;
    const int f = fade.fineChannel;
    const bool hasFine = f >= 0 && f < maxOutputChannels;
    if (c < 0 || c >= maxOutputChannels)
        return;

    if (isUsedChannel (c))
        drivenChannels.add (c);
    if (hasFine && isUsedChannel (f))
        drivenChannels.add (f);
    heldAtFadeStart.remove (c);
    followingBelow.remove (c);
    // What a release made plain takes back below stays let go as its own fade writes it; a cue
    // of the list that takes the channel again makes it the list's own (addChannelFade).
    const bool takenBack = ! crossfade.load();
    if (! takenBack)
        lettingGo.remove (c);
    heldWithoutFade.remove (c);
    if (hasFine)
    {
        heldAtFadeStart.remove (f);
        followingBelow.remove (f);
        if (! takenBack)
            lettingGo.remove (f);
    }

    int level;
    if (! writtenThisTick.contains (c))
    {
        writtenThisTick.add (c);
        level = v;
    }
    else
    {
        // A later fade of the channel adds its change from the default level
        // to the whole 16-bit sum, so the fine part an 8-bit channel does not
        // keep is not lost: a level both fades share stays exact. The sum is
        // kept in range so a hand-over never wraps into a flash.
        level = std::clamp (fadeSum[(size_t) c] + v - fade.startLevel, 0, 65535);
    }

    fadeSum[(size_t) c] = (uint16_t) level;
    baseLevel[(size_t) c] = (uint8_t) (level >> 8);
    if (hasFine)
    {
        baseLevel[(size_t) f] = (uint8_t) (level & 0xFF);
        pairChannels (c, f);
    }
}

// The merge mixes a pair the layer writes as one 16-bit level over what lies below, so that a
// carry between its two channels is not lost.
void DmxEngineLayer::pairChannels (int coarse, int fine)
{
    if ((pairedCoarse.contains (coarse) && pairPartner[(size_t) coarse] == fine) || coarse == fine)
        return;
    // A channel is in one pair at most: the pairs it was in before are undone.
    for (const int c : { coarse, fine })
    {
        if (pairedCoarse.contains (c))
            pairedFine.remove (pairPartner[(size_t) c]);
        if (pairedFine.contains (c))
            pairedCoarse.remove (pairPartner[(size_t) c]);
        pairedCoarse.remove (c);
        pairedFine.remove (c);
    }
    pairedCoarse.add (coarse);
    pairedFine.add (fine);
    pairPartner[(size_t) coarse] = (int16_t) fine;
    pairPartner[(size_t) fine] = (int16_t) coarse;
}

void DmxEngineLayer::tickFades (uint64_t step)
{
    // What the last merge showed, for an override whose fade starts the next merge moves; a
    // stall's further ticks before that merge leave it as the stage last showed it.
    if (crossfade.load() && ! tickedSinceMerge)
    {
        shownBeforeTick = writtenThisTick;
        writtenThisTick.forEach ([&] (int c) { sumBeforeTick[(size_t) c] = fadeSum[(size_t) c]; });
        tickedSinceMerge = true;
    }
    writtenThisTick.clear();

    // A fade without fade-out that has reached its level keeps it only while it is summed with the
    // other fades of its channel: it stays as long as one of them still runs.
    DrivenChannelSet stillRunning;
    for (const auto& fade : fades)
        if (! fade.isFinished())
            stillRunning.add (fade.channel);

    // A fade finished when its level was written is dropped; the others close up in order.
    const bool override = crossfade.load();
    DrivenChannelSet ranBack, heldThere;
    movedInTick.clear();
    fades.visitAndDrop ([&] (ChannelFade& fade) {
        const int stood = fade.standingValue();
        const int level = fade.value();
        writeFadeLevel (fade, level);
        // A fade that moved in this frame (a list that came to a wait within it) follows below in it,
        // as does one a cut sends back to its start at once, also in a list standing still (an
        // edit of a paused list): that start was what lay below when it came in, which may have gone.
        if (fade.shownClockUs != fade.clockUs || level != stood)
        {
            movedInTick.add (fade.channel);
            movedInTick.add (fade.fineChannel);
        }
        fade.shownClockUs = fade.clockUs;
        const bool finished = fade.isFinished() && ! (fade.noFadeOut && stillRunning.contains (fade.channel));
        if (finished)
        {
            auto& ended = fade.noFadeOut ? heldThere : ranBack;
            ended.add (fade.channel);
            ended.add (fade.fineChannel);
        }
        fade.advance (step);
        return ! finished;
    });
    heldThere.forEach ([&] (int c) { heldWithoutFade.add (c); });
    if (override)
        letGoOfChannelsRunBack (ranBack, heldThere);
    else if (! lettingGo.isEmpty())
    {
        // A plain layer lets go only what an override's release, made plain, took back below.
        DrivenChannelSet none;
        letGoOfChannelsRunBack (none, heldThere);
    }
}

// An override's channel whose fades have all run back to where they started is let go: after the
// next merge it follows what lies below it, and a later cue fades it from there. One that another
// fade or an effect still drives is let go once they end.
void DmxEngineLayer::letGoOfChannelsRunBack (DrivenChannelSet& ranBack, const DrivenChannelSet& heldThere)
{
    // Held by a fade without fade-out: the level is the layer's own.
    heldThere.forEach ([&] (int c) { ranBack.remove (c); });
    ranBack.forEach ([&] (int c) {
        if (fadeStartTaken.contains (c))
            lettingGo.add (c);
    });
    if (lettingGo.isEmpty())
        return;
    DrivenChannelSet stillDriven, byFade;
    for (const auto& fade : fades)
    {
        byFade.add (fade.channel);
        byFade.add (fade.fineChannel);
    }
    stillDriven = byFade;
    oscillators.forEach ([&] (int channel, const EffectOscillator& osc) {
        stillDriven.add (channel);
        stillDriven.add (osc.getFineChannel());
    });
    DrivenChannelSet leftToBelow;
    lettingGo.forEach ([&] (int c) {
        if (stillDriven.contains (c))
        {
            // Run back to where its fades start, an effect alone moves it: about what lies below
            // as that changes, as an effect taking up a channel does. One a fade still drives
            // (the fine half of a pair another fade holds) is that fade's.
            if (ranBack.contains (c) && ! byFade.contains (c) && baseLevel[(size_t) c] == overrideFadeStart[(size_t) c])
                heldAtFadeStart.add (c);
            return;
        }
        lettingGo.remove (c);
        // A plain layer is merged at its own level, which would hold what lay below when the
        // release was made plain: back there, it leaves the channel to what lies below now.
        if (! crossfade.load())
        {
            leftToBelow.add (c);
            return;
        }
        followingBelow.add (c);
    });
    if (leftToBelow.isEmpty())
        return;
    leftToBelow.forEach ([&] (int c) {
        drivenChannels.remove (c);
        fadeStartTaken.remove (c);
        fadeStartPending.remove (c);
        heldAtFadeStart.remove (c);
        heldWithoutFade.remove (c);
    });
    if (engine != nullptr)
        engine->restoreDefaultLevels (leftToBelow);
    changed();
}

//==============================================================================
void DmxEngineLayer::addChannelFade (int channel, int fineChannel, int start, int target,
                                     int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs)
{
    const Lock sl (getEngineLayerLock());
    heldTillACueTakes.remove (channel);
    // A list that is paused or waits for a trigger holds a new fade still until it goes on.
    const bool still = state == layerPaused || state == layerWaitingForTrigger;
    bool handedOver = false;
    // A plain layer's fades of a channel sum from the start they share: what a release made plain
    // still takes back below goes on out from where it stands to where the new fade starts instead.
    const auto shareStart = [&] (ChannelFade& older) {
        if (crossfade.load() || older.startLevel == start)
            return;
        const int64_t holdEndMs = (int64_t) older.fadeInMs + older.holdMs;
        const int64_t leftMs = holdEndMs + older.fadeOutMs - older.clockUs / 1000;
        if (! older.isFinished() && ! older.noFadeOut && older.clockUs > holdEndMs * 1000)
        {
            older.stopAt (holdEndMs * 1000);
            older.fadeOutMs = (int32_t) std::max<int64_t> (0, leftMs);
        }
        older.startLevel = start;
    };
    // A 16-bit fade also takes over the 8-bit fades of its two channels (what an override's
    // release held, going out as a plain list): left on, they would add on top of it.
    fades.forEachOfChannel (channel, [&] (ChannelFade& older) {
        if (fineChannel >= 0 && older.fineChannel >= 0 && older.fineChannel != fineChannel)
        {
            shareStart (older);
            return;
        }
        // The older fade fades out while this one fades in: a crossfade. One
        // without fade-out hands over the same way instead of adding on top.
        older.handOver (fadeInMs, startClockUs);
        shareStart (older);
        handedOver = true;
    });
    if (fineChannel >= 0 && fineChannel < maxOutputChannels)
    {
        bool fineApart = false;
        fades.forEachOfChannel (fineChannel, [&] (ChannelFade& older) {
            if (older.fineChannel >= 0)
                return;
            older.handOver (fadeInMs, startClockUs);
            fineApart = true;
        });
        // An 8-bit fade of the fine channel writes it apart from the 16-bit fade, which writes it
        // too while it runs: once that ends the fine level would jump, also in a paused list. The
        // pair's 8-bit fades, handed over alike, go out as one 16-bit fade from where they stand.
        if (fineApart)
            joinEightBitFades (channel, fineChannel, start, fadeInMs, startClockUs, still);
    }
    // An override's fades of the channel all sent back to their start at once by this one (a cue
    // of no time the list runs through): the start a fade coming in kept while what lies below
    // moved would show for that moment, and the new fade would come in from it. Back there, the
    // channel stands where the last frame showed what lies below, and the new fade starts there.
    if (handedOver && crossfade.load())
        start = startAtBelowOnceAllBack (channel, fineChannel, start);
    // A level the layer holds with no fade left (a cue without fade-out, cues ago) goes from where
    // it stands to the new level over the new fade, as a fade still there would hand over.
    if (! handedOver && heldWithoutFade.contains (channel) && drivenChannels.contains (channel))
    {
        const int held = heldFadeLevel (channel, fineChannel);
        if (held != start)
            fades.add ({ channel, fineChannel, start, held, 0, 0, std::max (0, fadeInMs),
                         std::max<int64_t> (0, startClockUs), still });
    }
    const ChannelFade added { channel, fineChannel, start, target, fadeInMs, holdMs, fadeOutMs, startClockUs, still };
    fades.add (added);
    cameInUnseen.add (channel);
    cameInUnseen.add (fineChannel);
    // A plain list's cue that takes a channel its release made plain took back below drives it again.
    if (! crossfade.load())
    {
        lettingGo.remove (channel);
        lettingGo.remove (fineChannel);
    }
    // A channel the layer takes up holds what its fade shows until the next tick writes it (a
    // layer at rest does not tick), not a level the layer left there long ago.
    if (! drivenChannels.contains (channel) && channel >= 0 && channel < maxOutputChannels)
    {
        const int shown = added.value();
        baseLevel[(size_t) channel] = (uint8_t) (shown >> 8);
        if (fineChannel >= 0 && fineChannel < maxOutputChannels && ! drivenChannels.contains (fineChannel))
            baseLevel[(size_t) fineChannel] = (uint8_t) (shown & 0xFF);
    }
    changed();
}

int DmxEngineLayer::startAtBelowOnceAllBack (int channel, int fineChannel, int start)
{
    const bool hasFine = fineChannel >= 0 && fineChannel < maxOutputChannels;
    const auto tracksBelow = [&] (int c) {
        return fadeStartTaken.contains (c) && ! fadeStartPending.contains (c) && mergedBelow.contains (c);
    };
    if (stopped || isBlind() || ! tracksBelow (channel) || (hasFine && ! tracksBelow (fineChannel)))
        return start;
    const int below = belowInMerge[(size_t) channel] * 256 + (hasFine ? belowInMerge[(size_t) fineChannel] : 0);
    if (below == start)
        return start;
    bool allBack = true;
    fades.forEachOfChannel (channel, [&] (const ChannelFade& older) {
        allBack = allBack && ! older.noFadeOut && older.isFinished() && older.fineChannel == (hasFine ? fineChannel : -1);
    });
    // The fine channel's own 8-bit fades write it apart.
    if (hasFine)
        fades.forEachOfChannel (fineChannel, [&] (const ChannelFade&) { allBack = false; });
    if (! allBack)
        return start;
    fades.forEachOfChannel (channel, [&] (ChannelFade& older) {
        older.startLevel = below;
        older.stoppedTowards = -1;
    });
    overrideFadeStart[(size_t) channel] = belowInMerge[(size_t) channel];
    if (hasFine)
        overrideFadeStart[(size_t) fineChannel] = belowInMerge[(size_t) fineChannel];
    return below;
}

void DmxEngineLayer::joinEightBitFades (int channel, int fineChannel, int start, int fadeOutMs,
                                        int64_t startClockUs, bool still)
{
    // Each goes from where it stands to its start over the same time: together, one fade from
    // their sum, the fine channel's share a fine level of the pair.
    int64_t level = start;
    const auto share = [] (const ChannelFade& fade) {
        return fade.isFinished() ? 0 : (int64_t) fade.targetLevel - fade.startLevel;
    };
    fades.forEachOfChannel (channel, [&] (ChannelFade& fade) {
        if (fade.fineChannel < 0)
            level += share (fade);
    });
    fades.forEachOfChannel (fineChannel, [&] (ChannelFade& fade) {
        if (fade.fineChannel < 0)
            level += share (fade) / 256;
    });
    fades.visitAndDrop ([&] (const ChannelFade& fade) {
        return fade.fineChannel >= 0 || (fade.channel != channel && fade.channel != fineChannel);
    });
    level = std::clamp<int64_t> (level, 0, 65535);
    if (level != start)
        fades.add ({ channel, fineChannel, start, (int) level, 0, 0, std::max (0, fadeOutMs),
                     std::max<int64_t> (0, startClockUs), still });
}

// The 16-bit level the layer holds on a channel (and its fine channel): what its fades wrote last,
// where the coarse level is still theirs.
int DmxEngineLayer::heldFadeLevel (int channel, int fineChannel) const
{
    const int coarse = baseLevel[(size_t) channel];
    if (fineChannel >= 0 && fineChannel < maxOutputChannels)
        return coarse * 256 + baseLevel[(size_t) fineChannel];
    const int sum = fadeSum[(size_t) channel];
    return (sum >> 8) == coarse ? sum : coarse * 256;
}

// A plain layer's fades start from the channel's default. An override crossfades from what lies
// below: a channel it takes over fades from where the stage holds it, and every later fade of
// the channel shares that start, so the fades sum as in a plain layer.
int DmxEngineLayer::fadeStart (int channel)
{
    if (engine == nullptr)
        return 0;
    if (! crossfade.load() || channel < 0 || channel >= maxOutputChannels)
        return engine->getDefaultLevel (channel);
    if (! fadeStartTaken.contains (channel))
    {
        // Until the next merge tells what lies below in the frame the layer takes the channel.
        overrideFadeStart[(size_t) channel] = engine->getHeldLayerLevel (channel);
        fadeStartTaken.add (channel);
        startHeldBack.remove (channel);
        fadeStartPending.add (channel);
        fadeStartsPending = true;
    }
    return overrideFadeStart[(size_t) channel];
}

void DmxEngineLayer::channelsOfFades (DrivenChannelSet& running, DrivenChannelSet& comingIn) const
{
    for (const auto& fade : fades)
        for (const int c : { (int) fade.channel, (int) fade.fineChannel })
        {
            if (! fade.paused || movedInTick.contains (c))
                running.add (c);
            // By the level last shown, which a start moved now is written again from.
            const int64_t shownAt = fade.shownClockUs >= 0 ? std::min (fade.shownClockUs, fade.clockUs) : fade.clockUs;
            if (shownAt < (int64_t) fade.fadeInMs * 1000)
                comingIn.add (c);
        }
}

void DmxEngineLayer::moveFadeStarts (const DrivenChannelSet& channels, bool wentOnFromStill, bool afterTick,
                                     const DrivenChannelSet* justTaken)
{
    // Several fades of a channel are summed on levels cut from the start they share. All going
    // out, they go on as one, from the level they show to the new start over the longest time they
    // had left, in step with the frame the tick just made; otherwise theirs stays until one is left.
    std::vector<const ChannelFade*> older;
    std::vector<ChannelFade> goingOut;
    DrivenChannelSet kept;
    const auto newStartOf = [&] (int c) { return (int) (channels.contains (c) ? newFadeStart : overrideFadeStart)[(size_t) c]; };
    std::vector<ChannelFade*> ofChannel; // newest first; one buffer for every channel of the frame
    const bool runs = state != layerPaused && state != layerWaitingForTrigger;
    const auto playingCueFadeOutMs = [&] (int c) -> int64_t {
        if (currentCue < 0 || (size_t) currentCue >= cuelist.cues.size())
            return 0;
        return timingFor (cuelist.cues[(size_t) currentCue].timings,
                          engine != nullptr ? engine->getCategory (c) : AttributeCategory::none)
            .fadeOutMs;
    };
    channels.forEach ([&] (int c) {
        ofChannel.clear();
        fades.forEachOfChannel (c, [&] (ChannelFade& fade) { ofChannel.push_back (&fade); });
        // A start a fade coming in held back while what lies below moved follows as after
        // standing still, once the list runs, under fades that went back to it meanwhile (what
        // lies below moved unseen), or with no fade left. A fade-out begun only since the last
        // frame (the fade that came in) showed no such start: it goes on at its own pace.
        const auto wentBackMeanwhile = [] (const ChannelFade* f) {
            const int64_t outFor = f->shownClock() - ((int64_t) f->fadeInMs + f->holdMs) * 1000;
            return ! f->noFadeOut && outFor > std::max<int64_t> (0, f->clockUs - f->shownClock());
        };
        // So does one made of such fades, as that start moves on.
        const bool wentOn = wentOnFromStill
                            || (runs && startHeldBack.contains (c)
                                && (ofChannel.empty() || std::any_of (ofChannel.begin(), ofChannel.end(), wentBackMeanwhile)))
                            || (runs && ofChannel.size() == 1 && ofChannel.front()->paceMs > 0);
        // Held at its start with no fade left (an effect alone moves it there), it stood still
        // with the list too: going on, it goes from there as a fade run out to that start would.
        // A list that ended in the frame has let go of it.
        const bool heldAtStart = ofChannel.empty() && wentOn && state != layerIdle && heldAtFadeStart.contains (c)
                                 && baseLevel[(size_t) c] == overrideFadeStart[(size_t) c];
        // A lone fade going out whose start the first merge since the layer took it moves farther
        // than the cue that plays would fade it in the time left (a layer that came below as the
        // list came on top) goes there no faster than that cue's fade-out.
        int64_t cueOutMs = 0;
        if (ofChannel.size() == 1 && ! wentOn && justTaken != nullptr && justTaken->contains (c))
        {
            const auto& f = *ofChannel.front();
            const int64_t t = f.shownClock() / 1000, b = (int64_t) f.fadeInMs + f.holdMs;
            const bool fine = f.fineChannel >= 0 && f.fineChannel < maxOutputChannels;
            const int to = newStartOf (c) * 256 + (fine ? newStartOf (f.fineChannel) : 0);
            const int64_t left = b + f.fadeOutMs - t;
            const int64_t need = playingCueFadeOutMs (c) * std::abs (f.shownValue() - to) / 65535;
            if (! f.noFadeOut && t >= b && left > 0 && need > left)
                cueOutMs = need;
        }
        if ((ofChannel.empty() && ! heldAtStart) || (ofChannel.size() < 2 && ! wentOn && cueOutMs == 0))
            return;
        int64_t leftMs = 0, fadeOutMs = 0;
        if (heldAtStart)
            fadeOutMs = playingCueFadeOutMs (c);
        for (const auto* fade : ofChannel)
        {
            const int64_t t = fade->shownClock() / 1000, b = (int64_t) fade->fadeInMs + fade->holdMs;
            // The newest stopped part-way in for good stands between the start and its level: the
            // start moves under every fade of the channel, and the older ones go back to it; so also
            // as the list goes on from standing still, or they would run on (through a stall's
            // time, too) to the start that what lies below left meanwhile.
            if (fade == ofChannel.front() && fade->noFadeOut && fade->stoppedTowards >= 0
                && fade->targetLevel == fade->stoppedLevel && cueOutMs == 0
                && std::all_of (ofChannel.begin() + 1, ofChannel.end(), [] (const ChannelFade* o) {
                       return ! o->noFadeOut && o->shownClock() / 1000 >= (int64_t) o->fadeInMs + o->holdMs;
                   }))
                return;
            // One at the end of its hold (where a step's cut leaves it) goes out from there.
            if (fade->noFadeOut || t < b)
            {
                // A lone fade still coming in or holding takes the new start as it is.
                if (ofChannel.size() < 2)
                    return;
                kept.add (c);
                kept.add (fade->fineChannel);
                return;
            }
            leftMs = std::max (leftMs, b + fade->fadeOutMs - t);
            fadeOutMs = std::max ({ fadeOutMs, (int64_t) fade->fadeOutMs, (int64_t) fade->paceMs });
        }
        if (ofChannel.size() == 1 && leftMs <= 0)
            return;
        const ChannelFade* newest = heldAtStart ? nullptr : ofChannel.front();
        // In step with the frame the tick just made, as the fades it advanced are.
        const int64_t step = newest != nullptr ? newest->clockUs - newest->shownClock()
                                               : std::max<int64_t> (0, cueClockAfterFrame - shownCueClock);
        const int fine = newest != nullptr ? newest->fineChannel : -1;
        const bool hasFine = fine >= 0 && fine < maxOutputChannels;
        const int start = newStartOf (c) * 256 + (hasFine ? newStartOf (fine) : 0);
        // A step's cut without fade-out time is still lit where it stood: it goes out from there too.
        int shown = newest != nullptr ? shownSum (ofChannel, true) : baseLevel[(size_t) c] * 256;
        // The tick just made took them on towards the start they had, which what lies below has
        // left: they go to the new one from the level the last frame showed, one way.
        if (newest != nullptr && afterTick && shownBeforeTick.contains (c)
            && std::abs (shown - start) > std::abs (sumBeforeTick[(size_t) c] - start))
            shown = sumBeforeTick[(size_t) c];
        // Below may have moved far while the list stood still: the little a fade-out had left
        // takes that way no faster than its fade-out would take the whole range.
        if (wentOn)
            leftMs = std::max (leftMs, fadeOutMs * std::abs (shown - start) / 65535);
        if (heldAtStart && leftMs <= 0)
            return;
        leftMs = std::max (leftMs, cueOutMs);
        // A step's cut without fade-out time goes at the next frame as the list goes on, as it
        // would have: the lit part it adds stays apart, stopped where it stood, and the others go
        // on as one without it. Standing still, the list holds it with the rest.
        const int lit = newest != nullptr && ! newest->paused ? shownSum (ofChannel, true) - shownSum (ofChannel) : 0;
        ChannelFade one (c, fine, start, shown - lit, 0, 0, (int) leftMs, 0, newest != nullptr && newest->paused);
        one.shownClockUs = 0;
        one.clockUs = step;
        one.lastAdvanceUs = step;
        one.paceMs = wentOn && ! wentOnFromStill ? (int) fadeOutMs : 0;
        goingOut.push_back (one);
        if (lit != 0)
        {
            ChannelFade cut (c, fine, start, start + lit, 0, 0, 0, 0, false);
            cut.shownClockUs = 0;
            cut.lastAdvanceUs = -1;
            cut.stoppedLit = true;
            goingOut.push_back (cut);
        }
        older.insert (older.end(), ofChannel.begin(), ofChannel.end());
    });
    if (! older.empty())
        fades.visitAndDrop ([&] (const ChannelFade& fade) {
            return std::find (older.begin(), older.end(), &fade) == older.end();
        });
    for (const auto& fade : goingOut)
        fades.add (fade);

    // One walk over the fades, whatever the number of channels: a look fading below an override
    // moves the starts of all its channels every frame.
    DrivenChannelSet coarseChannels, withFades;
    for (auto& fade : fades)
    {
        const bool coarse = channels.contains (fade.channel) && ! kept.contains (fade.channel);
        const bool fine = channels.contains (fade.fineChannel) && ! kept.contains (fade.fineChannel);
        if (coarse)
            fade.startLevel = newFadeStart[(size_t) fade.channel] * 256 + (fade.startLevel & 0xFF);
        if (fine)
            fade.startLevel = (fade.startLevel & 0xFF00) + newFadeStart[(size_t) fade.fineChannel];
        if (! coarse && ! fine)
            continue;
        fade.followStart (fade.startLevel);
        withFades.add (coarse ? fade.channel : -1);
        withFades.add (fine ? fade.fineChannel : -1);
        coarseChannels.add (fade.channel);
    }
    channels.forEach ([&] (int c) {
        if (kept.contains (c))
            return;
        startHeldBack.remove (c);
        // A level a fade left (one without time, already dropped) is the layer's own, even where
        // it equals the old start.
        if (! withFades.contains (c) && heldAtFadeStart.contains (c) && baseLevel[(size_t) c] == overrideFadeStart[(size_t) c])
            baseLevel[(size_t) c] = newFadeStart[(size_t) c];
        overrideFadeStart[(size_t) c] = newFadeStart[(size_t) c];
    });
    // The level the fades of each channel wrote in the last tick, summed again from their starts.
    coarseChannels.forEach ([&] (int c) { writtenThisTick.remove (c); });
    for (const auto& fade : fades)
        if (coarseChannels.contains (fade.channel))
            writeFadeLevel (fade, fade.standingValue());
    changed();
}

void DmxEngineLayer::addFade (int channel, uint8_t target, int fadeInMs, int holdMs, int fadeOutMs,
                              int64_t startClockUs)
{
    const Lock sl (getEngineLayerLock());
    const int start = fadeStart (channel) * 256;
    addChannelFade (channel, -1, start, target * 256, fadeInMs, holdMs, fadeOutMs, startClockUs);
}

void DmxEngineLayer::addFade16 (int coarseChannel, int fineChannel, uint8_t coarseTarget, uint8_t fineTarget,
                                int fadeInMs, int holdMs, int fadeOutMs, int64_t startClockUs)
{
    const Lock sl (getEngineLayerLock());
    const int start = fadeStart (coarseChannel) * 256 + fadeStart (fineChannel);
    addChannelFade (coarseChannel, fineChannel, start, coarseTarget * 256 + fineTarget,
                    fadeInMs, holdMs, fadeOutMs, startClockUs);
}

void DmxEngineLayer::setFadesPaused (bool shouldPause, bool force)
{
    const Lock sl (getEngineLayerLock());
    for (auto& fade : fades)
        if (! (shouldPause && ! force && fade.endedLongAgo()))
            fade.setPaused (shouldPause);
}

int DmxEngineLayer::getFadeCount() const
{
    const Lock sl (getEngineLayerLock());
    return (int) fades.size();
}

void DmxEngineLayer::setOscillator (int universe, int channel, int waveform, int periodMs, uint16_t phase,
                                    uint16_t amplitude, int pulseWidth)
{
    setOscillator16 (universe, channel, -1, waveform, periodMs, phase, amplitude, pulseWidth);
}

void DmxEngineLayer::setOscillator16 (int universe, int channel, int fineChannel, int waveform, int periodMs,
                                      uint16_t phase, uint16_t amplitude, int pulseWidth)
{
    const auto c = absoluteChannel (universe, channel);
    if (c < 0 || c >= maxOutputChannels)
        return;

    const Lock sl (getEngineLayerLock());
    bool created = false;
    auto& osc = oscillators.findOrCreate ((int) c, waveform, created);
    if (created && fineChannel >= 0)
    {
        const auto f = absoluteChannel (universe, fineChannel);
        osc.setFineChannel (f < maxOutputChannels ? (int) f : -1);
    }
    osc.setWaveform (waveform);
    osc.setPhase (phase);
    if (periodMs != 0)
        osc.setPeriod (periodMs, 10000);
    osc.setAmplitude (amplitude);
    osc.setPulseWidth (pulseWidth);
    changed();
}

std::optional<EffectOscillator> DmxEngineLayer::getOscillator (int channel) const
{
    const Lock sl (getEngineLayerLock());
    const auto* osc = oscillators.find (channel);
    if (osc == nullptr)
        return std::nullopt;
    return *osc;
}

int DmxEngineLayer::getOscillatorCount() const
{
    const Lock sl (getEngineLayerLock());
    return oscillators.size();
}

void DmxEngineLayer::setEffectSpeed (float speed)
{
    const Lock sl (getEngineLayerLock());
    effectSpeed = speed;
    applyEffectSpeed();
}

void DmxEngineLayer::applyEffectSpeed()
{
    const Lock sl (getEngineLayerLock());
    const auto layerSpeed = (unsigned) (std::max (0.0f, effectSpeed) * 10000.0f);
    oscillators.forEach ([&] (int, EffectOscillator& osc) {
        if (osc.getPeriod() != 0)
            osc.setPeriod (osc.getPeriod(), layerSpeed);
    });
}

float DmxEngineLayer::getEffectSpeed() const
{
    const Lock sl (getEngineLayerLock());
    return effectSpeed;
}

void DmxEngineLayer::setEffectPhase (float phase)
{
    const Lock sl (getEngineLayerLock());
    effectPhase = phase;
    if (oscillators.empty())
        return;
    const int p = (int) (std::min (1.0f, std::max (0.0f, phase)) * 65535.0f);
    oscillators.forEach ([&] (int, EffectOscillator& osc) { osc.setLayerPhase (p); });
}

void DmxEngineLayer::resyncEffects()
{
    const Lock sl (getEngineLayerLock());
    oscillators.forEach ([] (int, EffectOscillator& osc) { osc.resync(); });
}

//==============================================================================
void DmxEngineLayer::applyLook (const LookContent& look, bool replace, const std::vector<CueTiming>& timings,
                                int masterFadeMs, int64_t startClockUs)
{
    const Lock sl (getEngineLayerLock());
    if (engine != nullptr)
        engine->moveLayerToTop (this);
    applyLookInPlace (look, replace, timings, masterFadeMs, startClockUs);
}

void DmxEngineLayer::reloadLook (const LookContent& look, bool moveToTop)
{
    const Lock sl (getEngineLayerLock());
    const auto running = oscillators;
    clear();
    if (moveToTop && engine != nullptr)
        engine->moveLayerToTop (this);
    applyLookInPlace (look, false, {}, 0, 0);

    // An effect the look holds as it was runs on from where it is, not from its start.
    oscillators.forEach ([&] (int channel, EffectOscillator& osc) {
        const auto* before = running.find (channel);
        if (before != nullptr && before->getWaveform() == osc.getWaveform() && before->getPeriod() == osc.getPeriod()
            && before->getPhase() == osc.getPhase() && before->getAmplitude() == osc.getAmplitude()
            && before->getFineChannel() == osc.getFineChannel() && before->getPulseWidth() == osc.getPulseWidth())
            osc = *before;
    });
}

void DmxEngineLayer::applyLookInPlace (const LookContent& look, bool replace, const std::vector<CueTiming>& timings,
                                       int masterFadeMs, int64_t startClockUs)
{
    changed();
    // What the layer shows from here on fades out over the times of the cue it plays.
    releaseHeldMs = 0;
    if (replace)
    {
        clear();
        fades.clear();
    }
    oscillators.clear();

    if (timings.empty())
    {
        if (masterFadeMs != 0)
        {
            master = 0;
            fadeMasterTo (65535, (unsigned) masterFadeMs);
        }
        else
        {
            // A master fade still running would carry the master away again at the next tick.
            masterFade.reset();
            master = 65535;
        }
    }

    auto categoryOf = [this] (int c) { return engine != nullptr ? engine->getCategory (c) : AttributeCategory::none; };
    auto subcategoryOf = [this] (int c) { return engine != nullptr ? engine->getSubcategory (c) : 0; };

    // Pairing pass: coarse and fine entries of dimmer, pan and tilt fade as one 16-bit value.
    std::vector<bool> done (look.levels.size(), false);
    if (! timings.empty())
    {
        enum { dimmerKind, panKind, tiltKind, kindCount };
        int pendingCoarse[kindCount] = { -1, -1, -1 };
        int pendingFine[kindCount] = { -1, -1, -1 };

        for (size_t i = 0; i < look.levels.size(); ++i)
        {
            const int ch = look.levels[i].channel;
            const auto c = categoryOf (ch);
            const int s = subcategoryOf (ch);
            const bool isPosition = c == AttributeCategory::position;
            const bool isDimmer = c == AttributeCategory::dimmer;
            if (isPosition && s == PositionSubcategory::pan) pendingCoarse[panKind] = (int) i;
            else if (isPosition && s == PositionSubcategory::panFine) pendingFine[panKind] = (int) i;
            else if (isPosition && s == PositionSubcategory::tilt) pendingCoarse[tiltKind] = (int) i;
            else if (isPosition && s == PositionSubcategory::tiltFine) pendingFine[tiltKind] = (int) i;
            else if (isDimmer && s == DimmerSubcategory::coarse) pendingCoarse[dimmerKind] = (int) i;
            else if (isDimmer && s == DimmerSubcategory::fine) pendingFine[dimmerKind] = (int) i;

            for (int kind = 0; kind < kindCount; ++kind)
            {
                if (pendingCoarse[kind] < 0 || pendingFine[kind] < 0)
                    continue;
                const auto& coarse = look.levels[(size_t) pendingCoarse[kind]];
                const auto& fine = look.levels[(size_t) pendingFine[kind]];
                const auto& t = timingFor (timings, c);
                addFade16 (coarse.channel, fine.channel, coarse.level, fine.level,
                           t.fadeInMs, t.holdMs, t.fadeOutMs, startClockUs);
                done[(size_t) pendingCoarse[kind]] = done[(size_t) pendingFine[kind]] = true;
                markChannelUsed (coarse.channel);
                markChannelUsed (fine.channel);
                pendingCoarse[kind] = pendingFine[kind] = -1;
            }
        }
    }

    // Level pass.
    for (size_t i = 0; i < look.levels.size(); ++i)
    {
        if (done[i])
            continue;
        const auto& entry = look.levels[i];
        if (! isUsedChannel (entry.channel))
            continue;
        if (timings.empty())
        {
            baseLevel[entry.channel] = entry.level;
            heldWithoutFade.remove (entry.channel);
        }
        else
        {
            const auto& t = timingFor (timings, categoryOf (entry.channel));
            addFade (entry.channel, entry.level, t.fadeInMs, t.holdMs, t.fadeOutMs, startClockUs);
        }
        drivenChannels.add (entry.channel);
    }

    for (const auto& setting : look.oscillators)
    {
        if (setting.channel < 0 || setting.channel >= maxOutputChannels)
            continue;
        EffectOscillator osc (setting.waveform);
        osc.setPhase (setting.phase);
        if (setting.periodMs != 0)
            osc.setPeriod (setting.periodMs, 10000);
        osc.setAmplitude (setting.amplitude);
        osc.setFineChannel (setting.fineChannel);
        osc.setPulseWidth (setting.pulseWidth);
        oscillators.set (setting.channel, osc);
    }
}

//==============================================================================
namespace
{
// Note (on or off) against note, controller against controller, on the same
// channel and first data byte; velocity and value do not matter.
bool midiMatches (const juce::MidiMessage& trigger, const juce::MidiMessage& message)
{
    auto kind = [] (int status) { return status >= 0x80 && status <= 0x9F ? 1 : (status >= 0xB0 && status <= 0xBF ? 2 : 0); };
    auto channel = [] (int status) { return status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0; };
    auto byteAt = [] (const juce::MidiMessage& m, int i) { return m.getRawDataSize() > i ? (int) m.getRawData()[i] : 0; };

    const int s1 = byteAt (trigger, 0), s2 = byteAt (message, 0);
    return kind (s1) != 0 && kind (s1) == kind (s2) && channel (s1) == channel (s2)
        && byteAt (trigger, 1) == byteAt (message, 1);
}

bool triggerMatches (const SnapshotCueTrigger& trigger, const HalvixEvent& event)
{
    switch (trigger.source)
    {
        case EventSource::keyboard:
            if (auto* kbd = dynamic_cast<const HalvixEventKbd*> (&event))
                return trigger.key.triggeredBy (kbd->key);
            return false;
        case EventSource::midi:
            if (auto* midi = dynamic_cast<const HalvixEventMidi*> (&event))
                return midiMatches (trigger.midi, midi->message);
            return false;
        case EventSource::pendra:
            if (auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event))
                return trigger.pendra != nullptr && trigger.pendra->event == pendra->event;
            return false;
        default:
            return false;
    }
}
} // namespace

bool DmxEngineLayer::eventReceived (const HalvixEvent& event)
{
    const Lock sl (getEngineLayerLock());
    if (state != layerWaitingForTrigger || ! cueHasTriggers (nextCueIndex))
        return true;

    for (const auto& trigger : cuelist.cues[(size_t) nextCueIndex].triggers)
    {
        if (triggerMatches (trigger, event))
        {
            triggerFired = true;
            go();
            return false;
        }
    }
    return true;
}
