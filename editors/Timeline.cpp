/*
 * Draws a cuelist as bars along a time axis with an audio track below, steers its playback, and
 * lets the mouse change cue times and audio starts. attachCuelist() copies the layer's cues into
 * cueBars and loads the audio events into the transport; zoom and scroll then turn times into
 * pixels for painting and hit tests. A timer advances the transport and repaints when the clock
 * has moved. A handle drag writes to the database at each move, whereas an audio drag changes the
 * event in memory until the mouse is released.
 */
#include "editors/Timeline.h"

#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "engine/MediaFolder.h"
#include "engine/TimelineAudio.h"
#include "assembly/TimelineAudioEventLoader.h"

#include <cmath>

namespace
{
constexpr double minZoom = 0.01, maxZoom = 100000.0; // pixels per second
constexpr int zoomSquareSize = 24;

Font arial (int size, bool bold = false)
{
    return Font ("Arial", (float) size, bold ? Font::bold : Font::plain);
}

// The border does not count: a 24 pixel square starting at x 100 is hit from 101 to 123.
bool strictlyInside (Rectangle<int> r, Point<int> p)
{
    return p.x > r.getX() && p.x < r.getRight() && p.y > r.getY() && p.y < r.getBottom();
}

// Whole seconds, rounded down, with hours neither padded nor wrapped: 3725999 ms gives 3725
// seconds and so 1:02:05.
String clockText (int ms)
{
    const int seconds = ms / 1000;
    return String (seconds / 3600) + ":" + String ((seconds / 60) % 60).paddedLeft ('0', 2) + ":"
         + String (seconds % 60).paddedLeft ('0', 2);
}

// Asks for the show path at each call, so a change of show is followed without anything being
// stored here.
juce::File currentMediaFolder()
{
    return MediaFolder::forShow (HalvixDatabase::getInstance()->getShowPath());
}
} // namespace

//==============================================================================
Timeline::Timeline (bool isCompact)
    : ColouredBox (GuiPalette::darkestColour), compact (isCompact)
{
    // Off unless the stored value is 1. It is handed to the layer with the next and previous
    // buttons and decides whether they also start a waiting list.
    playImmediately = ThingModel::getIntValue ("CuelistPlayImmediate", 0) == 1;
    getTimelineFormatManager();

    // The compact view gets no scroll bar, so scrollBar stays null there and each later use has to
    // test for it.
    if (! compact)
    {
        scrollBar = new ScrollBar (false);
        scrollBar->setRangeLimits (0, 1000);
        scrollBar->setCurrentRange (100, 300, dontSendNotification);
        scrollBar->setColour (ScrollBar::thumbColourId, GuiPalette::lightestColour);
        scrollBar->addListener (this);
        addAndMakeVisible (scrollBar);
    }

    auto addButton = [this] (const String& text, int x, int width) {
        auto* b = new TextButton (text);
        b->setBounds (x, 10, width, 28);
        b->addListener (this);
        addAndMakeVisible (b);
        return b;
    };
    goButton = addButton (TRANS ("go"), 10, 50);
    goButton->setColour (TextButton::buttonColourId, Colour (0xFF008000));
    stopButton = addButton (TRANS ("stop"), 65, 50);
    previousButton = addButton ("<", 120, 28);
    nextButton = addButton (">", 153, 28);

    // This tick advances the transport as well as the display; while it is stopped,
    // transport.update() is not called from here.
    startTimer (10);
}

Timeline::~Timeline()
{
    if (scrollBar != nullptr)
        scrollBar->removeListener (this);
    for (auto* b : { goButton, stopButton, previousButton, nextButton })
        b->removeListener (this);
    // Stopped before the detach, so no further tick works on a view that is being taken apart.
    stopTimer();
    detachCuelist();
    // The waveforms were built on thumbnailCache, so they go while that member still exists.
    waveforms.clear();
}

//==============================================================================
void Timeline::attachCuelist (int newCuelistId, DmxEngineLayer* newLayer)
{
    // The editor attaches its working copy again after every edit: a missing file is told once.
    if (newCuelistId != cuelistId)
        toldMissingFiles.clear();
    // Must come after the comparison above: detaching sets cuelistId to 0, and then each attach of
    // the same list would look like a new one and repeat the missing file notices.
    detachCuelist();
    repaint();

    cuelistId = newCuelistId;
    transport.attachLayer (newLayer);

    // Reads the events of cuelistId, so the new id has to be set first.
    reloadAudioEvents();
    // Decided afresh at each attach: a track without events closes again even if
    // setAudioTrackVisible() had opened it.
    audioTrackVisible = ! transport.getAudioEvents().empty();

    if (newLayer != nullptr)
    {
        // Works on a copy of the layer's cues. With a null layer no bars are built, though the
        // audio events above have been loaded.
        const CuelistData data = newLayer->getCuelistData();
        cuelistName = shownOutsideText (data.name);
        float start = 0.0f;
        for (const auto& cue : data.cues)
            buildCueBar (cue, start);
    }
    // The track's visibility may have changed, and the cue and audio areas depend on it.
    resized();
    repaint();
}

