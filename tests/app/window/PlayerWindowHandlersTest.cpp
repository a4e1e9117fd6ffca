/*
 * Checks the player window's resize handler at several frame sizes. For each size it checks the
 * window text, which is either the current track's title or the full title, and the track slider's
 * minimum size, which changes only for frames larger than 100 by 100.
 */
#include "IEvent.h"
#include "IMMAudioCD.h"
#include "ISlider.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"

#include <gtest/gtest.h>

TEST(PlayerWindowResize, TheTitleAndTheSliderFollowTheFramesSize)
{
    struct Row {
        const char* name;
        long width;
        long height;
        const char* title;
        ISize sliderMinimum; // as set before the resize when unchanged
    };
    const ISize before(500, 45);
    // A frame with a side of 100 or less counts as small and shows the current track's title,
    // which is track 1 here. Otherwise the slider's minimum width becomes the frame width less 30,
    // so 101 gives 71 and 640 gives 610, and the height stays 45.
    const Row rows[] = {
        {"minimized", 0, 0, "Intro", before},
        {"100 wide is small", 100, 300, "Intro", before},
        {"100 high is small", 300, 100, "Intro", before},
        {"101 by 101 is normal", 101, 101, "Kestrune V0.21", ISize(71, 45)},
        {"wide", 640, 400, "Kestrune V0.21", ISize(610, 45)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        window.cdDevice->setTrackTitle("Intro", 1);
        window.cdDevice->setTrackTitle("Outro", 3);
        window.trackSlider->setMinimumSize(before);
        window.title.setTitleText("before");

        // The resize handler never consumes the event.
        EXPECT_FALSE(window.sendEvent(IEventType::resize, row.width, row.height));

        EXPECT_EQ(window.text(), row.title);
        EXPECT_EQ(window.trackSlider->minimumSize(), row.sliderMinimum);
    }
}

TEST(PlayerWindowResize, ASmallFrameShowsTheCurrentTracksTitleAsItIs)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    window.cdDevice->setTrackTitle(" Outro ", 3);

    // The current track is set directly, so the handler reads whichever track this names, and the
    // title keeps its blanks.
    window.currentTrack = 3;
    window.sendEvent(IEventType::resize, 0, 0);
    EXPECT_EQ(window.text(), " Outro ");

    window.currentTrack = 2; // no title stored
    window.sendEvent(IEventType::resize, 0, 0);
    EXPECT_EQ(window.text(), "");
}
