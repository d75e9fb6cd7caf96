// The show control window as the target of remote actions and OSC: the
// fader strip's, the master controls' and the snapshots' entry points.
#include "engine/DmxEngineLayer.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/SubmasterStrip.h"

namespace
{
DmxEngineLayer* faderLayerAt (const SubmasterStrip& strip, int page, int fader)
{
    if (page < 1 || fader < 1 || fader > strip.getFadersPerPage() || page > strip.getPageCount())
        return nullptr;
    return strip.getLayer ((page - 1) * strip.getFadersPerPage() + (fader - 1));
}
} // namespace

void ShowControlWindow::submasterRunPause (int submaster)
{
    auto* layer = getSubmasterStrip().getLayer (submaster);
    if (layer == nullptr)
        return;
    switch (layer->getState())
    {
        case layerIdle:
        case layerPaused:
        case layerWaitingForTrigger:
        case layerFadingOut:
            layer->go();
            break;
        case layerRunning:
            layer->pause();
            break;
        default:
            break;
    }
}

void ShowControlWindow::submasterNext (int submaster)
{
    if (auto* layer = getSubmasterStrip().getLayer (submaster))
        layer->nextCue (playCuelistImmediately);
}

void ShowControlWindow::submasterPrevious (int submaster)
{
    if (auto* layer = getSubmasterStrip().getLayer (submaster))
        layer->previousCue (playCuelistImmediately);
}

void ShowControlWindow::setFaderLevel (int page, int fader, double level)
{
    if (page >= 1 && fader >= 1)
        getSubmasterStrip().setFaderLevel ((float) (level / 255.0), page - 1, fader - 1);
}

void ShowControlWindow::setFaderEffectSpeed (int page, int fader, float speed)
{
    if (auto* layer = faderLayerAt (getSubmasterStrip(), page, fader))
        layer->setEffectSpeed (speed);
}

void ShowControlWindow::setFaderEffectPhase (int page, int fader, float phase)
{
    if (auto* layer = faderLayerAt (getSubmasterStrip(), page, fader))
        layer->setEffectPhase (phase);
}