// Reduces a cue's timings to the few numbers its bar needs and moves startSeconds on to the next
// cue. The next bar begins at this cue's latest hold end, so the fade-out overlaps it. Explicit
// timings of 2 s in with 3 s hold and 1 s in with 6 s hold give an earliest fade-in end of 1 s, a
// latest hold end of 7 s, and a next cue 7 s later.
void Timeline::buildCueBar (const CueData& cue, float& startSeconds)
{
    CueBar bar;
    bar.label = cue.numberText + ": " + shownOutsideText (cue.name);
    bar.cueId = cue.cueId;
    bar.triggerMark = ! cue.triggers.empty();
    bar.timings = cue.timings;

    float earliest = 999999.0f, latest = 0.0f, out = 0.0f, largestSum = 0.0f;
    for (const auto& t : cue.timings)
    {
        // Timings that are not explicit have no part in the envelope, but they still count for
        // shortest and longest below.
        if (t.isExplicit == 0)
            continue;
        earliest = std::min (earliest, (float) t.fadeInMs / 1000.0f);
        latest = std::max (latest, (float) (t.fadeInMs + t.holdMs) / 1000.0f);
        const float sum = (float) (t.fadeInMs + t.holdMs + t.fadeOutMs) / 1000.0f;
        if (sum > largestSum)
        {
            largestSum = sum;
            // The bar's fade-out comes from the longest explicit timing. A negative value means no
            // fade-out here: it raises largestSum but leaves the fade-out found so far.
            if (t.fadeOutMs >= 0)
                out = (float) t.fadeOutMs / 1000.0f;
        }
    }
    bar.earliestInEnd = earliest;
    bar.latestHoldEnd = latest;
    bar.fadeOut = out;

    auto seconds = [] (const CueTiming& t, float* three) {
        three[0] = (float) t.fadeInMs / 1000.0f;
        three[1] = (float) t.holdMs / 1000.0f;
        three[2] = (float) t.fadeOutMs / 1000.0f;
    };
    auto total = [] (const float* three) { return three[0] + three[1] + three[2]; };
    if (! cue.timings.empty())
    {
        // The first timing seeds both extremes, and the strict comparisons in the loop let the
        // earlier timing keep its place when two totals are equal.
        seconds (cue.timings[0], bar.shortest);
        seconds (cue.timings[0], bar.longest);
        for (size_t i = 1; i < cue.timings.size(); ++i)
        {
            float three[3];
            seconds (cue.timings[i], three);
            if (total (three) < total (bar.shortest))
                std::copy (three, three + 3, bar.shortest);
            if (total (three) > total (bar.longest))
                std::copy (three, three + 3, bar.longest);
        }
    }

    bar.event.start = (int) (startSeconds * 1000.0f);
    bar.event.length = (int) (latest * 1000.0f);
    startSeconds += latest;
    cueBars.push_back (std::move (bar));
}

// An id of 0 stands for no list, which the buttons and file drops test. selectedCue goes with the
// bars, as it is an index into them. The audio events stay until reloadAudioEvents() replaces
// them.
void Timeline::detachCuelist()
{
    transport.attachLayer (nullptr);
    cuelistId = 0;
    cuelistName.clear();
    cueBars.clear();
    selectedCue = -1;
    lastClock = 0;
}

// Marks the given rows and makes the last valid one selectedCue, whose times get drag handles.
// Rows beyond the bars are skipped: with rows 2, 3 and 40 in a list of ten cues, 2 and 3 are
// marked and 3 gets the handles.
void Timeline::setSelectedCues (SparseSet<int> rows, int timingGroup)
{
    for (auto& bar : cueBars)
    {
        bar.event.selected = false;
        bar.event.timingGroup = 9;
    }
    selectedCue = -1;
    for (int i = 0; i < rows.size(); ++i)
    {
        const int row = rows[i];
        if (row < 0 || row >= (int) cueBars.size())
            continue;
        cueBars[(size_t) row].event.selected = true;
        cueBars[(size_t) row].event.timingGroup = timingGroup;
        selectedCue = row;
    }
    // Columns, displayed values and handles share one order: fade-in, hold, fade-out. Handle k
    // therefore shows displayed[k] and writes selectedColumns[k].
    selectedColumns = dragColumns (timingGroup);
    if (selectedCue >= 0 && timingGroup >= 0 && timingGroup < (int) cueBars[(size_t) selectedCue].timings.size())
    {
        const auto& t = cueBars[(size_t) selectedCue].timings[(size_t) timingGroup];
        displayed[0] = (float) t.fadeInMs / 1000.0f;
        displayed[1] = (float) t.holdMs / 1000.0f;
        displayed[2] = (float) t.fadeOutMs / 1000.0f;
    }
    repaint();
}

// Group 0 gives the overall columns; groups 1 to 8 each own three neighbouring category columns,
// so group 3 starts at (3 - 1) * 3 and takes columns 6, 7 and 8. Other numbers give an empty list,
// and mouseDown() then starts no handle drag.
StringArray Timeline::dragColumns (int timingGroup)
{
    if (timingGroup == 0)
        return CueModel::overallTimeColumns();
    StringArray columns;
    if (timingGroup >= 1 && timingGroup <= 8)
        for (int i = 0; i < 3; ++i)
            columns.add (CueModel::categoryTimeColumns()[(timingGroup - 1) * 3 + i]);
    return columns;
}

void Timeline::clearAudioEventSelection()
{
    // Only the flag falls; selectedAudioEvent keeps its old index, so it has a meaning only
    // together with the flag.
    audioEventSelected = false;
    repaint();
}

void Timeline::deleteSelectedAudioEvent()
{
    if (! audioEventSelected || selectedAudioEvent < 0 || selectedAudioEvent >= (int) getAudioEvents().size())
        return;
    {
        // The transaction ends with this block, before the reload below reads the events again.
        ScopedTransaction transaction (TRANS ("The audio event was not deleted"));
        AudioEventModel (getAudioEvents()[(size_t) selectedAudioEvent].audioEventId).deleteAudioEvent();
    }
    reloadAudioEvents();
    // The old index belonged to the list before the reload and could now point at a neighbour.
    audioEventSelected = false;
    selectedAudioEvent = -1;
    repaint();
}

