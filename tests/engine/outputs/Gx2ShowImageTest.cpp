// The Gx2 show image: header bytes and CRC against known vectors, change-only
// frame records from the recorder, and the bounded reader's refusals.
#include "assembly/Gx2Export.h"
#include "engine/outputs/Gx2ShowImageReader.h"
#include "engine/outputs/Gx2ShowRecorder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a refusal the
// caller still gets an image, so callers check the number of records before they index them.
Gx2ShowImage readBack (const juce::MemoryBlock& block)
{
    Gx2ShowImage image;
    juce::String error;
    EXPECT_TRUE (readGx2ShowImage (static_cast<const uint8_t*> (block.getData()), block.getSize(), image, error))
        << error;
    return image;
}

// A recorded image with its header completed the way the export completes it.
juce::MemoryBlock finish (Gx2ShowRecorder& recorder)
{
    // A copy, so completing the header leaves the recorder's own image as it was.
    auto block = recorder.getImage();
    const int channels = recorder.getChannelCount();
    Gx2ShowHeader header;
    header.setChannelCount ((uint16_t) channels);
    // Each record takes the channel levels plus 6 bytes after the 256-byte header. With 4 channels
    // and 276 bytes that is 20 / 10 = 2 records.
    header.setRecordCount ((uint32_t) ((block.getSize() - 256) / (size_t) (channels + 6)));
    // Comes after the last setter, because the CRC covers the fields set above.
    header.updateCrc();
    block.copyFrom (header.data(), 0, 256);
    return block;
}
} // namespace

TEST (Gx2ShowHeader, crcIsXmodem)
{
    const char* digits = "123456789";
    // 0x31C3 is the well-known check value of CRC-16/XMODEM for these nine digits. The CRC starts
    // from 0, so an empty input gives 0 and its null pointer is not read.
    EXPECT_EQ (Gx2ShowHeader::crc16 (reinterpret_cast<const uint8_t*> (digits), 9), 0x31C3);
    EXPECT_EQ (Gx2ShowHeader::crc16 (nullptr, 0), 0);
}

TEST (Gx2ShowHeader, aNewHeaderHasItsInitialBytes)
{
    const Gx2ShowHeader header;
    Bytes expected (256, 0);
    std::memcpy (expected.data(), "SFA1", 4);
    // The channel count takes bytes 136 and 137, low byte first: 0 + 2 * 256 = 512.
    expected[137] = 2;               // 512 channels
    expected[140] = expected[141] = 0xFF; // loop for ever
    EXPECT_EQ (Bytes (header.data(), header.data() + 256), expected);
    // Computes without storing: the header is const, and its last two bytes were still zero in the
    // comparison above.
    EXPECT_EQ (header.computeCrc(), 0x2773);
}

TEST (Gx2ShowHeader, fieldsLandAtTheirOffsetsLittleEndian)
{
    Gx2ShowHeader header;
    header.setName ("Finale");
    header.setRecordCount (7);
    header.setChannelCount (3);
    header.setFlags (Gx2ShowHeader::secondDmxPort | Gx2ShowHeader::playAtPowerOn);
    header.setLoopDelay (2);
    header.setLoopCount (5);
    header.updateCrc();
    const auto* b = header.data();
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (b + 4)), "Finale");
    // In order: the record count in four bytes, the channel count in two, one byte with both flags
    // set, one byte of loop delay and the loop count in two.
    EXPECT_EQ (Bytes (b + 132, b + 142), (Bytes { 7, 0, 0, 0, 3, 0, 3, 2, 5, 0 }));
    // The CRC takes the last two bytes of the header, low byte first, so this is 0x88D5.
    EXPECT_EQ (Bytes (b + 254, b + 256), (Bytes { 0xD5, 0x88 }));
}

