/*
 * Tests the folder that holds a show's audio files and the thumbnail cache kept beside each of
 * them. The tests work on real files: a fixture builds a temporary tree with one file inside the
 * media folder and one outside it, and removes the tree at the end. Stored paths are resolved
 * against that folder, dropped files are copied into it, and cache files are written byte by byte
 * and then checked.
 */
#include "engine/MediaFolder.h"
#include "engine/WaveformCacheFile.h"

#include <gtest/gtest.h>

namespace
{
// The members initialise in the order they are declared, so root must stay first: media and
// outside derive from it, and inside from media. The constructor body then creates them on disk.
// Root takes a name not yet in use, so the recursive delete in the destructor removes only what
// the test made.
struct Folders
{
    Folders()
    {
        root.createDirectory();
        media.createDirectory();
        outside.create();
        inside.create();
    }
    ~Folders() { root.deleteRecursively(); }

    juce::File root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("media", "", false);
    juce::File media = MediaFolder::forShow (root.getChildFile ("show.lsf").getFullPathName());
    juce::File outside = root.getChildFile ("secret.wav");
    juce::File inside = media.getChildFile ("song.wav");
};
} // namespace

TEST (MediaFolder, isTheShowPathWithMediaAppended)
{
    // The suffix goes after the whole file name, extension included.
    EXPECT_EQ (MediaFolder::forShow ("/shows/Gala.lsf").getFullPathName(), "/shows/Gala.lsf.MEDIA");
    EXPECT_EQ (WaveformCacheFile::forAudioFile ("/shows/Gala.lsf.MEDIA/a.wav").getFullPathName(),
               "/shows/Gala.lsf.MEDIA/a.wav.lumetra");
}

TEST (MediaFolder, refusesStoredPathsThatLeaveTheFolder)
{
    Folders f;
    f.media.getChildFile ("sub").createDirectory();
    f.media.getChildFile ("sub/b.wav").create();
    // The file the call is made on is the link's target and the argument is where the link
    // appears. So link.wav leads to the outside file, and up leads to root, the parent of the
    // media folder.
    ASSERT_TRUE (f.outside.createSymbolicLink (f.media.getChildFile ("link.wav"), true));
    ASSERT_TRUE (f.root.createSymbolicLink (f.media.getChildFile ("up"), true));

    struct Case { const char* stored; bool accepted; const char* resolved; };
    // The climbing paths and both links reach a file that exists, so they are refused for where
    // they lead and not for being missing: sub/../../secret.wav goes from sub to media to root.
    const Case cases[] = {
        { "song.wav", true, "song.wav" },
        { "sub/b.wav", true, "sub/b.wav" },
        { "./song.wav", true, "song.wav" },
        { "gone.wav", true, "gone.wav" }, // missing, but inside: shown as missing
        { "/etc/passwd", false, "" },
        { "C:/Media/a.wav", false, "" },
        { "\\\\server\\a.wav", false, "" },
        { "../secret.wav", false, "" },
        { "sub/../../secret.wav", false, "" },
        { "link.wav", false, "" },      // a link that points out
        { "up/secret.wav", false, "" }, // through a linked folder
    };
    for (const auto& c : cases)
    {
        juce::File resolved;
        EXPECT_EQ (MediaFolder::resolve (f.media, c.stored, resolved), c.accepted) << c.stored;
        if (c.accepted)
        {
            EXPECT_EQ (resolved, f.media.getChildFile (c.resolved)) << c.stored;
        }
    }
}