void Timeline::setAudioTrackVisible (bool visible)
{
    audioTrackVisible = visible;
    // The cue area takes over the audio track's 50 pixels, or gives them back.
    resized();
    repaint();
}

// Rebuilds events and waveforms together, because paintAudioTrack() uses one index for both:
// waveforms[i] must belong to event i.
void Timeline::reloadAudioEvents()
{
    thumbnailCache.clear();
    waveforms.clear();

    std::vector<TimelineAudioEvent> events;
    const auto folder = currentMediaFolder();
    for (const auto& row : CuelistModel (cuelistId).getAudioEvents())
    {
        events.push_back (loadTimelineAudioEvent (row.getId(), folder));
        if (events.back().missing && ! toldMissingFiles.contains (events.back().fullPath))
        {
            toldMissingFiles.add (events.back().fullPath);
            showMissingFileBox (events.back());
        }
    }
    // Has to run before the events are moved into the transport, since the move leaves this vector
    // without usable contents.
    for (const auto& event : events)
        waveforms.push_back (std::make_unique<TimelineWaveform> (thumbnailCache, event));
    transport.setAudioEvents (std::move (events));
}

void Timeline::showMissingFileBox (const TimelineAudioEvent& event)
{
    const File file (event.fullPath);
    // A box that does not wait: a missing file must not hold up the show.
    getDialogService().showNotice (TRANS ("Could not find media file"),
                                   TRANS ("Audio file '$1' not found.").replace ("$1", shownOutsideText (file.getFileName())) + "\n\n"
                                       + TRANS ("Please copy this file manually into the media folder:") + "\n\n"
                                       + shownOutsideText (file.getParentDirectory().getFullPathName()));
}

//==============================================================================
void Timeline::timerCallback()
{
    if (transport.getLayer() == nullptr)
        return;

    // Also moves playback on, so it runs at each tick that has a layer, whether or not anything is
    // repainted. States not named below leave the button's text as it was.
    const int handled = transport.update();
    if (handled == layerIdle || handled == layerPaused || handled == layerWaitingForTrigger)
        goButton->setButtonText (TRANS ("go"));
    else if (handled == layerRunning)
        goButton->setButtonText (TRANS ("pause"));

    const int clock = clockMs();
    // Without this test a paused list would be repainted at each 10 ms tick though nothing had
    // moved.
    if (clock != lastClock)
    {
        lastClock = clock;
        repaint();
    }
}

void Timeline::buttonClicked (Button* button)
{
    auto* layer = transport.getLayer();
    if (layer == nullptr || cuelistId == 0)
        return;

    // Taken before any command, because the test after a cue step needs the state from before that
    // step.
    const int state = layer->getState();
    if (button == goButton)
    {
        // One button for both: it pauses a running list and otherwise starts it. While the last
        // cue fades out, a press does nothing.
        if (state == layerRunning)
            layer->pause();
        else if (state != layerFadingOutLastCue)
        {
            layer->go();
            repaint();
        }
    }
    else if (button == stopButton)
    {
        layer->release();
    }
    else if (button == nextButton || button == previousButton)
    {
        if (button == nextButton)
            layer->nextCue (playImmediately);
        else
            layer->previousCue (playImmediately);
        // With immediate play, stepping through a list that waits for its trigger also releases
        // it, as a press of go would.
        if (playImmediately && state == layerWaitingForTrigger)
        {
            layer->go();
            repaint();
        }
    }
}

void Timeline::scrollBarMoved (ScrollBar*, double newRangeStart)
{
    // Scrolling works in whole pixels, so a move within the same pixel causes no repaint.
    if ((int) newRangeStart != scroll)
    {
        scroll = (int) newRangeStart;
        repaint();
    }
}

//==============================================================================
void Timeline::resized()
{
    // The cue area gets what the other parts leave. At a height of 300 that is 214; with the audio
    // track hidden it is 264, and without a scroll bar as well it is 290.
    const int w = getWidth(), h = getHeight();
    if (scrollBar != nullptr)
        scrollBar->setBounds (10, h - 26, w - 20, 16);
    int ch = h - 86;
    if (! audioTrackVisible)
        ch += 50;
    if (scrollBar == nullptr)
        ch += 26;
    cueArea = { 5, 5, w - 10, ch };
    audioArea = { 5, ch + 4, w - 10, 50 };
}

void Timeline::lookAndFeelChanged()
{
    // fillColour is a copy of the palette's colour and must be fetched again; the other colours
    // are read from the palette while painting.
    fillColour = GuiPalette::darkestColour;
    repaint();
}

// The layer's clock counts thousandths of a millisecond, hence the division. Without a layer the
// time is 0.
int Timeline::clockMs() const
{
    const auto* layer = transport.getLayer();
    return layer != nullptr ? (int) (layer->getCueClock() / 1000) : 0;
}

// The x position of time 0. In the compact view the play line stands still and the list slides
// beneath it: with the area at 5, no scroll, a zoom of 50 and a clock of 2000 ms, the origin is 5
// + 200 - 100 = 105, and 2 s later lies at 205, right on the line. In the full view the origin
// moves with scroll alone.
double Timeline::originX() const
{
    if (compact)
        return cueArea.getX() + 200 - clockMs() * zoom / 1000.0 - scroll;
    return cueArea.getX() - scroll;
}

// A speed of 10000 is normal. At a zoom of 50 an event of 4000 ms is 200 pixels wide, and with
// speed 5000 counted in it is 100.
int Timeline::audioEventWidth (int index, bool withSpeed) const
{
    const double w = getAudioEvents()[(size_t) index].length * zoom / 1000.0;
    return (int) (withSpeed ? w * DmxEngine::getSpeed() / 10000.0 : w);
}

