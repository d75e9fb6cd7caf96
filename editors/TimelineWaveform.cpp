#include "editors/TimelineWaveform.h"

#include "engine/TimelineAudio.h"
#include "engine/WaveformCacheFile.h"

TimelineWaveform::TimelineWaveform (AudioThumbnailCache& cache, const TimelineAudioEvent& event)
    : thumbnail (samplesPerThumbSample, getTimelineFormatManager(), cache),
      fullPath (event.isPlayable() ? event.fullPath : String())
{
    if (fullPath.isEmpty())
    {
        thumbnail.clear();
        return;
    }

    const auto cacheFile = WaveformCacheFile::forAudioFile (fullPath);
    if (WaveformCacheFile::isIntact (cacheFile, samplesPerThumbSample))
    {
        FileInputStream in (cacheFile);
        if (in.openedOk() && thumbnail.loadFrom (in))
            return;
    }

    // No cache, or a damaged one: scan the audio file again.
    thumbnail.addChangeListener (this);
    thumbnail.setSource (new FileInputSource (File (fullPath)));
    cachePending = true;
}

TimelineWaveform::~TimelineWaveform()
{
    thumbnail.removeChangeListener (this);
}

void TimelineWaveform::changeListenerCallback (ChangeBroadcaster* source)
{
    // A file that gave no samples (not audio, unreadable) is never cached.
    if (source != &thumbnail || ! cachePending || fullPath.isEmpty() || ! thumbnail.isFullyLoaded()
        || thumbnail.getNumSamplesFinished() <= 0)
        return;

    // Through a temporary file, so that an interrupted write leaves no half cache.
    TemporaryFile temporary (WaveformCacheFile::forAudioFile (fullPath));
    {
        FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return;
        thumbnail.saveTo (out);
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    if (temporary.overwriteTargetFileWithTemporary())
        cachePending = false;
}
