// The show control window as the target of remote actions and OSC: the
// fader strip's, the master controls' and the snapshots' entry points.
#include "engine/DmxEngineLayer.h"
#include "showcontrol/MasterControls.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"

namespace
{
// Page and fader count from 1, the strip's layers from 0 across all pages: with 10 faders per
// page, page 2 fader 3 gives (2 - 1) * 10 + (3 - 1) = layer 12. A place outside the strip gives
// null, which the callers skip.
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
    // Only a running layer is paused. One that is already fading out gets go(), the same as an
    // idle or paused one, and a state not listed here is left alone.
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
    // The level comes as 0..255 and the strip takes 0..1, so 51 becomes 0.2. A page or fader below
    // 1 is ignored, as taking 1 off would give a negative index.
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

// The grand master applies at once; speed and tempo follow the message loop, as the faders' own moves do.
void ShowControlWindow::setGrandMaster (double level)
{
    content->masterControls->grandMaster->setValue (level, sendNotificationSync);
}

void ShowControlWindow::setSpeedPercent (double percent)
{
    // The speed fader counts in hundredths of a percent: 100 percent is 10000.
    content->masterControls->speed->setValue (percent * 100.0, sendNotificationAsync);
}

void ShowControlWindow::setTempoBpm (double bpm)
{
    // Tempo moves the same fader as speed, with 120 BPM standing at 100 percent: 120 gives 10000,
    // 90 gives 7500.
    content->masterControls->speed->setValue (bpm * 10000.0 / 120.0, sendNotificationAsync);
}

void ShowControlWindow::tapTempo()
{
    // The click is posted to the message loop and runs the button's own handler, so the tap is
    // counted after this call has returned.
    content->masterControls->tapButton->triggerClick();
}

void ShowControlWindow::resyncFx()
{
    content->masterControls->resyncButton->triggerClick();
}

bool ShowControlWindow::switchSnapshot (int page, int row, int column, bool on)
{
    // A place without a stored snapshot answers false and its toggle stays as it was. Otherwise
    // the button's listeners have run by the time true is returned.
    auto* button = snapshotPanel != nullptr ? snapshotPanel->getButtonAt (page, row, column) : nullptr;
    if (button == nullptr || ! button->isStored())
        return false;
    button->setToggleState (on, sendNotificationSync);
    return true;
}