// Walks from the first event up to index, because each one is pushed to at least 2 pixels right of
// the one before. If the first ends at 152 and the second's time falls at 120, the second is
// placed at 154, so boxes do not cover each other.
int Timeline::audioEventX (int index) const
{
    const double x0 = originX();
    // Far enough left that the first event is placed by its own time alone.
    int right = std::numeric_limits<int>::min() / 2;
    int x = 0;
    for (int i = 0; i <= index; ++i)
    {
        x = std::max ((int) (x0 + getAudioEvents()[(size_t) i].start * zoom / 1000.0) + 2, right + 2);
        right = x + audioEventWidth (i, true);
    }
    return x;
}

Rectangle<int> Timeline::zoomOutSquare() const
{
    return { cueArea.getRight() - 58, cueArea.getY() + 5, zoomSquareSize, zoomSquareSize };
}

Rectangle<int> Timeline::zoomInSquare() const
{
    // The squares are 24 wide and start 58 and 29 pixels from the right edge, which leaves 5
    // pixels between them.
    return { cueArea.getRight() - 29, cueArea.getY() + 5, zoomSquareSize, zoomSquareSize };
}

// Hold ends add up, since each cue starts at the hold end of the one before; only the last cue's
// fade-out is added, and a negative one counts as 0. Hold ends of 7 and 5 s with a final fade of 2
// s make 14 s, or 700 pixels at a zoom of 50.
int Timeline::totalWidth() const
{
    double seconds = 0;
    for (const auto& bar : cueBars)
        seconds += bar.latestHoldEnd;
    if (! cueBars.empty())
        seconds += std::max (0.0f, cueBars.back().shortest[2]);
    return (int) (seconds * zoom);
}

void Timeline::paint (Graphics& g)
{
    g.fillAll (fillColour);
    const double x0 = originX();
    if (transport.getLayer() != nullptr)
    {
        g.setColour (GuiPalette::baseColour);
        g.fillRect (cueArea.getX(), 0, cueArea.getWidth(), getHeight());
        g.drawRect (cueArea, 1);
        if (audioTrackVisible)
            g.drawRect (audioArea, 1);

        paintCueBars (g, x0);
        if (scrollBar != nullptr)
        {
            // The range follows zoom and cues, so it is set again at each paint. It is at least 1
            // wide even without cues, and no notification is sent, as that would call
            // scrollBarMoved() from within painting.
            scrollBar->setRangeLimits (0, std::max (1, totalWidth()), dontSendNotification);
            scrollBar->setCurrentRange (scroll, cueArea.getWidth(), dontSendNotification);
        }
        if (audioTrackVisible)
            paintAudioTrack (g, x0);
    }

    // The play position.
    const float playX = (float) (compact ? cueArea.getX() + 200 - scroll : x0 + clockMs() * zoom / 1000.0);
    const float dashes[] = { 9.0f, 1.0f };
    g.setColour (GuiPalette::lightestColour);
    g.drawDashedLine (Line<float> (playX, (float) cueArea.getY(), playX,
                                   (float) (cueArea.getY() + cueArea.getHeight() + audioArea.getHeight())),
                      dashes, 2, 3.0f);

    paintStatus (g);

    // Drawn last so that bars and status text cannot cover the zoom squares. mouseDown() tests the
    // same two rectangles.
    g.setFont (arial (GuiPalette::largeFontSize));
    for (auto [square, text] : { std::pair { zoomOutSquare(), "-" }, std::pair { zoomInSquare(), "+" } })
    {
        g.setColour (GuiPalette::lighterColour);
        g.fillRoundedRectangle (square.toFloat(), 6.0f);
        g.setColour (GuiPalette::textColour);
        g.drawText (text, square, Justification::centred, false);
    }
}

void Timeline::paintCueBars (Graphics& g, double x0)
{
    for (int i = 0; i < (int) cueBars.size(); ++i)
    {
        const float x = (float) (x0 + cueBars[(size_t) i].event.start * zoom / 1000.0);
        paintCueBar (g, i, x);
    }
}