// The name field runs from byte 4 to byte 131. Of 200 letters 127 are kept, the zero lands at 4 +
// 127 = 131, and the record count begins right behind it at 132.
TEST (Gx2ShowHeader, aLongNameKeeps127BytesAndATerminatingZero)
{
    Gx2ShowHeader header;
    header.setName (juce::String::repeatedString ("x", 200));
    EXPECT_EQ (header.getName(), juce::String::repeatedString ("x", 127));
    EXPECT_EQ (header.data()[4 + 127], 0);
    EXPECT_EQ (header.data()[132], 0); // the record count is untouched
}

TEST (Gx2ShowRecorder, recordsOnlyChangedFramesAndAdvancesTimeByTheTruncatedPeriod)
{
    Gx2ShowRecorder recorder;
    recorder.prepare (4, 40.0);
    Bytes early (4096, 1);
    recorder.sendFrame (early.data(), 4096); // before start: ignored
    recorder.start();
    Bytes a (4096, 0), b (4096, 0);
    a[0] = 10;
    a[3] = 200;
    b = a;
    b[2] = 7;
    b[4] = 99; // past the exported channels: not compared, not stored
    // At 40 frames a second a step is 25 ms. Frame a arrives at 0, 25, 50 and 75 ms and is stored
    // once; b arrives at 100 and 125 ms and is stored at 100. Unchanged frames add no record but
    // still advance the time.
    for (auto* frame : { &a, &a, &a, &a, &b, &b })
        recorder.sendFrame (frame->data(), 4096);
    recorder.stop();
    recorder.sendFrame (a.data(), 4096); // after stop: ignored

    const auto image = readBack (finish (recorder));
    ASSERT_EQ (image.records.size(), 2u);
    EXPECT_EQ (image.records[0].timeMs, 0u);
    EXPECT_EQ (image.records[0].levels, (Bytes { 10, 0, 0, 200 }));
    EXPECT_EQ (image.records[1].timeMs, 100u);
    EXPECT_EQ (image.records[1].levels, (Bytes { 10, 0, 7, 200 }));
    EXPECT_EQ (recorder.getImageSize(), 256u + 2 * 10);
}

TEST (Gx2ShowRecorder, frameStepsAreTruncated)
{
    // 1000 / 24 = 41.67 becomes 41 and 1000 / 19 = 52.63 becomes 52, where rounding would give 42
    // and 53.
    for (auto [fps, step] : { std::pair { 40.0, 25u }, { 24.0, 41u }, { 19.0, 52u } })
    {
        Gx2ShowRecorder recorder;
        recorder.prepare (1, fps);
        recorder.start();
        Bytes frame (4096, 0);
        // The first frame after the start is recorded even though all its levels are zero, which
        // is why two records are expected.
        recorder.sendFrame (frame.data(), 4096);
        frame[0] = 1;
        recorder.sendFrame (frame.data(), 4096);
        const auto image = readBack (finish (recorder));
        ASSERT_EQ (image.records.size(), 2u);
        EXPECT_EQ (image.records[1].timeMs, step) << fps;
    }
}

// With no channels a record is only its 6 extra bytes. The first frame writes one, and the later
// frames have no exported level that could differ, although their first byte changes.
TEST (Gx2ShowRecorder, zeroChannelsGiveOneSixByteRecord)
{
    Gx2ShowRecorder recorder;
    recorder.prepare (0, 40.0);
    recorder.start();
    Bytes frame (4096, 0);
    for (int i = 0; i < 3; ++i)
    {
        frame[0] = (uint8_t) i;
        recorder.sendFrame (frame.data(), 4096);
    }
    EXPECT_EQ (recorder.getImageSize(), 256u + 6);
    EXPECT_EQ (readBack (finish (recorder)).records.size(), 1u);
}

TEST (Gx2ShowRecorder, anEmptyNullFrameRecordsZeroLevels)
{
    // Under the undefined-behaviour sanitizer a copy from the null frame fails this test.
    Gx2ShowRecorder recorder;
    recorder.prepare (3, 40.0);
    recorder.start();
    // A null frame of length 0 is a valid call: the three levels it does not supply are recorded
    // as zero.
    recorder.sendFrame (nullptr, 0);
    const auto image = readBack (finish (recorder));
    ASSERT_EQ (image.records.size(), 1u);
    EXPECT_EQ (image.records[0].levels, Bytes (3, 0));
}

