/*
 * Checks the conversions between disc frames, sectors, units and milliseconds, and the reading and
 * writing of device positions in millisecond, unit and track-minute-second-frame form against a
 * two-track table of contents. Track-minute-second-frame values pack the track in the low byte,
 * followed by minutes, seconds and sector frames.
 */
#include "DeviceTimeFormat.h"
#include "DiscFrames.h"
#include "IException.h"
#include "IMMDiscToc.h"

#include <gtest/gtest.h>

namespace {

// Two 60-second tracks of 4500 sectors each, at 75 sectors a second.
IMMDiscToc twoTracks()
{
    IMMDiscToc toc;
    toc.tracks = {{1, 0, 4500, true}, {2, 4500, 9000, true}};
    toc.leadOutLba = 9000;
    return toc;
}

// Frames count from the start of the 150-sector lead-in at 588 frames a sector. Units run at 3000
// a second, so one unit is 14.7 frames and rounds down to 14, while 5 ms (220.5 frames) rounds up
// to 221.
TEST(DiscFramesTest, ConvertsBetweenFramesUnitsSectorsAndMilliseconds)
{
    EXPECT_EQ(framesOfLba(0), 150u * 588u);
    EXPECT_EQ(unitsOfFrames(framesOfLba(0)), 6000u) << "the 2 s lead-in";
    EXPECT_EQ(framesOfUnits(3000), 44100u);
    EXPECT_EQ(framesOfUnits(1), 14u) << "rounded down";
    EXPECT_EQ(unitsOfFrames(14), 0u);
    EXPECT_EQ(unitsOfFrames(15), 1u);
    EXPECT_EQ(lbaOfFrame(framesOfLba(7) + 587), 7u);
    EXPECT_EQ(lbaOfFrame(100), 0u) << "the lead-in reads as sector 0";
    EXPECT_EQ(framesOfMilliseconds(1000), 44100u);
    EXPECT_EQ(framesOfMilliseconds(3), 132u);
    EXPECT_EQ(framesOfMilliseconds(5), 221u);
}

TEST(DeviceTimeFormatTest, ReadsPositionsInEachFormat)
{
    const IMMDiscToc toc = twoTracks();
    struct Row {
        const char* name;
        IMMTime::Format format;
        std::uint32_t value;
        DiscFrame frame;
    };
    // 62 s is where track 2 starts: 4500 sectors plus the lead-in's 150 make 4650, which is 62 s.
    // Track 1 at 1:00.00 is one minute past its start and lands on that same frame.
    const Row rows[] = {
        {"ms", IMMTime::milliseconds, 62000, 62 * 44100},
        {"units", IMMTime::mmTime, 186000, 62 * 44100},
        {"track 2, 0:01.10", IMMTime::trackMinuteSecondFrame, 2u | 0u << 8 | 1u << 16 | 10u << 24,
         framesOfLba(4500) + (75 + 10) * 588},
        {"track 1, 1:00.00", IMMTime::trackMinuteSecondFrame, 1u | 1u << 8, framesOfLba(4500)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(framesOfDeviceTime(IMMTime(row.value), row.format, toc), row.frame);
    }
    // This disc has no track 3, so a position in it is rejected.
    EXPECT_THROW(framesOfDeviceTime(IMMTime(3), IMMTime::trackMinuteSecondFrame, toc), IInvalidParameter);
}

TEST(DeviceTimeFormatTest, GivesPositionsInEachFormat)
{
    // Track 2's start plus 1 s and 10 sectors comes to 63133.3 ms, which rounds down, while the
    // 189400 units come out exact.
    const DiscFrame frame = framesOfLba(4500) + 44100 + 588 * 10;
    const IMMTrackTime inTrack2 = IMMTrackTime::inTrack(2, IMMTime(186000), IMMTime(unitsOfFrames(frame)));
    EXPECT_EQ(deviceTimeOfFrames(frame, IMMTime::milliseconds, inTrack2).value(), 63133u);
    EXPECT_EQ(deviceTimeOfFrames(frame, IMMTime::mmTime, inTrack2).value(), 189400u);
    EXPECT_EQ(deviceTimeOfFrames(frame, IMMTime::trackMinuteSecondFrame, inTrack2).value(),
              2u | 0u << 8 | 1u << 16 | 10u << 24);
}

TEST(DeviceTimeFormatTest, OnlyFormats1And2And6Exist)
{
    for (unsigned long format : {0ul, 3ul, 4ul, 5ul, 7ul}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(checkTimeFormat(static_cast<IMMTime::Format>(format)), IInvalidParameter);
    }
    EXPECT_NO_THROW(checkTimeFormat(IMMTime::trackMinuteSecondFrame));
}

} // namespace
