/*
    A cue list on a time axis: its cues as bars with their fade envelopes, its
    audio events on an audio track below, the play position of the engine
    layer that plays the list, and go/pause, stop, "<" and ">" buttons that
    drive that layer. The audio under the layer's cue clock plays in step
    through the timeline's transport.

    Two modes: full (the cue list editor: scroll bar, selecting cues and audio
    events, dragging the fade handles of the selected timing group into the
    show file, dropping audio files into the show's media folder and moving
    them along the track) and compact (show control: the view scrolls so the
    play position stays 200 pixels from the left; only zoom works).

    Message thread only; the attached layer reports to the transport from
    whichever thread changes it.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/DragEnding.h"
#include "editors/TimelineWaveform.h"
#include "engine/CueData.h"
#include "engine/TimelineObservable.h"
#include "engine/TimelineTransport.h"

#include <memory>
#include <vector>

class Timeline : public TimelineObservable,
                 public ColouredBox,
                 private Timer,
                 private ScrollBar::Listener,
                 private Button::Listener,
                 public FileDragAndDropTarget
{
public:
    explicit Timeline (bool compact);
    ~Timeline() override;

    void attachCuelist (int cuelistId, DmxEngineLayer* layer);
    void detachCuelist();
    void setSelectedCues (SparseSet<int> rows, int timingGroup);
    void deleteSelectedAudioEvent();
    // Deselects the audio event without telling the observers (the cue table's click did it).
    void clearAudioEventSelection();
    void setAudioTrackVisible (bool visible);
    void reloadAudioEvents();

    void paint (Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;
    void mouseMove (const MouseEvent& e) override;
    void mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel) override;

    bool isInterestedInFileDrag (const StringArray& files) override;
    void fileDragMove (const StringArray& files, int x, int y) override;
    void fileDragExit (const StringArray& files) override;
    void filesDropped (const StringArray& files, int x, int y) override;

    // The 10 ms step, public for tests that drive it without waiting.
    void timerCallback() override;

    // What a caller (and a test) reads of the view and the audio.
    bool isCompact() const { return compact; }
    int getCuelistId() const { return cuelistId; }
    int getCueCount() const { return (int) cueBars.size(); }
    const TimelineEvent& getCueBar (int index) const { return cueBars[(size_t) index].event; }
    // The texts as drawn: a cue bar's label, an audio event's name, the status line.
    const String& getCueLabel (int index) const { return cueBars[(size_t) index].label; }
    String getAudioEventLabel (int index) const;
    String getStatusText() const;
    const std::vector<TimelineAudioEvent>& getAudioEvents() const { return transport.getAudioEvents(); }
    TimelineWaveform* getWaveform (int index) const { return waveforms[(size_t) index].get(); }
    int getSelectedAudioEvent() const { return audioEventSelected ? selectedAudioEvent : -1; }
    const TimelineTransport& getTransport() const { return transport; }
    TimelineTransport& getTransport() { return transport; }
    double getZoom() const { return zoom; }
    int getDropX() const { return dropX; }
    int getDropTime() const { return dropTime; }
    Rectangle<int> getCueArea() const { return cueArea; }
    Rectangle<int> getAudioArea() const { return audioArea; }
    Rectangle<int> getHandle (int which) const { return handles[(size_t) which]; }
    // A handle or audio-event drag in progress.
    bool isDragging() const { return dragging[0] || dragging[1] || dragging[2] || draggingAudioEvent; }
    // True while a handle drag writes or puts back its cue's time: the editor tells these
    // writes from its other edits, which a cancelled drag leaves standing.
    bool isWritingHandleDrag() const { return writingHandleDrag; }
    Button& getGoButton() const { return *goButton; }
    Button& getStopButton() const { return *stopButton; }
    Button& getPreviousButton() const { return *previousButton; }
    Button& getNextButton() const { return *nextButton; }
    // The x of an audio event's left edge as painted.
    int audioEventX (int index) const;

    // The Cues columns (in, hold, out) written by handle drags for a timing group 0..8.
    static StringArray dragColumns (int timingGroup);

private:
    struct CueBar
    {
        TimelineEvent event;
        String label;
        int cueId = 0;
        bool triggerMark = false;
        float earliestInEnd = 0, latestHoldEnd = 0, fadeOut = 0; // the envelope, seconds
        float shortest[3] {}, longest[3] {};                     // in, hold, out seconds
        std::vector<CueTiming> timings;
    };

    enum Handle
    {
        inHandle,
        holdHandle,
        outHandle
    };

    void buildCueBar (const CueData& cue, float& startSeconds);
    void showMissingFileBox (const TimelineAudioEvent& event);
    void buttonClicked (Button* button) override;
    void scrollBarMoved (ScrollBar* bar, double newRangeStart) override;

    double originX() const;
    int clockMs() const;
    int audioEventWidth (int index, bool withSpeed) const;
    void paintCueBars (Graphics& g, double x0);
    void paintCueBar (Graphics& g, int index, float x);
    void paintAudioTrack (Graphics& g, double x0);
    void paintStatus (Graphics& g);
    Rectangle<int> zoomOutSquare() const;
    Rectangle<int> zoomInSquare() const;
    void setZoom (double newZoom);
    int totalWidth() const;
    double clampedDragSeconds (double startValue, int delta) const;
    // The handle's place follows the drag only while the pressed cue and column are shown.
    bool showsDraggedColumn (int handle) const;
    // The index of the dragged audio event in the transport's list, or -1.
    int draggedAudioEventIndex() const;
    // Ends a handle or audio-event drag, putting back what it changed; false without one.
    bool cancelDrag();
    // The dragged handle's column as stored now (CueModel::notSet for NULL).
    float storedDragTime() const;
    // Writes the dragged handle's column (notSet: NULL); false when the show refused it.
    bool writeDragTime (float seconds);

    const bool compact;
    bool playImmediately = false;

    // The layer is read from the transport at each use: the transport forgets it when it is deleted.
    int cuelistId = 0;
    // Missing files already told about while this cue list stays attached.
    StringArray toldMissingFiles;
    String cuelistName;
    std::vector<CueBar> cueBars;

    int selectedCue = -1;
    StringArray selectedColumns;
    float displayed[3] {}; // in, hold, out seconds of the selected cue's group
    std::array<Rectangle<int>, 3> handles;
    int selectedAudioEvent = -1;
    bool audioEventSelected = false;
    bool dragging[3] {};
    bool draggingAudioEvent = false;
    int dragStartX = 0;
    double dragStartValue = 0;
    // What the press took: the drag writes and puts back this cue's column (or this audio
    // event), whatever the selection does meanwhile.
    int dragCueId = 0;
    String dragColumn;
    int dragAudioEventId = 0;
    // The dragged handle's column as stored before the drag's own writes (CueModel::notSet for
    // NULL; another edit of the column during the drag takes its place), whether the drag wrote
    // it since, and what its last write left stored.
    float dragStartStored = 0;
    bool dragWrote = false;
    float dragLeftStored = 0;
    bool writingHandleDrag = false;

    double zoom = 50.0;
    int scroll = 0;
    Rectangle<int> cueArea, audioArea;
    bool audioTrackVisible = false;
    int lastClock = 0;
    int dropX = -1, dropWidth = 0, dropTime = 0;

    TimelineTransport transport;
    AudioThumbnailCache thumbnailCache { 20 };
    std::vector<std::unique_ptr<TimelineWaveform>> waveforms;

    TextButton* goButton = nullptr;
    TextButton* stopButton = nullptr;
    TextButton* previousButton = nullptr;
    TextButton* nextButton = nullptr;
    ScrollBar* scrollBar = nullptr;

    // Last, so it is gone before what its cancel touches.
    OwnDrag ownDrag { [this] { return cancelDrag(); } };

    JUCE_DECLARE_NON_COPYABLE (Timeline)
};