TEST (Gx2ShowImageReader, refusesDamagedImages)
{
    Gx2ShowRecorder recorder;
    recorder.prepare (2, 40.0);
    recorder.start();
    Bytes frame (4096, 5);
    recorder.sendFrame (frame.data(), 4096);
    const auto good = finish (recorder);
    const Bytes bytes (static_cast<const uint8_t*> (good.getData()),
                       static_cast<const uint8_t*> (good.getData()) + good.getSize());

    // Each case is cut to its length and then has one byte changed at flipAt; -1 changes none.
    struct Case
    {
        const char* what;
        size_t length;
        int flipAt;
    };
    // The good image is 256 + (2 + 6) = 264 bytes. 100 bytes cannot hold the header, one byte less
    // cuts the only record, offset 10 lies in the name, which the header CRC covers, and 256 + 4
    // lies in the record.
    for (const auto& c : { Case { "no header", 100, -1 }, Case { "cut record", bytes.size() - 1, -1 },
                           Case { "magic", bytes.size(), 0 }, Case { "header CRC", bytes.size(), 10 },
                           Case { "record CRC", bytes.size(), 256 + 4 } })
    {
        Bytes damaged (bytes.begin(), bytes.begin() + (long) c.length);
        if (c.flipAt >= 0)
            damaged[(size_t) c.flipAt] ^= 0x40;
        Gx2ShowImage image;
        juce::String error;
        EXPECT_FALSE (readGx2ShowImage (damaged.data(), damaged.size(), image, error)) << c.what;
        EXPECT_TRUE (error.isNotEmpty()) << c.what;
    }
}

TEST (Gx2Export, aTooLargeImageLowersTheQuality)
{
    // Scaling 40 by 1'000'000 / 2'500'000 would give 16, and the next try goes a little lower, to
    // 15. The status shows it against full quality: 15 / 40 = 37.5, cut to 37 percent.
    EXPECT_FLOAT_EQ (Gx2Export::nextQuality (40.0f, 2'500'000, 1'000'000), 15.0f);
    EXPECT_EQ (Gx2Export::renderStatus (15.0f), "Too large, trying quality = 37%");
    EXPECT_EQ (Gx2Export::renderStatus (40.0f), "Rendering cuelist @ full quality");
    // An image nine times too large leads below the lowest quality, so no further try is
    // worthwhile.
    EXPECT_LT (Gx2Export::nextQuality (40.0f, 9'000'000, 1'000'000), Gx2Export::lowestQuality);
}

TEST (Gx2Export, aRenderStopsWhereItsImageCanNoLongerFitAtAnyQuality)
{
    // Brackets the limit from both sides. An image of that size leaves no usable quality for a
    // next try, while one two bytes smaller still does.
    for (float quality : { 40.0f, 15.0f })
    {
        const auto limit = Gx2Export::renderLimit (quality, 1'000'000);
        EXPECT_LT (Gx2Export::nextQuality (quality, (uint32_t) limit, 1'000'000), Gx2Export::lowestQuality) << quality;
        EXPECT_GE (Gx2Export::nextQuality (quality, (uint32_t) limit - 2, 1'000'000), Gx2Export::lowestQuality) << quality;
    }

    Gx2ShowRecorder recorder;
    // The third argument caps the image. A record is 3 + 6 = 9 bytes, so two fit; of the five
    // differing frames the third sets the overflow, and the image stays at 256 + 18 = 274 bytes
    // with no partial record.
    recorder.prepare (3, 40.0, 256 + 2 * 9);
    recorder.start();
    Bytes frame (4096, 0);
    for (int i = 0; i < 5; ++i)
    {
        frame[0] = (uint8_t) i;
        recorder.sendFrame (frame.data(), 4096);
    }
    EXPECT_TRUE (recorder.hasOverflowed());
    EXPECT_EQ (recorder.getImageSize(), 256u + 2 * 9);
}