// Paints from back to front: the filled envelope, the edges of each timing, the selected group
// with its handles, then label and trigger mark on top. x is where the cue starts; heights run
// from silent at the bottom of the cue area to full at its top.
void Timeline::paintCueBar (Graphics& g, int index, float x)
{
    const auto& bar = cueBars[(size_t) index];
    const float z = (float) zoom;
    const float top = (float) cueArea.getY(), bottom = (float) cueArea.getBottom();
    const auto* layer = transport.getLayer();
    const bool playing = layer != nullptr && layer->getCurrentCue() == index && layer->getState() != layerIdle;
    // Selection wins over playing when a cue is both.
    const Colour fill = bar.event.selected ? GuiPalette::lightestColour.withAlpha (191 / 255.0f)
                      : playing            ? GuiPalette::lightestColour.withAlpha (128 / 255.0f)
                                           : GuiPalette::baseColour;

    // With x 100, a zoom of 10, an earliest fade-in end of 1 s, a hold end of 7 s and a fade-out
    // of 2 s, the corners are 101 at the bottom, 111 and 170 at the top, and 190 at the bottom.
    Path envelope;
    envelope.startNewSubPath (x + 1, bottom);
    envelope.lineTo (x + 1 + bar.earliestInEnd * z, top);
    envelope.lineTo (x + bar.latestHoldEnd * z, top);
    envelope.lineTo (x + bar.latestHoldEnd * z + bar.fadeOut * z, bottom);
    envelope.closeSubPath();
    g.setColour (fill);
    g.fillPath (envelope);

    // Each timing group's edges, every distinct line once.
    auto edgesOf = [&] (float in, float hold, float out) {
        std::array<Line<float>, 3> lines { Line<float> (x + 1, bottom, x + 1 + in * z, top),
                                           Line<float> (x + (in + hold) * z, top, x + (in + hold + std::max (0.0f, out)) * z, bottom),
                                           Line<float> (x + 1 + in * z, top, x + (in + hold) * z, top) };
        return lines;
    };
    std::vector<std::pair<Point<float>, Point<float>>> drawn;
    g.setColour (GuiPalette::darkestColour);
    for (const auto& t : bar.timings)
    {
        if (t.isExplicit == 0)
            continue;
        const auto lines = edgesOf ((float) t.fadeInMs / 1000.0f, (float) t.holdMs / 1000.0f, (float) t.fadeOutMs / 1000.0f);
        for (int k = 0; k < 2; ++k)
        {
            if (k == 1 && t.fadeOutMs < 0)
                continue;
            // Exact comparison of floats works here because equal times pass through the same
            // calculation and give equal end points.
            const std::pair key { lines[(size_t) k].getStart(), lines[(size_t) k].getEnd() };
            if (std::find (drawn.begin(), drawn.end(), key) != drawn.end())
                continue;
            drawn.push_back (key);
            g.drawLine (lines[(size_t) k], 1.5f);
        }
    }

    const int group = bar.event.timingGroup;
    if (bar.event.selected && group >= 0 && group < (int) bar.timings.size())
    {
        // Of several selected cues, just selectedCue has handles. It is drawn from displayed,
        // which follows a drag at once, while the others use their stored timings.
        const bool withHandles = ! compact && index == selectedCue;
        const auto& t = bar.timings[(size_t) group];
        const float in = withHandles ? displayed[0] : (float) t.fadeInMs / 1000.0f;
        const float hold = withHandles ? displayed[1] : (float) t.holdMs / 1000.0f;
        const float out = withHandles ? displayed[2] : (float) t.fadeOutMs / 1000.0f;
        const auto lines = edgesOf (in, hold, out);
        g.setColour (withHandles ? GuiPalette::textColour : GuiPalette::darkestColour);
        g.drawLine (lines[2], 1.5f);
        if (withHandles)
        {
            g.drawLine (lines[0], 1.5f);
            if (out >= 0)
                g.drawLine (lines[1], 1.5f);
            // The handle rectangles are set while painting, and mouseDown() and mouseMove() test
            // against these, so the mouse meets what was last drawn. They outlive the selection,
            // which is why both methods check selectedCue first.
            handles[inHandle] = { (int) (x + 1 + in * z) - 6, (int) top - 4, 12, 12 };
            handles[holdHandle] = { (int) (x + (in + hold) * z) - 6, (int) top - 4, 12, 12 };
            handles[outHandle] = { (int) (x + (in + hold + std::max (0.0f, out)) * z) - 6, (int) bottom - 8, 12, 12 };
            for (auto& h : handles)
                g.fillRect (h);
        }
    }

    // A cue that ends without fade fades its colour out over 30 pixels from its hold end.
    if (bar.shortest[2] < 0)
    {
        const float holdEnd = x + bar.latestHoldEnd * z;
        g.setGradientFill (ColourGradient (fill, holdEnd, top, fill.withAlpha (0.0f), holdEnd + 30, top, false));
        g.fillRect (holdEnd, top, 30.0f, bottom - top);
    }

    const float middle = x + (bar.latestHoldEnd + bar.fadeOut) * z / 2;
    // Neighbouring labels sit 4 pixels apart in height, which helps where two long names run into
    // each other.
    const float shift = index % 2 == 0 ? 2.0f : -2.0f;
    g.setColour (GuiPalette::textColour);
    g.setFont (arial (GuiPalette::smallFontSize, true));
    g.drawText (bar.label, Rectangle<float> (middle - 150, top + shift, 300, bottom - top), Justification::centred, true);

    if (bar.triggerMark)
    {
        const float height = bottom - top;
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawLine (x, top, x, bottom, 1.0f);
        const Rectangle<float> circle (x - 8, top + height / 5 - 8, 16, 16);
        g.setColour (Colours::white.withAlpha (0.75f));
        g.fillEllipse (circle);
        g.setColour (GuiPalette::contrastTextColour);
        g.setFont (arial (GuiPalette::smallFontSize));
        g.drawText ("E", circle, Justification::centred, false);
    }
}

void Timeline::paintAudioTrack (Graphics& g, double)
{
    const auto& events = getAudioEvents();
    const int top = audioArea.getY() + 5;
    if (events.empty())
    {
        g.setColour (GuiPalette::textColour.withAlpha (0.5f));
        g.setFont (arial (GuiPalette::smallFontSize));
        g.drawText (TRANS ("drag/drop audio files here"), audioArea, Justification::centred, false);
    }
    for (int i = 0; i < (int) events.size(); ++i)
    {
        const Rectangle<int> r (audioEventX (i), top, audioEventWidth (i, true), 40);
        const bool selected = audioEventSelected && i == selectedAudioEvent;
        g.setColour (selected ? Colour (0xFFFFFF00) : GuiPalette::lighterColour);
        g.fillRoundedRectangle (r.toFloat(), 6.0f);
        // Until the thumbnail has a length, or if it gets none, the event is a plain box with its
        // name.
        if (auto* waveform = waveforms[(size_t) i].get(); waveform != nullptr && waveform->getThumbnail().getTotalLength() > 0)
        {
            g.setColour (GuiPalette::darkestColour);
            waveform->getThumbnail().drawChannels (g, r, 0.0, events[(size_t) i].length / 1000.0, 1.0f);
        }
        g.setColour (GuiPalette::textColour);
        g.setFont (arial (GuiPalette::smallFontSize, true));
        // The text area is 1000 pixels wide, so the name of a short event runs on past its box
        // instead of being cut.
        g.drawText (getAudioEventLabel (i), Rectangle<int> (r.getX() + 5, top + 5, 1000, 40), Justification::centredLeft, false);
    }
    // dropX is -1 unless a file is being held over the view; the ghost box shows where it would
    // land.
    if (dropX >= 0)
    {
        g.setColour (Colour (0xFFFFFF00).withAlpha (0.5f));
        g.fillRoundedRectangle (Rectangle<int> (dropX, top, dropWidth, 40).toFloat(), 6.0f);
    }
}

