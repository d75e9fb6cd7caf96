// The engine's registry of the show control's cue lists and looks.
#include "engine/DmxEngine.h"

#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

#include <optional>

namespace
{
template <typename Map>
auto* findValue (Map& map, int key)
{
    auto it = map.find (key);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

void DmxEngine::dropLayer (std::map<int, DmxEngineLayer*>& layerMap, int key)
{
    auto it = layerMap.find (key);
    if (it == layerMap.end())
        return;
    std::unique_ptr<DmxEngineLayer> layer (it->second);
    layerMap.erase (it);
    removeLayer (layer.get());
    const ScopedRankedLock sl (getEngineLayerLock());
    layer.reset();
}

DmxEngineLayer* DmxEngine::addNewLayer (std::map<int, DmxEngineLayer*>& layerMap, int key)
{
    auto* layer = new DmxEngineLayer (this);
    layerMap[key] = layer;
    addLayer (layer);
    return layer;
}

DmxEngineLayer* DmxEngine::getCuelistLayer (int key) const
{
    auto it = cuelistLayers.find (key);
    return it == cuelistLayers.end() ? nullptr : it->second;
}

DmxEngineLayer* DmxEngine::getLookLayer (int key) const
{
    auto it = lookLayers.find (key);
    return it == lookLayers.end() ? nullptr : it->second;
}

//==============================================================================
DmxEngineLayer* DmxEngine::loadCuelist (int key, const CuelistData& data)
{
    cuelists.erase (key);
    dropLayer (cuelistLayers, key);
    cuelists[key] = data;
    return addNewLayer (cuelistLayers, key);
}

bool DmxEngine::playCuelist (int key, bool additive, bool crossfade, int master)
{
    auto* data = findValue (cuelists, key);
    auto* layer = getCuelistLayer (key);
    if (data == nullptr || layer == nullptr)
        return false;

    // A list that will start from the first cue is copied before the lock, and the old copy
    // freed after it: a long list holds no frame up.
    std::optional<CuelistData> incoming;
    if (const int seen = layer->getState(); seen == layerIdle || seen == layerFadingOut)
        incoming = *data;

    // One step: a frame merged between its parts would find the list at the master a drop to 0
    // left and stop it for good.
    const ScopedRankedLock oneStep (getEngineLayerLock());
    // At rest (a fader at 0, or never raised): whatever reached the list meanwhile (a remote run
    // or step), it plays as the caller sets it once raised. A drop to 0 is no raise: a plain list
    // at 0 still shows its positions, and lets go the way it plays.
    const bool atRest = master > 0
                        && (layer->isStopped() || (layer->getMaster() == 0 && ! layer->hasMasterFade()));
    auto takeSettings = [&] {
        layer->setAdditive (additive);
        layer->setCrossfade (crossfade);
    };
    const bool wasOverride = layer->isCrossfade();
    // Played (from rest, or again out of its release) it comes in front, as a cue that starts
    // does; a list already up whose level only changes (a fader moved) keeps its place.
    const bool plays = atRest || layer->getState() == layerIdle || layer->getState() == layerFadingOut;
    int shownMaster = -1;
    switch (layer->getState())
    {
        case layerIdle:
        case layerFadingOut:
            // Not on stage, or let go: from the first cue. One let go with nothing to play goes
            // on letting go the way it plays; it takes the settings when it starts again.
            if (layer->getState() == layerIdle || ! data->cues.empty())
                takeSettings();
            if (incoming)
                layer->loadCuelist (std::move (*incoming));
            else
                layer->loadCuelist (*data);
            layer->go();
            // What an override let go still holds shows at the master it came back to (none
            // while it rests); its first cue fades on from the stage as it stands. One that
            // changed its mode here was taken from the stage as the other mode showed it.
            if (wasOverride && crossfade)
                shownMaster = layer->isStopped() ? 0 : layer->getMaster();
            break;
        case layerPaused:
            // A list on stage holds where it is; one a remote step placed while at rest plays on
            // from there.
            if (atRest)
            {
                takeSettings();
                layer->go();
            }
            break;
        case layerWaitingForTrigger:
            // It goes on waiting: a raise is no trigger.
            if (atRest)
                takeSettings();
            break;
        case layerRunning:
        case layerFadingOutLastCue:
        default:
            if (atRest)
                takeSettings();
            break;
    }
    layer->setStopped (false);
    // A list with nothing to play goes on ending: its release keeps fading it out from where it
    // stands, whatever the fader does. So does one whose fader took its master down to 0: raised,
    // it would show its levels again until it ends (an override over what lies below).
    if (layer->getState() != layerFadingOut || ! (layer->hasMasterFade() || layer->getMaster() == 0))
    {
        layer->setMaster (master);
        if (shownMaster >= 0)
            layer->keepStageAsShownAt (shownMaster);
    }
    else
    {
        // The fader is its level from here on: it plays again at where the fader now stands.
        layer->setReleasedMaster (master);
        // An override at 0 shows what lies below: it ends now, as one thrown to 0 does.
        if (layer->isCrossfade() && ! layer->hasMasterFade())
        {
            layer->stop();
            return true;
        }
    }
    if (plays)
        moveLayerToTop (layer);
    return true;
}

bool DmxEngine::releaseCuelist (int key, bool additive, bool crossfade)
{
    auto* layer = getCuelistLayer (key);
    if (findValue (cuelists, key) == nullptr || layer == nullptr)
        return false;
    // A list on stage lets go the way it plays: turned into an override now, it would find its
    // own levels below it and leave them standing; turned plain from additive (a radio button let
    // go), its levels would stop adding to the others' at once. One at rest takes the settings
    // for its next start.
    if (layer->getState() == layerIdle)
    {
        layer->setAdditive (additive);
        layer->setCrossfade (crossfade);
    }
    layer->release();
    return true;
}

void DmxEngine::updateCuelist (int key, const CuelistData& data)
{
    cuelists[key] = data;
    if (auto* layer = getCuelistLayer (key))
        layer->updateCuelist (cuelists[key]);
}

//==============================================================================
void DmxEngine::applyRegisteredLook (int key)
{
    auto* layer = getLookLayer (key);
    auto* content = findValue (lookContents, key);
    if (layer != nullptr && content != nullptr)
        layer->applyLook (*content, false, {}, lookFadeIn[key], 0);
}

DmxEngineLayer* DmxEngine::loadLook (int key, const LookContent& content, int fadeInMs, int fadeOutMs)
{
    lookContents.erase (key);
    dropLayer (lookLayers, key);
    lookContents[key] = content;
    lookFadeIn[key] = fadeInMs;
    lookFadeOut[key] = fadeOutMs;

    auto* layer = addNewLayer (lookLayers, key);
    applyRegisteredLook (key);
    layer->setStopped (true);
    return layer;
}

bool DmxEngine::playLook (int key, bool additive, bool crossfade, int master)
{
    auto* layer = getLookLayer (key);
    if (findValue (lookContents, key) == nullptr || layer == nullptr)
        return false;

    if (layer->isStopped() || layer->isBlind())
        layer->resyncEffects();
    // Played (stopped, at 0, or again out of its release) it comes in front; a look already up
    // whose level only changes (a fader moved) keeps its place.
    const bool plays = layer->isStopped() || layer->isMasterGoingToZero();
    layer->setAdditive (additive);
    layer->setCrossfade (crossfade);
    layer->fadeMasterTo (master, (unsigned) std::max (0, lookFadeIn[key]));
    layer->setStopped (false);
    if (plays)
        moveLayerToTop (layer);
    return true;
}

bool DmxEngine::releaseLook (int key, bool additive, bool crossfade, bool immediate)
{
    auto* layer = getLookLayer (key);
    if (findValue (lookContents, key) == nullptr || layer == nullptr)
        return false;

    const ScopedRankedLock sl (getEngineLayerLock());
    // A look on stage fades out adding as it played (a radio button let go): turned plain, its
    // levels would stop adding to the others' at once.
    if (layer->isStopped())
        layer->setAdditive (additive);
    layer->setCrossfade (crossfade);
    if (! immediate)
    {
        layer->fadeMasterTo (0, (unsigned) std::max (0, lookFadeOut[key]));
        return true;
    }
    // At once: the frame of the look at level 0 goes out before it stops, so the stage lets go
    // of it as a release does (a stopped layer no longer ticks, and a fade would never run).
    layer->setMaster (0);
    mergeLayersWithoutTicking();
    layer->setStopped (true);
    return true;
}

void DmxEngine::updateLook (int key, const LookContent& content)
{
    lookContents[key] = content;
    applyRegisteredLook (key);
}

//==============================================================================
void DmxEngine::unloadAll()
{
    lookContents.clear();
    cuelists.clear();
    lookFadeIn.clear();
    lookFadeOut.clear();

    for (auto* layerMap : { &lookLayers, &cuelistLayers })
    {
        for (auto& [key, layer] : *layerMap)
        {
            layer->stop();
            removeLayer (layer);
            const ScopedRankedLock sl (getEngineLayerLock());
            delete layer;
        }
        layerMap->clear();
    }
}