TEST (MediaFolder, aDroppedFileNeverOverwritesAnotherOfTheSameName)
{
    Folders f;
    const auto elsewhere = f.root.getChildFile ("drop");
    elsewhere.createDirectory();
    const auto dropped = elsewhere.getChildFile ("song.wav");
    // Both texts are eight bytes long, so comparing sizes alone would take the two files for the
    // same one.
    ASSERT_TRUE (dropped.replaceWithText ("new take"));
    ASSERT_TRUE (f.inside.replaceWithText ("old take"));

    juce::File target;
    EXPECT_EQ (MediaFolder::copyInto (f.media, dropped, target), MediaFolder::CopyResult::renamed);
    EXPECT_EQ (f.inside.loadFileAsString(), "old take");
    EXPECT_NE (target, f.inside);
    EXPECT_EQ (target.getParentDirectory(), f.media);
    EXPECT_EQ (target.loadFileAsString(), "new take");

    // The same bytes under the same name: the file there is used, nothing copied.
    ASSERT_TRUE (dropped.replaceWithText ("old take"));
    EXPECT_EQ (MediaFolder::copyInto (f.media, dropped, target), MediaFolder::CopyResult::reused);
    EXPECT_EQ (target, f.inside);

    const auto fresh = elsewhere.getChildFile ("fresh.wav");
    ASSERT_TRUE (fresh.replaceWithText ("fresh"));
    EXPECT_EQ (MediaFolder::copyInto (f.media, fresh, target), MediaFolder::CopyResult::copied);
    EXPECT_EQ (target, f.media.getChildFile ("fresh.wav"));
    EXPECT_EQ (target.loadFileAsString(), "fresh");

    // A folder that cannot be written: the copy fails and leaves nothing behind.
    const auto missingFolder = f.root.getChildFile ("no such folder");
    EXPECT_EQ (MediaFolder::copyInto (missingFolder, fresh, target), MediaFolder::CopyResult::failed);
    EXPECT_FALSE (missingFolder.exists());
}

TEST (WaveformCacheFile, onlyAnIntactCompleteThumbnailIsAccepted)
{
    Folders f;
    const auto file = f.media.getChildFile ("a.wav.lumetra");
    // Writes a 52-byte header, then dataBytes of thumbnail data, replacing the whole file so that
    // no case sees bytes of the one before.
    auto write = [&] (int perSample, juce::int64 total, juce::int64 finished, int thumbSamples, int channels,
                      int rate, int dataBytes) {
        juce::MemoryOutputStream out;
        out.write ("jatm", 4);
        out.writeInt (perSample);
        out.writeInt64 (total);
        out.writeInt64 (finished);
        out.writeInt (thumbSamples);
        out.writeInt (channels);
        out.writeInt (rate);
        out.writeInt64 (0);
        out.writeInt64 (0);
        for (int i = 0; i < dataBytes; ++i)
            out.writeByte ((char) (i & 0x7F));
        file.replaceWithData (out.getData(), out.getDataSize());
    };

    // The sizes agree: 6400 samples at 64 each give 100 points, and 100 points x 2 channels x 2
    // bytes give 400 bytes.
    write (64, 6400, 6400, 100, 2, 8000, 400);
    EXPECT_TRUE (WaveformCacheFile::isIntact (file, 64));

    struct Case { const char* why; int perSample; juce::int64 total, finished; int thumbSamples, channels, rate, dataBytes; };
    // The two huge counts come to 2^30 x 2 bytes = 2^31, one more than a signed 32-bit int holds,
    // so a size worked out in int would overflow. With no samples the data length of 0 does fit,
    // so the emptiness itself must be refused.
    const Case cases[] = {
        { "truncated data", 64, 6400, 6400, 100, 2, 8000, 399 },
        { "trailing bytes", 64, 6400, 6400, 100, 2, 8000, 401 },
        { "other resolution", 32, 6400, 6400, 100, 2, 8000, 400 },
        { "not finished", 64, 6400, 100, 100, 2, 8000, 400 },
        { "no samples", 64, 0, 0, 0, 1, 8000, 0 },
        { "huge channel count", 64, 6400, 6400, 1, 1 << 30, 8000, 0 },
        { "huge sample count", 64, 6400, 6400, 1 << 30, 1, 8000, 0 },
        { "negative counts", 64, 6400, 6400, -5, 2, 8000, 0 },
        { "no sample rate", 64, 6400, 6400, 100, 2, 0, 400 },
    };
    for (const auto& c : cases)
    {
        write (c.perSample, c.total, c.finished, c.thumbSamples, c.channels, c.rate, c.dataBytes);
        EXPECT_FALSE (WaveformCacheFile::isIntact (file, 64)) << c.why;
    }

    // Three bytes, too short even for the four-byte mark at the start.
    file.replaceWithText ("jat");
    EXPECT_FALSE (WaveformCacheFile::isIntact (file, 64));
    file.replaceWithText ("RIFF and then some text that is long enough to pass the header size check.....");
    EXPECT_FALSE (WaveformCacheFile::isIntact (file, 64));
    EXPECT_FALSE (WaveformCacheFile::isIntact (f.media.getChildFile ("none.lumetra"), 64));
}