String Timeline::getAudioEventLabel (int index) const
{
    return shownOutsideText (getAudioEvents()[(size_t) index].displayName);
}

String Timeline::getStatusText() const
{
    String text = cuelistName;
    // Without a layer the text is the bare name, which detachCuelist() has emptied.
    if (const auto* layer = transport.getLayer())
        text << " " << TRANS (DmxEngineLayer::getStateText (layer->getState())) << " " << clockText (clockMs());
    return text;
}

void Timeline::paintStatus (Graphics& g)
{
    const auto text = getStatusText();
    g.setColour (GuiPalette::textColour);
    g.setFont (arial (GuiPalette::smallFontSize));
    // Starts at x 195, just right of the last transport button, which ends at 181.
    g.drawText (text, Rectangle<int> (cueArea.getX() + 190, 9, 300, 28), Justification::centredLeft, true);
}

//==============================================================================
void Timeline::setZoom (double newZoom)
{
    // Kept positive and finite: every time the view computes divides by it.
    if (std::isfinite (newZoom))
        zoom = jlimit (minZoom, maxZoom, newZoom);
}

// Looks for what was pressed in a fixed order: zoom squares, handles of the selected cue, then cue
// bars or audio events by height. Handles come before bars because they lie on top of them.
void Timeline::mouseDown (const MouseEvent& e)
{
    const bool hadAudioEvent = audioEventSelected;
    audioEventSelected = false;
    const auto p = e.getPosition();
    // The two steps do not cancel out: from 100, zooming out gives 80 and zooming in again gives
    // 96.
    if (strictlyInside (zoomOutSquare(), p))
        setZoom (zoom * 0.8);
    else if (strictlyInside (zoomInSquare(), p))
        setZoom (zoom * 1.2);
    // The compact view can be zoomed, but no drag or selection starts there.
    if (compact)
        return;

    // Kept in scrolled coordinates, as is the position in mouseDrag(), so scrolling during a drag
    // counts as movement.
    dragStartX = p.x + scroll;
    // Only the left button drags; a press of another on a handle selects nothing either.
    const bool left = e.mods.isLeftButtonDown();
    const int kinds[] = { inHandle, holdHandle, outHandle };
    bool onHandle = false;
    if (selectedCue >= 0 && selectedColumns.size() == 3)
        for (int k : kinds)
            if (handles[(size_t) k].contains (p))
            {
                onHandle = true;
                if (! left)
                    break;
                dragging[k] = true;
                dragStartValue = displayed[k];
                // The drag remembers cue id and column, not the bar's index, because the bars are
                // rebuilt and the selection may change while the mouse is held.
                dragCueId = cueBars[(size_t) selectedCue].cueId;
                dragColumn = selectedColumns[k];
                // storedDragTime() reads by dragCueId and dragColumn, so both must be set by now.
                // The stored value is kept beside the displayed one because a column may be unset,
                // and a cancel has to restore that.
                dragStartStored = dragLeftStored = storedDragTime();
                dragWrote = false;
                notify (3, k);
                break;
            }

    if (! onHandle && (! audioTrackVisible || p.y < audioArea.getY()))
    {
        const double t = (scroll + p.x) * 1000.0 / zoom;
        for (int i = 0; i < (int) cueBars.size(); ++i)
        {
            const auto& bar = cueBars[(size_t) i].event;
            // Both ends count, so where one cue ends at 7000 ms and the next starts there, a press
            // at 7000 takes the earlier one. A bar's length stops at its hold end: a press on the
            // fade-out takes the following cue.
            if (bar.start <= t && t <= bar.start + bar.length)
            {
                notify (2, i);
                break;
            }
        }
    }
    else if (! onHandle && audioArea.contains (p))
    {
        const auto& events = getAudioEvents();
        for (int i = 0; i < (int) events.size(); ++i)
        {
            const int x = (int) (cueArea.getX() + events[(size_t) i].start * zoom / 1000.0 - scroll);
            if (p.x >= x && p.x <= x + audioEventWidth (i, true))
            {
                selectedAudioEvent = i;
                audioEventSelected = true;
                draggingAudioEvent = left;
                dragAudioEventId = events[(size_t) i].audioEventId;
                // dragStartValue serves both kinds of drag: milliseconds here, seconds for a cue
                // handle.
                dragStartValue = events[(size_t) i].start;
                notify (0, 0);
                break;
            }
        }
    }
    // Reports a lost audio selection once, and not when the press has just selected an event.
    if (hadAudioEvent && ! audioEventSelected)
        notify (1, 0);
    repaint();
}

// Pixels divided by zoom are seconds: from 2 s, a move of 75 at a zoom of 50 gives 3.5 s, and a
// move of -150 would give -1 s and is held at 0. A result that is not finite falls back to the
// start value.
double Timeline::clampedDragSeconds (double startValue, int delta) const
{
    const double v = startValue + delta / zoom;
    return std::isfinite (v) ? std::max (0.0, v) : std::max (0.0, startValue);
}

// Tells whether handle k still stands for the dragged time. If another cue or group was selected
// meanwhile, the drag goes on writing to its own column but must not overwrite what is displayed.
bool Timeline::showsDraggedColumn (int handle) const
{
    return selectedCue >= 0 && selectedCue < (int) cueBars.size() && cueBars[(size_t) selectedCue].cueId == dragCueId
        && handle < selectedColumns.size() && selectedColumns[handle] == dragColumn;
}

// Looks the event up by id, since a reload during the drag may move it. It gives -1 once the event
// is gone, and the callers then leave the events alone.
int Timeline::draggedAudioEventIndex() const
{
    const auto& events = getAudioEvents();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].audioEventId == dragAudioEventId)
            return (int) i;
    return -1;
}

void Timeline::mouseDrag (const MouseEvent& e)
{
    if (compact)
        return;
    const int delta = e.x + scroll - dragStartX;
    for (int k = 0; k < 3; ++k)
    {
        if (! dragging[k])
            continue;
        // Reckoned from the value at the press, not from the last move, so no rounding adds up and
        // returning the mouse restores the start value.
        const double v = clampedDragSeconds (dragStartValue, delta);
        if (showsDraggedColumn (k))
            displayed[k] = (float) v;
        // Another edit wrote the column since (the editor's wheel): a cancel puts that back.
        if (const float stored = storedDragTime(); stored != dragLeftStored)
            dragStartStored = stored;
        dragWrote = true;
        writeDragTime ((float) v);
        // Read back instead of assuming v, so that a refused or differently stored write is not
        // taken for another edit at the next move.
        dragLeftStored = storedDragTime();
    }

    auto& events = transport.getAudioEvents();
    if (const int index = draggedAudioEventIndex(); draggingAudioEvent && index >= 0)
    {
        const size_t i = (size_t) index;
        auto& event = events[i];
        const double wanted = jlimit (0.0, 2.0e9, dragStartValue + delta * 1000.0 / zoom);
        // The event stays between its neighbours with 1 ms to spare. If the previous one ends at
        // 4000 and the next starts at 10000, an event of 3000 ms can start from 4001 up to 6999.
        const int lower = i == 0 ? 0 : events[i - 1].start + events[i - 1].length + 1;
        const int upper = i + 1 == events.size() ? 2000000000 : events[i + 1].start - 1;
        // The lower bound wins where neighbours leave no room, so a start never goes below 0.
        event.start = std::max (lower, std::min ((int) wanted, upper - event.length));
    }
    repaint();
}

void Timeline::mouseUp (const MouseEvent&)
{
    if (const int index = draggedAudioEventIndex(); draggingAudioEvent && index >= 0)
    {
        // The audio event's start reaches the database here for the first time; handle times were
        // already written during the drag.
        ScopedTransaction transaction (TRANS ("The audio event's start was not stored"));
        AudioEventModel (dragAudioEventId).setIntColumn ("StartTimeMs", getAudioEvents()[(size_t) index].start, 1);
    }
    dragging[0] = dragging[1] = dragging[2] = false;
    draggingAudioEvent = false;
    repaint();
}

// Ends a running drag and restores what it changed; false means that none was running. A released
// mouse finds the flags cleared and stores nothing more.
bool Timeline::cancelDrag()
{
    const bool handle = dragging[0] || dragging[1] || dragging[2];
    const bool audioEvent = draggingAudioEvent;
    if (! handle && ! audioEvent)
        return false;
    // Cleared first: a box that the write-back raises ends no drag a second time.
    const int k = dragging[0] ? 0 : dragging[1] ? 1 : 2;
    dragging[0] = dragging[1] = dragging[2] = false;
    draggingAudioEvent = false;

    bool putBack = true;
    // Only what the drag itself left is put back: a time another edit wrote since stays.
    if (handle && (! dragWrote || storedDragTime() == dragLeftStored))
    {
        if (showsDraggedColumn (k))
            displayed[k] = (float) dragStartValue;
        if (dragWrote)
            putBack = writeDragTime (dragStartStored);
    }
    // The new start was never stored, so resetting it in memory is enough.
    if (const int index = draggedAudioEventIndex(); audioEvent && index >= 0)
        transport.getAudioEvents()[(size_t) index].start = (int) dragStartValue;
    // Told once the put-back is announced: the editor takes back the changes the drag marked.
    if (handle && putBack)
        notify (4, k);
    repaint();
    return true;
}

// Reads the dragged column afresh from the database. A column without an entry comes back as
// notSet, which writeDragTime() turns into null again.
float Timeline::storedDragTime() const
{
    const auto stored = CueModel (dragCueId).getTimings();
    const auto column = stored.find (dragColumn);
    return column != stored.end() ? column->second : CueModel::notSet;
}

// The flag setter is declared before the transaction and so is destroyed after it:
// writingHandleDrag stays true until the transaction has ended. The result tells cancelDrag()
// whether the value was really put back.
bool Timeline::writeDragTime (float seconds)
{
    // Until the change is announced: the editor hears it as this drag's write.
    const ScopedValueSetter<bool> own (writingHandleDrag, true);
    CueModel cue (dragCueId);
    ScopedTransaction transaction (TRANS ("The cue times were not stored"));
    // A time that was unset before the drag becomes unset again on cancel, not a number.
    if (seconds == CueModel::notSet)
        cue.setColumnNull (dragColumn, 0);
    else
        cue.setFloatColumn (dragColumn, seconds, 0);
    return transaction.commit();
}

void Timeline::mouseMove (const MouseEvent& e)
{
    if (compact)
        return;
    const auto p = e.getPosition();
    bool onHandle = false;
    if (selectedCue >= 0)
        for (auto& h : handles)
            onHandle = onHandle || h.contains (p);
    bool onAudioEvent = false;
    // Tests the boxes where audioEventX() places them, including the shift that keeps them apart.
    if (audioTrackVisible && audioArea.contains (p))
        for (int i = 0; i < (int) getAudioEvents().size(); ++i)
            onAudioEvent = onAudioEvent || (p.x >= audioEventX (i) && p.x <= audioEventX (i) + audioEventWidth (i, true));
    setMouseCursor (onHandle ? MouseCursor::DraggingHandCursor
                    : onAudioEvent ? MouseCursor::LeftRightResizeCursor
                                   : MouseCursor::NormalCursor);
}

void Timeline::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // A wheel step of 1 multiplies the zoom by 1.05. A delta of -20 or below would make the factor
    // zero or negative and is ignored.
    const double factor = 1.0 + wheel.deltaY / 20.0;
    if (factor > 0)
        setZoom (zoom * factor);
    repaint();
}

//==============================================================================
bool Timeline::isInterestedInFileDrag (const StringArray& files)
{
    if (compact || cuelistId == 0 || files.size() != 1)
        return false;
    // An unreadable file keeps a width of 0 but is still accepted, so that filesDropped() can tell
    // the user about the format. A readable one gets its length on screen: 441000 samples at 44100
    // Hz and a zoom of 50 make 500 pixels.
    dropWidth = 0;
    if (auto reader = openTimelineAudioReader (File (files[0])); reader != nullptr && reader->sampleRate > 0)
        dropWidth = (int) ((double) reader->lengthInSamples * zoom / reader->sampleRate);
    return true;
}

// Finds a place where the file fits between the events. A gap is taken when it is wide enough and
// the pointer lies between the middles of the events on either side; the box is then pushed clear
// of them. With a file 100 wide, a first event from 200 to 300 and the pointer at 150, the box
// would reach 250, so it moves to 200 - 100 - 2 = 98.
void Timeline::fileDragMove (const StringArray&, int x, int)
{
    const auto& events = getAudioEvents();
    int previousRight = 0, previousMiddle = 0, firstGapLeft = -1, lastRight = 0;
    int chosen = -1;
    for (int i = 0; i < (int) events.size(); ++i)
    {
        const int left = audioEventX (i), width = audioEventWidth (i, false);
        const int middle = left + width / 2;
        const bool fits = left - previousRight >= dropWidth;
        // Remembers the leftmost gap that fits, as a fallback when the pointer is over none.
        if (fits && firstGapLeft < 0)
            firstGapLeft = previousRight;
        if (fits && x >= previousMiddle && x <= middle)
        {
            chosen = x;
            if (chosen < previousRight)
                chosen = previousRight + 2;
            else if (chosen + dropWidth > left)
                chosen = left - dropWidth - 2;
            break;
        }
        previousRight = lastRight = left + width;
        previousMiddle = middle;
    }
    // Left of the first fitting gap the file goes into that gap, otherwise behind the last event.
    // An empty, unscrolled track gives x 2, which the limit below turns into time 0.
    if (chosen < 0)
        chosen = (firstGapLeft >= 0 && x < firstGapLeft) ? firstGapLeft : lastRight + 2;
    dropX = chosen;
    // The time under the drop's left edge, never before the list's start.
    dropTime = (int) jlimit (0.0, 2.0e9, (dropX - (cueArea.getX() - scroll)) * 1000.0 / zoom);
    repaint();
}

void Timeline::fileDragExit (const StringArray&)
{
    dropX = -1;
    repaint();
}

void Timeline::filesDropped (const StringArray& files, int, int)
{
    // The drop's own coordinates are not used: position and time come from the last
    // fileDragMove(), so without one nothing is added.
    if (dropX < 0 || files.size() != 1 || compact || cuelistId == 0)
        return;
    const File dropped (files[0]);
    // Opened before anything is copied, so a file that cannot be read does not end up in the media
    // folder.
    auto reader = openTimelineAudioReader (dropped);
    if (reader == nullptr || reader->sampleRate <= 0)
    {
        getDialogService().showMessage (DialogService::Icon::info, TRANS ("Unsupported audio file"),
                                        TRANS ("Sorry, that audio format is not supported. Lumetra supports WAV & AIFF (with PCM encoding), Ogg Vorbis, FLAC or CAF (on OSX only)"));
        dropX = -1;
        repaint();
        return;
    }

    const auto folder = currentMediaFolder();
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"), TRANS ("Could not create folder to store audio files"));
        dropX = -1;
        repaint();
        return;
    }

    File target;
    if (MediaFolder::copyInto (folder, dropped, target) == MediaFolder::CopyResult::failed)
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"), TRANS ("Failed copying audio file"));
        dropX = -1;
        repaint();
        return;
    }

    // Computed in 64 bits, since samples times 1000 can exceed an int: 441000 samples at 44100 Hz
    // give 10000 ms. The cap below makes the result fit the event's int.
    const auto length = (juce::int64) reader->lengthInSamples * 1000 / (juce::int64) reader->sampleRate;
    {
        ScopedTransaction transaction (TRANS ("The audio event was not added to the cuelist"));
        AudioEventModel event;
        // Stores just the name of the copy; the folder is worked out from the show's path when the
        // event is loaded.
        event.create (cuelistId, target.getFileName(), 1.0f, 0, 0, dropTime, (int) std::min<juce::int64> (length, 2000000000));
    }
    dropX = -1;
    // Loads the new event with its id and waveform, after the transaction above has ended.
    reloadAudioEvents();
    repaint();
}
